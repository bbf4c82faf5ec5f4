// The converter on real widgets: results on the label, steps, pages, the settings copy, copy and
// save. The clock is the test's own; the executable's folder is a temporary one.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/quarn_clock.h"
#include "engine/quarn_date.h"
#include "settings/config.h"
#include "tests/support/mnemonics.h"
#include "tests/support/read_file.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/special_files.h"
#include "tests/support/system_texts.h"
#include "tests/support/test_clock.h"
#include "ui/quarn_convert.h"
#include "ui/quarn_labels.h"

using quarn::ConfigRecord;
using quarn::MsgAnswer;
using quarn::MsgKind;
using quarn::TForm_Convert;
using quarn::test::ReadFile;
using quarn::test::ScopedTestClock;
using quarn::test::ScriptedMessages;
using quarn::test::TestClock;

namespace {

// Every field set, so a copy that drops or mixes fields shows.
ConfigRecord Record(int zone, bool bug, int flavor = 1) {
    // zone is narrowed to a signed byte, so callers stay within -128..127; activation_data uses
    // values at both ends of that range. Reserved and Padding get values other than zero, so
    // settingsCopyStaysInTheDialog would notice a copy that clears them.
    ConfigRecord record;
    record.Magic = quarn::ConfigMagic;
    record.TimeZone = static_cast<std::int8_t>(zone);
    record.BugCompatible = bug ? 1 : 0;
    record.ZoneFromMachine = 1;
    record.Reserved = 0x5A;
    record.Flavor = static_cast<std::uint8_t>(flavor);
    record.Padding = {7, 8, 9};
    return record;
}

const QString Chaos5 =
    QStringLiteral("Today is MungDay, for HungMung, inventor of the Sacred Chao!");
// The whole result for 29 February. That day stands outside the seasons, so it has day 0, no
// season name and an empty bracket, and with no weekday to shift it reads the same with the bug
// switch on and off.
const QString StTibs =
    QStringLiteral("St. Tibs' Day, day 0 of , YOLD: 3166 () Today is Saint Tib's Day!  Yeeeeehaa!");
// Discord 41 carries the one word with a letter outside ASCII.
const QString Discord41 =
    QStringLiteral("Prickle-Prickle, day 41 of Discord, YOLD: 3166 (m\u00E9priser) ");

}  // namespace

