// Message boxes on real widgets, answered from their own loops, and the standard error box
// for an error that escaped an event handler.

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <functional>
#include <system_error>
#include <vector>

#include "platform/quarn_platform.h"
#include "settings/file_error.h"
#include "tests/support/scripted_messages.h"

using namespace quarn;

// Drives QtMessageService with real QMessageBox widgets, and Guarded with scripted answers, to
// check both what a user sees and what an escaped error says. Show blocks until its box is
// answered, so the real-box cases queue their action with WhenModal first; it then runs inside the
// box's nested event loop and ends it with a click, a key or a close. The error cases open no
// widget: test::ScriptedMessages keeps the requests for inspection. Table rows carry these types
// through Qt's meta-type system, hence the declarations.
Q_DECLARE_METATYPE(quarn::MsgKind)
Q_DECLARE_METATYPE(quarn::MsgAnswer)
Q_DECLARE_METATYPE(std::vector<quarn::MsgAnswer>)

namespace {

// Runs act on the modal box once it is open, from the box's own loop.
void WhenModal(std::function<void(QWidget*)> act, int tries = 200) {
    // A zero timer looks once per turn of the loop and queues itself again while nothing is modal,
    // with tries going from 200 down to 0. The lambda is mutable because act is moved out of its
    // capture into the next try.
    QTimer::singleShot(0, [act = std::move(act), tries]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr && tries > 0) {
            WhenModal(std::move(act), tries - 1);
            return;
        }
        // Once the tries are used up, act is dropped without failing anything, which is why
        // realMessageBox checks its own seen flag.
        if (modal != nullptr)
            act(modal);
    });
}

}  // namespace

class MessagesTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each table row as well. The loop asks again after every close,
    // since modal boxes can be stacked and closing one makes the next active.
    void cleanup() {
        // A failed check must not leave a box open for the next test.
        while (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    }

    void realMessageBox_data() {
        QTest::addColumn<MsgKind>("kind");
        QTest::addColumn<std::vector<MsgAnswer>>("buttons");
        QTest::addColumn<MsgAnswer>("defaultButton");
        QTest::addColumn<MsgAnswer>("press");
        // Qt's own enums travel as int, so they need no meta-type declaration here; the test
        // converts the box's values the same way before comparing.
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("standardButtons");
        QTest::addColumn<int>("standardDefault");

        // The pressed button differs from the default one, so an answer that merely echoed the
        // default would fail.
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
        // Requests separate lines with a carriage return, and the box must show a line feed for
        // each one. The space before a break and the empty line from the doubled break have to
        // survive.
        request.text = QStringLiteral("First line.\rSecond line. \r\rFourth line");
        request.buttons = buttons;
        request.defaultButton = defaultButton;

        bool seen = false;
        // Capturing locals by reference works because the lambda runs while Show below is still
        // waiting, so they are alive.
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
            // Any answer other than Ok, Abort or Yes falls through to No, so a row with another
            // answer needs a new branch here. The click on the target is what ends the box's loop
            // and lets Show return.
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
        // Qt takes No as the escape button of a Yes/No box, so Esc counts as pressing No, while
        // closing the same box by its frame must give Cancel.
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
        // front() needs a non-empty list; each row supplies two buttons.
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
        // Declared after owner so that it is destroyed first and leaves its parent; otherwise
        // owner would try to delete an object on the stack.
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
            // The button is a direct child of owner, so its geometry is already in the window's
            // coordinates and the click lands on it. Only the modal block can then keep
            // ownerClicks at 0.
            QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, {},
                              ownerButton.geometry().center());
            static_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
        });
        // Kind and buttons stay at their defaults, which must include an Ok button for the click
        // above to find.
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

    // Only the text for the error code may reach the box, not the "Cannot create" context that
    // what() would add.
    void errorBoxShowsSystemText() {
        QFETCH(int, code);
        QFETCH(QString, text);
        test::ScriptedMessages messages{MsgAnswer::Ok};
        bool after = false;
        // The throw leaves the action before after is set, and Guarded has to turn it into one
        // error request instead of letting it out of the test.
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
        // The "." is dropped and "y" cancels against "..", leaving /x/quarn.cfg. No such file has
        // to exist.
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
        // The scripted service sees the request before any box does, so the separator is still the
        // carriage return. The "Cannot write" context must not appear.
        QCOMPARE(messages.Texts(),
                 QStringList{QStringLiteral("No space left on device\r") + shown});
        QVERIFY(messages.AllAnswered());
    }
};

// Supplies a main that creates the QApplication the widgets need. The generated moc code is
// included after the class because a Q_OBJECT class defined in a .cpp file must be visible to it.
QTEST_MAIN(MessagesTest)
#include "messages_test.moc"
