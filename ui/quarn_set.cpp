/*
 * Builds the settings dialog and keeps its zone number, slider, text and machine switch in step.
 * Zone is the value being edited, and the slider holds its negation. The caller fills in Zone and
 * the boxes, then shows the dialog; FirstShow sizes it and runs FormActivate, which settles the
 * starting zone. From then on a slider move or a toggle of the machine box changes Zone and
 * redraws the text, and OK reads the slider one last time. PlainMessage stands apart and wraps the
 * message service as a callback for other code.
 */
#include "ui/quarn_set.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "settings/quarn_zone.h"
#include "ui/quarn_look.h"

namespace quarn {

TForm_Set* Form_Set = nullptr;

namespace {

constexpr int BorderWidth = 5;

const QString MachineLiesText = QStringLiteral(
    "Machine lies about Time Zone through its teeth. No good. Must set manually. Fnord.");

// A pointSize of 0 keeps the label's inherited size; any other is multiplied by FontScale(), so 18
// at a scale of 1.5 gives 27 points. The parent owns the label.
QLabel* BoldText(const QString& text, const QColor& color, QWidget* parent, int pointSize = 0) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    if (pointSize > 0) {
        font.setPointSizeF(pointSize * FontScale());
    }
    label->setFont(font);
    SetTextColour(label, color);
    return label;
}

}  // namespace

// Keeps a reference to services, not a copy, so the caller's object must outlive the dialog; its
// messages pointer is dereferenced here and must not be null.
TForm_Set::TForm_Set(QWidget* owner, const Services& services)
    : Dialogy(*services.messages, owner), services_(services) {
    setWindowTitle(QStringLiteral("QUARN: Settings"));
    setWindowFlags(DialogFrame | Qt::WindowStaysOnTopHint);

    const QColor navy(0x00, 0x00, 0x80);
    const QColor red(0xFF, 0x00, 0x00);
    const QColor maroon(0x80, 0x00, 0x00);

    // Top: the caption and the zone as text.
    Panel1 = new QFrame(this);
    StaticText1 = BoldText(QStringLiteral("&Time Zone:"), navy, Panel1);
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText_TZ = BoldText(QStringLiteral("UTC"), navy, Panel1, 18);
    StaticText_TZ->setAlignment(Qt::AlignCenter);
    auto* top = new QVBoxLayout(Panel1);
    top->addWidget(StaticText1);
    top->addWidget(StaticText_TZ);

    // Middle: the track bar with its three marks, then the switches.
    Panel3 = new QFrame(this);
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FillWithWindowColour(Panel3);
    TrackBar_TZ = new QSlider(Qt::Vertical, Panel3);
    TrackBar_TZ->setRange(-ZoneLimit, ZoneLimit);
    TrackBar_TZ->setValue(0);
    TrackBar_TZ->setSingleStep(1);
    TrackBar_TZ->setPageStep(1);
    TrackBar_TZ->setTickInterval(1);
    TrackBar_TZ->setTickPosition(QSlider::TicksRight);
    // The smallest position at the top, and Up moves toward it.
    TrackBar_TZ->setInvertedAppearance(true);
    TrackBar_TZ->setInvertedControls(true);
    TrackBar_TZ->setToolTip(QStringLiteral("Drag till you drop!"));
    // Its label stands in another panel, where a reader would not find it.
    TrackBar_TZ->setAccessibleName(QStringLiteral("Time Zone"));
    // The buddy is what makes the & in the caption work: Alt+T moves the focus to the slider.
    StaticText1->setBuddy(TrackBar_TZ);

    StaticText2 = BoldText(QStringLiteral("GMT +12"), red, Panel3);
    StaticText3 = BoldText(QStringLiteral("0 (GMT, a.k.a. UTC)"), maroon, Panel3);
    StaticText4 = BoldText(QStringLiteral("GMT -12"), red, Panel3);
    auto* marks = new QVBoxLayout;
    marks->addWidget(StaticText2, 0, Qt::AlignTop);
    marks->addStretch();
    marks->addWidget(StaticText3, 0, Qt::AlignVCenter);
    marks->addStretch();
    marks->addWidget(StaticText4, 0, Qt::AlignBottom);
    auto* bar = new QHBoxLayout;
    bar->addWidget(TrackBar_TZ);
    bar->addLayout(marks, 1);

    CheckBox_Machine = new QCheckBox(QStringLiteral("Time zone from &Machine"), Panel3);
    CheckBox_Machine->setToolTip(QStringLiteral("Trust OS to provide real TZ information"));
    CheckBox_Bug = new QCheckBox(QStringLiteral("Calendar is &Bug Compatible"), Panel3);
    CheckBox_Bug->setToolTip(
        QStringLiteral("Day names backasswards compatible with DOS Dorvane, Fnord."));
    CheckBox_Autostart = new QCheckBox(QStringLiteral("&Start with the desktop"), Panel3);
    CheckBox_Autostart->setToolTip(
        QStringLiteral("Quarn starts in the notification area when you log in"));

    auto* middle = new QVBoxLayout(Panel3);
    middle->setContentsMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth);
    middle->addLayout(bar, 1);
    middle->addWidget(CheckBox_Machine);
    middle->addWidget(CheckBox_Bug);
    middle->addWidget(CheckBox_Autostart);

    // Bottom: OK and Cancel.
    Panel2 = new QFrame(this);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), Panel2);
    BitBtn1->setDefault(true);
    BitBtn1->setToolTip(QStringLiteral("Hallelujah!"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), Panel2);
    BitBtn2->setToolTip(QStringLiteral("Oh! Fnord."));
    auto* buttons = new QHBoxLayout(Panel2);
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    buttons->addWidget(BitBtn2);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(Panel3, 1);
    layout->addWidget(Panel2);
    layout->addWidget(StatusBar1);

    FitToScreen();
    TrackBar_TZ->setFocus();

    // valueChanged also fires when the program moves the slider, so the flag lets only the user's
    // moves through to Zone.
    connect(TrackBar_TZ, &QSlider::valueChanged, this, [this] {
        if (!settingPosition_) {
            Run([this] { TrackBar_TZChange(); });
        }
    });
    // Every change of the box counts as a click, also one the program makes.
    connect(CheckBox_Machine, &QCheckBox::toggled, this,
            [this] { Run([this] { CheckBox_MachineClick(); }); });
    // Zone is stored before accept() ends the dialog, so a caller that sees OK reads the final
    // value.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        Run([this] { BitBtn1Click(); });
        accept();
    });
    // Cancel does not put Zone back: slider moves have already changed it, so the caller should
    // use it only after OK.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// setValue emits valueChanged before it returns, so the flag needs to be up only around this call.
