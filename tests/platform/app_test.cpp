// The application object on real widgets: minimize and restore with and without a tray, the
// window brought back, terminate and exit.

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "platform/quarn_app.h"
#include "platform/quarn_tray.h"

using namespace quarn;

namespace {

// Where a restore is asked from.
enum class RestoreFrom { Tray, Button, Key };

}  // namespace

Q_DECLARE_METATYPE(RestoreFrom)

namespace {

// Reports every event that reaches a widget.
class EventCounter : public QObject {
public:
    EventCounter(QWidget* widget, std::function<void(QEvent::Type)> report)
        : report_(std::move(report)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        report_(event->type());
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QEvent::Type)> report_;
};

// The program ended once: at a later turn of the loop, and not again at the turn after.
void EndedOnce(const int& quits) {
    QTRY_COMPARE(quits, 1);
    QCoreApplication::processEvents();
    QCOMPARE(quits, 1);
}

}  // namespace

class AppTest : public QObject {
    Q_OBJECT

private slots:
    void minimizeHidesOnlyWithTray_data() {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("minimizeEvents");
        QTest::newRow("tray") << true << true << true << 1;
        QTest::newRow("no tray: ordinary minimize") << false << true << false << 1;
        QTest::newRow("tray, minimize not reported (Wayland)") << true << false << false << 0;
        QTest::newRow("no tray, minimize not reported") << false << false << false << 0;
    }

    // With a tray the window leaves the taskbar after the minimize; without one, or where the
    // platform cannot report a minimize, it stays reachable, minimized.
    void minimizeHidesOnlyWithTray() {
        QFETCH(bool, tray);
        QFETCH(bool, reported);
        QFETCH(bool, hidden);
        QFETCH(int, minimizeEvents);
        int trayAsked = 0;
        Application app(
            [tray, &trayAsked] {
                ++trayAsked;
                return tray;
            },
            [] {});
        app.SetMinimizeReported(reported);
        QWidget window;
        window.show();
        app.SetMainWindow(&window);
        QObject::connect(&app, &Application::OnMinimize, &app, [&app] { app.HideTaskbarEntry(); });
        QSignalSpy minimized(&app, &Application::OnMinimize);
        QSignalSpy restored(&app, &Application::OnRestore);

        window.setWindowState(Qt::WindowMinimized);
        QCOMPARE(minimized.count(), minimizeEvents);
        QCOMPARE(app.Minimized(), reported);
        // Not from inside the state change: the window manager would undo it.
        QVERIFY(window.isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(window.isVisible(), !hidden);
        QCOMPARE(minimized.count(), minimizeEvents);
        // Asking for the tray would fix Qt's way to it before the desktop's tray is up.
        if (!reported)
            QCOMPARE(trayAsked, 0);
        // Wayland reports a minimize as undone at once: no restore comes of it.
        window.setWindowState(Qt::WindowNoState);
        QCOMPARE(restored.count(), reported ? 1 : 0);
        QCOMPARE(window.isVisible(), !hidden);
    }

    void restoreWithoutMinimizeReports_data() {
        QTest::addColumn<bool>("active");
        QTest::addColumn<RestoreFrom>("from");
        QTest::addColumn<int>("hides");
        QTest::newRow("another program in front: mapped anew") << false << RestoreFrom::Tray << 1;
        // The desktop put the window away and Quarn has not heard yet.
        QTest::newRow("Quarn still taken for active: mapped anew")
            << true << RestoreFrom::Tray << 1;
        QTest::newRow("a click on the window's button: left alone")
            << true << RestoreFrom::Button << 0;
        QTest::newRow("a key in the window: left alone") << true << RestoreFrom::Key << 0;
    }

    // Where nothing says whether the window is minimized, the tray's restore always brings it
    // forward: a window that is not in front is mapped anew, which puts it in front. Only the
    // window's own input shows that it is in front already.
    void restoreWithoutMinimizeReports() {
        QFETCH(bool, active);
        QFETCH(RestoreFrom, from);
        QFETCH(int, hides);
        Application app([] { return true; }, [] {});
        QWidget window;
        QPushButton* button = new QPushButton(QStringLiteral("Set"), &window);
        QObject::connect(button, &QPushButton::clicked, &app, [&app] { app.Restore(); });
        QShortcut* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+R")), &window);
        QObject::connect(shortcut, &QShortcut::activated, &app, [&app] { app.Restore(); });
        window.show();
        app.SetMainWindow(&window);
        // After the window: what is watched follows what the platform reports.
        app.SetMinimizeReported(false);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(active ? &window : nullptr);
        QCOMPARE(QApplication::activeWindow() != nullptr, active);
        button->setFocus();
        int hidden = 0;
        int shown = 0;
        EventCounter counter(&window, [&](QEvent::Type type) {
            hidden += type == QEvent::Hide ? 1 : 0;
            shown += type == QEvent::Show ? 1 : 0;
        });
        QSignalSpy restored(&app, &Application::OnRestore);

        switch (from) {
            case RestoreFrom::Tray:
                app.Restore();
                break;
            case RestoreFrom::Button:
                QTest::mouseClick(button, Qt::LeftButton);
                break;
            case RestoreFrom::Key:
                QTest::keyClick(button, Qt::Key_R, Qt::ControlModifier);
                break;
        }
        QCOMPARE(restored.count(), 1);
        QCOMPARE(hidden, hides);
        QCOMPARE(shown, hides);
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
        // Once that input is handled, a click on the tray maps the window anew again.
        QCoreApplication::processEvents();
        app.Restore();
        QCOMPARE(restored.count(), 2);
        QCOMPARE(hidden, hides + 1);
        QVERIFY(window.isVisible());
    }

    void platformsThatReportMinimize_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("reports");
        QTest::newRow("X11") << QStringLiteral("xcb") << true;
        QTest::newRow("Windows") << QStringLiteral("windows") << true;
        QTest::newRow("offscreen") << QStringLiteral("offscreen") << true;
        QTest::newRow("Wayland") << QStringLiteral("wayland") << false;
        QTest::newRow("Wayland with EGL") << QStringLiteral("wayland-egl") << false;
    }

