// The platform layer on real widgets: message boxes, the application object, the tray icon
// and the timer.

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <system_error>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/quarn_app.h"
#include "platform/quarn_platform.h"
#include "platform/quarn_timer.h"
#include "platform/quarn_tray.h"
#include "platform/quarn_wake.h"
#include "settings/file_error.h"
#include "tests/support/fake_wake.h"
#include "tests/support/scripted_messages.h"

using namespace quarn;

Q_DECLARE_METATYPE(quarn::MsgKind)
Q_DECLARE_METATYPE(quarn::MsgAnswer)
Q_DECLARE_METATYPE(std::vector<quarn::MsgAnswer>)
Q_DECLARE_METATYPE(std::optional<std::chrono::milliseconds>)

namespace {

// Runs act on the modal box once it is open, from the box's own loop.
void WhenModal(std::function<void(QWidget*)> act, int tries = 200) {
    QTimer::singleShot(0, [act = std::move(act), tries]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr && tries > 0) {
            WhenModal(std::move(act), tries - 1);
            return;
        }
        if (modal != nullptr)
            act(modal);
    });
}

// The inodes watched by this process's inotify instances, from /proc/self/fdinfo.
std::set<quint64> WatchedInodes() {
    std::set<quint64> inodes;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        char target[64] = {};
        if (::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1) <
                0 ||
            std::strcmp(target, "anon_inode:inotify") != 0)
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : info.readAll().split('\n')) {
            if (!line.startsWith("inotify "))
                continue;
            const int at = line.indexOf(" ino:");
            inodes.insert(
                line.mid(at + 5, line.indexOf(' ', at + 5) - at - 5).toULongLong(nullptr, 16));
        }
    }
    return inodes;
}

// The inode of a path itself (a link, not what it leads to) or of the file it leads to.
quint64 InodeOf(const QString& path, bool follow) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if ((follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return 0;
    return st.st_ino;
}

// Replaces path by a new link to target, made under another name and renamed over it.
bool RelinkByRename(const QString& target, const QString& path) {
    const QString next = path + QStringLiteral(".new");
    return QFile::link(target, next) &&
           ::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) == 0;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Writes, makes, renames and removes files beside the zone file and the zone database's files.
bool WriteUnrelated(const QString& folder, const QString& zones) {
    const auto at = [&](const QString& name) { return QFile::encodeName(folder + u'/' + name); };
    return WriteFile(folder + QStringLiteral("/hostname"), "quarn") &&
           WriteFile(folder + QStringLiteral("/ld.so.cache~"), "cache") &&
           ::rename(at(QStringLiteral("ld.so.cache~")).constData(),
                    at(QStringLiteral("ld.so.cache")).constData()) == 0 &&
           QFile::link(QStringLiteral("hostname"), folder + QStringLiteral("/mtab")) &&
           QFile::remove(folder + QStringLiteral("/mtab")) &&
           QFile::remove(folder + QStringLiteral("/hostname")) &&
           WriteFile(zones + QStringLiteral("/Lima"), "TZif Lima again");
}

// How the zone file is changed while the clock runs.
enum class ZoneChange {
    RelinkByRename,     // ln -sf, dpkg-reconfigure
    RelativeRelink,     // timedatectl: a link relative to its folder, renamed over
    RemoveAndLink,      // rm, then ln -s
    TargetInPlace,      // cp over the file the link leads to
    TargetByPackage,    // the zone database's file replaced as dpkg does
    SecondLinkRenamed,  // a link on the way replaced by rename
    FileInPlace,        // cp over a zone file that is a file
    FileByRename,       // a new file renamed over it
    FileByLink,         // a link renamed over the file
};

// Where a restore is asked from.
enum class RestoreFrom { Tray, Button, Key };

}  // namespace

Q_DECLARE_METATYPE(ZoneChange)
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

class PlatformTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        // A failed check must not leave a box open for the next test.
        while (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    }

    // Families in a list ahead of the first installed one are dropped; the face is the one the
    // whole list gives.
    void installedFrom_data() {
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QStringList>("expected");
        // Families this machine has, by their plain names and as listed with a foundry; the
        // test's other names are ones no font has.
        QString have;
        QString withFoundry;
        for (const QString& name : QFontDatabase::families()) {
            QString& slot = name.endsWith(QLatin1Char(']')) ? withFoundry : have;
            if (slot.isEmpty())
                slot = name;
        }
        QVERIFY(!have.isEmpty());
        const QString none1 = QStringLiteral("Quarn Test No Such Face");
        const QString none2 = QStringLiteral("Quarn Test Nor This One");
        QTest::newRow("first installed") << QStringList{have, none1} << QStringList{have, none1};
        QTest::newRow("two missing first")
            << QStringList{none1, none2, have, QStringLiteral("Sans Serif")}
            << QStringList{have, QStringLiteral("Sans Serif")};
        QTest::newRow("case of the name")
            << QStringList{none1, have.toUpper(), none2} << QStringList{have.toUpper(), none2};
        if (!withFoundry.isEmpty()) {
            const QString plain = withFoundry.left(withFoundry.lastIndexOf(QStringLiteral(" [")));
            QTest::newRow("made by two foundries")
                << QStringList{none1, plain, none2} << QStringList{plain, none2};
        }
        QTest::newRow("none installed") << QStringList{none1, none2} << QStringList{none1, none2};
        QTest::newRow("empty") << QStringList{} << QStringList{};
    }

    void installedFrom() {
        QFETCH(QStringList, families);
        QFETCH(QStringList, expected);
        const QStringList trimmed = InstalledFrom(families);
        QCOMPARE(trimmed, expected);
        // The same face, bold and size as Qt finds for the whole list.
        for (const bool bold : {false, true}) {
            QFont whole;
            whole.setFamilies(families);
            whole.setPixelSize(13);
            whole.setBold(bold);
            QFont shorter = whole;
            shorter.setFamilies(trimmed);
            const QFontInfo expectedFace(whole);
            const QFontInfo face(shorter);
            QCOMPARE(face.family(), expectedFace.family());
            QCOMPARE(face.styleName(), expectedFace.styleName());
            QCOMPARE(face.bold(), expectedFace.bold());
            QCOMPARE(face.pixelSize(), expectedFace.pixelSize());
        }
    }

    void realMessageBox_data() {
        QTest::addColumn<MsgKind>("kind");
        QTest::addColumn<std::vector<MsgAnswer>>("buttons");
        QTest::addColumn<MsgAnswer>("defaultButton");
        QTest::addColumn<MsgAnswer>("press");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("standardButtons");
        QTest::addColumn<int>("standardDefault");

        QTest::newRow("error OK/Abort, Abort pressed")
            << MsgKind::Error << std::vector{MsgAnswer::Ok, MsgAnswer::Abort} << MsgAnswer::Ok
            << MsgAnswer::Abort << int(QMessageBox::Critical)
            << int(QMessageBox::Ok | QMessageBox::Abort) << int(QMessageBox::Ok);
        QTest::newRow("question Yes/No, No pressed")
            << MsgKind::Question << std::vector{MsgAnswer::Yes, MsgAnswer::No} << MsgAnswer::Yes
            << MsgAnswer::No << int(QMessageBox::Question)
            << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::Yes);
        QTest::newRow("plain OK") << MsgKind::Plain << std::vector{MsgAnswer::Ok} << MsgAnswer::Ok
                                  << MsgAnswer::Ok << int(QMessageBox::NoIcon)
                                  << int(QMessageBox::Ok) << int(QMessageBox::Ok);
    }

    // The real box: its text with line breaks, icon, buttons, default button and title.
    void realMessageBox() {
        QFETCH(MsgKind, kind);
        QFETCH(std::vector<MsgAnswer>, buttons);
        QFETCH(MsgAnswer, defaultButton);
        QFETCH(MsgAnswer, press);
        QFETCH(int, icon);
        QFETCH(int, standardButtons);
        QFETCH(int, standardDefault);

        MessageRequest request;
        request.kind = kind;
        request.text = QStringLiteral("First line.\rSecond line. \r\rFourth line");
        request.buttons = buttons;
        request.defaultButton = defaultButton;

        bool seen = false;
        WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            seen = true;
            QCOMPARE(box->text(), QStringLiteral("First line.\nSecond line. \n\nFourth line"));
            QCOMPARE(box->windowTitle(), QStringLiteral("Quarn"));
            QCOMPARE(int(box->icon()), icon);
            QCOMPARE(int(box->standardButtons()), standardButtons);
            QVERIFY(box->defaultButton() != nullptr);
            QCOMPARE(int(box->standardButton(box->defaultButton())), standardDefault);
            const QMessageBox::StandardButton target = press == MsgAnswer::Ok ? QMessageBox::Ok
                                                       : press == MsgAnswer::Abort
                                                           ? QMessageBox::Abort
                                                       : press == MsgAnswer::Yes ? QMessageBox::Yes
                                                                                 : QMessageBox::No;
            box->button(target)->click();
        });
        QtMessageService service;
        const MsgAnswer answer = service.Show(nullptr, request);
        QVERIFY(seen);
        QCOMPARE(answer, press);
    }

    void closingTheBox_data() {
        QTest::addColumn<std::vector<MsgAnswer>>("buttons");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<MsgAnswer>("answer");
        QTest::newRow("Yes/No closed by its frame")
            << std::vector{MsgAnswer::Yes, MsgAnswer::No} << false << MsgAnswer::Cancel;
        QTest::newRow("OK/Abort closed by its frame")
            << std::vector{MsgAnswer::Ok, MsgAnswer::Abort} << false << MsgAnswer::Cancel;
        QTest::newRow("Yes/No, Esc")
            << std::vector{MsgAnswer::Yes, MsgAnswer::No} << true << MsgAnswer::No;
    }

    // Closing the box by its frame answers Cancel, whatever buttons it shows.
    void closingTheBox() {
        QFETCH(std::vector<MsgAnswer>, buttons);
        QFETCH(bool, escape);
        QFETCH(MsgAnswer, answer);
        MessageRequest request;
        request.kind = MsgKind::Question;
        request.text = QStringLiteral("Reset?");
        request.buttons = buttons;
        request.defaultButton = buttons.front();
        WhenModal([escape](QWidget* modal) {
            if (escape)
                QTest::keyClick(modal, Qt::Key_Escape);
            else
                modal->close();
        });
        QtMessageService service;
        QCOMPARE(service.Show(nullptr, request), answer);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // A box blocks its own window only: the tray icon, a window of its own, stays usable.
    void boxBlocksOnlyItsWindow() {
        QWidget owner;
        QPushButton ownerButton(QStringLiteral("owner"), &owner);
        owner.show();
        QPushButton trayWindow(QStringLiteral("tray"));
        trayWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QVERIFY(QTest::qWaitForWindowExposed(&trayWindow));
        int ownerClicks = 0;
        int trayClicks = 0;
        connect(&ownerButton, &QPushButton::clicked, [&] { ++ownerClicks; });
        connect(&trayWindow, &QPushButton::clicked, [&] { ++trayClicks; });

        WhenModal([&](QWidget* modal) {
            // Through the window system, where modality applies.
            QTest::mouseClick(trayWindow.windowHandle(), Qt::LeftButton, {},
                              trayWindow.rect().center());
            QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, {},
                              ownerButton.geometry().center());
            static_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
        });
        MessageRequest request;
        request.text = QStringLiteral("Copied?");
        QtMessageService service;
        QCOMPARE(service.Show(&owner, request), MsgAnswer::Ok);
        QCOMPARE(trayClicks, 1);
        QCOMPARE(ownerClicks, 0);
    }

    void errorBoxShowsSystemText_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("disk full") << ENOSPC << QStringLiteral("No space left on device");
        QTest::newRow("not a folder") << ENOTDIR << QStringLiteral("Not a directory");
        QTest::newRow("denied") << EACCES << QStringLiteral("Permission denied");
    }

    void errorBoxShowsSystemText() {
        QFETCH(int, code);
        QFETCH(QString, text);
        test::ScriptedMessages messages{MsgAnswer::Ok};
        bool after = false;
        Guarded(messages, nullptr, [&] {
            throw std::system_error(code, std::generic_category(), "Cannot create /x/quarn.now");
            after = true;
        });
        QVERIFY(!after);
        QCOMPARE(messages.shown.size(), std::size_t{1});
        QCOMPARE(messages.shown[0].request.kind, MsgKind::Error);
        QCOMPARE(messages.shown[0].request.text, text);
        QVERIFY(messages.AllAnswered());
    }

    void errorBoxNamesTheFile_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("full path") << "/x/quarn.now"
                                   << "/x/quarn.now";
        QTest::newRow("made whole") << "/x/./y/../quarn.cfg"
                                    << "/x/quarn.cfg";
        QTest::newRow("relative") << "quarn.cfg" << QDir::currentPath() + "/quarn.cfg";
    }

    // A file's error: the system's text first, the file's full path on the next line.
    void errorBoxNamesTheFile() {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        test::ScriptedMessages messages{MsgAnswer::Ok};
        Guarded(messages, nullptr, [&] {
            throw FileError(std::error_code(ENOSPC, std::generic_category()), "Cannot write",
                            path.toStdString());
        });
        QCOMPARE(messages.Texts(),
                 QStringList{QStringLiteral("No space left on device\r") + shown});
        QVERIFY(messages.AllAnswered());
    }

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

    // A running timer ticks by itself, again and again.
    void timerRunsByItself() {
        test::ScriptedMessages messages;
        QWidget owner;
        int ticks = 0;
        Timer running(messages, &owner, 1);
        running.OnTimer = [&] { ++ticks; };
        running.SetEnabled(true);
        QVERIFY(running.Enabled());
        QTRY_VERIFY(ticks >= 2);
        running.SetEnabled(false);
        QVERIFY(!running.Enabled());
    }

    // An error in a tick reaches the error box and the timer keeps running; ticks that come
    // while that box is open do not stack more boxes.
    void tickErrorKeepsTimer() {
        test::ScriptedMessages messages;
        QWidget owner;
        Timer timer(messages, &owner, 1000);
        int ticks = 0;
        timer.OnTimer = [&] {
            ++ticks;
            throw std::system_error(EIO, std::generic_category(), "clock");
        };
        timer.SetEnabled(true);
        messages.onShow = [&](const MessageRequest&) { timer.Tick(); };
        messages.Queue(MsgAnswer::Ok);
        timer.Tick();
        QCOMPARE(ticks, 1);
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Input/output error")});
        QVERIFY(timer.Enabled());
        QCOMPARE(timer.Interval(), 1000);

        messages.onShow = nullptr;
        messages.Queue(MsgAnswer::Ok);
        timer.Tick();
        QCOMPARE(ticks, 2);
        QVERIFY(messages.AllAnswered());
    }

    // With a wake source the timer fires when its schedule says and when the clock or the zone
    // changes, and asks the schedule again after every tick; stopped, it hears nothing.
    void timerFiresOnWake() {
        using namespace std::chrono_literals;
        test::ScriptedMessages messages;
        QWidget owner;
        test::FakeWake wake;
        Timer timer(messages, &owner, 1000);
        int ticks = 0;
        std::chrono::milliseconds next = 12s;
        timer.OnTimer = [&] { ++ticks; };
        timer.FireOnWake(&wake, [&] { return next; });
        QVERIFY(!wake.Armed());

        timer.SetEnabled(true);
        QVERIFY(wake.Armed());
        QCOMPARE(wake.lastDelay, 12000);
        next = 7s;
        QVERIFY(wake.ClockChanged());
        QCOMPARE(ticks, 1);
        QVERIFY(wake.Armed());
        QCOMPARE(wake.lastDelay, 7000);

        timer.Reschedule(250ms);
        QCOMPARE(wake.lastDelay, 250);
        timer.Reschedule(20s);
        QCOMPARE(wake.lastDelay, 7000);

        timer.SetEnabled(false);
        QVERIFY(!wake.Armed());
        QVERIFY(!wake.ClockChanged());
        const int requests = wake.requests;
        timer.Reschedule(0ms);
        QCOMPARE(wake.requests, requests);
        QCOMPARE(ticks, 1);
        QVERIFY(!timer.Enabled());
    }

    // A tick whose error box is open holds back further wakes; a sooner wake asked meanwhile
    // (a command from the tray) is kept for when the box closes.
    void wakeDuringTickError() {
        using namespace std::chrono_literals;
        test::ScriptedMessages messages;
        QWidget owner;
        test::FakeWake wake;
        Timer timer(messages, &owner, 1000);
        int ticks = 0;
        timer.OnTimer = [&] {
            ++ticks;
            throw std::system_error(EIO, std::generic_category(), "clock");
        };
        timer.FireOnWake(&wake, [] { return 60s; });
        timer.SetEnabled(true);
        messages.onShow = [&](const MessageRequest&) {
            timer.Reschedule(1s);
            QVERIFY(!wake.ClockChanged());
        };
        messages.Queue(MsgAnswer::Ok);
        QVERIFY(wake.ClockChanged());
        QCOMPARE(ticks, 1);
        QVERIFY(messages.AllAnswered());
        QVERIFY(wake.Armed());
        QCOMPARE(wake.lastDelay, 1000);
    }

    void systemWakeComes() {
        using namespace std::chrono_literals;
        QTemporaryDir dir;
        const std::unique_ptr<WakeSource> wake =
            MakeSystemWakeSource(dir.filePath(QStringLiteral("localtime")));
        QSignalSpy wakes(wake.get(), &WakeSource::Wake);
        // A step of the machine's clock wakes at once, as it should; such a round is tried
        // again. The cancelled wake would come early in every round.
        qint64 elapsed = 0;
        for (int round = 0; round < 3 && elapsed < 200; ++round) {
            wakes.clear();
            QElapsedTimer clock;
            clock.start();
            wake->WakeIn(1ms);
            wake->Cancel();
            QVERIFY(!wake->Armed());
            wake->WakeIn(200ms);
            QVERIFY(wake->Armed());
            QTRY_COMPARE(wakes.count(), 1);
            elapsed = clock.elapsed();
            QVERIFY(!wake->Armed());
        }
        // Not the cancelled wake: that one was due after a millisecond.
        QVERIFY(elapsed >= 200);
    }

    // The zone file replaced by another link, or the file it leads to rewritten, wakes at once;
    // another file of the folder does not.
    void zoneFileWatched() {
        using namespace std::chrono_literals;
        QTemporaryDir dir;
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        };
        write(QStringLiteral("Berlin"), "TZif one");
        write(QStringLiteral("Dublin"), "TZif two");
        const QString link = dir.filePath(QStringLiteral("localtime"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("Berlin")), link));
        const std::unique_ptr<WakeSource> wake = MakeSystemWakeSource(link);
        QSignalSpy wakes(wake.get(), &WakeSource::Wake);
        wake->WakeIn(1h);

        write(QStringLiteral("hostname"), "quarn");
        // inotify has queued the write's event before the write returned.
        QCoreApplication::processEvents();
        QCOMPARE(wakes.count(), 0);
        QVERIFY(wake->Armed());

        const QString next = dir.filePath(QStringLiteral("localtime.new"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("Dublin")), next));
        QCOMPARE(::rename(QFile::encodeName(next).constData(), QFile::encodeName(link).constData()),
                 0);
        QTRY_COMPARE(wakes.count(), 1);

        wake->WakeIn(1h);
        write(QStringLiteral("Dublin"), "TZif three");
        QTRY_COMPARE(wakes.count(), 2);
        // Not armed: a change wakes nobody.
        write(QStringLiteral("Dublin"), "TZif four");
        QCoreApplication::processEvents();
        QCOMPARE(wakes.count(), 2);
    }

    // Each way a zone file is changed wakes once, and the watches follow the new file, so that a
    // further change wakes again. Writes beside it, in its folder or in the zone database, wake
    // nothing: the folder is not watched at all while the zone file is there.
    void zoneChangeWakesOnce_data() {
        QTest::addColumn<ZoneChange>("change");
        QTest::newRow("link replaced by rename") << ZoneChange::RelinkByRename;
        QTest::newRow("relative link replaced by rename") << ZoneChange::RelativeRelink;
        QTest::newRow("link removed and made again") << ZoneChange::RemoveAndLink;
        QTest::newRow("linked file rewritten in place") << ZoneChange::TargetInPlace;
        QTest::newRow("linked file updated by its package") << ZoneChange::TargetByPackage;
        QTest::newRow("second link replaced by rename") << ZoneChange::SecondLinkRenamed;
        QTest::newRow("file rewritten in place") << ZoneChange::FileInPlace;
        QTest::newRow("file replaced by rename") << ZoneChange::FileByRename;
        QTest::newRow("file replaced by a link") << ZoneChange::FileByLink;
    }

    void zoneChangeWakesOnce() {
        using namespace std::chrono_literals;
        QFETCH(ZoneChange, change);
        QTemporaryDir dir;
        const QString etc = dir.filePath(QStringLiteral("etc"));
        const QString zones = dir.filePath(QStringLiteral("zoneinfo"));
        QVERIFY(QDir().mkpath(etc) && QDir().mkpath(zones));
        const auto zone = [&](const char* name) { return zones + u'/' + QLatin1String(name); };
        QVERIFY(WriteFile(zone("Berlin"), "TZif Berlin") &&
                WriteFile(zone("Tokyo"), "TZif Tokyo") && WriteFile(zone("Lima"), "TZif Lima"));
        const QString link = etc + QStringLiteral("/localtime");
        const QString second = etc + QStringLiteral("/zone");
        const bool file = change == ZoneChange::FileInPlace || change == ZoneChange::FileByRename ||
                          change == ZoneChange::FileByLink;
        if (file)
            QVERIFY(QFile::copy(zone("Berlin"), link));
        else if (change == ZoneChange::SecondLinkRenamed)
            QVERIFY(QFile::link(zone("Berlin"), second) && QFile::link(second, link));
        else
            QVERIFY(QFile::link(zone("Berlin"), link));

        const std::unique_ptr<WakeSource> wake = MakeSystemWakeSource(link);
        QSignalSpy wakes(wake.get(), &WakeSource::Wake);
        const auto watchesZoneOnly = [&] {
            const std::set<quint64> watched = WatchedInodes();
            return watched.count(InodeOf(link, false)) == 1 &&
                   watched.count(InodeOf(link, true)) == 1 &&
                   watched.count(InodeOf(etc, true)) == 0;
        };
        QVERIFY(watchesZoneOnly());
        wake->WakeIn(1h);
        QVERIFY(WriteUnrelated(etc, zones));
        // inotify has queued the writes' events before the writes returned.
        QCoreApplication::processEvents();
        QCOMPARE(wakes.count(), 0);

        const auto at = [](const QString& path) { return QFile::encodeName(path); };
        switch (change) {
            case ZoneChange::RelinkByRename:
                QVERIFY(RelinkByRename(zone("Tokyo"), link));
                break;
            case ZoneChange::RelativeRelink:
                QCOMPARE(
                    ::symlink("../zoneinfo/Tokyo", at(link + QStringLiteral(".new")).constData()),
                    0);
                QCOMPARE(
                    ::rename(at(link + QStringLiteral(".new")).constData(), at(link).constData()),
                    0);
                QCOMPARE(QFileInfo(link).canonicalFilePath(),
                         QFileInfo(zone("Tokyo")).canonicalFilePath());
                break;
            case ZoneChange::RemoveAndLink:
                QVERIFY(QFile::remove(link) && QFile::link(zone("Tokyo"), link));
                break;
            case ZoneChange::TargetInPlace:
            case ZoneChange::FileInPlace:
                QVERIFY(WriteFile(link, "TZif Tokyo"));
                break;
            case ZoneChange::TargetByPackage:
                QVERIFY(WriteFile(zone("Berlin.dpkg-new"), "TZif Berlin updated"));
                QCOMPARE(
                    ::link(at(zone("Berlin")).constData(), at(zone("Berlin.dpkg-tmp")).constData()),
                    0);
                QCOMPARE(::rename(at(zone("Berlin.dpkg-new")).constData(),
                                  at(zone("Berlin")).constData()),
                         0);
                QVERIFY(QFile::remove(zone("Berlin.dpkg-tmp")));
                break;
            case ZoneChange::SecondLinkRenamed:
                QVERIFY(RelinkByRename(zone("Tokyo"), second));
                break;
            case ZoneChange::FileByRename:
                QVERIFY(WriteFile(link + QStringLiteral(".new"), "TZif Tokyo"));
                QCOMPARE(
                    ::rename(at(link + QStringLiteral(".new")).constData(), at(link).constData()),
                    0);
                break;
            case ZoneChange::FileByLink:
                QVERIFY(RelinkByRename(zone("Tokyo"), link));
                break;
        }
        QTRY_COMPARE(wakes.count(), 1);
        wake->WakeIn(1h);
        QCoreApplication::processEvents();
        QCOMPARE(wakes.count(), 1);
        QVERIFY(watchesZoneOnly());
        QVERIFY(WriteUnrelated(etc, zones));
        QCoreApplication::processEvents();
        QCOMPARE(wakes.count(), 1);

        // The watches moved to what the zone file is now.
        QVERIFY(WriteFile(QFileInfo(link).canonicalFilePath(), "TZif rewritten"));
        QTRY_COMPARE(wakes.count(), 2);
        wake->WakeIn(1h);
        QVERIFY(RelinkByRename(zone("Lima"), link));
        QTRY_COMPARE(wakes.count(), 3);
        QVERIFY(watchesZoneOnly());
    }

    // While the zone file is missing its folder is watched, for that name alone; once the file is
    // there again the folder is let go.
    void zoneFileMissing() {
        using namespace std::chrono_literals;
        QTemporaryDir dir;
        const QString etc = dir.filePath(QStringLiteral("etc"));
        const QString zones = dir.filePath(QStringLiteral("zoneinfo"));
        QVERIFY(QDir().mkpath(etc) && QDir().mkpath(zones));
        const QString berlin = zones + QStringLiteral("/Berlin");
        QVERIFY(WriteFile(berlin, "TZif Berlin"));
        const QString link = etc + QStringLiteral("/localtime");

        const std::unique_ptr<WakeSource> wake = MakeSystemWakeSource(link);
        QSignalSpy wakes(wake.get(), &WakeSource::Wake);
        QVERIFY(WatchedInodes().count(InodeOf(etc, true)) == 1);
        wake->WakeIn(1h);
        QVERIFY(WriteUnrelated(etc, zones));
        QCoreApplication::processEvents();
        QCOMPARE(wakes.count(), 0);

        QVERIFY(QFile::link(berlin, link));
        QTRY_COMPARE(wakes.count(), 1);
        QCOMPARE(WatchedInodes().count(InodeOf(etc, true)), std::size_t{0});

        // Removed, and made again only after the wake: the folder is watched in between.
        wake->WakeIn(1h);
        QVERIFY(QFile::remove(link));
        QTRY_COMPARE(wakes.count(), 2);
        QCOMPARE(WatchedInodes().count(InodeOf(etc, true)), std::size_t{1});
        wake->WakeIn(1h);
        QVERIFY(WriteFile(link, "TZif Berlin as a file"));
        QTRY_COMPARE(wakes.count(), 3);
        QCOMPARE(WatchedInodes().count(InodeOf(etc, true)), std::size_t{0});
        wake->WakeIn(1h);
        QVERIFY(WriteUnrelated(etc, zones));
        QCoreApplication::processEvents();
        QCOMPARE(wakes.count(), 3);
    }

    // The next change of the UTC offset within a limit, from a moment with its fraction.
    void offsetChangeWithin_data() {
        QTest::addColumn<long>("beforeChange");  // whole seconds from now to the change
        QTest::addColumn<long>("nanoseconds");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<std::optional<std::chrono::milliseconds>>("expected");
        using std::chrono::milliseconds;
        QTest::newRow("ten seconds ahead")
            << 10L << 250'000'000L << 60'000 << std::optional(milliseconds(9750));
        QTest::newRow("just reached") << 10L << 0L << 10'000 << std::optional(milliseconds(10000));
        QTest::newRow("out of reach") << 10L << 0L << 9'999 << std::optional<milliseconds>();
        QTest::newRow("a day ahead")
            << 86'399L << 999'000'000L << 86'400'000 << std::optional(milliseconds(86'398'001));
        QTest::newRow("already past") << -5L << 0L << 60'000 << std::optional<milliseconds>();
    }

    void offsetChangeWithin() {
        QFETCH(long, beforeChange);
        QFETCH(long, nanoseconds);
        QFETCH(int, limitMs);
        QFETCH(std::optional<std::chrono::milliseconds>, expected);
        const std::time_t change = 1'711'846'800;
        const auto offsetAt = [&](std::time_t t) { return t < change ? 3600L : 7200L; };
        QCOMPARE(OffsetChangeWithin(change - beforeChange, nanoseconds,
                                    std::chrono::milliseconds(limitMs), offsetAt),
                 expected);
    }

    // Central Europe went to summer time at 01:00 UTC on 31 March 2024.
    void systemOffsetFollowsZone() {
        const QByteArray saved = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        QCOMPARE(SystemOffsetAt(1'711'846'799), 3600L);
        QCOMPARE(SystemOffsetAt(1'711'846'800), 7200L);
        const auto change = OffsetChangeWithin(1'711'846'790, 500'000'000, std::chrono::minutes(1),
                                               &SystemOffsetAt);
        if (saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", saved);
        QCOMPARE(change, std::optional(std::chrono::milliseconds(9500)));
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

    // The sound library is not mapped until the first sound plays.
    void soundLibraryLoadsOnFirstPlay() {
        // No sound server is reached from a test.
        qputenv("PULSE_SERVER", "unix:/nonexistent/quarn-test");
        const auto loaded = [] {
            void* library = dlopen("libpulse.so.0", RTLD_NOW | RTLD_NOLOAD);
            if (library != nullptr)
                dlclose(library);
            return library != nullptr;
        };
        const std::unique_ptr<SoundPlayer> player = MakeSystemSoundPlayer();
        QVERIFY(!loaded());
        QFile wave(QStringLiteral(":/sound/ERIS.wav"));
        QVERIFY(wave.open(QIODevice::ReadOnly));
        player->Play(wave.readAll());
        QTRY_VERIFY(loaded());
    }
};

QTEST_MAIN(PlatformTest)
#include "platform_test.moc"