// Without it, a Zone beyond the slider's range would be overwritten by the clamped position.
void TForm_Set::SetTrackBarPosition(int position) {
    settingPosition_ = true;
    TrackBar_TZ->setValue(position);
    settingPosition_ = false;
}

// MachineCheck goes first because it may replace Zone with the machine's. The validity test then
// covers both sources, and the slider is set again because Zone may just have become 0.
void TForm_Set::FormActivate() {
    MachineCheck();
    if (!IsValidZone(Zone)) {
        Zone = 0;
    }
    SetTrackBarPosition(-Zone);
    ShowZone();
}

void TForm_Set::TrackBar_TZChange() {
    Zone = -TrackBar_TZ->value();
    ShowZone();
}

void TForm_Set::CheckBox_MachineClick() {
    MachineCheck();
    ShowZone();
}

// Reading the slider also works with the machine's zone, since MachineCheck has moved the slider
// there. The result stays within ZoneLimit either way; position -3 gives zone 3.
void TForm_Set::BitBtn1Click() {
    Zone = -TrackBar_TZ->value();
}

// With the box on, Zone comes from the machine; with it off, Zone stays as it is, so switching off
// starts manual choice from the last zone. Callers run ShowZone afterwards, as the text is not
// updated here.
void TForm_Set::MachineCheck() {
    if (CheckBox_Machine->isChecked()) {
        Zone = MachineTimeZone(services_.zoneQuery);
        if (MachineLies) {
            MessageRequest request;
            request.kind = MsgKind::Error;
            request.text = MachineLiesText;
            services_.messages->Show(this, request);
            MachineLies = false;
            // Zone must be 0 before the box is cleared, because the nested CheckBox_MachineClick
            // already shows it. That nested run finds the box off and so asks the machine nothing.
            // The box is then disabled, and nothing in this dialog enables it again.
            Zone = 0;
            CheckBox_Machine->setChecked(false);  // runs CheckBox_MachineClick once more
            CheckBox_Machine->setEnabled(false);
        }
    }
    SetTrackBarPosition(-Zone);
    // The slider is locked while the machine decides, so the two cannot disagree.
    TrackBar_TZ->setEnabled(!CheckBox_Machine->isChecked());
}

void TForm_Set::ShowZone() {
    StaticText_TZ->setText(QStringLiteral("UTC ") + QString::fromStdString(ZoneLabel(Zone)));
}

// Runs twice: in the constructor, where there is normally no native window yet and the frame is
// estimated from the style, and again at first show. For example, with 800 by 480 available and a
// border of 2 by 26, the outer height 462 + 26 = 488 is too much, so the contents shrink to 216 by
// 454.
void TForm_Set::FitToScreen() {
    // The size given, or what a larger font needs; within the screen, frame and title included.
    QSize size = QSize(216, 462).expandedTo(layout()->minimumSize());
    const QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : this->screen();
    if (screen != nullptr) {
        QMargins frame;
        if (windowHandle() != nullptr)
            frame = windowHandle()->frameMargins();
        if (frame.isNull()) {
            const int edge = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
            frame =
                QMargins(edge, style()->pixelMetric(QStyle::PM_TitleBarHeight) + edge, edge, edge);
        }
        const QSize border(frame.left() + frame.right(), frame.top() + frame.bottom());
        const QRect room = screen->availableGeometry();
        const QSize outer = size + border;
        if (outer.width() > room.width() || outer.height() > room.height()) {
            // As much as the screen holds, the frame on it too.
            size = size.boundedTo(room.size() - border);
            setFixedSize(size);
            // move() places the outer frame, so the rectangle being centred includes the border.
            // The max calls keep the title bar and left edge on the screen.
            QRect placed(QPoint(0, 0), size + border);
            placed.moveCenter(room.center());
            move(std::max(placed.left(), room.left()), std::max(placed.top(), room.top()));
            return;
        }
    }
    setFixedSize(size);
    CentreOnScreen(this);
}

// FormActivate waits until here because the caller sets Zone and the boxes after construction.
void TForm_Set::FirstShow() {
    // The frame the window manager draws is known now.
    FitToScreen();
    FormActivate();
}

// The returned callback holds messages by reference and parent as a bare pointer, so both must
// outlive it. The text is converted by its length and needs no terminating zero.
TellUser PlainMessage(MessageService& messages, QWidget* parent) {
    return [&messages, parent](std::string_view text) {
        MessageRequest request;
        request.kind = MsgKind::Plain;
        request.text = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        messages.Show(parent, request);
    };
}

}  // namespace quarn
