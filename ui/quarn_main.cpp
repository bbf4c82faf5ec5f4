#include "ui/quarn_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QProxyStyle>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/quarn_date.h"
#include "engine/quarn_quarn.h"
#include "engine/quarn_schedule.h"
#include "platform/quarn_clipboard.h"
#include "platform/quarn_picture.h"
#include "settings/autostart.h"
#include "settings/quarn_files.h"
#include "settings/quarn_zone.h"
#include "ui/quarn_about.h"
#include "ui/quarn_convert.h"
#include "ui/quarn_labels.h"
#include "ui/quarn_look.h"
#include "ui/quarn_set.h"

namespace quarn {

namespace {

constexpr int TimerInterval = 1000;
constexpr int QuarnPanelHeight = 48;

const QString ZoneMessage = QStringLiteral(
    "Fnord be! Quarn cannot operate without correct time-zone setting.\r"
    "You'll now set the time-zone correctly. \r\r"
    "If you don't know your time-zone, send five tons of flax to:\r\r"
    "California State Bureau of Furniture and Bedding,\r"
    "1021 'D' Street, Sacramento CA 94814, Amnerika");
const QString ResetMessage =
    QStringLiteral("Quarn will be reset and terminated.\rIs this OK fnord?");

// A text set to what it already shows costs nothing: no repaint, no relayout.
void SetText(QLabel* label, const QString& text) {
    if (label->text() != text)
        label->setText(text);
}

QFont FaceFont(const QStringList& families, int pixels, bool bold) {
    QFont font;
    font.setFamilies(families);
    return PixelFont(font, pixels, bold);
}

const QStringList SansFaces{QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                            QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")};
const QStringList VerdanaFaces{QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"),
                               QStringLiteral("Bitstream Vera Sans"), QStringLiteral("Sans Serif")};

// Holds one label filling it, without a layout: a new text then repaints the label alone, where
// a layout would lay out the whole window again.
class FillHolder final : public QWidget {
public:
    explicit FillHolder(QLabel* label) : label_(label) {
        label->setParent(this);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        label_->setGeometry(rect());
    }

private:
    QLabel* label_;
};

// A panel in the window's colour with a lowered bevel, 5 pixels in from its edge. Its label keeps
// a size of the panel's making: a new text repaints the label alone, and laying out the window
// never measures the text, which would load the label's face before the window is shown.
QFrame* MakePanel(const QString& name, QLabel* label) {
    auto* panel = new QFrame;
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    FillWithWindowColour(panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(5, 5, 5, 5);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label->setLineWidth(1);
    layout->addWidget(new FillHolder(label));
    return panel;
}

// The toolbar fits its buttons: no frame, margin or spacing around them, where the style's
// would make it 31 pixels high.
class FlatToolBarStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_ToolBarFrameWidth || metric == PM_ToolBarItemMargin ||
            metric == PM_ToolBarItemSpacing)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QLabel* MakeTextLabel(const QString& name, Qt::Alignment alignment, const QStringList& faces,
                      int pixels) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);  // "&" and "<" as typed
    label->setAlignment(alignment);
    label->setWordWrap(true);
    label->setFont(FaceFont(faces, pixels, true));
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return label;
}

QIcon ToolbarImage(const char* name, QStyle::StandardPixmap fallback) {
    const QString base = QStringLiteral(":/icons/toolbar/") + QLatin1String(name);
    // Drawn at the toolbar's size and twice it; the SVG only for another size.
    const QIcon icon =
        PictureIcon(base + QStringLiteral("-%1.png"), {16, 32}, base + QStringLiteral(".svg"));
    return icon.isNull() ? QApplication::style()->standardIcon(fallback) : icon;
}

// Frees the dialog and empties its slot, also when an error leaves the modal run.
template <class Dialog>
class SlotGuard {
public:
    explicit SlotGuard(Dialog*& slot) : slot_(slot) {}
    ~SlotGuard() {
        delete slot_;
        slot_ = nullptr;
    }
    SlotGuard(const SlotGuard&) = delete;
    SlotGuard& operator=(const SlotGuard&) = delete;

private:
    Dialog*& slot_;
};

// Modal to the main window only: the tray icon is a window of its own and must stay usable
// while a dialog is open.
int RunModal(QDialog* dialog) {
    dialog->setWindowModality(Qt::WindowModal);
    // The settings dialog stays on top; a dialog opened over it from the tray must too, and the
    // window manager stacks it above the settings as their child, with the focus.
    if (Form_Set != nullptr && dialog != Form_Set) {
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
        dialog->winId();
        if (dialog->windowHandle() != nullptr && Form_Set->windowHandle() != nullptr)
            dialog->windowHandle()->setTransientParent(Form_Set->windowHandle());
    }
    return dialog->exec();
}

}  // namespace

