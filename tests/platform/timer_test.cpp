// The timer: ticking by itself or on a wake source, and an error in a tick reaching the error
// box while the timer goes on.

#include <QTest>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "platform/quarn_timer.h"
#include "tests/support/fake_wake.h"
#include "tests/support/scripted_messages.h"

using namespace quarn;

class TimerTest : public QObject {
    Q_OBJECT

private slots:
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
        QCOMPARE(messages.shown[0].request.kind, MsgKind::Error);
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
};

QTEST_MAIN(TimerTest)
#include "timer_test.moc"
