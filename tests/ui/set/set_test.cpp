// The settings dialog on real widgets: zone and track bar, the machine box, OK and Cancel.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <functional>

#include "tests/support/mnemonics.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/test_clock.h"
#include "ui/quarn_set.h"

using namespace quarn;
using quarn::test::ScriptedMessages;

// The system's answer: whole hours, or none.
using ZoneAnswer = std::optional<std::int32_t>;
// These tests drive the real settings dialog with a scripted message service and a scripted zone
// query, then read its widgets, its Zone and its result. In a typical test, init() resets the
// shared members, the test queues the answers it needs, builds the dialog, passes values in
// through HandOver() and then shows it or runs it modally. Queued answers and timers have to be in
// place before the call that uses them, because checking the machine box asks the system, and
// reports a failure, before that call returns. Throughout, the track bar holds the zone with its
// sign reversed, so zone -5 sits at position 5. The metatype declaration lets a zone answer travel
// through a QtTest data column.
Q_DECLARE_METATYPE(ZoneAnswer)

namespace {

const QString LiesText = QStringLiteral(
    "Machine lies about Time Zone through its teeth. No good. Must set manually. Fnord.");

ZoneAnswer Failed() {
    return std::nullopt;
}
// No range check here, so a test can script an answer such as 13 that lies outside the dialog's
// -12 to 12.
ZoneAnswer Hours(int hours) {
    return hours;
}

// The system's answers, in order; the last one repeats.
struct ScriptedZone {
    // Must hold at least one answer before the query runs, since front() on an empty deque is
    // undefined.
    std::deque<ZoneAnswer> answers;
    int asked = 0;
    // The returned function keeps a pointer to this object, so the object must stay in place for
    // as long as a dialog may call it. The counter rises on failed answers too.
    ZoneQuery Query() {
        return [this] {
            ++asked;
            const ZoneAnswer answer = answers.front();
            // Keeping the last entry makes it repeat: {2, -4} gives 2, then -4, then -4 again.
            if (answers.size() > 1) {
                answers.pop_front();
            }
            return answer;
        };
    }
};

// What the caller does before showing the dialog: zone first, then the two boxes.
void HandOver(TForm_Set& dialog, int zone, bool bug, bool machine) {
    dialog.Zone = zone;
    dialog.CheckBox_Bug->setChecked(bug);
    dialog.CheckBox_Machine->setChecked(machine);
}

// Runs action on the next turn of whatever modal loop is then running.
void OnNextTurn(std::function<void()> action) {
    QTimer::singleShot(0, std::move(action));
}

// Clicks the button of the first message box that opens, after checking it.
void AnswerRealBox(const std::function<void(QMessageBox*)>& check, int turnsLeft = 1000) {
    // The lambda holds its own copy of check, because the caller's function object may be a
    // temporary that is gone before the timer fires. Variables that check itself refers to must
    // still outlive the box.
    QTimer::singleShot(0, [check, turnsLeft] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            if (turnsLeft > 0) {
                AnswerRealBox(check, turnsLeft - 1);
            }
            return;
        }
        check(box);
        box->button(QMessageBox::Ok)->click();
    });
}

}  // namespace

// QtTest calls init() and cleanup() around each test function and each of its data rows, so rows
// don't inherit scripted answers from one another. A slot whose name ends in _data fills the table
// for the slot of the same name without the suffix.
class SetDialogTest : public QObject {
    Q_OBJECT

private:
    ScriptedMessages messages;
    ScriptedZone zone;
    Services services;

    // Puts the scripted services and the global MachineLies flag back to a known state. A test
    // that needs other answers calls it again before building its dialog. The answers must not be
    // empty.
    void Fresh(std::deque<ZoneAnswer> answers = {Hours(0)}) {
        messages.Clear();
        // Assigning into the member keeps its address, which the query made below holds on to. It
        // also sets the asked counter back to 0.
        zone = ScriptedZone{std::move(answers)};
        services = Services{};
        services.messages = &messages;
        services.zoneQuery = zone.Query();
        MachineLies = false;
    }

private slots:
    void init() { Fresh(); }