TForm_Quarn::TForm_Quarn(const Services& services, Application& application, QWidget* parent)
    : Dialogy(*services.messages, parent), services_(services), application_(application) {
    setWindowTitle(QStringLiteral("QUARN: Vantimor"));
    PutOnClipboard = &quarn::PutOnClipboard;
    BuildControls();
    application_.SetMainWindow(this);
    Run([this] { FormCreate(); });
}

TForm_Quarn::~TForm_Quarn() {
    if (application_.MainWindow() == this)
        application_.SetMainWindow(nullptr);
    delete TrayMenu;
}

void TForm_Quarn::BuildControls() {
    setObjectName(QStringLiteral("Form_Quarn"));
    // The larger sizes follow the window's first picture (paintEvent).
    setWindowIcon(SmallProgramIcon());
    const QStringList sansFaces = InstalledFrom(SansFaces);
    const QStringList verdanaFaces = InstalledFrom(VerdanaFaces);
    setFont(FaceFont(sansFaces, 11, false));
    // 410 by 175 outside, with the usual frame and caption.
    resize(Scaled(402), Scaled(148));
    CentreOnScreen(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    auto* flat = new FlatToolBarStyle;
    flat->setParent(ToolBar);
    ToolBar->setStyle(flat);
    // Its pictures have dark outlines.
    KeepLightGround(ToolBar);
    layout->addWidget(ToolBar);

    Panel_Back = new QFrame(this);
    Panel_Back->setObjectName(QStringLiteral("Panel_Back"));
    Panel_Back->setFrameShape(QFrame::NoFrame);
    auto* back = new QVBoxLayout(Panel_Back);
    back->setContentsMargins(0, 0, 0, 0);
    back->setSpacing(0);
    layout->addWidget(Panel_Back, 1);

    Label_Date = MakeTextLabel(QStringLiteral("Label_Date"), Qt::AlignCenter, verdanaFaces, 13);
    Label_Quarn = MakeTextLabel(QStringLiteral("Label_Quarn"), Qt::AlignLeft | Qt::AlignVCenter,
                                verdanaFaces, 16);
    Panel_Date = MakePanel(QStringLiteral("Panel_Date"), Label_Date);
    Panel_Quarn = MakePanel(QStringLiteral("Panel_Quarn"), Label_Quarn);

    Splitter1 = new QSplitter(Qt::Vertical, Panel_Back);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(Panel_Date);
    Splitter1->addWidget(Panel_Quarn);
    // Readers walk the children in their order, which the splitter leaves time first: the
    // date comes first, as on the screen.
    Panel_Quarn->raise();
    // The time panel keeps its height when the window grows; the date panel takes the rest.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    back->addWidget(Splitter1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(Scaled(19));
    StatusBar1->setFont(FaceFont(sansFaces, 11, false));
    const int widths[3] = {Scaled(65), Scaled(55), Scaled(100)};
    for (int i = 0; i < 3; ++i) {
        // The greeting's panel cuts a long text with "…" and shows it whole as its tooltip.
        QLabel* panel = i < 2 ? new QLabel(StatusBar1) : new ElidedLabel(StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        panel->setIndent(3);
        SetTextColour(panel, Qt::black);
        panel->setMinimumWidth(widths[i]);
        if (i < 2) {
            panel->setFixedWidth(widths[i]);
        } else {
            // A long greeting never widens the window.
            panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        }
        // The last panel runs to the right edge.
        StatusBar1->addWidget(panel, i == 2 ? 1 : 0);
        StatusPanels[static_cast<std::size_t>(i)] = panel;
    }
    StatusPanels[0]->setText(QStringLiteral("TZ: "));
    layout->addWidget(StatusBar1);

    Images = {ToolbarImage("settings", QStyle::SP_FileDialogDetailedView),
              ToolbarImage("reset", QStyle::SP_BrowserReload),
              ToolbarImage("save", QStyle::SP_DialogSaveButton),
              ToolbarImage("copy-date", QStyle::SP_FileDialogInfoView),
              ToolbarImage("copy-time", QStyle::SP_FileDialogContentsView),
              ToolbarImage("copy-both", QStyle::SP_FileDialogListView),
              ToolbarImage("convert", QStyle::SP_ArrowRight),
              ToolbarImage("about", QStyle::SP_MessageBoxInformation),
              ToolbarImage("exit", QStyle::SP_DialogCloseButton)};
    BuildCommands();
    BuildToolBar();
    BuildTrayMenu();

    Timer1 = new Timer(*services_.messages, this, TimerInterval);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->OnTimer = [this] { Timer1Timer(); };
    if (services_.wake != nullptr)
        Timer1->FireOnWake(services_.wake, [this] { return NextWake(); });
    Timer1->SetEnabled(true);

    TrayIcon = new quarn::TrayIcon(ProgramIcon(), this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->SetPopupMenu(TrayMenu, Restore1);
    connect(TrayIcon, &quarn::TrayIcon::OnClick, this,
            [this] { Run([this] { TrayIconClick(); }); });
    TrayIcon->Show(this);
}

void TForm_Quarn::BuildCommands() {
    // No parent: the menu must stay usable while a modal dialog blocks the main window. It owns
    // every command, also those only the toolbar shows.
    TrayMenu = new QMenu;
    TrayMenu->setObjectName(QStringLiteral("TrayMenu"));
    struct Command {
        QAction*& action;
        const char* name;
        const char* text;  // the tray menu's caption
        const char* hint;  // the toolbar button's tooltip
        int image;         // in Images; -1 for none
        void (TForm_Quarn::*handler)();
        const char* keys = nullptr;  // the window's shortcut
    };
    const auto add = [this](const Command& command) {
        command.action = new QAction(TrayMenu);
        command.action->setObjectName(QLatin1String(command.name));
        if (command.text != nullptr)
            command.action->setText(QString::fromUtf8(command.text));
        if (command.hint != nullptr)
            command.action->setToolTip(QString::fromUtf8(command.hint));
        if (command.image >= 0) {
            command.action->setIcon(Images[static_cast<std::size_t>(command.image)]);
            // The tray menu shows captions only.
            command.action->setIconVisibleInMenu(false);
        }
        connect(command.action, &QAction::triggered, this, command.handler);
        // On the window, not the action: the tray menu shows no keys that work only here.
        if (command.keys != nullptr) {
            auto* shortcut = new QShortcut(QKeySequence(QLatin1String(command.keys)), this);
            shortcut->setObjectName(QLatin1String(command.name) + QStringLiteral("Keys"));
            connect(shortcut, &QShortcut::activated, command.action, &QAction::trigger);
        }
    };
    add({Restore1, "Restore1", "&Restore", nullptr, -1, &TForm_Quarn::Restore1Click});
    add({Set1, "Set1", "&Set", "Set the Quarn", 0, &TForm_Quarn::ToolButton1Click, "Ctrl+,"});
    add({ResetAction, "ToolButton2Action", nullptr, "Reset the Quarn", 1,
         &TForm_Quarn::ToolButton2Click, "Ctrl+Shift+R"});
    add({Save1, "Save1", "S&ave", "Save date and time to file", 2, &TForm_Quarn::ToolButton4Click,
         "Ctrl+S"});
    add({CopyDate1, "CopyDate1", "Copy &Date", "Copy date", 3, &TForm_Quarn::ToolButton6Click,
         "Ctrl+D"});
    add({CopyQuarn1, "CopyQuarn1", "Copy &Quarn", "Copy time", 4, &TForm_Quarn::ToolButton7Click,
         "Ctrl+T"});
    add({Copy1, "Copy1", "&Copy Both", "Copy date and time", 5, &TForm_Quarn::ToolButton8Click,
         "Ctrl+C"});
    add({Convert1, "Convert1", "Con&vert", "Convert date and time", 6,
         &TForm_Quarn::ToolButton10Click, "Ctrl+K"});
    add({AboutAction, "ToolButton11Action", nullptr, "Fnord", 7, &TForm_Quarn::ToolButton11Click,
         "F1"});
    add({Exit1, "Exit1", "E&xit", "Exit", 8, &TForm_Quarn::ToolButton13Click, "Ctrl+Q"});
}

void TForm_Quarn::BuildToolBar() {
    const auto button = [this](QToolButton*& button, const char* name, QAction* action) {
        ToolBar->addAction(action);
        button = qobject_cast<QToolButton*>(ToolBar->widgetForAction(action));
        button->setObjectName(QLatin1String(name));
        button->setAutoRaise(true);
        // Tab and the arrows move along the toolbar; Space and Enter press.
        button->setFocusPolicy(Qt::TabFocus);
        button->setAccessibleName(action->toolTip());
    };
    const auto separator = [this](QAction*& separator, const char* name) {
        separator = ToolBar->addSeparator();
        separator->setObjectName(QLatin1String(name));
    };
    button(ToolButton1, "ToolButton1", Set1);
    button(ToolButton2, "ToolButton2", ResetAction);
    separator(ToolButton3, "ToolButton3");
    button(ToolButton4, "ToolButton4", Save1);
    separator(ToolButton5, "ToolButton5");
    button(ToolButton6, "ToolButton6", CopyDate1);
    button(ToolButton7, "ToolButton7", CopyQuarn1);
    button(ToolButton8, "ToolButton8", Copy1);
    separator(ToolButton9, "ToolButton9");
    button(ToolButton10, "ToolButton10", Convert1);
    button(ToolButton11, "ToolButton11", AboutAction);
    separator(ToolButton12, "ToolButton12");
    button(ToolButton13, "ToolButton13", Exit1);
}

void TForm_Quarn::BuildTrayMenu() {
    const auto separator = [this](QAction*& separator, const char* name) {
        separator = TrayMenu->addSeparator();
        separator->setObjectName(QLatin1String(name));
    };
    TrayMenu->addAction(Restore1);
    separator(N3, "N3");
    TrayMenu->addActions({CopyDate1, CopyQuarn1, Copy1, Save1});
    separator(N2, "N2");
    TrayMenu->addActions({Set1, Convert1});
    separator(N1, "N1");
    TrayMenu->addAction(Exit1);
}

void TForm_Quarn::FormCreate() {
    creating_ = true;
    setWindowTitle(QString::fromLatin1(MainCaption));
    Form_Convert = nullptr;
    Form_About = nullptr;
    Form_Set = nullptr;
    SetDefaults(config_);
    // An exit asked for while the restore message is open ends the start there: the defaults
    // are not written.
    struct ExitRequested {};
    const TellUser plain = PlainMessage(*services_.messages, this);
    try {
        LoadConfig(config_, services_.executablePath, [&](std::string_view text) {
            plain(text);
            if (application_.Terminated())
                throw ExitRequested{};
        });
    } catch (const ExitRequested&) {
        return;
    }
    if (!IsValidZone(config_.TimeZone)) {
        MessageRequest request;
        request.kind = MsgKind::Error;
        request.text = ZoneMessage;
        request.buttons = {MsgAnswer::Ok, MsgAnswer::Abort};
        request.defaultButton = MsgAnswer::Ok;
        if (services_.messages->Show(this, request) != MsgAnswer::Ok || application_.Terminated()) {
            application_.Terminate();
            return;
        }
        OpenSettings();
    }
    creating_ = false;
    ShowZoneInStatus();
    connect(&application_, &Application::OnMinimize, this,
            [this] { Run([this] { ApplicationMinimize(); }); });
    connect(&application_, &Application::OnRestore, this,
            [this] { Run([this] { ApplicationRestore(); }); });
}

void TForm_Quarn::FormActivate() {
    activated_ = true;
    if (!IsValidZone(config_.TimeZone)) {
        Timer1->SetEnabled(false);
        return;
    }
    if (config_.ZoneFromMachine != 0) {
        config_.TimeZone = static_cast<std::int8_t>(MachineTimeZone(services_.zoneQuery));
        // The zone in use, not the one saved.
        ShowZoneInStatus();
        if (MachineLies)
            OpenSettings();
    }
    UpdateDisplay();
    Timer1->Reschedule();
}

void TForm_Quarn::Timer1Timer() {
    FollowMachineZone();
    UpdateDisplay();
}

void TForm_Quarn::FollowMachineZone() {
    if (config_.ZoneFromMachine == 0 || !services_.zoneQuery)
        return;
    // A daylight-saving switch or a new system zone wakes the timer. Only the zone in use
    // changes: the file keeps what the settings saved, and an answer the system cannot give
    // leaves the zone as it was.
    const std::optional<std::int32_t> zone = services_.zoneQuery();
    if (!zone || *zone == config_.TimeZone)
        return;
    config_.TimeZone = static_cast<std::int8_t>(*zone);
    ShowZoneInStatus();
}

void TForm_Quarn::UpdateDisplay() {
    // One reading for both lines: the date and the time never straddle a midnight.
    const Moment now = ReadLocalClock();
    shownAt_ = now;
    const ErisianTime time = ComputeErisianTime(now, config_.TimeZone, config_.Flavor);
    // The time line is built again only when its numbers changed.
    const TimeKey timeKey{time.Valid,  time.Thud,   time.Hour,
                          time.Minute, time.Second, config_.Flavor};
    if (timeShown_ != timeKey) {
        SetText(Label_Quarn, FromEngine(WindowTimeLine(time, config_.Flavor).view()));
        if (time.Valid)
            SetText(StatusPanels[1], time.Thud ? QStringLiteral("THUD") : QString());
        timeShown_ = timeKey;
    }

    const DiscordianDate date = ConvertDate(now, config_.BugCompatible != 0);
    // The date texts change once a day: built again only when the record says another day.
    const DateKey key{date.Valid,       date.WeekdayName, date.SeasonName, date.DayWord,
                      date.HolydayText, date.DayOfSeason, date.Yold};
    if (!dateTexts_.built || !(dateTexts_.key == key)) {
        dateTexts_.line = FromEngine(WindowDateLine(date).view());
        dateTexts_.greeting = date.Valid ? FromEngine(date.HolydayText) : QString();
        dateTexts_.hint = FromEngine(TrayHint(date).view());
        dateTexts_.key = key;
        dateTexts_.built = true;
    }
    SetText(Label_Date, dateTexts_.line);
    // Also every tick: a copy's feedback in this panel lasts until the next one.
    SetText(StatusPanels[2], dateTexts_.greeting);
    TrayIcon->SetHint(dateTexts_.hint);
}

std::chrono::milliseconds TForm_Quarn::NextWake() const {
    using std::chrono::milliseconds;
    // Nothing shown yet: the first tick comes after the timer's interval.
    if (!shownAt_)
        return milliseconds(TimerInterval);
    try {
        std::int64_t next = NextMidnight(*shownAt_);
        if (const auto change = NextErisianChange(*shownAt_, config_.TimeZone, config_.Flavor))
            next = std::min(next, *change);
        const std::int64_t now = LocalMilliseconds(ReadLocalClock());
        return milliseconds(std::clamp<std::int64_t>(next - now, 1, 86'400'000));
    } catch (const std::exception&) {
        // A clock that cannot be read now is tried again by the tick, which reports it.
        return milliseconds(TimerInterval);
    }
}

void TForm_Quarn::OpenSettings() {
    if (Form_Set != nullptr)
        return;
    Form_Set = new TForm_Set(this, services_);
    bool accepted = false;
    const std::string autostart = AutostartFile();
    // Ticked only for an entry that starts this copy; OK with the box ticked makes it so.
    const bool autostartWas = AutostartOn(autostart, services_.executablePath);
    bool autostartWanted = autostartWas;
    {
        SlotGuard<TForm_Set> guard(Form_Set);
        Form_Set->Zone = config_.TimeZone;
        Form_Set->CheckBox_Bug->setChecked(config_.BugCompatible != 0);
        Form_Set->CheckBox_Machine->setChecked(config_.ZoneFromMachine != 0);
        Form_Set->CheckBox_Autostart->setChecked(autostartWas);
        accepted = RunModal(Form_Set) == QDialog::Accepted;
        if (accepted) {
            config_.TimeZone = static_cast<std::int8_t>(Form_Set->Zone & 0xFF);
            config_.BugCompatible = Form_Set->CheckBox_Bug->isChecked() ? 1 : 0;
            config_.ZoneFromMachine = Form_Set->CheckBox_Machine->isChecked() ? 1 : 0;
            autostartWanted = Form_Set->CheckBox_Autostart->isChecked();
            Timer1->SetEnabled(true);
            // Shown with the new settings at once, not at the next change.
            Timer1->Reschedule(std::chrono::milliseconds(0));
        }
    }
    // Exit while the dialog was open: nothing more is written.
    if (application_.Terminated())
        return;
    if (creating_ && !accepted) {
        application_.Terminate();
        return;
    }
    // Starting with the desktop is a file of its own: its failure is told, and the other
    // settings are still taken and saved.
    if (autostartWanted != autostartWas)
        Guarded(*services_.messages, this,
                [&] { SetAutostart(autostart, autostartWanted, services_.executablePath); });
    if (config_.ZoneFromMachine != 0)
        config_.TimeZone = static_cast<std::int8_t>(MachineTimeZone(services_.zoneQuery));
    ShowZoneInStatus();
    SaveConfig(config_, services_.executablePath);
}

void TForm_Quarn::ResetAll() {
    MessageRequest request;
    request.kind = MsgKind::Question;
    request.text = ResetMessage;
    request.buttons = {MsgAnswer::Yes, MsgAnswer::No};
    request.defaultButton = MsgAnswer::Yes;
    // Only Yes resets: closing the box, Esc or an exit meanwhile keep the settings.
    if (services_.messages->Show(this, request) != MsgAnswer::Yes || application_.Terminated())
        return;
    Timer1->SetEnabled(false);
    SetDefaults(config_);
    SaveConfig(config_, services_.executablePath);
    // Starting with the desktop is forgotten too: the next login would only meet the zone's
    // question. Another copy's entry is that copy's.
    const std::string autostart = AutostartFile();
    if (AutostartOn(autostart, services_.executablePath))
        Guarded(*services_.messages, this,
                [&] { SetAutostart(autostart, false, services_.executablePath); });
    close();
}

void TForm_Quarn::ShowZoneInStatus() {
    SetText(StatusPanels[0],
            QStringLiteral("UTC ") + QString::fromStdString(ZoneLabel(config_.TimeZone)));
}

void TForm_Quarn::CopyOrSave(CopyChoice choice) {
    const QString dateText = Label_Date->text();
    const QString timeText = Label_Quarn->text();
    QString clip;
    switch (choice) {
        case CopyChoice::Date:
            clip = dateText;
            break;
        case CopyChoice::Time:
            clip = timeText;
            break;
        case CopyChoice::DateAndTime:
        case CopyChoice::SaveDateAndTime:
            clip = dateText + QStringLiteral("\r\n") + timeText;
            break;
    }
    // A copy the desktop drops is told as such, never as done.
    const bool copied = PutOnClipboard(clip);
    // The answer in the status bar lasts until the next tick, a second at most.
    if (choice != CopyChoice::SaveDateAndTime) {
        StatusPanels[2]->setText(
            copied ? QStringLiteral("Copied to clipboard.")
                   : QStringLiteral("Not copied: the desktop takes it only from Quarn's window."));
        Timer1->Reschedule(std::chrono::seconds(1));
        return;
    }
    const std::string path = FileBesideExecutable(services_.executablePath, ".now");
    // The system's 8-bit character set is UTF-8 here.
    WriteTextLines(path, {dateText.toStdString(), timeText.toStdString()});
    StatusPanels[2]->setText(QStringLiteral("Saved to: ") +
                             QString::fromStdString(ShownPath(services_.executablePath, path)) +
                             (copied ? QString() : QStringLiteral(" (not copied)")));
    Timer1->Reschedule(std::chrono::seconds(1));
}

void TForm_Quarn::OpenConverter() {
    if (Form_Convert != nullptr)
        return;
    Form_Convert = new TForm_Convert(this, services_, config_);
    SlotGuard<TForm_Convert> guard(Form_Convert);
    RunModal(Form_Convert);
}

void TForm_Quarn::OpenAbout() {
    if (Form_About != nullptr)
        return;
    Form_About = new TForm_About(this, services_);
    SlotGuard<TForm_About> guard(Form_About);
    RunModal(Form_About);
}

void TForm_Quarn::ToolButton1Click() {
    Run([this] {
        // From the tray the window may be minimized: the dialog opens over it, restored.
        application_.Restore();
        OpenSettings();
    });
}

void TForm_Quarn::ToolButton10Click() {
    Run([this] {
        application_.Restore();
        OpenConverter();
    });
}

void TForm_Quarn::TrayIconClick() {
    application_.Restore();
}

void TForm_Quarn::ApplicationMinimize() {
    application_.HideTaskbarEntry();
}

void TForm_Quarn::ApplicationRestore() {
    application_.ShowTaskbarEntry();
    application_.BringToFront();
}

bool TForm_Quarn::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* button = qobject_cast<QToolButton*>(QApplication::focusWidget());
        if (button != nullptr && button->parentWidget() == ToolBar) {
            event->accept();
            button->click();
            return true;
        }
    }
    return Dialogy::FormKeyDown(event);
}

void TForm_Quarn::FirstShow() {
    // The window holds the focus itself until Tab moves it into the toolbar: no button is
    // pressed by a stray Space.
    setFocus(Qt::OtherFocusReason);
    const int quarnHeight = Scaled(QuarnPanelHeight);
    Splitter1->setSizes(
        {std::max(0, Splitter1->height() - quarnHeight - Splitter1->handleWidth()), quarnHeight});
    // After the window is on screen, so that a dialog it opens stands in front of it.
    QMetaObject::invokeMethod(
        this, [this] { Run([this] { FormActivate(); }); }, Qt::QueuedConnection);
}

void TForm_Quarn::paintEvent(QPaintEvent* event) {
    Dialogy::paintEvent(event);
    if (wholeIcon_)
        return;
    wholeIcon_ = true;
    QTimer::singleShot(0, this, [this] { setWindowIcon(ProgramIcon()); });
}

void TForm_Quarn::closeEvent(QCloseEvent* event) {
    event->accept();
    TrayIcon->Hide();
    // Ends the program also while the window sits hidden in the tray.
    application_.Terminate();
}

}  // namespace quarn
