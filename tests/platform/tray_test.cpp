// The tray icon: its hint set only on change, clicks and the default item, made once its window
// is on the screen; the program's icon.

#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "platform/quarn_tray.h"

using namespace quarn;

class TrayTest : public QObject {
    Q_OBJECT

private slots:
    void trayHintOnlyOnChange() {
        TrayIcon tray(ProgramIcon());
        tray.SetHint(QStringLiteral("Pungenday, Discord 70, 3190"));
        tray.SetHint(QStringLiteral("Pungenday, Discord 70, 3190"));
        tray.SetHint(QStringLiteral("Pungenday, Discord 70, 3190"));
        QCOMPARE(tray.HintWrites(), 1);
        QCOMPARE(tray.Native()->toolTip(), QStringLiteral("Pungenday, Discord 70, 3190"));
        tray.SetHint(QStringLiteral("Prickle-Prickle, Discord 71, 3190"));
        QCOMPARE(tray.HintWrites(), 2);
        QCOMPARE(tray.Native()->toolTip(), QStringLiteral("Prickle-Prickle, Discord 71, 3190"));
    }

    // Left click reports a click; double click runs the default item, drawn bold.
    void trayClicks() {
        TrayIcon tray(ProgramIcon());
        QMenu menu;
        QAction* first = menu.addAction(QStringLiteral("&Restore"));
        QAction* other = menu.addAction(QStringLiteral("E&xit"));
        tray.SetPopupMenu(&menu, first);
        QVERIFY(first->font().bold());
        QVERIFY(!other->font().bold());
        QCOMPARE(menu.defaultAction(), first);
        QCOMPARE(tray.Native()->contextMenu(), &menu);

        QSignalSpy clicks(&tray, &TrayIcon::OnClick);
        QSignalSpy defaults(first, &QAction::triggered);
        QSignalSpy others(other, &QAction::triggered);
        emit tray.Native()->activated(QSystemTrayIcon::Trigger);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(defaults.count(), 0);
        emit tray.Native()->activated(QSystemTrayIcon::DoubleClick);
        QCOMPARE(defaults.count(), 1);
        QCOMPARE(clicks.count(), 1);
        emit tray.Native()->activated(QSystemTrayIcon::Context);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(defaults.count(), 1);
        QCOMPARE(others.count(), 0);
    }

    // The icon is made, and the desktop's bus asked for a tray, only once the window it follows
    // is on the screen; an icon with no window to wait for is made at once.
    void trayAfterWindow() {
        QWidget window;
        TrayIcon tray(ProgramIcon());
        tray.SetHint(QStringLiteral("Sweetmorn, Chaos 1, 3191"));
        window.show();
        tray.Show(&window);
        QVERIFY(!tray.Made());
        QTRY_VERIFY(tray.Made());
        QVERIFY(window.windowHandle()->isExposed());
        QVERIFY(tray.Native()->isVisible());
        QCOMPARE(tray.Native()->toolTip(), QStringLiteral("Sweetmorn, Chaos 1, 3191"));
        tray.Hide();
        QVERIFY(!tray.Native()->isVisible());

        TrayIcon alone(ProgramIcon());
        alone.Show();
        QVERIFY(alone.Made());
        QVERIFY(alone.Native()->isVisible());
    }

    // Built once and shared; each drawn size shows its own picture, other sizes the scalable one.
    void programIcon() {
        const QIcon icon = ProgramIcon();
        QCOMPARE(ProgramIcon().cacheKey(), icon.cacheKey());
        const QList<QSize> drawn{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
        QCOMPARE(icon.availableSizes(), drawn);
        for (const QSize& size : drawn) {
            const QImage file(QStringLiteral(":/icons/quarn-%1.png").arg(size.width()));
            QVERIFY(!file.isNull());
            QCOMPARE(
                icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                file.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
        const QImage large = icon.pixmap(QSize(128, 128)).toImage();
        QCOMPARE(large.size(), QSize(128, 128));
        // The scalable picture, not an empty one: something is drawn in the middle.
        QVERIFY(qAlpha(large.pixel(64, 64)) > 0);
    }
};

QTEST_MAIN(TrayTest)
#include "tray_test.moc"
