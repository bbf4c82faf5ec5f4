/*
 * Builds the about box in code: four text pages, a button panel and a status bar whose text
 * changes on a timer. The constructor creates the widgets and starts the timer; the first show
 * then runs FormShow for the sound and FormActivate for the seed, interval and starting page. From
 * there each timer tick draws a new delay and a new status text from the same random source. The
 * delay is a global, so it outlives the box that drew it. The button closes through reject, and
 * done stops the sound.
 */
#include "ui/quarn_about.h"

#include <QColor>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPen>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <chrono>
#include <string_view>
#include <utility>

#include "ui/about_texts.h"
#include "ui/quarn_look.h"

namespace quarn {

// Null at start, and the constructor does not set it, so test it before use.
TForm_About* Form_About = nullptr;
// Shared by all boxes: the constructor and FormActivate read it, and NextDisclaimer overwrites it
// on every tick. A box opened after a draw of 12 starts from 12, not 5.
int DisclaimerDelay = 5;

namespace {

const QColor Navy(0x00, 0x00, 0x80);
const QColor Aqua(0x00, 0xff, 0xff);

// The cast keeps the low 32 bits of the tick count, the part that changes fastest, so two runs
// rarely get the same seed.
std::uint32_t ClockSeed() {
    return static_cast<std::uint32_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

// Latin-1 turns each byte into exactly one character, so the texts must not hold UTF-8 sequences.
// The length is passed along, so no terminating null is needed.
QString FromText(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Read-only, borderless, no word wrap, filling its page.
QTextEdit* MakeMemo(QWidget* parent, std::string_view text) {
    auto* memo = new QTextEdit(parent);
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setLineWrapMode(QTextEdit::NoWrap);
    memo->setAcceptRichText(false);
    memo->setPlainText(FromText(text));
    return memo;
}

// The returned panel already has a vertical layout with the given margin on all four sides;
// callers add their child through layout().
QFrame* MakePanel(QWidget* parent, QFrame::Shadow shadow, int border) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | shadow);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(border, border, border, border);
    layout->setSpacing(0);
    return panel;
}

// A golden apple, for the button and the window.
QPixmap ApplePicture() {
    QPixmap picture(16, 16);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath apple;
    // The outline starts and ends at (8, 5), the dip where the stem is attached. Body, stem, leaf
    // and highlight are painted in that order, each over the one before.
    apple.moveTo(8, 5);
    apple.cubicTo(11, 2.5, 15.5, 4, 14.5, 9);
    apple.cubicTo(14, 12.5, 11, 15.5, 8, 14);
    apple.cubicTo(5, 15.5, 2, 12.5, 1.5, 9);
    apple.cubicTo(0.5, 4, 5, 2.5, 8, 5);
    painter.setPen(QPen(QColor(0x8a, 0x62, 0x00), 1));
    painter.setBrush(QColor(0xf2, 0xc0, 0x1e));
    painter.drawPath(apple);
    painter.setPen(QPen(QColor(0x6b, 0x42, 0x10), 1.3));
    painter.drawLine(QPointF(8, 5), QPointF(9, 1.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3a, 0x9a, 0x2a));
    painter.drawEllipse(QRectF(9.5, 1, 4, 2.5));
    painter.setBrush(QColor(255, 255, 255, 150));
    painter.drawEllipse(QRectF(4, 7, 2.5, 3.5));
    return picture;
}

}  // namespace

// A null source falls back to ClockSeed, so Seed can call the pointer unchecked. A fixed source
// makes the sequence repeatable.
ClockSeededRandom::ClockSeededRandom(SeedSource seedSource)
    : seedSource_(seedSource != nullptr ? seedSource : &ClockSeed) {}

void ClockSeededRandom::Seed() {
    engine_.seed(seedSource_());
}

// Both bounds of the distribution are inclusive, hence n - 1: Next(30) gives 0 to 29. n must be at
// least 1, or the range is invalid.
int ClockSeededRandom::Next(int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(engine_);
}

TForm_About::TForm_About(QWidget* owner, const Services& services)
    : TForm_About(owner, services, std::make_unique<ClockSeededRandom>()) {}

// services.messages is dereferenced for the base class before the body runs, so it must not be
// null; services.sound may be. random must not be null either, since FormActivate and
// NextDisclaimer use it unchecked.
TForm_About::TForm_About(QWidget* owner, const Services& services,
                         std::unique_ptr<RandomSource> random)
    : Dialogy(*services.messages, owner), services_(services), random_(std::move(random)) {
    setWindowTitle(QStringLiteral("About QUARN"));
    setWindowIcon(QIcon(ApplePicture()));
    setSizeGripEnabled(false);  // the status bar has its own
    QFont sans = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    sans.setStyleHint(QFont::SansSerif);
    setFont(PixelFont(sans, 11));
    const QFont fixed = PixelFont(QFontDatabase::systemFont(QFontDatabase::FixedFont), 13);

    // The status bar: one panel across its width, black type.
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(true);
    StatusPanel = new QLabel(QStringLiteral("This space intentionally left blank."), StatusBar1);
    StatusPanel->setTextFormat(Qt::PlainText);
    SetTextColour(StatusPanel, Qt::black);
    // Long texts are cut at the edge rather than holding the window wide.
    StatusPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusBar1->addWidget(StatusPanel, 1);

    // The button panel; the button is placed by hand, see Panel1Resize.
    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setFixedHeight(Scaled(41));
    // Flat, with its picture and caption centred, like a speed button.
    SpeedButton_Fnord = new QPushButton(QIcon(ApplePicture()), QStringLiteral("&Fnord"), Panel1);
    SpeedButton_Fnord->setFlat(true);
    SpeedButton_Fnord->setAutoDefault(false);
    // The width of 100 is provisional: Panel1Resize replaces it when the panel gets its size. The
    // left edge, top and height set here stay.
    SpeedButton_Fnord->setGeometry(8, 8, 100, 25);

    // The pages.
    Panel2 = MakePanel(this, QFrame::Sunken, 1);
    PageControl1 = new QTabWidget(Panel2);
    PageControl1->tabBar()->setAttribute(Qt::WA_Hover);
    SetTextColour(PageControl1->tabBar(), Qt::black);
    Panel2->layout()->addWidget(PageControl1);

    // Created without a parent; addTab below hands it to the tab widget, which then owns it.
    Tab_Quarn = new QWidget;
    {
        auto* page = new QVBoxLayout(Tab_Quarn);
        page->setContentsMargins(0, 0, 0, 0);
        page->setSpacing(0);
        // Raised inner, lowered outer bevel.
        QFrame* outer = MakePanel(Tab_Quarn, QFrame::Sunken, 1);
        QFrame* inner = MakePanel(outer, QFrame::Raised, 1);
        outer->layout()->addWidget(inner);
        Memo_AboutQuarn = MakeMemo(inner, AboutBanner);
        Memo_AboutQuarn->setFont(PixelFont(sans, 13, true));
        SetTextColour(Memo_AboutQuarn, Navy);
        // Centre every line; a plain-text memo has no alignment of its own.
        QTextCursor all(Memo_AboutQuarn->document());
        // The selection must span the whole document, because the format is merged into the
        // selected blocks. Merging changes the alignment and leaves other block properties alone.
        all.select(QTextCursor::Document);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        all.mergeBlockFormat(centred);
        Memo_AboutQuarn->viewport()->setCursor(Qt::CrossCursor);
        // Each line fits at the default font; a larger one wraps instead of scrolling sideways.
        Memo_AboutQuarn->setLineWrapMode(QTextEdit::WidgetWidth);
        inner->layout()->addWidget(Memo_AboutQuarn);
        page->addWidget(outer, 1);

        QFrame* bottom = MakePanel(Tab_Quarn, QFrame::Sunken, 1);
        bottom->setFixedHeight(Scaled(39));
        StaticText1 = new QLabel(FromText(AboutMotto), bottom);
        StaticText1->setTextFormat(Qt::PlainText);
        StaticText1->setAlignment(Qt::AlignCenter);
        StaticText1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        StaticText1->setFont(PixelFont(sans, 13, true));
        // A label does not paint its own background by default; without this the navy Window
        // colour set below would not show.
        StaticText1->setAutoFillBackground(true);
        QPalette motto = StaticText1->palette();
        motto.setColor(QPalette::Window, Navy);
        motto.setColor(QPalette::WindowText, Aqua);
        StaticText1->setPalette(motto);
        bottom->layout()->addWidget(StaticText1);
        page->addWidget(bottom);
    }
    PageControl1->addTab(Tab_Quarn, QStringLiteral("&Quarn"));

    // The tab and memo arrive as references to the member pointers, so each call fills in two
    // members. The order of the calls is the order of the tabs.
    const auto addTextPage = [&](QWidget*& tab, QTextEdit*& memo, std::string_view text,
                                 const QString& caption) {
        tab = new QWidget;
        auto* page = new QVBoxLayout(tab);
        page->setContentsMargins(0, 0, 0, 0);
        memo = MakeMemo(tab, text);
        memo->setFont(fixed);
        SetTextColour(memo, Qt::black);
        // Lines wrap at the box's width: reading needs no sideways scrolling.
        memo->setLineWrapMode(QTextEdit::WidgetWidth);
        // Breaks between words where possible, and inside a word that is wider than the box.
        memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        page->addWidget(memo);
        PageControl1->addTab(tab, caption);
    };
    addTextPage(Tab_Credits, Memo_Credits, AboutCalendar, QStringLiteral("&Calendar"));
    addTextPage(TabSheet_Help, Memo1, AboutHelp, QStringLiteral("&Help"));
    addTextPage(Tab_QuarnWork, Memo2, AboutQuarnwork, QStringLiteral("Quarn&work"));

    // Tab reaches the button after the pages; the focus starts on the pages.
    QWidget::setTabOrder(Memo2, SpeedButton_Fnord);
    PageControl1->setFocus();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel2, 1);
    layout->addWidget(Panel1);
    layout->addWidget(StatusBar1);

