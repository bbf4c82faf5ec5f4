// The windows' common base: activation once on the first show, Esc through key preview, and a
// handler's error in the error box.

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <stdexcept>

#include "platform/quarn_dialogy.h"
#include "tests/support/scripted_messages.h"

namespace quarn::test {

// Opens the base's protected first-show hook and its Run to the tests. Being a template, it puts
// the same checks on a QDialog and on a plain QWidget.
template <class Base>
class Probe : public Dialogy<Base> {
public:
    explicit Probe(MessageService& messages) : Dialogy<Base>(messages, nullptr) {
        auto* layout = new QVBoxLayout(this);
        // Owned by the window through Qt's parent link, so the pointer is valid only while the
        // probe lives.
        edit = new QLineEdit(this);
        layout->addWidget(edit);
    }
    void RunThrowing(const char* what) {
        // The base depends on the template parameter, so Run is found only through this.
        this->Run([what] { throw std::runtime_error(what); });
    }

    QLineEdit* edit = nullptr;
    int firstShows = 0;
    // Null lets the first show succeed. Only the pointer is kept, so the text must live until the
    // window is shown; the tests use literals.
    const char* failOnFirstShow = nullptr;

protected:
    void FirstShow() override {
        // Counted before the throw, so a first show that fails is counted too.
        ++firstShows;
        if (failOnFirstShow != nullptr)
            throw std::runtime_error(failOnFirstShow);
    }
};

class DialogyTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, so no message or queued
    // answer carries over to the next.
    void cleanup() { messages.Clear(); }

    void firstShowRunsOnce() {
        Probe<QDialog> dialog(messages);
        QCOMPARE(dialog.firstShows, 0);
        dialog.show();
        // Checked without a turn of the event loop: the hook has to run within show() itself.
        QCOMPARE(dialog.firstShows, 1);
        dialog.hide();
        dialog.show();
        QCOMPARE(dialog.firstShows, 1);
        QVERIFY(messages.shown.empty());
    }

    void escapeClosesTheWindow_data() {
        QTest::addColumn<bool>("dialog");
        // Held as int and cast back to Qt::KeyboardModifiers where the key is sent.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("onTheWindow");  // sent to the window itself, not a control
        QTest::newRow("dialog") << true << int(Qt::NoModifier) << false;
        // A plain top-level QWidget does not close on Esc by itself, so the window rows depend on
        // Dialogy alone, with and without modifiers.
        QTest::newRow("window") << false << int(Qt::NoModifier) << false;
        QTest::newRow("window, Shift+Esc") << false << int(Qt::ShiftModifier) << false;
        QTest::newRow("window, Ctrl+Esc") << false << int(Qt::ControlModifier) << false;
        QTest::newRow("window, Alt+Esc") << false << int(Qt::AltModifier) << false;
        QTest::newRow("window, on the window") << false << int(Qt::NoModifier) << true;
    }

    void escapeClosesTheWindow() {
        QFETCH(bool, dialog);
        QFETCH(int, modifiers);
        QFETCH(bool, onTheWindow);
        std::unique_ptr<QWidget> window;
        QLineEdit* edit = nullptr;
        if (dialog) {
            auto probe = std::make_unique<Probe<QDialog>>(messages);
            // Taken before the move, which leaves probe null.
            edit = probe->edit;
            window = std::move(probe);
        } else {
            auto probe = std::make_unique<Probe<QWidget>>(messages);
            edit = probe->edit;
            window = std::move(probe);
        }
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Other keys reach the control.
        QTest::keyClick(edit, Qt::Key_A);
        QCOMPARE(edit->text(), QStringLiteral("a"));
        QVERIFY(window->isVisible());
        QTest::keyClick(onTheWindow ? window.get() : static_cast<QWidget*>(edit), Qt::Key_Escape,
                        static_cast<Qt::KeyboardModifiers>(modifiers));
        QVERIFY(!window->isVisible());
        // Closing only hides the window, and the unique_ptr still owns it, so the result can be
        // read. Esc must count as a rejection, as it does in an ordinary QDialog.
        if (dialog)
            QCOMPARE(static_cast<QDialog*>(window.get())->result(), int(QDialog::Rejected));
    }

    // Keys of another window, a drop-down among them, are not this window's.
    void escapeElsewhereLeavesTheWindowOpen() {
        Probe<QDialog> dialog(messages);
        dialog.show();
        // Has no parent, so it is a window of its own and its keys do not pass through the dialog.
        QLineEdit other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QTest::keyClick(&other, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
    }

    void handlerErrorsGoToTheErrorBox() {
        Probe<QDialog> dialog(messages);
        // The answer is queued before the call that raises the error, because the box is asked for
        // inside show(). RunThrowing below needs its own answer in the same way.
        messages.Queue(MsgAnswer::Ok);
        dialog.failOnFirstShow = "Cannot show: fnord";
        dialog.show();
        messages.Queue(MsgAnswer::Ok);
        dialog.RunThrowing("Cannot run: fnord");
        QCOMPARE(messages.Texts(), (QStringList{QStringLiteral("Cannot show: fnord"),
                                                QStringLiteral("Cannot run: fnord")}));
        QCOMPARE(messages.shown[0].request.kind, MsgKind::Error);
        // The box belongs to the window whose handler failed.
        QCOMPARE(messages.shown[0].parent, &dialog);
        QVERIFY(messages.AllAnswered());
        // The window goes on: the error ended the handler, not the window.
        QVERIFY(dialog.isVisible());
    }

private:
    // Probes keep to the test functions as locals, so they are destroyed before the service they
    // were given.
    ScriptedMessages messages;
};

}  // namespace quarn::test

QTEST_MAIN(quarn::test::DialogyTest)
#include "dialogy_test.moc"
