/*
 * Turns a time of day into Erisian time and a date into its Discordian date, in a dialog with a
 * page for each. Both pages work alike: a picker, a stepper or the Now button changes a stored
 * date-and-time value, and a Show method then formats that value into one result line shared by
 * the pages. Copy and Save take their text from that line, so it must match the active page before
 * they run. Zone and bug mode are read from the dialog's own settings copy, which the handlers
 * update before they show a result. The constructor sets starting values before it connects
 * signals; FormActivate then loads the settings and the clock.
 */
#include "ui/quarn_convert.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/quarn_clock.h"
#include "engine/quarn_date.h"
#include "engine/quarn_quarn.h"
#include "engine/quarn_text.h"
#include "settings/quarn_files.h"
#include "settings/quarn_zone.h"
#include "ui/quarn_labels.h"
#include "ui/quarn_look.h"

namespace quarn {

TForm_Convert* Form_Convert = nullptr;

namespace {

// The pickers' own limits: the supported dates.
const QDate EarliestDate(SupportedFirstYear, 1, 1);
const QDate LatestDate(SupportedLastYear, 12, 31);
// The converter opens on this date, and the date stepper goes no lower.
const QDate StepFloor(1899, 12, 30);

QDateTime MakeValue(const QDate& date, const QTime& time) {
    return QDateTime(date, time, Qt::UTC);  // UTC: no daylight gaps in a picked value
}

// The casts narrow without a check, so the year must lie between 0 and 65535: a year of -1 would
// become 65535.
Moment MomentOf(const QDateTime& value) {
    const QDate date = value.date();
    const QTime time = value.time();
    Moment moment;
    moment.year = static_cast<std::uint16_t>(date.year());
    moment.month = static_cast<std::uint16_t>(date.month());
    moment.day = static_cast<std::uint16_t>(date.day());
    moment.hour = static_cast<std::uint16_t>(time.hour());
    moment.minute = static_cast<std::uint16_t>(time.minute());
    moment.second = static_cast<std::uint16_t>(time.second());
    moment.millisecond = static_cast<std::uint16_t>(time.msec());
    return moment;
}

// QTime accepts seconds from 0 to 59, so a clock reading of 23:59:60 throws here. SetTimeToNow
// calls this before it stores anything, so a throw leaves the earlier time in place.
QTime EncodeTime(unsigned hour, unsigned minute, unsigned second, unsigned millisecond) {
    const QTime time(static_cast<int>(hour), static_cast<int>(minute), static_cast<int>(second),
                     static_cast<int>(millisecond));
    if (!time.isValid()) {
        throw std::invalid_argument("Invalid argument to time encode");
    }
    return time;
}

// QDate checks the length of the month and leap years: 29 February 2023 throws, 29 February 2024
// passes. The throw comes before SetDate is entered, so the stored date stays as it was.
QDate EncodeDate(unsigned year, unsigned month, unsigned day) {
    const QDate date(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
    if (!date.isValid()) {
        throw std::invalid_argument("Invalid argument to date encode");
    }
    return date;
}

// The system's date format with the whole year: "yy" would hide the century of dates that
// the picker reaches centuries apart.
QString DateFormat(QLocale::FormatType type) {
    QString format = QLocale().dateFormat(type);
    // The test keeps a full year from being doubled: "dd/MM/yy" becomes "dd/MM/yyyy", but
    // replacing inside "yyyy" would give eight letters.
    if (!format.contains(QLatin1String("yyyy"))) {
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    }
    return format;
}

QPushButton* MakeButton(QWidget* parent, const QString& caption, const QString& hint,
                        QStyle::StandardPixmap icon) {
    auto* button = new QPushButton(parent->style()->standardIcon(icon), caption, parent);
    button->setToolTip(hint);
    button->setFixedSize(Scaled(75), Scaled(25));
    // In a QDialog, push buttons are auto-default unless told otherwise, and Enter in a picker
    // would then press one of them.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// The position starts at 0, so the range should include 0, and minimum must not exceed maximum,
// which std::clamp requires.
UpDown::UpDown(int minimum, int maximum, const QString& next, const QString& previous,
               QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    next_ = new QToolButton(this);
    next_->setArrowType(Qt::UpArrow);
    previous_ = new QToolButton(this);
    previous_->setArrowType(Qt::DownArrow);
    next_->setAccessibleName(next);
    previous_->setAccessibleName(previous);
    for (QToolButton* button : {next_, previous_}) {
        // Holding an arrow down repeats its clicked signal, so the value keeps stepping through
        // Press.
        button->setAutoRepeat(true);
        // A click on an arrow leaves the keyboard focus where it was, so typing in the picker can
        // go on.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(Scaled(17), Scaled(12));
        layout->addWidget(button);
    }
    connect(next_, &QToolButton::clicked, this, [this] { Press(UpDownButton::Next); });
    connect(previous_, &QToolButton::clicked, this, [this] { Press(UpDownButton::Previous); });
}

// Emits nothing, so the position can be reset without stepping the value beside it.
void UpDown::SetPosition(int position) {
    position_ = std::clamp(position, minimum_, maximum_);
}

// The position is updated before the signal goes out, so a handler that reads Position sees the
// new one. At a maximum of 32700 another Next leaves 32700 and still emits Click.
void UpDown::Press(UpDownButton button) {
    SetPosition(position_ + (button == UpDownButton::Next ? 1 : -1));
    emit Click(button);
}

// services is kept by reference and must outlive the dialog; its messages pointer is dereferenced
// at once and must not be null.
TForm_Convert::TForm_Convert(QWidget* owner, const Services& services, const ConfigRecord& settings)
    : Dialogy(*services.messages, owner), services_(services), settings_(settings) {
    setWindowTitle(QStringLiteral("Quarn: convert"));
    resize(ScaledWindowSize(this, 353, 249));
    CentreOnScreen(this);
    {
        // The dialog's font has to be set before the result label is built, because that label
        // derives its larger font from font().
        QFont sans = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        sans.setStyleHint(QFont::SansSerif);
        setFont(PixelFont(sans, 11));
    }

    Page_Convert = new QTabWidget(this);
    Page_Convert->tabBar()->setAttribute(Qt::WA_Hover);  // hot-tracking tabs

    // Time page.
    Tab_Quarn = new QWidget;
    Label3 = new QLabel(QStringLiteral("&Time:"), Tab_Quarn);
    DateTimePicker_Quarn = new QTimeEdit(Tab_Quarn);
    DateTimePicker_Quarn->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // The stepper beside it is the one pair of arrows; the keyboard's Up and Down still work.
    DateTimePicker_Quarn->setButtonSymbols(QAbstractSpinBox::NoButtons);
    DateTimePicker_Quarn->setToolTip(QStringLiteral("Select aneristic time"));
    // QLabel treats the "&" in its text as a shortcut once it has a buddy; Alt+T then moves the
    // focus to the picker.
    Label3->setBuddy(DateTimePicker_Quarn);
    UpDown_Quarn = new UpDown(-32767, 32767, QStringLiteral("Plus 1 second"),
                              QStringLiteral("Minus 1 second"), Tab_Quarn);
    UpDown_Quarn->setToolTip(QStringLiteral("Plus/Minus 1 second"));
    Label2 = new QLabel(QStringLiteral("Time &Zone:"), Tab_Quarn);
    SpinEdit_TZ = new QSpinBox(Tab_Quarn);
    // FormActivate clamps to the same limit. ZoneLimit must not exceed 127, because
    // SpinEdit_TZChange narrows the value to eight bits.
    SpinEdit_TZ->setRange(-ZoneLimit, ZoneLimit);
    SpinEdit_TZ->setValue(0);
    SpinEdit_TZ->setToolTip(QStringLiteral("Set time zone for conversion"));
    Label2->setBuddy(SpinEdit_TZ);
    {
        auto* grid = new QGridLayout(Tab_Quarn);
        grid->addWidget(Label3, 0, 0);
        auto* picker = new QHBoxLayout;
        picker->setSpacing(0);
        picker->addWidget(DateTimePicker_Quarn, 1);
        picker->addWidget(UpDown_Quarn);
        grid->addLayout(picker, 0, 1);
        grid->addWidget(Label2, 1, 0);
        grid->addWidget(SpinEdit_TZ, 1, 1);
        grid->setColumnStretch(1, 1);
        // The empty row below takes the spare height, so the fields stay together at the top of
        // the page.
        grid->setRowStretch(2, 1);
    }
    Page_Convert->addTab(Tab_Quarn, QStringLiteral("&Quarn"));

    // Date page.
    Tab_Calendar = new QWidget;
    Label4 = new QLabel(QStringLiteral("&Date:"), Tab_Calendar);
    DateTimePicker_Date = new QDateEdit(Tab_Calendar);
    DateTimePicker_Date->setCalendarPopup(true);
    DateTimePicker_Date->setButtonSymbols(QAbstractSpinBox::NoButtons);
    {
        // The month's title in yellow on its bar; the month itself keeps the window colour.
        auto* calendar = new QCalendarWidget(DateTimePicker_Date);
        // The bar is found by the object name Qt gives it internally. If no such child exists, the
        // title keeps its default colours.
        if (auto* title =
                calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"))) {
            QPalette palette = title->palette();
            palette.setColor(QPalette::HighlightedText, Qt::yellow);
            title->setPalette(palette);
        }
        // QDateEdit refuses a calendar widget while its calendar popup is off, so
        // setCalendarPopup(true) has to come first.
        DateTimePicker_Date->setCalendarWidget(calendar);
    }
    // This bounds what the user can type or pick; SetDate applies the same bounds to dates set
    // from code.
    DateTimePicker_Date->setDateRange(EarliestDate, LatestDate);
    DateTimePicker_Date->setDisplayFormat(DateFormat(QLocale::ShortFormat));
    DateTimePicker_Date->setToolTip(QStringLiteral("Select aneristic date"));
    Label4->setBuddy(DateTimePicker_Date);
    UpDown_Date = new UpDown(-32700, 32700, QStringLiteral("Next day"),
                             QStringLiteral("Previous day"), Tab_Calendar);
    UpDown_Date->setToolTip(QStringLiteral("Next/Previous day"));
    CheckBox_Long = new QCheckBox(QStringLiteral("Lon&g date format"), Tab_Calendar);
    CheckBox_Bug = new QCheckBox(QStringLiteral("&Bug compatible"), Tab_Calendar);
    {
        auto* grid = new QGridLayout(Tab_Calendar);
        grid->addWidget(Label4, 0, 0);
        auto* picker = new QHBoxLayout;
        picker->setSpacing(0);
        picker->addWidget(DateTimePicker_Date, 1);
        picker->addWidget(UpDown_Date);
        grid->addLayout(picker, 0, 1);
        grid->addWidget(CheckBox_Long, 1, 1);
        grid->addWidget(CheckBox_Bug, 2, 1);
        grid->setColumnStretch(1, 1);
        grid->setRowStretch(3, 1);
    }
    Page_Convert->addTab(Tab_Calendar, QStringLiteral("Ca&lendar"));

    // The result: a lowered bevel in the window colour, 5 pixels in.
    Panel2 = new QFrame(this);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FillWithWindowColour(Panel2);
    // A word too long for the line breaks where the line ends: the dialog keeps its width.
    Label1 = new WrappedLabel(Panel2);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setFont(PixelFont(font(), 13, true));
    {
        auto* layout = new QVBoxLayout(Panel2);
        layout->setContentsMargins(5, 5, 5, 5);
        layout->addWidget(Label1);
    }

    // The button row.
    BitBtn_Now =
        MakeButton(this, QStringLiteral("&Now"),
                   QStringLiteral("Reset time to Now or date to Today"), QStyle::SP_BrowserReload);
    BitBtn_Copy =
        MakeButton(this, QStringLiteral("&Copy"), QStringLiteral("Copy result to clipboard"),
                   QStyle::SP_FileDialogContentsView);
    BitBtn_Save = MakeButton(this, QStringLiteral("&Save"), QStringLiteral("Save result to file"),
                             QStyle::SP_DialogSaveButton);
    BitBtn_Exit = MakeButton(this, QStringLiteral("Cl&ose"), QStringLiteral("Dismiss converter"),
                             QStyle::SP_DialogCancelButton);
    auto* buttonRow = new QWidget(this);
    buttonRow->setFixedHeight(Scaled(41));
    auto* buttons = new QHBoxLayout(buttonRow);
    buttons->setContentsMargins(3, 3, 3, 3);
    buttons->addWidget(BitBtn_Now);
    buttons->addWidget(BitBtn_Copy);
    buttons->addWidget(BitBtn_Save);
    buttons->addWidget(BitBtn_Exit);
    buttons->addStretch(1);

    // Panel 0 the state, panel 1 what Copy and Save did.
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(true);
    StatusPanels[0] = new QLabel(StatusBar1);
    StatusPanels[0]->setFixedWidth(Scaled(50));
    StatusPanels[1] = new QLabel(StatusBar1);
    StatusBar1->addWidget(StatusPanels[0]);
    StatusBar1->addWidget(StatusPanels[1], 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Page_Convert);
    // The result panel takes the height left over when the window grows; the button row has a
    // fixed height.
    layout->addWidget(Panel2, 1);
    layout->addWidget(buttonRow);
    layout->addWidget(StatusBar1);

    // Later changes touch one half of each value: timeValue_ keeps the date 30 December 1899, and
    // dateValue_ keeps midnight.
    timeValue_ = MakeValue(StepFloor, QTime(0, 0));
    dateValue_ = MakeValue(StepFloor, QTime(0, 0));
    DateTimePicker_Quarn->setTime(timeValue_.time());
    DateTimePicker_Date->setDate(dateValue_.date());
    DateTimePicker_Quarn->setFocus();

    // Signals are connected after the starting values are in place, so filling the pickers above
    // runs no handler. With 12:34:56.789 stored, an edit to 12:35:00 stores 12:35:00.789.
    connect(DateTimePicker_Quarn, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        // The editor shows whole seconds; the value keeps its milliseconds.
        timeValue_.setTime(
            QTime(time.hour(), time.minute(), time.second(), timeValue_.time().msec()));
        Run([this] { DateTimePicker_QuarnChange(); });
    });
    connect(SpinEdit_TZ, &QSpinBox::valueChanged, this,
            [this] { Run([this] { SpinEdit_TZChange(); }); });
    connect(UpDown_Quarn, &UpDown::Click, this,
            [this](UpDownButton button) { Run([this, button] { UpDown_QuarnClick(button); }); });
    connect(DateTimePicker_Date, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        // The editor already shows this date and keeps it in range, so it is stored directly,
        // without SetDate.
        dateValue_.setDate(date);
        Run([this] { DateTimePicker_DateChange(); });
    });
    connect(UpDown_Date, &UpDown::Click, this,
            [this](UpDownButton button) { Run([this, button] { UpDown_DateClick(button); }); });
    // The check boxes use clicked, not toggled, so setting them from code runs no handler.
    connect(CheckBox_Long, &QCheckBox::clicked, this,
            [this] { Run([this] { CheckBox_LongClick(); }); });
    connect(CheckBox_Bug, &QCheckBox::clicked, this,
            [this] { Run([this] { CheckBox_BugClick(); }); });
    connect(Page_Convert, &QTabWidget::currentChanged, this,
            [this] { Run([this] { Page_ConvertChange(); }); });
    connect(BitBtn_Now, &QPushButton::clicked, this,
            [this] { Run([this] { BitBtn_NowClick(); }); });
    connect(BitBtn_Copy, &QPushButton::clicked, this,
            [this] { Run([this] { BitBtn_CopyClick(); }); });
    connect(BitBtn_Save, &QPushButton::clicked, this,
            [this] { Run([this] { BitBtn_SaveClick(); }); });
    connect(BitBtn_Exit, &QPushButton::clicked, this,
            [this] { Run([this] { BitBtn_ExitClick(); }); });
}

// Handlers.

void TForm_Convert::FormActivate() {
    // A changed value runs SpinEdit_TZChange, so the zone copy follows the spin edit.
    SpinEdit_TZ->setValue(std::clamp<int>(settings_.TimeZone, -ZoneLimit, ZoneLimit));
    // Any nonzero setting shows as ticked. The copy keeps its number, say 5, until a click on the
    // box writes 1 or 0.
    CheckBox_Bug->setChecked(settings_.BugCompatible != 0);
    {
        // Without the blocker, a change of page would show a result before the clock is read. It
        // silences the tab widget's own signals, and the page still switches.
        const QSignalBlocker blocker(Page_Convert);
        Page_Convert->setCurrentWidget(Tab_Quarn);
    }
    SetTimeToNow();
    SetDateToToday();
    ShowTimeResult();
    StatusPanels[0]->setText(QStringLiteral("Ready"));
}

void TForm_Convert::DateTimePicker_QuarnChange() {
    ShowTimeResult();
}

void TForm_Convert::SpinEdit_TZChange() {
    // Stored before the result is shown, because ShowTimeResult reads the zone from the settings
    // copy and not from the spin edit.
    settings_.TimeZone = static_cast<std::int8_t>(SpinEdit_TZ->value());
    ShowTimeResult();
}

void TForm_Convert::UpDown_QuarnClick(UpDownButton button) {
    // QTime wraps at midnight: 23:59:59 plus one second gives 00:00:00, and 00:00:00 minus one
    // gives 23:59:59. The date half does not move, and the milliseconds are kept.
    SetTimeOfDay(timeValue_.time().addSecs(button == UpDownButton::Next ? 1 : -1));
    ShowTimeResult();
}

void TForm_Convert::DateTimePicker_DateChange() {
    ShowDateResult();
}

// The two directions have different limits: Next stops at LatestDate, Previous at StepFloor. On a
// date picked below StepFloor, Previous does nothing while Next still moves up a day. The
// stepper's own position plays no part.
void TForm_Convert::UpDown_DateClick(UpDownButton button) {
    const QDate picked = dateValue_.date();
    if (button == UpDownButton::Next) {
        if (picked < LatestDate) {
            SetDate(picked.addDays(1));
        }
    } else if (picked > StepFloor) {
        SetDate(picked.addDays(-1));
    }
    ShowDateResult();
}

// Changes how the picker writes its date. The stored date and the result line do not depend on it,
// so no result is shown again.
void TForm_Convert::CheckBox_LongClick() {
    const auto format = CheckBox_Long->isChecked() ? QLocale::LongFormat : QLocale::ShortFormat;
    DateTimePicker_Date->setDisplayFormat(DateFormat(format));
}

void TForm_Convert::CheckBox_BugClick() {
    settings_.BugCompatible = CheckBox_Bug->isChecked() ? 1 : 0;
    ShowDateResult();
}

// Both pages share one result line, so it has to be refilled when the page changes; otherwise Copy
// and Save would take the other page's text.
void TForm_Convert::Page_ConvertChange() {
    ShowActiveResult();
}

// Resets the value of the active page alone; the other page keeps what was picked there.
void TForm_Convert::BitBtn_NowClick() {
    if (TimePageActive()) {
        SetTimeToNow();
        ShowTimeResult();
    } else {
        SetDateToToday();
        ShowDateResult();
    }
}

void TForm_Convert::BitBtn_CopyClick() {
    CopyResult();
}

void TForm_Convert::BitBtn_SaveClick() {
    SaveResult();
}

void TForm_Convert::BitBtn_ExitClick() {
    // Closes the box with the Rejected result, as Escape does in a QDialog.
    reject();
}

// Qt events.

void TForm_Convert::FirstShow() {
    FormActivate();
}

// Operations.

void TForm_Convert::ShowTimeResult() {
    const auto text = FormatErisianTime(MomentOf(timeValue_), settings_.TimeZone, settings_.Flavor);
    Label1->setText(FromEngine(text.view()));
}

void TForm_Convert::ShowDateResult() {
    const DiscordianDate date = ConvertDate(MomentOf(dateValue_), settings_.BugCompatible != 0);
    // Copied into a string at once, because the object DiscordianDateLine returns is gone at the
    // end of this statement.
    std::string text(DiscordianDateLine(date).view());
    // For an invalid date the result is the date line alone, without HolydayText.
    if (date.Valid) {
        text.append(" ").append(date.HolydayText);
    }
    Label1->setText(FromEngine(text));
}

void TForm_Convert::SetTimeToNow() {
    // One reading supplies all the fields. Separate readings around 10:59:59 could pair the old
    // hour with the new minute and give 10:00.
    const Moment now = ReadLocalClock();
    SetTimeOfDay(EncodeTime(now.hour, now.minute, now.second, now.millisecond));
}

void TForm_Convert::SetDateToToday() {
    const Moment now = ReadLocalClock();
    SetDate(EncodeDate(now.year, now.month, now.day));
    // Starts the count of presses afresh from today; no Click is emitted, so the date does not
    // step.
    UpDown_Date->SetPosition(0);
}

void TForm_Convert::ShowActiveResult() {
    if (TimePageActive()) {
        ShowTimeResult();
    } else {
        ShowDateResult();
    }
}

void TForm_Convert::CopyResult() {
    // The label breaks long lines only while painting, so the copied text has none of those
    // breaks.
    QApplication::clipboard()->setText(Label1->text());
    StatusPanels[1]->setText(QStringLiteral("Copied to clipboard."));
}

// The file name comes from the stored value, not from the result: 14:25:30 gives "14_25_30.sav".
// Milliseconds and zone are not part of it, so saving the same second with another zone goes to
// the same path.
void TForm_Convert::SaveResult() {
    std::string name;
    if (TimePageActive()) {
        const Moment m = MomentOf(timeValue_);
        name.append(PadTwoDigits(DecimalText(m.hour).view()).view())
            .append("_")
            .append(PadTwoDigits(DecimalText(m.minute).view()).view())
            .append("_")
            .append(PadTwoDigits(DecimalText(m.second).view()).view());
    } else {
        const Moment m = MomentOf(dateValue_);
        name.append(PadTwoDigits(DecimalText(m.year).view()).view())
            .append("-")
            .append(PadTwoDigits(DecimalText(m.month).view()).view())
            .append("-")
            .append(PadTwoDigits(DecimalText(m.day).view()).view());
    }
    name.append(".sav");

    const std::string text = Label1->text().toStdString();
    const std::string path = QuarnFile(services_.executablePath, name);
    WriteTextLines(path, {text});
    // Set after the write returns, so an exception from it leaves the earlier status text
    // standing.
    StatusPanels[1]->setText(QStringLiteral("Saved to: ") +
                             QString::fromStdString(ShownPath(services_.executablePath, path)));
}

// Helpers.

bool TForm_Convert::TimePageActive() const {
    // Callers take false to mean the date page, which holds while there are two pages; a third
    // would be treated as a date in Now, Save and the result line.
    return Page_Convert->currentWidget() == Tab_Quarn;
}

// Stores the time with its milliseconds, then brings the editor into line. The blocker stops
// timeChanged from running the picker's handler, so callers must show the result themselves.
void TForm_Convert::SetTimeOfDay(const QTime& time) {
    timeValue_.setTime(time);
    const QSignalBlocker blocker(DateTimePicker_Quarn);
    DateTimePicker_Quarn->setTime(time);
}

void TForm_Convert::SetDate(const QDate& date) {
    // The editor below is given the clamped date, so value and picker agree even when the clock
    // lies outside the supported years. As in SetTimeOfDay, showing the result is left to the
    // caller.
    dateValue_.setDate(std::clamp(date, EarliestDate, LatestDate));
    const QSignalBlocker blocker(DateTimePicker_Date);
    DateTimePicker_Date->setDate(dateValue_.date());
}

}  // namespace quarn