    resize(ScaledWindowSize(this, 387, 377));
    CentreOnScreen(this);

    // Running from creation; the activation sets its real interval.
    Timer1 = new Timer(*services_.messages, this, DisclaimerDelay * 1000);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->OnTimer = [this] { Timer1Timer(); };
    Timer1->SetEnabled(true);

    connect(SpeedButton_Fnord, &QPushButton::clicked, this,
            [this] { Run([this] { SpeedButton_FnordClick(); }); });

    // The panel's resize events reach eventFilter from here on, in time for the first layout when
    // the box is shown.
    Panel1->installEventFilter(this);
}

// Handlers.

void TForm_About::FormShow() {
    QFile resource(services_.soundResource);
    QByteArray wave;
    if (resource.open(QIODevice::ReadOnly)) {
        wave = resource.readAll();
    }
    // A resource that fails to open and one that is empty both end here, with a message and no
    // playback.
    if (wave.isEmpty()) {
        MessageRequest request;
        request.text = QStringLiteral("Could not play!");
        services_.messages->Show(this, request);
        return;
    }
    // The player shares the bytes, so they outlive the file; it starts over if still playing.
    if (services_.sound != nullptr) {
        services_.sound->Play(wave);
    }
}

void TForm_About::FormActivate() {
    // Reseeds before the first tick, so the draws of this showing start from a fresh seed.
    random_->Seed();
    Timer1->SetInterval(DisclaimerDelay * 1000);  // restarts the timer
    PageControl1->setCurrentWidget(Tab_Quarn);
}

