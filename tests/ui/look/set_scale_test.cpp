// The settings dialog at QT_SCALE_FACTOR=2 on a 1280 by 800 screen: 640 by 400 to lay out in, less
// than the dialog's 462 pixels. It stays on the screen with OK and Cancel in reach.

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "tests/support/scripted_messages.h"
#include "ui/quarn_set.h"

using namespace quarn;

class SetScaleTest : public QObject {
    Q_OBJECT

private slots:
    void fitsTheScreen() {
        QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen != nullptr);
        QCOMPARE(screen->devicePixelRatio(), 2.0);
        const QRect room = screen->availableGeometry();
        QCOMPARE(room.size(), QSize(640, 400));

        test::ScriptedMessages messages;
        Services services;
        services.messages = &messages;
        services.zoneQuery = [] { return std::optional<std::int32_t>(0); };
        TForm_Set dialog(nullptr, services);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Smaller than its 462 pixels, frame and all on the screen.
        QVERIFY2(dialog.height() < 462, qPrintable(QString::number(dialog.height())));
        QVERIFY2(room.contains(dialog.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                .arg(dialog.frameGeometry().x())
                                .arg(dialog.frameGeometry().y())
                                .arg(dialog.frameGeometry().width())
                                .arg(dialog.frameGeometry().height())
                                .arg(room.width())
                                .arg(room.height())));
        for (QPushButton* button : {dialog.BitBtn1, dialog.BitBtn2}) {
            QVERIFY(button->isVisible());
            const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
            QVERIFY2(room.contains(onScreen), qPrintable(button->text()));
            QVERIFY(dialog.rect().contains(
                QRect(button->mapTo(&dialog, QPoint(0, 0)), button->size())));
        }
        // The check boxes keep their whole captions.
        for (QWidget* box : {static_cast<QWidget*>(dialog.CheckBox_Machine),
                             static_cast<QWidget*>(dialog.CheckBox_Bug),
                             static_cast<QWidget*>(dialog.CheckBox_Autostart)})
            QVERIFY(box->width() >= box->sizeHint().width());
    }
};

QTEST_MAIN(SetScaleTest)
#include "set_scale_test.moc"