    void cleanup() {
        MachineLies = false;
        // A modal left open by a failed test must not hang the next one.
        while (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    }

    void looksAsDesigned() {
        TForm_Set dialog(nullptr, services);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("QUARN: Settings"));
        QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
        // The hint is a mask of two bits, so this demands that neither the minimise nor the
        // maximise button is requested.
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint));
        QCOMPARE(dialog.size(), QSize(216, 462));
        // The specified texts and tooltips, as one table: {widget, text, tooltip}, nullptr where
        // the widget has none to check.
        struct Shown {
            QWidget* widget;
            const char* text;
            const char* tooltip;
        };
        // Labels, check boxes and buttons share no C++ base class with a text() method, so the
        // text is read through the property system. A null entry skips that check: the track bar
        // has no text, and the labels' tooltips are not compared.
        for (const Shown& row : {
                 Shown{dialog.StaticText1, "&Time Zone:", nullptr},
                 Shown{dialog.StaticText_TZ, "UTC", nullptr},
                 Shown{dialog.StaticText2, "GMT +12", nullptr},
                 Shown{dialog.StaticText3, "0 (GMT, a.k.a. UTC)", nullptr},
                 Shown{dialog.StaticText4, "GMT -12", nullptr},
                 Shown{dialog.TrackBar_TZ, nullptr, "Drag till you drop!"},
                 Shown{dialog.CheckBox_Machine, "Time zone from &Machine",
                       "Trust OS to provide real TZ information"},
                 Shown{dialog.CheckBox_Bug, "Calendar is &Bug Compatible",
                       "Day names backasswards compatible with DOS Dorvane, Fnord."},
                 Shown{dialog.CheckBox_Autostart, "&Start with the desktop",
                       "Quarn starts in the notification area when you log in"},
                 Shown{dialog.BitBtn1, "OK", "Hallelujah!"},
                 Shown{dialog.BitBtn2, "Cancel", "Oh! Fnord."},
             }) {
            if (row.text != nullptr)
                QCOMPARE(row.widget->property("text").toString(), QString::fromUtf8(row.text));
            if (row.tooltip != nullptr)
                QCOMPARE(row.widget->toolTip(), QString::fromUtf8(row.tooltip));
        }
        // The buddy link is what sends the caption's Alt+T to the track bar, as a label takes no
        // focus itself.
        QCOMPARE(dialog.StaticText1->buddy(), dialog.TrackBar_TZ);
        // The track bar's panel in the system's window colour, not the dialog's face colour.
        QVERIFY(dialog.Panel3->autoFillBackground());
        QCOMPARE(dialog.Panel3->palette().color(dialog.Panel3->backgroundRole()),
                 dialog.palette().color(QPalette::Base));
        QCOMPARE(dialog.TrackBar_TZ->orientation(), Qt::Vertical);
        // The range is symmetrical, so reversing the sign of any zone from -12 to 12 always gives
        // a valid position.
        QCOMPARE(dialog.TrackBar_TZ->minimum(), -12);
        QCOMPARE(dialog.TrackBar_TZ->maximum(), 12);
        QCOMPARE(dialog.TrackBar_TZ->tickPosition(), QSlider::TicksRight);
        // A reader names the track bar by its caption, not by its tooltip.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(dialog.TrackBar_TZ);
        QVERIFY(spoken != nullptr);
        // The expected name is the caption "&Time Zone:" without its mnemonic mark and colon.
        QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("Time Zone"));
        QCOMPARE(dialog.CheckBox_Autostart->parentWidget(), dialog.Panel3);
        // Below the two switches of the zone and the calendar.
        QCOMPARE(dialog.Panel3->layout()->indexOf(dialog.CheckBox_Autostart),
                 dialog.Panel3->layout()->indexOf(dialog.CheckBox_Bug) + 1);
        QVERIFY(dialog.BitBtn1->isDefault());
        QVERIFY(!dialog.CheckBox_Machine->isChecked());
        QVERIFY(!dialog.CheckBox_Bug->isChecked());
        QVERIFY(!dialog.CheckBox_Autostart->isChecked());
        // On a dialog that has not been shown yet, focusWidget() gives the child that will receive
        // the focus once the window becomes active.
        QCOMPARE(dialog.focusWidget(), dialog.TrackBar_TZ);
    }

    // Every Alt+letter in the settings reaches one control only.
    void mnemonicsAreDistinct() {
        TForm_Set dialog(nullptr, services);
        const QStringList captions = quarn::test::MnemonicCaptions(dialog);
        // These two show that the helper collects captions from both labels and check boxes.
        // Without them, an empty collection would let the uniqueness check below pass for nothing.
        QVERIFY(captions.contains(QStringLiteral("&Time Zone:")));
        QVERIFY(captions.contains(QStringLiteral("&Start with the desktop")));
        QCOMPARE(quarn::test::SharedMnemonic(dialog), QString());
        // A caption that took S again would be caught.
        dialog.BitBtn2->setText(QStringLiteral("&Stop"));
        QVERIFY(!quarn::test::SharedMnemonic(dialog).isEmpty());
    }

    // Centred on the screen, wherever its owner stands.
    void centredOnTheScreen() {
        QWidget owner;
        // An owner in the top left corner has its middle near (200, 75), so a dialog centred on
        // its owner instead of the screen would show up as a large offset.
        owner.setGeometry(0, 0, 400, 150);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        TForm_Set dialog(&owner, services);
        dialog.show();
        // The frame's size and the final position come from the window system, so frameGeometry()
        // is read only after the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint centre = dialog.screen()->availableGeometry().center();
        // The window frame's few pixels aside.
        const QPoint offset = dialog.frameGeometry().center() - centre;
        // The two distances are added: an offset of (3, -4) counts as 7 and passes, while (5, 5)
        // counts as 10 and fails.
        QVERIFY2(offset.manhattanLength() <= 8,
                 qPrintable(QStringLiteral("off by %1, %2").arg(offset.x()).arg(offset.y())));
    }

    // Opening the dialog: what the caller hands over, what the system says, what is shown
    // and what OK hands back.
    void opening_data() {
        QTest::addColumn<int>("zoneIn");
        QTest::addColumn<bool>("machineIn");
        QTest::addColumn<ZoneAnswer>("answer");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("barEnabled");
        QTest::addColumn<bool>("machineChecked");
        QTest::addColumn<bool>("machineEnabled");
        QTest::addColumn<int>("zoneOut");

        // A zone outside -12 to 12 opens as 0, whether it is the 127 of an unset zone or 13. The
        // rows without the machine box script the answer 3, which none of them expects, so a
        // needless use of the system's answer would be noticed.
        QTest::newRow("unset zone")
            << 127 << false << Hours(3) << 0 << "UTC 0" << 0 << true << false << true << 0;
        QTest::newRow("zone -5") << -5 << false << Hours(3) << 0 << "UTC - 5" << 5 << true << false
                                 << true << -5;
        QTest::newRow("zone 12") << 12 << false << Hours(3) << 0 << "UTC + 12" << -12 << true
                                 << false << true << 12;
        QTest::newRow("zone 13 becomes 0")
            << 13 << false << Hours(3) << 0 << "UTC 0" << 0 << true << false << true << 0;
        QTest::newRow("machine +2")
            << 127 << true << Hours(2) << 0 << "UTC + 2" << -2 << false << true << true << 2;
        QTest::newRow("machine +2 over a zone of the file's")
            << 5 << true << Hours(2) << 0 << "UTC + 2" << -2 << false << true << true << 2;
        QTest::newRow("machine -12")
            << 0 << true << Hours(-12) << 0 << "UTC - 12" << 12 << false << true << true << -12;
        // An out-of-range machine zone also becomes 0 when it is there at opening. If it arrives
        // by a later click it is handled differently, see machineZoneOutOfRangeStaysUntilOk().
        QTest::newRow("machine +13 becomes 0")
            << 0 << true << Hours(13) << 0 << "UTC 0" << 0 << false << true << true << 0;
        // After a failure the zone handed over, 7, is dropped for 0, the machine box is unchecked
        // and disabled, and the track bar is usable again.
        QTest::newRow("machine fails")
            << 7 << true << Failed() << 1 << "UTC 0" << 0 << true << false << false << 0;
    }

    void opening() {
        QFETCH(int, zoneIn);
        QFETCH(bool, machineIn);
        QFETCH(ZoneAnswer, answer);
        QFETCH(int, boxes);
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(bool, barEnabled);
        QFETCH(bool, machineChecked);
        QFETCH(bool, machineEnabled);
        QFETCH(int, zoneOut);

        // Replaces the default script that init() installed. This comes before the dialog is
        // built, because it also renews the services passed to the constructor.
        Fresh({answer});
        for (int i = 0; i < boxes; ++i) {
            messages.Queue(MsgAnswer::Ok);
        }
        TForm_Set dialog(nullptr, services);
        bool shownBeforeBox = false;
        // Set before HandOver(), since that is where a failure message appears. It records whether
        // the dialog was already visible at that moment, and stays false in rows without a
        // message.
        messages.onShow = [&](const MessageRequest&) { shownBeforeBox = dialog.isVisible(); };

        HandOver(dialog, zoneIn, false, machineIn);
        // The system is asked, and a failure told, as the box becomes checked.
        QCOMPARE(zone.asked, machineIn ? 1 : 0);
        QCOMPARE(int(messages.shown.size()), boxes);

        dialog.show();
        QCOMPARE(dialog.StaticText_TZ->text(), text);
        QCOMPARE(dialog.TrackBar_TZ->value(), position);
        QCOMPARE(dialog.TrackBar_TZ->isEnabled(), barEnabled);
        QCOMPARE(dialog.CheckBox_Machine->isChecked(), machineChecked);
        QCOMPARE(dialog.CheckBox_Machine->isEnabled(), machineEnabled);
        // Checked again after show() to prove that opening the window neither repeats the message
        // nor leaves a queued answer unused.
        QVERIFY(messages.AllAnswered());
        QCOMPARE(int(messages.shown.size()), boxes);
        QVERIFY(!shownBeforeBox);
        QVERIFY(!MachineLies);
        if (boxes > 0) {
            QCOMPARE(messages.shown[0].request.text, LiesText);
            QCOMPARE(messages.shown[0].request.kind, MsgKind::Error);
            QCOMPARE(messages.shown[0].request.buttons, std::vector<MsgAnswer>{MsgAnswer::Ok});
        }

        dialog.BitBtn1->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Read only after OK, so this covers the value a caller gets back, not just the one
        // displayed.
        QCOMPARE(dialog.Zone, zoneOut);
        QCOMPARE(dialog.CheckBox_Machine->isChecked(), machineChecked);
    }

    // The machine's zone is the offset in force, as the system's own query gives it on the
    // test's clock: Berlin is +2 in summer, and half-hour zones keep their whole hours.
    void machineZoneIsTheOffsetInForce_data() {
        QTest::addColumn<int>("minutes");  // local time ahead of UTC
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("zoneOut");

        // Part hours are cut off towards zero, not rounded down: 330 minutes is 5.5 hours and
        // gives 5, and -210 is -3.5 and gives -3, not -4.
        QTest::newRow("Berlin in summer") << 120 << "UTC + 2" << 2;
        QTest::newRow("Berlin in winter") << 60 << "UTC + 1" << 1;
        QTest::newRow("Kolkata") << 330 << "UTC + 5" << 5;
        QTest::newRow("St. John's in winter") << -210 << "UTC - 3" << -3;
        QTest::newRow("New York in summer") << -240 << "UTC - 4" << -4;
    }

    void machineZoneIsTheOffsetInForce() {
        QFETCH(int, minutes);
        QFETCH(int, zoneOut);
        const QByteArray oldTz = qgetenv("TZ");
        // Kept apart from the value, because a variable that is set but empty must be restored
        // differently from one that was not set at all.
        const bool hadTz = qEnvironmentVariableIsSet("TZ");
        // TZ names Berlin in all rows while the test clock carries the row's own offset. The
        // Kolkata, St. John's and New York rows therefore pass only if the offset comes from the
        // clock.
        qputenv("TZ", "Europe/Berlin");
        test::ScopedTestClock clock;
        // The clock takes seconds, so 330 minutes becomes 19800.
        test::TestClock::SetUtcOffset(minutes * 60);
        // Replaces the scripted query with the system's own, before the dialog receives the
        // services.
        services.zoneQuery = &QuerySystemZone;

        TForm_Set dialog(nullptr, services);
        // Zone 7 is no row's expected result, so a query that left the old zone standing would be
        // caught.
        HandOver(dialog, 7, false, true);
        dialog.show();
        // Restored before the first check, because a failing QtTest macro returns from the
        // function at once and would leave the changed variable to later tests.
        if (hadTz)
            qputenv("TZ", oldTz);
        else
            qunsetenv("TZ");
        // QTEST compares with the row's "text" column directly, which is why that column is not
        // fetched above.
        QTEST(dialog.StaticText_TZ->text(), "text");
        QCOMPARE(dialog.TrackBar_TZ->value(), -zoneOut);
        QVERIFY(messages.shown.empty());
        dialog.BitBtn1->click();
        QCOMPARE(dialog.Zone, zoneOut);
    }

    // The user's moves of the track bar: up is east.
    void trackBarMoves_data() {
        QTest::addColumn<int>("zoneIn");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("zoneOut");
        QTest::addColumn<QString>("text");

        QTest::newRow("home is the top end") << 0 << int(Qt::Key_Home) << 12 << "UTC + 12";
        QTest::newRow("end is the bottom end") << 0 << int(Qt::Key_End) << -12 << "UTC - 12";
        QTest::newRow("up moves east") << 0 << int(Qt::Key_Up) << 1 << "UTC + 1";
        QTest::newRow("down moves west") << 0 << int(Qt::Key_Down) << -1 << "UTC - 1";
        // Page Up moves a single hour, the same as the arrow key, so -3 becomes -2.
        QTest::newRow("page up is one step") << -3 << int(Qt::Key_PageUp) << -2 << "UTC - 2";
        QTest::newRow("down from +1 reaches 0") << 1 << int(Qt::Key_Down) << 0 << "UTC 0";
    }

    void trackBarMoves() {
        QFETCH(int, zoneIn);
        QFETCH(int, key);
        QFETCH(int, zoneOut);
        QFETCH(QString, text);

        TForm_Set dialog(nullptr, services);
        HandOver(dialog, zoneIn, false, false);
        dialog.show();
        QTest::keyClick(dialog.TrackBar_TZ, Qt::Key(key));
        // Zone follows the bar at once, before OK is pressed. The same value is compared again
        // after OK to show that accepting doesn't alter a zone within range.
        QCOMPARE(dialog.Zone, zoneOut);
        QCOMPARE(dialog.StaticText_TZ->text(), text);
        QCOMPARE(dialog.TrackBar_TZ->value(), -zoneOut);

        QTest::keyClick(&dialog, Qt::Key_Return);  // the default button
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Zone, zoneOut);
    }

    void laterClicksAskTheSystemAnew() {
        // Two different answers tell a fresh query from a remembered one: the first check of the
        // box must show 2, the second -4.
        Fresh({Hours(2), Hours(-4)});
        TForm_Set dialog(nullptr, services);
        HandOver(dialog, 3, false, false);
        dialog.show();
        QCOMPARE(dialog.StaticText_TZ->text(), QStringLiteral("UTC + 3"));

        QTest::mouseClick(dialog.CheckBox_Machine, Qt::LeftButton);
        QCOMPARE(zone.asked, 1);
        QCOMPARE(dialog.StaticText_TZ->text(), QStringLiteral("UTC + 2"));
        QCOMPARE(dialog.TrackBar_TZ->value(), -2);
        QVERIFY(!dialog.TrackBar_TZ->isEnabled());

        // Unchecking keeps the shown zone and hands the track bar back.
        QTest::mouseClick(dialog.CheckBox_Machine, Qt::LeftButton);
        // Still 1: clearing the box asks nothing, so the second answer is left for the next click.
        QCOMPARE(zone.asked, 1);
        QCOMPARE(dialog.StaticText_TZ->text(), QStringLiteral("UTC + 2"));
        QVERIFY(dialog.TrackBar_TZ->isEnabled());

        QTest::mouseClick(dialog.CheckBox_Machine, Qt::LeftButton);
        QCOMPARE(zone.asked, 2);
        QCOMPARE(dialog.StaticText_TZ->text(), QStringLiteral("UTC - 4"));
        QCOMPARE(dialog.TrackBar_TZ->value(), 4);
        QVERIFY(messages.shown.empty());
    }

    void machineZoneOutOfRangeStaysUntilOk() {
        Fresh({Hours(13)});
        TForm_Set dialog(nullptr, services);
        HandOver(dialog, 0, false, false);
        dialog.show();
        QTest::mouseClick(dialog.CheckBox_Machine, Qt::LeftButton);
        // The bar stops at its top end; that is no move of the user's.
        QCOMPARE(dialog.Zone, 13);
        QCOMPARE(dialog.StaticText_TZ->text(), QStringLiteral("UTC + 13"));
        QCOMPARE(dialog.TrackBar_TZ->value(), -12);
        QVERIFY(!dialog.TrackBar_TZ->isEnabled());
        dialog.BitBtn1->click();
        // OK limits the value to the nearest end of the range, 13 to 12, where opening the dialog
        // with it would have given 0.
        QCOMPARE(dialog.Zone, 12);
    }

    void laterClickWithFailingQuery() {
        Fresh({Failed()});
        // Queued before the click, since the message is raised and answered while the click is
        // still being handled.
        messages.Queue(MsgAnswer::Ok);
        TForm_Set dialog(nullptr, services);
        HandOver(dialog, -7, false, false);
        dialog.show();
        QTest::mouseClick(dialog.CheckBox_Machine, Qt::LeftButton);
        QCOMPARE(zone.asked, 1);
        QCOMPARE(messages.Texts(), QStringList{LiesText});
        // The message belongs to the dialog, so a real box would be modal over it.
        QCOMPARE(messages.shown[0].parent, &dialog);
        QVERIFY(messages.AllAnswered());
        QVERIFY(!MachineLies);
        QCOMPARE(dialog.Zone, 0);
        QCOMPARE(dialog.StaticText_TZ->text(), QStringLiteral("UTC 0"));
        QVERIFY(!dialog.CheckBox_Machine->isChecked());
        QVERIFY(!dialog.CheckBox_Machine->isEnabled());
        QVERIFY(dialog.TrackBar_TZ->isEnabled());
        QCOMPARE(dialog.TrackBar_TZ->value(), 0);
    }

    void earlierFailureIsToldWhateverTheSystemSaysNow() {
        // The main window's own query failed just before it opened the dialog.
        Fresh({Hours(2)});
        // Has to follow Fresh(), which clears the flag, and precede HandOver(), where checking the
        // machine box makes the dialog act on it.
        MachineLies = true;
        messages.Queue(MsgAnswer::Ok);
        TForm_Set dialog(nullptr, services);
        HandOver(dialog, 127, false, true);
        dialog.show();
        QCOMPARE(messages.Texts(), QStringList{LiesText});
        // Telling the user clears the flag, so the same failure isn't reported a second time.
        QVERIFY(!MachineLies);
        // The scripted system would have answered 2; showing 0 proves that the earlier failure
        // wins.
        QCOMPARE(dialog.StaticText_TZ->text(), QStringLiteral("UTC 0"));
        QVERIFY(!dialog.CheckBox_Machine->isChecked());
        QVERIFY(!dialog.CheckBox_Machine->isEnabled());
    }

    void bugBoxOnlyTravels() {
        TForm_Set dialog(nullptr, services);
        HandOver(dialog, 4, true, false);
        dialog.show();
        // Two clicks bring the box back to checked, the state handed over, while any effect on the
        // zone or the query would still show below.
        QTest::mouseClick(dialog.CheckBox_Bug, Qt::LeftButton);
        QTest::mouseClick(dialog.CheckBox_Bug, Qt::LeftButton);
        QCOMPARE(dialog.StaticText_TZ->text(), QStringLiteral("UTC + 4"));
        QCOMPARE(zone.asked, 0);
        dialog.BitBtn1->click();
        QVERIFY(dialog.CheckBox_Bug->isChecked());
        QCOMPARE(dialog.Zone, 4);
    }

    // Every way out but OK gives the Cancel result, in a real modal run.
    void cancelWays_data() {
        QTest::addColumn<QString>("way");
        // Esc in any control is the windows' shared key preview's; one row for this dialog.
        QTest::newRow("Esc on the track bar") << "esc-bar";
        QTest::newRow("Cancel button") << "cancel";
        QTest::newRow("close box") << "close";
    }

    void cancelWays() {
        QFETCH(QString, way);
        TForm_Set dialog(nullptr, services);
        HandOver(dialog, 2, false, false);
        // Queued before exec(), which doesn't return until the dialog closes.
        OnNextTurn([&dialog, way] {
            QTest::keyClick(dialog.TrackBar_TZ, Qt::Key_Up);  // a change that must not count
            if (way == QLatin1String("esc-bar")) {
                QTest::keyClick(dialog.TrackBar_TZ, Qt::Key_Escape);
            } else if (way == QLatin1String("cancel")) {
                dialog.BitBtn2->click();
            } else {
                dialog.close();
            }
        });
        // The result alone is compared. Zone moves with the bar straight away, as trackBarMoves()
        // shows, so it is the result that marks the change as not accepted.
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    void okInARealModalRun() {
        TForm_Set dialog(nullptr, services);
        HandOver(dialog, 127, true, false);
        OnNextTurn([&dialog] {
            QTest::keyClick(dialog.TrackBar_TZ, Qt::Key_Home);
            QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        // The 127 handed over opens as 0, and Home then takes the bar to its top end, zone 12.
        QCOMPARE(dialog.Zone, 12);
        QVERIFY(dialog.CheckBox_Bug->isChecked());
        QVERIFY(!dialog.CheckBox_Machine->isChecked());
    }

    void realMessageBoxForALyingMachine() {
        QtMessageService real;
        // The member now points at a local object, so the dialog must not use it beyond this
        // function. The next init() points it back at the scripted messages.
        services.messages = &real;
        services.zoneQuery = [] { return Failed(); };
        // The guarded pointer turns null if the dialog is destroyed elsewhere, and the final
        // delete is then harmless.
        QPointer<TForm_Set> dialog = new TForm_Set(nullptr, services);
        QString seen;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Queued before HandOver(), because the real box runs its own modal loop inside that call
        // and would otherwise wait for a click. The captured variables outlive the box, which is
        // closed by the time HandOver() returns.
        AnswerRealBox([&](QMessageBox* box) {
            seen = box->text();
            icon = box->icon();
        });
        HandOver(*dialog, 127, false, true);  // the box opens here, before the dialog
        // This also proves that a box appeared at all: had none opened, seen would still be empty.
        QCOMPARE(seen, LiesText);
        QCOMPARE(icon, QMessageBox::Critical);
        OnNextTurn([dialog] { dialog->BitBtn1->click(); });
        QCOMPARE(dialog->exec(), int(QDialog::Accepted));
        QCOMPARE(dialog->Zone, 0);
        QVERIFY(!dialog->CheckBox_Machine->isChecked());
        delete dialog;
    }

    void plainMessageForTheSettingsFile() {
        messages.Queue(MsgAnswer::Ok);
        QWidget owner;
        // Binds the message service and the owner into one function, so that code which only has a
        // text to report needs to know neither. The checks below show what it adds: the plain
        // kind, a single OK button and the owner as parent.
        const TellUser tell = PlainMessage(messages, &owner);
        tell(RestoreMessage);
        QCOMPARE(messages.shown.size(), std::size_t{1});
        const MessageRequest& request = messages.shown[0].request;
        QCOMPARE(request.kind, MsgKind::Plain);
        QCOMPARE(request.text, QStringLiteral("Configuration file is missing or fnordful.\r"
                                              "Restoring defaults... This time."));
        QCOMPARE(request.buttons, std::vector<MsgAnswer>{MsgAnswer::Ok});
        QCOMPARE(messages.shown[0].parent, &owner);
    }
};

QTEST_MAIN(SetDialogTest)
#include "set_test.moc"