void TForm_About::Timer1Timer() {
    NextDisclaimer();
}

// QDialog routes both accept and reject through done, so the sound stops however the box is closed
// by them.
void TForm_About::done(int result) {
    if (services_.sound != nullptr)
        services_.sound->Stop();
    Dialogy::done(result);
}

void TForm_About::Panel1Resize() {
    // The button starts at x = 8, so taking off 15 leaves 7 on the right: a panel 387 wide gives a
    // button 372 wide, ending at 380.
    SpeedButton_Fnord->resize(Panel1->width() - 15, SpeedButton_Fnord->height());
}

void TForm_About::SpeedButton_FnordClick() {
    reject();
}

// Qt events.

void TForm_About::FirstShow() {
    // A sound that cannot play still leaves the box working.
    Run([this] { FormShow(); });
    // Stays outside the Run call, so an early return from FormShow does not skip the seeding and
    // the interval.
    FormActivate();
}

bool TForm_About::eventFilter(QObject* watched, QEvent* event) {
    // The panel already has its new size when this event arrives, so Panel1Resize can read its
    // width. The event is not consumed and goes on to the base class.
    if (watched == Panel1 && event->type() == QEvent::Resize) {
        Run([this] { Panel1Resize(); });
    }
    return Dialogy::eventFilter(watched, event);
}

// Operations.

void TForm_About::NextDisclaimer() {
    // The delay is drawn before the text, an order a scripted random source must follow. Adding 1
    // shifts 0 to 29 up to 1 to 30, so the interval is never zero.
    DisclaimerDelay = random_->Next(30) + 1;
    // A draw of 11 makes the delay 12 and the interval 6000; the range runs from 500 to 15000.
    Timer1->SetInterval(DisclaimerDelay * 500);
    // With 107 texts the index runs from 0 to 106. Draws are independent, so the same text can
    // come up twice in a row.
    const int i = random_->Next(static_cast<int>(Disclaimers.size()));
    StatusPanel->setText(FromText(Disclaimers[static_cast<std::size_t>(i)]));
}

}  // namespace quarn
