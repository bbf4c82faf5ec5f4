// A simulated day of the main window on the wake schedule: for every second, what the window
// shows is what a tick at that second shows, with the window woken only when that changes.

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QSplitter>
#include <QTest>
#include <cstdint>
#include <utility>

#include "tests/support/fake_wake.h"
#include "tests/support/test_clock.h"
#include "tests/support/window_rig.h"
#include "ui/quarn_main.h"

using namespace quarn;
using quarn::test::FakeWake;
using quarn::test::MakeMoment;
using quarn::test::ScopedTestClock;
using quarn::test::TestClock;

namespace {

constexpr int Zone = 1;

using test::WindowRig;

struct Shown {
    QString time, thud, date, greeting, hint;
    bool operator==(const Shown&) const = default;
};

Shown Read(const TForm_Quarn& form) {
    return {form.Label_Quarn->text(), form.StatusPanels[1]->text(), form.Label_Date->text(),
            form.StatusPanels[2]->text(), form.TrayIcon->Hint()};
}

char* Describe(const Shown& s) {
    return QTest::toString(
        QStringLiteral("[%1|%2|%3|%4|%5]").arg(s.time, s.thud, s.date, s.greeting, s.hint));
}

// The time line and THUD marker from the rule itself: Erisian time counts from 05:23 UTC; THUD
// is its first 116 minutes, in minutes of 23 real minutes and seconds of one; then hours of
// five minutes, seconds of twelve real seconds, hour 1 beginning at 07:19 UTC.
std::pair<QString, QString> ExpectedTime(const Moment& m) {
    const int utcMinute = ((m.hour - Zone) * 60 + m.minute + 1440) % 1440;
    const int n = (utcMinute - (5 * 60 + 23) + 1440) % 1440;
    int hour = 0, minute = 0, second = 0;
    if (n < 116) {
        minute = n / 23;
        second = n % 23;
    } else {
        hour = (n - 115) / 5 + 1;
        minute = (n - 115) % 5;
        second = m.second / 12;
    }
    return {QStringLiteral(" %1:%2:%3 (1)")
                .arg(hour)
                .arg(minute, 2, 10, QLatin1Char('0'))
                .arg(second, 2, 10, QLatin1Char('0')),
            n < 116 ? QStringLiteral("THUD") : QString()};
}

// The window under test woken by its schedule, and a window ticked every second beside it.
struct Day {
    explicit Day(std::uint8_t flavor = 1) {
        for (WindowRig* run : {&woken, &ticked}) {
            run->WriteConfig(Zone, false, false, flavor);
            run->Start();
        }
    }

    bool Start(const Moment& from) {
        TestClock::Set(from);
        if (!woken.Show())
            return false;
        ticked.form->Timer1->Tick();
        return true;
    }

    // Moves the clock one second on, as it runs; the wake fires when it is due.
    void Second() {
        TestClock::Advance(1);
        if (wake.FireIfDue())
            ++wakes;
        ticked.form->Timer1->Tick();
    }

    // The wall clock set: the wake source reports it at once.
    void Step(const Moment& to) {
        TestClock::Set(to);
        if (wake.ClockChanged())
            ++wakes;
        ticked.form->Timer1->Tick();
    }

    Shown Window() const { return Read(*woken.form); }
    Shown Tick() const { return Read(*ticked.form); }

    WindowRig woken;
    WindowRig ticked;  // its wake never fired: that window is ticked every second by hand
    FakeWake& wake = woken.wake;
    int wakes = 0;
};

}  // namespace

class DayTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // From the evening before St. Tib's Day to just after the midnight that ends it, zone +1:
    // THUD from 06:23 to 08:18 local. A copy's answer lasts one second.
    void wholeDay() {
        ScopedTestClock clock;
        Day day;
        QVERIFY(day.Start(MakeMoment(2024, 2, 28, 23, 59, 30)));
        QCOMPARE(day.Window(), day.Tick());
        const Moment end = MakeMoment(2024, 3, 1, 0, 0, 30);
        int changes = 0;
        QString lastTime = day.Window().time;
        while (!(TestClock::Now() == end)) {
            day.Second();
            const Moment now = TestClock::Now();
            const Shown window = day.Window();
            const Shown tick = day.Tick();
            if (!(window == tick)) {
                QFAIL(qPrintable(QStringLiteral("at %1-%2 %3:%4:%5 the window shows %6, a tick %7")
                                     .arg(now.month)
                                     .arg(now.day)
                                     .arg(now.hour)
                                     .arg(now.minute)
                                     .arg(now.second)
                                     .arg(QString::fromLatin1(Describe(window)),
                                          QString::fromLatin1(Describe(tick)))));
            }
            const auto [time, thud] = ExpectedTime(now);
            QCOMPARE(window.time, time);
            QCOMPARE(window.thud, thud);
            if (window.time != lastTime)
                ++changes;
            lastTime = window.time;

            if (now == MakeMoment(2024, 2, 29, 10, 0, 5)) {
                day.woken.form->ToolButton6Click();
                QCOMPARE(day.Window().greeting, QStringLiteral("Copied to clipboard."));
                QCOMPARE(day.wake.lastDelay, 1000);
                ++changes;  // the answer's own wake
            }
        }
        // Woken exactly when the time line changed (the date changes with it at midnight),
        // and once for the copy: 5 times a minute, once a minute in THUD.
        QCOMPARE(day.wakes, changes);
        QVERIFY(changes > 6700 && changes < 6800);
    }

    // Edges of the day, checked against the worked texts.
    void edges_data() {
        QTest::addColumn<Moment>("at");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("thud");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("greeting");
        QTest::addColumn<QString>("hint");
        QTest::newRow("last second before St. Tib's Day")
            << MakeMoment(2024, 2, 28, 23, 59, 59) << " 189:01:04 (1)"
            << ""
            << " Prickle-Prickle, day 59 of Chaos, YOLD: 3190 (merrymaking) "
            << ""
            << "Prickle-Prickle, Chaos 59, 3190";
        QTest::newRow("St. Tib's Day begins")
            << MakeMoment(2024, 2, 29, 0, 0, 0) << " 189:02:00 (1)"
            << ""
            << " St. Tibs' Day, day 0 of , YOLD: 3190 () "
            << "Today is Saint Tib's Day!  Yeeeeehaa!"
            << "St. Tibs' Day,  0, 3190";
        QTest::newRow("before THUD") << MakeMoment(2024, 2, 29, 6, 22, 59) << " 265:04:04 (1)"
                                     << ""
                                     << " St. Tibs' Day, day 0 of , YOLD: 3190 () "
                                     << "Today is Saint Tib's Day!  Yeeeeehaa!"
                                     << "St. Tibs' Day,  0, 3190";
        QTest::newRow("THUD begins") << MakeMoment(2024, 2, 29, 6, 23, 0) << " 0:00:00 (1)"
                                     << "THUD"
                                     << " St. Tibs' Day, day 0 of , YOLD: 3190 () "
                                     << "Today is Saint Tib's Day!  Yeeeeehaa!"
                                     << "St. Tibs' Day,  0, 3190";
        QTest::newRow("THUD's last second") << MakeMoment(2024, 2, 29, 8, 18, 59) << " 0:05:00 (1)"
                                            << "THUD"
                                            << " St. Tibs' Day, day 0 of , YOLD: 3190 () "
                                            << "Today is Saint Tib's Day!  Yeeeeehaa!"
                                            << "St. Tibs' Day,  0, 3190";
        QTest::newRow("THUD ends") << MakeMoment(2024, 2, 29, 8, 19, 0) << " 1:01:00 (1)"
                                   << ""
                                   << " St. Tibs' Day, day 0 of , YOLD: 3190 () "
                                   << "Today is Saint Tib's Day!  Yeeeeehaa!"
                                   << "St. Tibs' Day,  0, 3190";
        QTest::newRow("St. Tib's Day ends")
            << MakeMoment(2024, 3, 1, 0, 0, 0) << " 189:02:00 (1)"
            << ""
            << " Setting Orange, day 60 of Chaos, YOLD: 3190 (ashes) "
            << ""
            << "Setting Orange, Chaos 60, 3190";
    }

    // Reached by running the clock second by second up to the moment.
    void edges() {
        QFETCH(Moment, at);
        ScopedTestClock clock;
        Day day;
        QVERIFY(day.Start(test::AdvanceMoment(at, -75)));
        for (int i = 0; i < 75; ++i)
            day.Second();
        QVERIFY(TestClock::Now() == at);
        const Shown window = day.Window();
        QTEST(window.time, "time");
        QTEST(window.thud, "thud");
        QTEST(window.date, "date");
        QTEST(window.greeting, "greeting");
        QTEST(window.hint, "hint");
    }

    // The clock set back across midnight and forward into THUD: the window follows at once.
    void clockSteps() {
        ScopedTestClock clock;
        Day day;
        QVERIFY(day.Start(MakeMoment(2024, 2, 29, 12, 0, 0)));
        const auto runFor = [&](int seconds) {
            for (int i = 0; i < seconds; ++i) {
                day.Second();
                QCOMPARE(day.Window(), day.Tick());
            }
        };
        runFor(30);
        day.Step(MakeMoment(2024, 2, 28, 23, 59, 50, 400));
        QCOMPARE(day.Window(), day.Tick());
        QCOMPARE(day.Window().date,
                 QStringLiteral(" Prickle-Prickle, day 59 of Chaos, YOLD: 3190 (merrymaking) "));
        runFor(20);
        QCOMPARE(day.Window().greeting, QStringLiteral("Today is Saint Tib's Day!  Yeeeeehaa!"));
        day.Step(MakeMoment(2024, 3, 1, 6, 22, 55));
        QCOMPARE(day.Window(), day.Tick());
        runFor(10);
        QCOMPARE(day.Window().thud, QStringLiteral("THUD"));
        QCOMPARE(day.Window().time, QStringLiteral(" 0:00:00 (1)"));
    }

    // With a flavor Quarn does not know, the time line shows its error and never changes: the
    // window is still woken at local midnight for the new date, and only then.
    void newDateWithoutATime() {
        ScopedTestClock clock;
        Day day(2);
        QVERIFY(day.Start(MakeMoment(2024, 2, 28, 23, 59, 40)));
        const QString error = QStringLiteral(" QUARN ERROR. Please turn yourself off.");
        QCOMPARE(day.Window().time, error);
        QCOMPARE(day.Window().date,
                 QStringLiteral(" Prickle-Prickle, day 59 of Chaos, YOLD: 3190 (merrymaking) "));
        for (int i = 0; i < 40; ++i)
            day.Second();
        QVERIFY(TestClock::Now() == MakeMoment(2024, 2, 29, 0, 0, 20));
        QCOMPARE(day.Window().time, error);
        QCOMPARE(day.Window().date, QStringLiteral(" St. Tibs' Day, day 0 of , YOLD: 3190 () "));
        QCOMPARE(day.Window().greeting, QStringLiteral("Today is Saint Tib's Day!  Yeeeeehaa!"));
        QCOMPARE(day.Window().hint, QStringLiteral("St. Tibs' Day,  0, 3190"));
        QCOMPARE(day.wakes, 1);
    }

    // A new Erisian second repaints the time label alone: the window is not laid out again
    // and the label keeps its size.
    void newTimeNoRelayout() {
        ScopedTestClock clock;
        Day day;
        QVERIFY(day.Start(MakeMoment(2024, 5, 23, 12, 34, 58)));
        TForm_Quarn& form = *day.woken.form;
        // A widget of the window that lays out its children asked to do it again.
        struct Counter : QObject {
            QWidget* window = nullptr;
            int requests = 0;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() != QEvent::LayoutRequest || !watched->isWidgetType())
                    return false;
                auto* widget = static_cast<QWidget*>(watched);
                if (widget->window() == window &&
                    (widget->layout() != nullptr || qobject_cast<QSplitter*>(widget) != nullptr))
                    ++requests;
                return false;
            }
        } counter;
        counter.window = &form;
        qApp->installEventFilter(&counter);
        // Whatever the start left to lay out, until the window is still.
        for (int round = 0, before = -1; round < 100 && counter.requests != before; ++round) {
            before = counter.requests;
            QCoreApplication::sendPostedEvents();
        }
        counter.requests = 0;
        const QString before = form.Label_Quarn->text();
        const QSize size = form.Label_Quarn->size();
        day.Second();
        day.Second();  // 12:35:00: " 52:02:00 (1)", one character shorter
        QCOMPARE(form.Label_Quarn->text(), QStringLiteral(" 52:02:00 (1)"));
        QVERIFY(form.Label_Quarn->text() != before);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(counter.requests, 0);
        QCOMPARE(form.Label_Quarn->size(), size);
        qApp->removeEventFilter(&counter);
    }

    // The first wake after the start comes at the next Erisian second; a stopped display leaves
    // nothing to wake.
    void stoppedDisplayWakesNobody() {
        ScopedTestClock clock;
        Day day;
        QVERIFY(day.Start(MakeMoment(2024, 5, 23, 12, 34, 56)));
        QVERIFY(day.wake.Armed());
        QCOMPARE(day.wake.lastDelay, 4000);
        day.woken.form->Timer1->SetEnabled(false);
        QVERIFY(!day.wake.Armed());
        QVERIFY(!day.wake.ClockChanged());
    }
};

QTEST_MAIN(DayTest)
#include "day_test.moc"