// Each test sets the clock if the moment matters, opens a dialog, works its widgets and reads back
// the label, the pickers, the status panels or the saved file. The label is the main evidence: it
// must follow from the picker of the page in front, the zone and the bug switch. Qt Test calls
// init and cleanup around each test and each data row, so a row starts with a new folder and the
// same clock setting.
class ConvertTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScopedTestClock> clock_;
    ScriptedMessages messages_;
    // Replaced for each row. Dropping the old object deletes its directory and files, so the file
    // listings in saveResult hold nothing left by an earlier row.
    std::unique_ptr<QTemporaryDir> folder_;
    quarn::Services services_;

    // Shows the dialog without a modal run, so the test keeps control and can work the widgets in
    // line. Opening loads both pickers from the clock, so TestClock::Set has to come first;
    // failingSave likewise changes executablePath before it opens. The caller owns the dialog,
    // which goes away with the pointer.
    std::unique_ptr<TForm_Convert> Open(const ConfigRecord& settings) {
        auto dialog = std::make_unique<TForm_Convert>(nullptr, services_, settings);
        dialog->show();
        return dialog;
    }

    static void ToCalendar(TForm_Convert& dialog) {
        dialog.Page_Convert->setCurrentWidget(dialog.Tab_Calendar);
    }
    static void ToQuarn(TForm_Convert& dialog) {
        dialog.Page_Convert->setCurrentWidget(dialog.Tab_Quarn);
    }
    // At the box itself: a check box takes clicks on its box and text only.
    static void ClickBox(QCheckBox* box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    // Goes through the button itself with a simulated mouse click, so the stepper's page has to be
    // in front first. Tests that press the date stepper call ToCalendar before this.
    static void Press(quarn::UpDown* upDown, bool next) {
        QTest::mouseClick(next ? upDown->NextButton() : upDown->PreviousButton(), Qt::LeftButton);
    }

private slots:
    // The C locale fixes the day and month names and the date formats that longDateFormat
    // compares, whatever the machine is set to.
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        clock_ = std::make_unique<ScopedTestClock>();
    }

    void init() {
        messages_.Clear();
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        services_.messages = &messages_;
        // Results are saved in the folder part of this path. No file named quarn is made there,
        // and saveResult relies on that when it expects a single entry.
        services_.executablePath = folder_->filePath(QStringLiteral("quarn")).toStdString();
        // A moment that no case below picks by hand.
        TestClock::Set(2024, 6, 1, 16, 16, 16, 250);
    }

    // Runs even when the test stopped early, since a failed QCOMPARE only returns from its
    // function. A box nobody expected or a queued answer nobody used fails the row here, so tests
    // without messages need no check of their own. shortFormatShowsTheWholeYear changes the
    // default locale, hence the last line.
    void cleanup() {
        QCOMPARE(messages_.unexpected, 0);
        QCOMPARE(messages_.Pending(), std::size_t{0});
        QLocale::setDefault(QLocale::c());
    }

    // Opening: zone copy into the spin edit within -12..12, switch, time page, the present.
    void activation_data() {
        // zone is what the record holds and shownZone what the dialog makes of it: 127 and 13
        // become 12, -13 and -128 become -12, and values within the limits stay.
        QTest::addColumn<int>("zone");
        QTest::addColumn<bool>("bug");
        QTest::addColumn<int>("shownZone");
        QTest::addColumn<QString>("label");
        // The clock reads 08:47:35 on 1 June 2024.
        QTest::newRow("+3, bug on") << 3 << true << 3 << "0:01:01 (1) (THUD!)";
        // With zone 0 the clock's 08:47:35 counts as UTC. That is 84 minutes past 07:23, where
        // timeResult_data has 2:00:00; 84 minutes are 16 fives and 4, which gives 18 and 04, and
        // 35 seconds hold two whole twelves, which gives 02.
        QTest::newRow("0, bug off") << 0 << false << 0 << "18:04:02 (1) (no thud)";
        QTest::newRow("-12") << -12 << false << -12 << "162:04:02 (1) (no thud)";
        // The limits +12 and -12 lie 24 hours apart and both put 08:47 local at 20:47 UTC, so the
        // label is the same for either. Only shownZone tells a value held at the wrong end from
        // one held at the right end.
        QTest::newRow("unset zone") << 127 << false << 12 << "162:04:02 (1) (no thud)";
        QTest::newRow("13") << 13 << true << 12 << "162:04:02 (1) (no thud)";
        QTest::newRow("-13") << -13 << false << -12 << "162:04:02 (1) (no thud)";
        QTest::newRow("-128") << -128 << false << -12 << "162:04:02 (1) (no thud)";
        QTest::newRow("+11") << 11 << false << 11 << "174:04:02 (1) (no thud)";
    }
    void activation() {
        QFETCH(int, zone);
        QFETCH(bool, bug);
        QFETCH(int, shownZone);
        QFETCH(QString, label);
        TestClock::Set(2024, 6, 1, 8, 47, 35, 480);

        // Built directly, since exec() shows the dialog itself and this test needs the modal run.
        TForm_Convert dialog(nullptr, services_, Record(zone, bug));
        // Seen from inside the modal run, then Esc ends it.
        int spin = 999;
        QString shown, panel0, panel1;
        bool checked = !bug, onTimePage = false;
        QWidget* focus = nullptr;
        // A timer of 0 fires once exec() is running its event loop, when the dialog is already
        // shown. Naming the dialog as context ties both timers to it: after the test returns, the
        // ten-second one is gone and cannot touch the captured locals.
        QTimer::singleShot(0, &dialog, [&] {
            spin = dialog.SpinEdit_TZ->value();
            shown = dialog.Label1->text();
            panel0 = dialog.StatusPanels[0]->text();
            panel1 = dialog.StatusPanels[1]->text();
            checked = dialog.CheckBox_Bug->isChecked();
            onTimePage = dialog.Page_Convert->currentWidget() == dialog.Tab_Quarn;
            focus = dialog.focusWidget();
            QTest::keyClick(dialog.DateTimePicker_Quarn, Qt::Key_Escape);
        });
        // Should Esc fail, end the run with a result no path of the dialog gives.
        QTimer::singleShot(10000, &dialog, [&] { dialog.done(4242); });
        // Esc gives Rejected; the ten-second timer would give 4242 and fail the comparison instead
        // of letting the run hang.
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));

        QCOMPARE(spin, shownZone);
        QCOMPARE(int(dialog.Settings().TimeZone), shownZone);
        QCOMPARE(shown, label);
        QCOMPARE(checked, bug);
        QVERIFY(onTimePage);
        QCOMPARE(focus, dialog.DateTimePicker_Quarn);
        QCOMPARE(panel0, QStringLiteral("Ready"));
        QCOMPARE(panel1, QString());
        QCOMPARE(dialog.TimePickerValue().time(), QTime(8, 47, 35, 480));
        QCOMPARE(dialog.DateTimePicker_Quarn->time(), QTime(8, 47, 35, 480));
        QCOMPARE(dialog.DatePickerValue().date(), QDate(2024, 6, 1));
        QCOMPARE(dialog.DateTimePicker_Date->date(), QDate(2024, 6, 1));
        QCOMPARE(dialog.UpDown_Date->Position(), 0);
    }

    // On the middle of the screen, wherever the main window stands.
    void centredOnTheScreen() {
        QWidget owner;
        const QRect area = owner.screen()->availableGeometry();
        // The owner ends about 50 pixels short of the screen's right and bottom edges, so a dialog
        // centred on its owner would miss the middle by far.
        owner.setGeometry(QRect(area.bottomRight() - QPoint(250, 150), QSize(200, 100)));
        owner.show();
        TForm_Convert dialog(&owner, services_, Record(0, false));
        dialog.show();
        QCOMPARE(dialog.size(), QSize(353, 249));
        // Both sides of the dialog are odd, 353 by 249, and integer centres drop the halves; the 4
        // pixels allow for that and for the frame.
        QVERIFY2((dialog.frameGeometry().center() - area.center()).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("dialog at %1,%2")
                                .arg(dialog.frameGeometry().x())
                                .arg(dialog.frameGeometry().y())));
    }

    // The page tabs light up under the mouse.
    void tabsHotTrack() {
        auto dialog = Open(Record(0, false));
        QVERIFY(dialog->Page_Convert->tabBar()->testAttribute(Qt::WA_Hover));
    }

    // The button row between the result and the status bar: 41 pixels, buttons of 75 by 25.
    void buttonRow() {
        auto dialog = Open(Record(0, false));
        const int top = dialog->Panel2->geometry().bottom() + 1;
        QCOMPARE(dialog->StatusBar1->y() - top, 41);
        int left = 0;
        for (QPushButton* button :
             {dialog->BitBtn_Now, dialog->BitBtn_Copy, dialog->BitBtn_Save, dialog->BitBtn_Exit}) {
            // Mapped to the dialog, since a button's own position counts from its parent, while
            // the edges it is compared with are taken in the dialog.
            const QRect at(button->mapTo(dialog.get(), QPoint(0, 0)), button->size());
            QCOMPARE(at.size(), QSize(75, 25));
            QVERIFY(at.top() >= top + 3 && at.bottom() < dialog->StatusBar1->y() - 3);
            // left holds the last column of the button before, so the list must follow the order
            // on screen. Starting at left + 3 leaves at least two free columns between neighbours.
            QVERIFY(at.left() >= left + 3);
            left = at.right();
        }
    }

    // Each picker has the one stepper beside it and no arrows of its own; the keyboard's Up
    // still steps the field under the cursor.
    void pickersHaveOneStepper() {
        auto dialog = Open(Record(0, false));
        QCOMPARE(dialog->DateTimePicker_Quarn->buttonSymbols(), QAbstractSpinBox::NoButtons);
        QCOMPARE(dialog->DateTimePicker_Date->buttonSymbols(), QAbstractSpinBox::NoButtons);
        QVERIFY(dialog->UpDown_Quarn->isVisible());
        dialog->DateTimePicker_Quarn->setTime(QTime(9, 5, 3));
        dialog->DateTimePicker_Quarn->setCurrentSection(QDateTimeEdit::HourSection);
        QTest::keyClick(dialog->DateTimePicker_Quarn, Qt::Key_Up);
        QCOMPARE(dialog->DateTimePicker_Quarn->time(), QTime(10, 5, 3));
        ToCalendar(*dialog);
        QVERIFY(dialog->UpDown_Date->isVisible());
        dialog->DateTimePicker_Date->setDate(QDate(2000, 1, 1));
        dialog->DateTimePicker_Date->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(dialog->DateTimePicker_Date, Qt::Key_Up);
        QCOMPARE(dialog->DateTimePicker_Date->date(), QDate(2000, 1, 2));
    }

    // A reader names the steppers' buttons, and the pickers by their captions.
    void spokenNames() {
        auto dialog = Open(Record(0, false));
        const auto spoken = [](QObject* control) {
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control);
            return node != nullptr ? node->text(QAccessible::Name) : QStringLiteral("(none)");
        };
        QCOMPARE(spoken(dialog->UpDown_Quarn->NextButton()), QStringLiteral("Plus 1 second"));
        QCOMPARE(spoken(dialog->UpDown_Quarn->PreviousButton()), QStringLiteral("Minus 1 second"));
        QCOMPARE(spoken(dialog->UpDown_Date->NextButton()), QStringLiteral("Next day"));
        QCOMPARE(spoken(dialog->UpDown_Date->PreviousButton()), QStringLiteral("Previous day"));
        QCOMPARE(spoken(dialog->DateTimePicker_Quarn), QStringLiteral("Time:"));
        QCOMPARE(spoken(dialog->SpinEdit_TZ), QStringLiteral("Time Zone:"));
    }

    // Each date is day 50 of its season, a day with a long greeting. Seasons have 73 days: 3 May
    // is day 123 of the year and 123 - 73 = 50, 15 July is 196 - 146, 26 September 269 - 219 and 8
    // December 342 - 292.
    void longWordKeepsTheWidth_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("greeting");
        QTest::addColumn<QString>("wideWord");  // wider than the result, when given
        QTest::newRow("Discord 50")
            << QDate(2026, 5, 3) << "Discoflux is today! OUYNofjghg%nrgaLKBJo%lisexnxnrbbd"
            << "";
        QTest::newRow("Confusion 50")
            << QDate(2026, 7, 15) << "Confuflux is today! !@#$%%LKJH%^&*():LKJ_+WEOIIBBBBBBB"
            << "";
        QTest::newRow("Bureaucracy 50")
            << QDate(2026, 9, 26)
            << "Bureflux is today! Use only no 8 pencil ........................"
            << "";
        QTest::newRow("The Aftermath 50")
            << QDate(2026, 12, 8)
            << "Afflux is todafkerbbwoisnxcvkjdaoowomvbsnnanaanraaaaaeweocswdk"
            << "todafkerbbwoisnxcvkjdaoowomvbsnnanaanraaaaaeweocswdk";
    }

    // A greeting with a word wider than the result breaks inside the word: the dialog keeps
    // its width, every line shows, and the text itself is left as it is.
    void longWordKeepsTheWidth() {
        QFETCH(QDate, date);
        QFETCH(QString, greeting);
        QFETCH(QString, wideWord);
        auto dialog = Open(Record(0, false));
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QSize first = dialog->size();
        QCOMPARE(first, QSize(353, 249));
        ToCalendar(*dialog);
        dialog->DateTimePicker_Date->setDate(date);
        QVERIFY2(dialog->Label1->text().endsWith(greeting), qPrintable(dialog->Label1->text()));
        // Each layout asks the one above it in a posted event of its own: all of them run.
        for (int round = 0; round < 8; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(dialog->width(), first.width());
        // A label that could not break the word would ask for its full width, and the layout would
        // pass that on as the dialog's minimum.
        QVERIFY(dialog->minimumWidth() <= first.width());

        // LineCount() is called on a WrappedLabel, so the cast both reaches it and checks that the
        // form was built with that kind of label.
        auto* label = dynamic_cast<quarn::WrappedLabel*>(dialog->Label1);
        QVERIFY(label != nullptr);
        const QRect inDialog(label->mapTo(dialog.get(), QPoint(0, 0)), label->size());
        QVERIFY(dialog->rect().contains(inDialog));
        QVERIFY(dialog->Panel2->rect().contains(label->geometry()));
        const QFontMetrics metrics(label->font());
        // One row names its word. There the check makes sure that the word really is too wide in
        // this font, so that the row tests a break inside a word and not between words.
        if (!wideWord.isEmpty())
            QVERIFY(metrics.horizontalAdvance(wideWord) > label->contentsRect().width());
        const int lines = label->LineCount();
        QVERIFY(lines >= 2);
        QVERIFY2(lines * metrics.lineSpacing() <= label->contentsRect().height(),
                 qPrintable(QStringLiteral("%1 lines in %2 pixels")
                                .arg(lines)
                                .arg(label->contentsRect().height())));
        QCOMPARE(dialog->BitBtn_Copy->isVisible(), true);
        QTest::mouseClick(dialog->BitBtn_Copy, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), dialog->Label1->text());
    }

    // Showing the dialog again within one opening leaves it as the user left it.
    void activationRunsOncePerOpening() {
        auto dialog = Open(Record(0, false));
        dialog->DateTimePicker_Quarn->setTime(QTime(9, 5, 3));
        dialog->BitBtn_Copy->click();
        // By now the picker, the label and panel 1 differ from what an opening sets, and the clock
        // is moved on as well. A second activation would therefore show in the comparisons below.
        TestClock::Advance(3600);
        dialog->hide();
        dialog->show();
        QCOMPARE(dialog->DateTimePicker_Quarn->time(), QTime(9, 5, 3));
        QCOMPARE(dialog->Label1->text(), QStringLiteral("22:02:00 (1) (no thud)"));
        QCOMPARE(dialog->StatusPanels[1]->text(), QStringLiteral("Copied to clipboard."));
    }

    void timeResult_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("zone");
        QTest::addColumn<QString>("label");
        QTest::newRow("THUD opens") << QTime(5, 23, 0) << 0 << "0:00:00 (1) (THUD!)";
        // 06:40:10 is 77 minutes past 05:23. Three spans of 23 minutes make 69, and the 8 minutes
        // left give 0:03:08; the ten seconds do not show.
        QTest::newRow("THUD minute 3") << QTime(6, 40, 10) << 0 << "0:03:08 (1) (THUD!)";
        // 115 minutes past 05:23 are exactly five spans, so 07:18:00 still counts as THUD. After
        // that the pieces are five minutes long: 07:19:30 lies one minute and 30 seconds into
        // number 1, and 30 seconds are two twelves, hence 1:01:02.
        QTest::newRow("THUD minute 5") << QTime(7, 18, 0) << 0 << "0:05:00 (1) (THUD!)";
        QTest::newRow("after THUD") << QTime(7, 19, 30) << 0 << "1:01:02 (1) (no thud)";
        QTest::newRow("hour 2") << QTime(7, 23, 0) << 0 << "2:00:00 (1) (no thud)";
        QTest::newRow("zone +1") << QTime(8, 47, 35) << 1 << "6:04:02 (1) (no thud)";
        QTest::newRow("midnight") << QTime(0, 0, 0) << 0 << "201:02:00 (1) (no thud)";
        // The last second before THUD opens again, 1319 whole minutes past 07:23: 263 fives and 4,
        // and 59 seconds hold four twelves.
        QTest::newRow("day's end") << QTime(5, 22, 59) << 0 << "265:04:04 (1) (no thud)";
        // The zone is taken off the local time: 02:30 at -5 is 07:30 UTC, seven minutes past
        // 07:23. The next two rows cross midnight this way, 03:00 at +12 to 15:00 UTC and 23:59:59
        // at -12 to 11:59:59 UTC.
        QTest::newRow("zone -5") << QTime(2, 30, 0) << -5 << "3:02:00 (1) (no thud)";
        QTest::newRow("zone +12") << QTime(3, 0, 0) << 12 << "93:02:00 (1) (no thud)";
        QTest::newRow("zone -12") << QTime(23, 59, 59) << -12 << "57:01:04 (1) (no thud)";
    }
    void timeResult() {
        QFETCH(QTime, time);
        QFETCH(int, zone);
        QFETCH(QString, label);
        auto dialog = Open(Record(0, false));
        dialog->SpinEdit_TZ->setValue(zone);
        dialog->DateTimePicker_Quarn->setTime(time);
        QCOMPARE(dialog->Label1->text(), label);
        QCOMPARE(int(dialog->Settings().TimeZone), zone);
    }

    void dateResult_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("bug");
        QTest::addColumn<QString>("label");
        // The year shown is the calendar year plus 1166, so 2000 gives 3166.
        QTest::newRow("1 Jan 2000")
            << QDate(2000, 1, 1) << false << "Sweetmorn, day 1 of Chaos, YOLD: 3166 (Paris) ";
        // The switch moves the weekday on by one and leaves the rest: Sweetmorn becomes BoomTime.
        // On 5 January the last of the five weekdays wraps round to the first, so Setting Orange
        // becomes Sweetmorn.
        QTest::newRow("1 Jan 2000 bug")
            << QDate(2000, 1, 1) << true << "BoomTime, day 1 of Chaos, YOLD: 3166 (Paris) ";
        QTest::newRow("5 Jan 2000")
            << QDate(2000, 1, 5) << false
            << "Setting Orange, day 5 of Chaos, YOLD: 3166 (confuse) " + Chaos5;
        QTest::newRow("5 Jan 2000 bug")
            << QDate(2000, 1, 5) << true
            << "Sweetmorn, day 5 of Chaos, YOLD: 3166 (confuse) " + Chaos5;
        QTest::newRow("29 Feb 2000") << QDate(2000, 2, 29) << false << StTibs;
        QTest::newRow("29 Feb 2000 bug") << QDate(2000, 2, 29) << true << StTibs;
        // 24 April is day 114 when 29 February is not counted, and 114 - 73 = 41, so leap years
        // and others give the same day; saveResult_data has this text for 1850 with only the year
        // changed.
        QTest::newRow("24 Apr 2000") << QDate(2000, 4, 24) << false << Discord41;
    }
    void dateResult() {
        QFETCH(QDate, date);
        QFETCH(bool, bug);
        QFETCH(QString, label);
        auto dialog = Open(Record(0, false));
        ToCalendar(*dialog);
        dialog->DateTimePicker_Date->setDate(date);
        if (bug) {
            ClickBox(dialog->CheckBox_Bug);
            QVERIFY(dialog->CheckBox_Bug->isChecked());
        }
        QCOMPARE(dialog->Label1->text(), label);
        QCOMPARE(int(dialog->Settings().BugCompatible), bug ? 1 : 0);
    }

    // The switch also goes off again, and the copy follows the box both ways.
    void bugSwitchOff() {
        auto dialog = Open(Record(0, true));
        ToCalendar(*dialog);
        dialog->DateTimePicker_Date->setDate(QDate(2000, 1, 1));
        QCOMPARE(dialog->Label1->text(),
                 QStringLiteral("BoomTime, day 1 of Chaos, YOLD: 3166 (Paris) "));
        ClickBox(dialog->CheckBox_Bug);
        QCOMPARE(dialog->Label1->text(),
                 QStringLiteral("Sweetmorn, day 1 of Chaos, YOLD: 3166 (Paris) "));
        QCOMPARE(dialog->Settings().BugCompatible, std::uint8_t{0});
    }

    void oneSecondStep_data() {
        QTest::addColumn<QTime>("from");
        QTest::addColumn<bool>("next");
        QTest::addColumn<QTime>("to");
        QTest::addColumn<QString>("label");
        // Seconds 56 and 57 fall in the same slice of twelve, so the label stays as it was; the
        // step shows only in the picker.
        QTest::newRow("12:34:56 up")
            << QTime(12, 34, 56) << true << QTime(12, 34, 57) << "64:01:04 (1) (no thud)";
        QTest::newRow("12:34:59 up")
            << QTime(12, 34, 59) << true << QTime(12, 35, 0) << "64:02:00 (1) (no thud)";
        QTest::newRow("12:59:59 up")
            << QTime(12, 59, 59) << true << QTime(13, 0, 0) << "69:02:00 (1) (no thud)";
        QTest::newRow("22:59:59 up")
            << QTime(22, 59, 59) << true << QTime(23, 0, 0) << "189:02:00 (1) (no thud)";
        QTest::newRow("23:59:59 up")
            << QTime(23, 59, 59) << true << QTime(0, 0, 0) << "201:02:00 (1) (no thud)";
        QTest::newRow("12:00:00 down")
            << QTime(12, 0, 0) << false << QTime(11, 59, 59) << "57:01:04 (1) (no thud)";
        QTest::newRow("13:00:00 down")
            << QTime(13, 0, 0) << false << QTime(12, 59, 59) << "69:01:04 (1) (no thud)";
        QTest::newRow("00:59:00 down")
            << QTime(0, 59, 0) << false << QTime(0, 58, 59) << "213:00:04 (1) (no thud)";
        QTest::newRow("00:00:00 down")
            << QTime(0, 0, 0) << false << QTime(23, 59, 59) << "201:01:04 (1) (no thud)";
        QTest::newRow("12:34:57 down")
            << QTime(12, 34, 57) << false << QTime(12, 34, 56) << "64:01:04 (1) (no thud)";
    }
    void oneSecondStep() {
        QFETCH(QTime, from);
        QFETCH(bool, next);
        QFETCH(QTime, to);
        QFETCH(QString, label);
        // The clock sets the picker, milliseconds and all.
        TestClock::Set(2024, 12, 31, from.hour(), from.minute(), from.second(), 731);
        auto dialog = Open(Record(0, false));
        // The kept value is a full date and time. A step over midnight has to wrap the time and
        // leave this date alone.
        const QDate dateHalf = dialog->TimePickerValue().date();
        const int position = dialog->UpDown_Quarn->Position();

        Press(dialog->UpDown_Quarn, next);

        // toString() leaves milliseconds out, so this line checks the seconds shown; the next one
        // checks that the 731 milliseconds survive the step.
        QCOMPARE(dialog->DateTimePicker_Quarn->time().toString(), to.toString());
        QCOMPARE(dialog->TimePickerValue().time(), QTime(to.hour(), to.minute(), to.second(), 731));
        QCOMPARE(dialog->TimePickerValue().date(), dateHalf);
        QCOMPARE(dialog->Label1->text(), label);
        // The date picker is not the time picker's date half.
        QCOMPARE(dialog->DatePickerValue().date(), QDate(2024, 12, 31));
        QCOMPARE(dialog->UpDown_Quarn->Position(), position + (next ? 1 : -1));
    }

    // A full day of steps comes back to where it started, on the same date.
    void secondStepsRoundTheClock() {
        TestClock::Set(2024, 6, 1, 23, 59, 58);
        auto dialog = Open(Record(0, false));
        const QDate dateHalf = dialog->TimePickerValue().date();
        // Three steps from 23:59:58 pass midnight to 00:00:01, and five back pass it again to
        // 23:59:56. Press() is called on the stepper itself here, with no mouse involved.
        for (int i = 0; i < 3; ++i) {
            dialog->UpDown_Quarn->Press(quarn::UpDownButton::Next);
        }
        QCOMPARE(dialog->TimePickerValue().time(), QTime(0, 0, 1));
        for (int i = 0; i < 5; ++i) {
            dialog->UpDown_Quarn->Press(quarn::UpDownButton::Previous);
        }
        QCOMPARE(dialog->TimePickerValue().time(), QTime(23, 59, 56));
        QCOMPARE(dialog->TimePickerValue().date(), dateHalf);
    }

    void oneDayStep_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<bool>("next");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("label");
        QTest::newRow("31 Dec 1999 up") << QDate(1999, 12, 31) << true << QDate(2000, 1, 1)
                                        << "Sweetmorn, day 1 of Chaos, YOLD: 3166 (Paris) ";
        // 31 December is day 365, and 365 - 292 = 73, the last day of the fifth season. Going back
        // over New Year also takes the year from 3166 to 3165.
        QTest::newRow("1 Jan 2000 down")
            << QDate(2000, 1, 1) << false << QDate(1999, 12, 31)
            << "Setting Orange, day 73 of The Aftermath, YOLD: 3165 (Napoleon) ";
        QTest::newRow("28 Feb 2000 up")
            << QDate(2000, 2, 28) << true << QDate(2000, 2, 29) << StTibs;
        QTest::newRow("1 Mar 2000 down")
            << QDate(2000, 3, 1) << false << QDate(2000, 2, 29) << StTibs;
        // 1 March is day 60 whether or not 29 February came before it, which is why the results of
        // this row and the next differ in the year alone.
        QTest::newRow("29 Feb 2000 up") << QDate(2000, 2, 29) << true << QDate(2000, 3, 1)
                                        << "Setting Orange, day 60 of Chaos, YOLD: 3166 (ashes) ";
        QTest::newRow("28 Feb 2001 up") << QDate(2001, 2, 28) << true << QDate(2001, 3, 1)
                                        << "Setting Orange, day 60 of Chaos, YOLD: 3167 (ashes) ";
        QTest::newRow("31 Dec 1899 down")
            << QDate(1899, 12, 31) << false << QDate(1899, 12, 30)
            << "Prickle-Prickle, day 72 of The Aftermath, YOLD: 3065 (truth) ";
        // 30 December 1899 is the floor for steps down. Earlier dates can still be set in the
        // picker, as the 1850 row shows, but a step down from there does nothing.
        QTest::newRow("30 Dec 1899 down stays")
            << QDate(1899, 12, 30) << false << QDate(1899, 12, 30)
            << "Prickle-Prickle, day 72 of The Aftermath, YOLD: 3065 (truth) ";
        QTest::newRow("30 Dec 1899 up")
            << QDate(1899, 12, 30) << true << QDate(1899, 12, 31)
            << "Setting Orange, day 73 of The Aftermath, YOLD: 3065 (Napoleon) ";
        QTest::newRow("1 Jan 1850 down stays") << QDate(1850, 1, 1) << false << QDate(1850, 1, 1)
                                               << "Sweetmorn, day 1 of Chaos, YOLD: 3016 (Paris) ";
        QTest::newRow("last date up stays")
            << QDate(9999, 12, 31) << true << QDate(9999, 12, 31)
            << "Setting Orange, day 73 of The Aftermath, YOLD: 11165 (Napoleon) ";
    }
    void oneDayStep() {
        QFETCH(QDate, from);
        QFETCH(bool, next);
        QFETCH(QDate, to);
        QFETCH(QString, label);
        auto dialog = Open(Record(0, false));
        ToCalendar(*dialog);
        dialog->DateTimePicker_Date->setDate(from);
        const QTime timeHalf = dialog->DatePickerValue().time();
        const QDateTime timePicker = dialog->TimePickerValue();
        // The result is shown again even when the date stays.
        dialog->Label1->setText(QStringLiteral("stale"));

        Press(dialog->UpDown_Date, next);

        QCOMPARE(dialog->DateTimePicker_Date->date(), to);
        QCOMPARE(dialog->DatePickerValue().date(), to);
        QCOMPARE(dialog->DatePickerValue().time(), timeHalf);
        QCOMPARE(dialog->TimePickerValue(), timePicker);
        QCOMPARE(dialog->Label1->text(), label);
    }

    // Stepping down from 1 January 1900 ends at 30 December 1899 however often it is pressed.
    void dayStepsStopAtDayZero() {
        auto dialog = Open(Record(0, false));
        ToCalendar(*dialog);
        dialog->DateTimePicker_Date->setDate(QDate(1900, 1, 1));
        // The first two presses reach 31 and 30 December 1899 and the other three change nothing.
        // The single press up afterwards moves a day at once, so ignored presses are not made up
        // for.
        for (int i = 0; i < 5; ++i) {
            Press(dialog->UpDown_Date, false);
        }
        QCOMPARE(dialog->DatePickerValue().date(), QDate(1899, 12, 30));
        Press(dialog->UpDown_Date, true);
        QCOMPARE(dialog->DatePickerValue().date(), QDate(1899, 12, 31));
    }

    // Pages keep their pickers; Now resets only the active page's picker.
    void pagesKeepTheirPickers() {
        TestClock::Set(2024, 6, 1, 16, 16, 16);
        auto dialog = Open(Record(0, false));
        dialog->SpinEdit_TZ->setValue(1);
        dialog->DateTimePicker_Quarn->setTime(QTime(8, 47, 35));
        QCOMPARE(dialog->Label1->text(), QStringLiteral("6:04:02 (1) (no thud)"));

        ToCalendar(*dialog);
        QCOMPARE(dialog->Label1->text(),
                 QStringLiteral("BoomTime, day 6 of Confusion, YOLD: 3190 (disputation) "));
        dialog->DateTimePicker_Date->setDate(QDate(2000, 1, 5));
        const QString chaos5 = "Setting Orange, day 5 of Chaos, YOLD: 3166 (confuse) " + Chaos5;
        QCOMPARE(dialog->Label1->text(), chaos5);

        // The clock jumps to another year, so a page that loaded its picker from the clock when it
        // came to the front would be caught by the checks that follow.
        TestClock::Set(2031, 7, 15, 4, 5, 6);
        ToQuarn(*dialog);
        QCOMPARE(dialog->Label1->text(), QStringLiteral("6:04:02 (1) (no thud)"));
        QCOMPARE(dialog->DateTimePicker_Quarn->time(), QTime(8, 47, 35));
        ToCalendar(*dialog);
        QCOMPARE(dialog->Label1->text(), chaos5);
        QCOMPARE(dialog->DateTimePicker_Date->date(), QDate(2000, 1, 5));

        // Now on the date page: today, the day stepper back at 0, the time picker untouched.
        Press(dialog->UpDown_Date, true);
        Press(dialog->UpDown_Date, true);
        QCOMPARE(dialog->UpDown_Date->Position(), 2);
        dialog->BitBtn_Now->click();
        QCOMPARE(dialog->DateTimePicker_Date->date(), QDate(2031, 7, 15));
        QCOMPARE(dialog->UpDown_Date->Position(), 0);
        QCOMPARE(dialog->Label1->text(),
                 QStringLiteral("Sweetmorn, day 50 of Confusion, YOLD: 3197 (rickety) "
                                "Confuflux is today! !@#$%%LKJH%^&*():LKJ_+WEOIIBBBBBBB"));
        QCOMPARE(dialog->TimePickerValue().time(), QTime(8, 47, 35));

        // Now on the time page: the present time, the date picker untouched.
        ToQuarn(*dialog);
        // In the label below, 06:19:30 UTC is 56 whole minutes past 05:23: two spans of 23 and 10
        // left, so 0:02:10.
        TestClock::Set(2032, 1, 1, 7, 19, 30);
        dialog->BitBtn_Now->click();
        QCOMPARE(dialog->DateTimePicker_Quarn->time(), QTime(7, 19, 30));
        // Zone +1: 06:19 UTC.
        QCOMPARE(dialog->Label1->text(), QStringLiteral("0:02:10 (1) (THUD!)"));
        QCOMPARE(dialog->DatePickerValue().date(), QDate(2031, 7, 15));
    }

    // Every result is computed from its picker, whatever the shared moment held before.
    void resultsComeFromThePickers_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("label");
        const QString time = QStringLiteral("6:04:02 (1) (no thud)");
        const QString date = "Setting Orange, day 5 of Chaos, YOLD: 3166 (confuse) " + Chaos5;
        QTest::newRow("time page") << "time page" << time;
        QTest::newRow("date page") << "date page" << date;
        // 08:47:34 at +2 is 06:47:34 UTC, 84 whole minutes past 05:23: three spans of 23 make 69,
        // and 15 are left.
        QTest::newRow("zone") << "zone" << QStringLiteral("0:03:15 (1) (THUD!)");
        QTest::newRow("bug switch") << "bug switch"
                                    << "Sweetmorn, day 5 of Chaos, YOLD: 3166 (confuse) " + Chaos5;
        // The time is set to 08:47:34, so one step lands on second 35, within the same twelve
        // seconds, and the label equals that of the time page row.
        QTest::newRow("second step") << "second step" << time;
        QTest::newRow("day step") << "day step"
                                  << QStringLiteral(
                                         "Sweetmorn, day 6 of Chaos, YOLD: 3166 (elevation) ");
    }
    void resultsComeFromThePickers() {
        QFETCH(QString, action);
        QFETCH(QString, label);
        auto dialog = Open(Record(1, false));
        // Both pickers are set, the date last, so the moment the dialog last worked with is a
        // date. An action on the time page that reused it would give the wrong label.
        dialog->DateTimePicker_Quarn->setTime(QTime(8, 47, 34));
        ToCalendar(*dialog);
        dialog->DateTimePicker_Date->setDate(QDate(2000, 1, 5));
        if (action == "time page" || action == "zone" || action == "second step") {
            ToQuarn(*dialog);
        }
        // The time page row goes there and back again, so that its action is the switch itself and
        // not part of the setup.
        if (action == "time page") {
            ToCalendar(*dialog);
        }

        if (action == "time page") {
            ToQuarn(*dialog);
        } else if (action == "date page") {
            ToQuarn(*dialog);
            ToCalendar(*dialog);
        } else if (action == "zone") {
            dialog->SpinEdit_TZ->setValue(2);
        } else if (action == "bug switch") {
            dialog->CheckBox_Bug->click();
        } else if (action == "second step") {
            Press(dialog->UpDown_Quarn, true);
        } else if (action == "day step") {
            Press(dialog->UpDown_Date, true);
        }
        QCOMPARE(dialog->Label1->text(), label);
    }

    // The dialog works on its own copy: nothing it changes reaches the record it came from.
    void settingsCopyStaysInTheDialog() {
        const ConfigRecord original = Record(3, true);
        const ConfigRecord before = original;
        {
            auto dialog = Open(original);
            dialog->SpinEdit_TZ->setValue(-5);
            ToCalendar(*dialog);
            dialog->CheckBox_Bug->click();
            QVERIFY(original == before);
            const ConfigRecord& copy = dialog->Settings();
            QCOMPARE(int(copy.TimeZone), -5);
            QCOMPARE(copy.BugCompatible, std::uint8_t{0});
            QCOMPARE(copy.Magic, original.Magic);
            QCOMPARE(copy.ZoneFromMachine, original.ZoneFromMachine);
            QCOMPARE(copy.Reserved, original.Reserved);
            QCOMPARE(copy.Flavor, original.Flavor);
            QVERIFY(copy.Padding == original.Padding);
            dialog->BitBtn_Exit->click();
            QVERIFY(!dialog->isVisible());
        }
        // Opened from the same record, so it has to start with 3 and the switch on again, not with
        // -5 and off.
        auto next = Open(original);
        QCOMPARE(next->SpinEdit_TZ->value(), 3);
        QVERIFY(next->CheckBox_Bug->isChecked());
    }

    // The picker's format follows the box; the result is left alone.
    void longDateFormat() {
        auto dialog = Open(Record(0, false));
        ToCalendar(*dialog);
        dialog->DateTimePicker_Date->setDate(QDate(2000, 1, 1));
        QCOMPARE(dialog->DateTimePicker_Date->text(), QStringLiteral("1 Jan 2000"));
        // A text no computation gives. Had the format switch computed the result again, this would
        // be overwritten.
        dialog->Label1->setText(QStringLiteral("untouched"));

        ClickBox(dialog->CheckBox_Long);
        QCOMPARE(dialog->DateTimePicker_Date->text(), QStringLiteral("Saturday, 1 January 2000"));
        QCOMPARE(dialog->Label1->text(), QStringLiteral("untouched"));
        QCOMPARE(dialog->DatePickerValue().date(), QDate(2000, 1, 1));

        ClickBox(dialog->CheckBox_Long);
        QCOMPARE(dialog->DateTimePicker_Date->text(), QStringLiteral("1 Jan 2000"));
        QCOMPARE(dialog->Label1->text(), QStringLiteral("untouched"));
    }

    // A short format with a two-digit year still shows the century.
    void shortFormatShowsTheWholeYear() {
        // This locale's short date has a two-digit year, in which 1899 and 1999 would look alike.
        // It is set before Open so that the dialog is built under it, and cleanup puts the C
        // locale back.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        auto dialog = Open(Record(0, false));
        ToCalendar(*dialog);
        dialog->DateTimePicker_Date->setDate(QDate(1899, 12, 31));
        QCOMPARE(dialog->DateTimePicker_Date->text(), QStringLiteral("12/31/1899"));
        ClickBox(dialog->CheckBox_Long);
        QCOMPARE(dialog->DateTimePicker_Date->text(), QStringLiteral("Sunday, December 31, 1899"));
    }

    void copyResult() {
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        auto dialog = Open(Record(0, false));
        ToCalendar(*dialog);
        dialog->DateTimePicker_Date->setDate(QDate(2000, 4, 24));
        QTest::mouseClick(dialog->BitBtn_Copy, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), Discord41);
        QCOMPARE(dialog->StatusPanels[1]->text(), QStringLiteral("Copied to clipboard."));
        QCOMPARE(dialog->StatusPanels[0]->text(), QStringLiteral("Ready"));
    }

    void saveResult_data() {
        QTest::addColumn<bool>("datePage");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // A time is saved as hours, minutes and seconds of two digits each, joined by underscores,
        // so 9:05:03 gives 09_05_03.sav; the date column is not used in these rows.
        QTest::newRow("09:05:03") << false << QTime(9, 5, 3) << QDate() << "09_05_03.sav"
                                  << QByteArray("22:02:00 (1) (no thud)\r\n");
        QTest::newRow("23:59:59") << false << QTime(23, 59, 59) << QDate() << "23_59_59.sav"
                                  << QByteArray("201:01:04 (1) (no thud)\r\n");
        QTest::newRow("THUD") << false << QTime(5, 23, 0) << QDate() << "05_23_00.sav"
                              << QByteArray("0:00:00 (1) (THUD!)\r\n");
        // Dates give year-month-day names. The file holds the label's text in UTF-8 with one CR LF
        // at the end, and a trailing space in the label is kept.
        QTest::newRow("5 Jan 2000")
            << true << QTime() << QDate(2000, 1, 5) << "2000-01-05.sav"
            << ("Setting Orange, day 5 of Chaos, YOLD: 3166 (confuse) " + Chaos5 + "\r\n").toUtf8();
        QTest::newRow("1 Jan 2000")
            << true << QTime() << QDate(2000, 1, 1) << "2000-01-01.sav"
            << QByteArray("Sweetmorn, day 1 of Chaos, YOLD: 3166 (Paris) \r\n");
        // The accented letter takes two bytes in the file, C3 A9, so saving in a one-byte encoding
        // would fail this row.
        QTest::newRow("24 Apr 1850")
            << true << QTime() << QDate(1850, 4, 24) << "1850-04-24.sav"
            << QByteArray("Prickle-Prickle, day 41 of Discord, YOLD: 3016 (m\xC3\xA9priser) \r\n");
        QTest::newRow("29 Feb 2000") << true << QTime() << QDate(2000, 2, 29) << "2000-02-29.sav"
                                     << (StTibs + "\r\n").toUtf8();
    }
    void saveResult() {
        QFETCH(bool, datePage);
        QFETCH(QTime, time);
        QFETCH(QDate, date);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = folder_->filePath(name);
        {
            // A longer file of that name is replaced, not overwritten in part.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // 300 bytes are more than any row writes, so without truncation some of the x's would
            // remain after the new text. The end of the block closes the file before the dialog
            // saves over it.
            old.write(QByteArray(300, 'x'));
        }
        auto dialog = Open(Record(0, false));
        if (datePage) {
            ToCalendar(*dialog);
            dialog->DateTimePicker_Date->setDate(date);
        } else {
            dialog->DateTimePicker_Quarn->setTime(time);
        }
        // What is on the label is what is saved.
        QCOMPARE(dialog->Label1->text().toUtf8() + "\r\n", bytes);

        QTest::mouseClick(dialog->BitBtn_Save, Qt::LeftButton);
        QCOMPARE(ReadFile(path), bytes);
        QCOMPARE(dialog->StatusPanels[1]->text(), "Saved to: " + name);
        // The whole listing is compared, so a temporary file left behind or a second name would
        // fail as well.
        QCOMPARE(QDir(folder_->path()).entryList(QDir::Files), QStringList{name});
        QVERIFY(messages_.shown.empty());

        // Again at the same picked value: the same file, the same bytes.
        dialog->BitBtn_Save->click();
        QCOMPARE(ReadFile(path), bytes);
        QCOMPARE(QDir(folder_->path()).entryList(QDir::Files), QStringList{name});
    }

    // The file name comes from the picker of the active page, not from the label.
    void saveNamesFromTheActivePicker() {
        auto dialog = Open(Record(0, false));
        dialog->DateTimePicker_Quarn->setTime(QTime(1, 2, 3));
        ToCalendar(*dialog);
        dialog->DateTimePicker_Date->setDate(QDate(2024, 2, 29));
        // The label is changed by hand to something no date gives, which separates the two
        // sources: the bytes come from the label, the name from the picker.
        dialog->Label1->setText(QStringLiteral("shown text"));
        dialog->BitBtn_Save->click();
        QCOMPARE(ReadFile(folder_->filePath(QStringLiteral("2024-02-29.sav"))),
                 QByteArray("shown text\r\n"));
        // Changing the page replaces the text put in by hand. 01:02:03 is 1059 minutes past 07:23,
        // 211 fives and 4, hence 213:04:00.
        ToQuarn(*dialog);
        dialog->BitBtn_Save->click();
        QCOMPARE(ReadFile(folder_->filePath(QStringLiteral("01_02_03.sav"))),
                 QByteArray("213:04:00 (1) (no thud)\r\n"));
    }

    // An unsupported flavor is a result like any other.
    void unsupportedFlavor() {
        TestClock::Set(2024, 6, 1, 9, 5, 3);
        // The third argument of Record is the flavor, and the 2 turns up in the brackets of the
        // result. It goes to the label and the file, and no message box is expected, which cleanup
        // checks.
        auto dialog = Open(Record(0, false, 2));
        QCOMPARE(dialog->Label1->text(), QStringLiteral("Unsupported flavor (2)"));
        dialog->BitBtn_Save->click();
        QCOMPARE(ReadFile(folder_->filePath(QStringLiteral("09_05_03.sav"))),
                 QByteArray("Unsupported flavor (2)\r\n"));
    }

    // Failures that no permission can get round: the standard error box with the system's text
    // and the file's full path, panel 1 kept, the dialog still there and working. A pipe is
    // refused at once rather than waited on.
    void failingSave_data() {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("file");
        QTest::newRow("a folder in the way")
            << "folder" << quarn::test::FolderInTheWayText() << "09_05_03.sav";
        // The folder that is missing is named, not the file that cannot be made in it.
        QTest::newRow("no such folder") << "gone" << quarn::test::MissingFolderText() << "gone";
        if (quarn::test::HasSpecialFiles)
            QTest::newRow("a pipe in the way") << "fifo"
                                               << "Not a regular file"
                                               << "09_05_03.sav";
    }
    void failingSave() {
        QFETCH(QString, blocker);
        QFETCH(QString, text);
        QFETCH(QString, file);
        const bool missingFolder = blocker == QStringLiteral("gone");
        const QString blocked = folder_->filePath(QStringLiteral("09_05_03.sav"));
        if (missingFolder) {
            services_.executablePath =
                folder_->filePath(QStringLiteral("gone/quarn")).toStdString();
        } else if (blocker == QStringLiteral("fifo")) {
            QVERIFY(quarn::test::MakeFifo(blocked));
        } else {
            QVERIFY(QDir().mkdir(blocked));
        }
        auto dialog = Open(Record(0, false));
        dialog->DateTimePicker_Quarn->setTime(QTime(9, 5, 3));
        // Puts a text in panel 1, so that the check after the failed save can tell kept from
        // cleared.
        dialog->BitBtn_Copy->click();
        // The answer has to be waiting before the click, since the box is asked for while the
        // click is handled.
        messages_.Queue(MsgAnswer::Ok);

        QTest::mouseClick(dialog->BitBtn_Save, Qt::LeftButton);

        QCOMPARE(messages_.shown.size(), std::size_t{1});
        QCOMPARE(messages_.shown[0].request.kind, MsgKind::Error);
        // One string carries both parts: the reason, then a carriage return and the path with the
        // platform's own separators.
        QCOMPARE(messages_.shown[0].request.text,
                 text + QLatin1Char('\r') + QDir::toNativeSeparators(folder_->filePath(file)));
        QCOMPARE(messages_.shown[0].parent, dialog.get());
        QCOMPARE(dialog->StatusPanels[1]->text(), QStringLiteral("Copied to clipboard."));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->Label1->text(), QStringLiteral("22:02:00 (1) (no thud)"));

        // Still usable: step on and save where nothing is in the way.
        if (missingFolder) {
            QVERIFY(QDir().mkdir(folder_->filePath(QStringLiteral("gone"))));
        }
        // A folder or pipe under the first name is still there, so the time moves on a second to
        // get a new file name, 09_05_04. Seconds 3 and 4 share a slice of twelve, so the saved
        // text is the same as before.
        Press(dialog->UpDown_Quarn, true);
        dialog->BitBtn_Save->click();
        const QString saved = folder_->filePath(missingFolder ? QStringLiteral("gone/09_05_04.sav")
                                                              : QStringLiteral("09_05_04.sav"));
        QCOMPARE(ReadFile(saved), QByteArray("22:02:00 (1) (no thud)\r\n"));
        QCOMPARE(dialog->StatusPanels[1]->text(), QStringLiteral("Saved to: 09_05_04.sav"));
        QCOMPARE(messages_.shown.size(), std::size_t{1});
    }

    // Every Alt+letter in the converter reaches one control only.
    void mnemonicsAreDistinct() {
        auto dialog = Open(Record(0, false));
        QCOMPARE(quarn::test::SharedMnemonic(*dialog), QString());
        // The tabs count too.
        QVERIFY(quarn::test::MnemonicCaptions(*dialog).contains(dialog->Page_Convert->tabText(0)));
        QCOMPARE(dialog->CheckBox_Long->text(), QStringLiteral("Lon&g date format"));
    }

    // Esc in a control closes the dialog, as the close button does: the windows' shared key
    // preview, whose own test covers every control; one row for this dialog.
    void escapeCloses() {
        auto dialog = Open(Record(0, false));
        QTest::keyClick(dialog->SpinEdit_TZ, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }

    // The calendar's drop-down is a window of its own: Esc there closes the drop-down only.
    void escapeInTheCalendarDropDown() {
        auto dialog = Open(Record(0, false));
        ToCalendar(*dialog);
        QDateEdit* picker = dialog->DateTimePicker_Date;
        picker->setDate(QDate(2000, 1, 5));
        QCalendarWidget* calendar = picker->calendarWidget();
        // Five pixels in from the right edge at half height is where the drop-down button sits; a
        // click on the text would only place the cursor.
        QTest::mouseClick(picker, Qt::LeftButton, {},
                          QPoint(picker->width() - 5, picker->height() / 2));
        // The drop-down may come up in a later event, so this line keeps processing events until
        // it is visible or the wait runs out.
        QTRY_VERIFY(calendar->isVisible());
        // The key has to go to the widget that holds the focus inside the drop-down; sent to the
        // picker, it would close the dialog.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus != nullptr && calendar->isAncestorOf(focus));

        QTest::keyClick(focus, Qt::Key_Escape);

        QVERIFY(!calendar->isVisible());
        QVERIFY(dialog->isVisible());
        // Leaving the drop-down with Esc picks no date, so the picker keeps 5 January.
        QCOMPARE(picker->date(), QDate(2000, 1, 5));
        // Back in the dialog, Esc closes it as ever.
        QTest::keyClick(picker, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
    }
};

// Makes the main function with a QApplication, which widgets need. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ConvertTest)
#include "convert_test.moc"