    // Wayland neither reports a minimize nor has a tray of its own: an icon made there before
    // the desktop's StatusNotifierWatcher would never show.
    void platformsThatReportMinimize() {
        QFETCH(QString, platform);
        QFETCH(bool, reports);
        QCOMPARE(PlatformReportsMinimize(platform), reports);
        QCOMPARE(TrayNeedsWatcher(platform), !reports);
    }

    // Restore shows the window again once; a second restore, as from a double click that
    // arrives as two clicks, does nothing.
    void restoreShowsWindowOnce() {
        Application app([] { return true; }, [] {});
        QWidget window;
        window.show();
        app.SetMainWindow(&window);
        QObject::connect(&app, &Application::OnMinimize, &app, [&app] { app.HideTaskbarEntry(); });
        QSignalSpy restored(&app, &Application::OnRestore);

        app.Restore();
        QCOMPARE(restored.count(), 0);

        app.Minimize();
        QTRY_VERIFY(!window.isVisible());
        app.Restore();
        QCOMPARE(restored.count(), 1);
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
        QVERIFY(!app.Minimized());
        app.Restore();
        QCOMPARE(restored.count(), 1);
        // A hide still queued from the minimize must not take the restored window away.
        QCoreApplication::processEvents();
        QVERIFY(window.isVisible());
    }

    // The restore of a minimized, not hidden window by other means (the taskbar) still fires.
    void restoreFromTaskbarFires() {
        Application app([] { return false; }, [] {});
        QWidget window;
        window.show();
        app.SetMainWindow(&window);
        QSignalSpy restored(&app, &Application::OnRestore);
        window.setWindowState(Qt::WindowMinimized);
        window.setWindowState(Qt::WindowNoState);
        QCOMPARE(restored.count(), 1);
        QVERIFY(!app.Minimized());
    }

    void bringBackRestoresTheDialog_data() {
        QTest::addColumn<bool>("mainMinimized");
        QTest::newRow("main window and dialog minimized") << true;
        QTest::newRow("dialog minimized alone") << false;
    }

    // Another start asks for this Quarn: the main window and its open dialog come back, the
    // dialog in front with the input.
    void bringBackRestoresTheDialog() {
        QFETCH(bool, mainMinimized);
        Application app([] { return true; }, [] {});
        QWidget window;
        window.show();
        app.SetMainWindow(&window);
        QObject::connect(&app, &Application::OnMinimize, &app, [&app] { app.HideTaskbarEntry(); });
        QObject::connect(&app, &Application::OnRestore, &app, [&app] {
            app.ShowTaskbarEntry();
            app.BringToFront();
        });
        QDialog dialog(&window);
        dialog.setWindowModality(Qt::WindowModal);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (mainMinimized) {
            app.Minimize();
            QTRY_VERIFY(!window.isVisible());
        }
        dialog.setWindowState(Qt::WindowMinimized);
        // Another program in front meanwhile.
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);

        app.BringBack();
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
        QVERIFY(!app.Minimized());
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.isMinimized());
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
    }

    // A terminate request ends the program at the next turn of the loop, once.
    void terminateAtNextTurn() {
        int quits = 0;
        Application app([] { return false; }, [&quits] { ++quits; });
        app.Terminate();
        app.Terminate();
        QVERIFY(app.Terminated());
        QCOMPARE(quits, 0);
        EndedOnce(quits);
    }

    // Exit from outside the windows goes through the main window's close, as the user's Exit
    // does (its close handling ends the program); before there is a main window it terminates.
    // A second Exit while ending ends nothing twice.
    void exitClosesTheMainWindow() {
        int quits = 0;
        Application app([] { return false; }, [&quits] { ++quits; });
        struct Main : QWidget {
            Application* app = nullptr;
            int closes = 0;
            void closeEvent(QCloseEvent* event) override {
                ++closes;
                event->accept();
                app->Terminate();
            }
        } window;
        window.app = &app;
        app.SetMainWindow(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        app.Exit();
        QCOMPARE(window.closes, 1);
        QVERIFY(!window.isVisible());
        QVERIFY(app.Terminated());
        app.Exit();
        EndedOnce(quits);
    }

    void exitBeforeTheMainWindow() {
        int quits = 0;
        Application app([] { return false; }, [&quits] { ++quits; });
        app.Exit();
        QVERIFY(app.Terminated());
        EndedOnce(quits);
    }

    // A message box closing while the main window is hidden must not end the program.
    void closingLastWindowDoesNotQuit() {
        Application app;
        QVERIFY(!QApplication::quitOnLastWindowClosed());
    }
};

QTEST_MAIN(AppTest)
#include "app_test.moc"
