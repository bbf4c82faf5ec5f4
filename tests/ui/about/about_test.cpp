// The about box on real widgets: pages, small print, its timer across ticks and openings, the
// chime, and the ways to close it.

#include "tests/ui/about/about_test.h"

#include <QAccessible>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/quarn_date.h"
#include "ui/about_texts.h"

namespace quarn::test {

namespace {

const QString Blank = QStringLiteral("This space intentionally left blank.");

// Latin-1 maps each byte to one character, so the byte 0x82 in a day word survives as U+0082; read
// as UTF-8 it would be an invalid sequence. The length is passed because a string_view need not
// end in a null.
QString Text(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Empty when the resource cannot be opened. playsOnEachShowing therefore checks the size first, or
// an empty chime could match an empty play.
QByteArray ChimeBytes() {
    QFile resource(QStringLiteral(":/sound/ERIS.wav"));
    return resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
}

}  // namespace

// Qt Test calls this before each test function and again before each data row. sound_.stops is not
// reset here, so a test that looks at stops must compare with the count it started from.
void AboutTest::init() {
    // Any tick in an earlier test leaves its own draw in this global, and the next opening turns
    // it into an interval: 5 gives 5000 ms.
    DisclaimerDelay = 5;  // as at program start
    messages_.Clear();
    sound_.plays.clear();
    random_ = RandomScript{};
    services_ = Services{};
    services_.messages = &messages_;
    services_.sound = &sound_;
}

// Runs after each row. A box without a queued answer gets its default button instead of blocking,
// so this is where such a box fails the test. Answers left unused are not noticed here;
// missingResource checks those itself.
void AboutTest::cleanup() {
    QCOMPARE(messages_.unexpected, 0);
}

// The caller owns the dialog, and the dialog owns its random source. Each source works on the
// shared random_, so seeds and ranges add up over several openings within one test, and values set
// after this call still reach the dialog. The work of the first showing is done by the time show()
// returns, so callers can check it without waiting.
std::unique_ptr<TForm_About> AboutTest::Open() {
    auto form = std::make_unique<TForm_About>(nullptr, services_,
                                              std::make_unique<ScriptedRandom>(random_));
    form->show();
    return form;
}

void AboutTest::disclaimerTable() {
    // The count is also the range ticks() expects for the text draw, and 106 is its last index; a
    // text added to or taken from the table changes these numbers together.
    QCOMPARE(Disclaimers.size(), std::size_t{107});
    QCOMPARE(Text(Disclaimers[0]), QStringLiteral("Add toner."));
    QCOMPARE(Text(Disclaimers[1]), QStringLiteral("All models over 18 years of age."));
    QCOMPARE(Text(Disclaimers[42]), QStringLiteral("Warning: NO DOGMA!"));
    QCOMPARE(Text(Disclaimers[105]), QStringLiteral("Void where prohibited."));
    QCOMPARE(Text(Disclaimers[106]), QStringLiteral("This supersedes all previous notices."));
    QSet<QString> seen;
    for (std::size_t i = 0; i < Disclaimers.size(); ++i) {
        const std::string_view text = Disclaimers[i];
        const std::string where = "entry " + std::to_string(i);
        // The empty check stands first because front() and back() on an empty view are undefined.
        QVERIFY2(!text.empty() && text.front() != ' ' && text.back() != ' ', where.c_str());
        // One line of plain printable text, short enough for the status bar.
        for (const char c : text) {
            // Both bounds are needed whichever way char is signed: a byte such as 0x82 is negative
            // and fails the lower one, or is 130 and fails the upper one.
            QVERIFY2(c >= 0x20 && c < 0x7f, where.c_str());
        }
        QVERIFY2(text.size() <= 70, where.c_str());
        QVERIFY2(!seen.contains(Text(text)), where.c_str());
        seen.insert(Text(text));
    }
}

// The last column counts text blocks, which newlines separate: 12 blocks mean 11 newlines. A
// newline at the very end would add an empty block and so change the count.
void AboutTest::pages_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("lines");

    QTest::newRow("banner") << 0 << "&Quarn" << 12;
    QTest::newRow("calendar") << 1 << "&Calendar" << 210;
    QTest::newRow("help") << 2 << "&Help" << 86;
    QTest::newRow("quarnwork") << 3 << "Quarn&work" << 126;
}

void AboutTest::pages() {
    QFETCH(int, page);
    QFETCH(QString, caption);
    QFETCH(int, lines);

    const auto form = Open();
    QCOMPARE(form->PageControl1->count(), 4);
    QCOMPARE(form->PageControl1->tabText(page), caption);
    // Indexed by page number, so the order must be that of the tabs; the ancestor check below
    // fails if the two drift apart.
    const QList<QTextEdit*> memos{form->Memo_AboutQuarn, form->Memo_Credits, form->Memo1,
                                  form->Memo2};
    QTextEdit* memo = memos[page];
    QVERIFY(form->PageControl1->widget(page)->isAncestorOf(memo));
    QCOMPARE(memo->document()->blockCount(), lines);
    QVERIFY(memo->isReadOnly());
    // Every page wraps at the box's width; at the default font the banner's lines need not.
    QCOMPARE(memo->lineWrapMode(), QTextEdit::WidgetWidth);
    if (page == 0) {
        // A block that has not been laid out reports zero lines, which would pass the check below
        // without proving anything, so the window must be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
            QVERIFY2(block.layout()->lineCount() <= 1, qPrintable(block.text()));
    }
    // Nothing on a page is left blank at its end or runs over with trailing blanks.
    QVERIFY(!memo->document()->lastBlock().text().endsWith(QLatin1Char(' ')));
    if (page == 0) {
        QCOMPARE(form->StaticText1->text().count(QLatin1Char('\n')), 0);
        QVERIFY(!form->StaticText1->text().isEmpty());
        QVERIFY(memo->toPlainText().contains(QStringLiteral("5.23")));
        QVERIFY(memo->toPlainText().contains(QStringLiteral("YOLD")));
    }
}

// The help names the commands as the main window shows them: toolbar buttons by their tooltips,
// tray menu items by their captions; and the files as they are called beside the program.
void AboutTest::helpNamesTheCommands() {
    // The search is case-sensitive, so the tooltip "Copy date" and the menu caption "Copy Date"
    // must each be in the help in their own spelling.
    const QString help = Text(AboutHelp);
    const QStringList names{
        // toolbar tooltips
        "Set the Quarn", "Reset the Quarn", "Save date and time to file", "Copy date", "Copy time",
        "Copy date and time", "Convert date and time", "Fnord", "Exit",
        // tray menu captions without their access keys
        "Restore", "Copy Date", "Copy Quarn", "Copy Both", "Save", "Set", "Convert",
        // files
        "quarn.cfg", "quarn.now", ".sav", "autostart/io.github.quarn.Quarn.desktop"};
    for (const QString& name : names) {
        QVERIFY2(help.contains(name), qPrintable(name));
    }
}

// The listing on the calendar page prints dates with the program's own tables.
void AboutTest::listingUsesTheEngineTables() {
    const QString page = Text(AboutCalendar);
    // The quotes are part of the search, so a name that is merely a piece of a longer string in
    // the listing does not count.
    const auto quoted = [&page](std::string_view text) {
        return page.contains(QLatin1Char('"') + Text(text) + QLatin1Char('"'));
    };
    for (std::size_t day = 0; day < DayWords.size(); ++day) {
        const std::string_view word = DayWords[day];
        // The listing is source text, so it spells the byte 0x82 as the escape \x82 and a search
        // for the raw byte would find nothing. The escape ends before the p, which is no
        // hexadecimal digit.
        const bool printable = word.find('\x82') == std::string_view::npos;
        const std::string where = "day word " + std::to_string(day);
        QVERIFY2(printable ? quoted(word) : page.contains(QStringLiteral("\"m\\x82priser\"")),
                 where.c_str());
    }
    for (const SeasonRow& row : SeasonTable) {
        QVERIFY2(quoted(row.name) && quoted(row.apostle), row.name.data());
        QVERIFY2(quoted(row.day5) && quoted(row.day50), row.name.data());
    }
    for (const std::string_view name : WeekdayNames) {
        QVERIFY2(quoted(name), name.data());
    }
    QVERIFY(page.contains(Text(StTibsText)));
    QVERIFY(page.contains(QStringLiteral("int main(")));
}

void AboutTest::listingPrintsTheEngineDates_data() {
    QTest::addColumn<QDate>("date");
    QTest::newRow("new year") << QDate(2024, 1, 1);
    QTest::newRow("Mungday") << QDate(2024, 1, 5);
    QTest::newRow("Chaoflux") << QDate(2024, 2, 19);
    // The next three rows step over the leap day: it belongs to no season, and the count of days
    // goes on after it as if it had not been there.
    QTest::newRow("before St. Tib's") << QDate(2024, 2, 28);
    QTest::newRow("St. Tib's Day") << QDate(2024, 2, 29);
    QTest::newRow("after St. Tib's") << QDate(2024, 3, 1);
    // 15 March 2024 is day 75 of the year; without the leap day it is day 74, and after a first
    // season of 73 days that is day 1 of the second.
    QTest::newRow("Discord 1") << QDate(2024, 3, 15);
    // 24 April 2023 is day 114 of a common year, and 114 - 73 = 41. Its day word holds the byte
    // that is not plain ASCII, so this row checks that the byte comes through the compiled program
    // unchanged.
    QTest::newRow("Discord 41, byte 0x82") << QDate(2023, 4, 24);
    QTest::newRow("saucebox") << QDate(2024, 5, 23);
    QTest::newRow("Bureflux") << QDate(2023, 9, 26);
    QTest::newRow("Afflux") << QDate(2023, 12, 8);
    QTest::newRow("last day") << QDate(2023, 12, 31);
    QTest::newRow("1970") << QDate(1970, 1, 1);
}

// The listing is a real program: built and run, it agrees with the engine.
void AboutTest::listingPrintsTheEngineDates() {
    QFETCH(QDate, date);
#ifndef QUARN_CXX
    Q_UNUSED(date);
    QSKIP("the listing is built by the Linux build's test; its text is the same");
#else

    // Static, because this function runs once per date: the first row compiles the program and
    // later rows reuse it. The folder has to live as long, since the executable is in it. The flag
    // is set only after a successful build, so a failed one is tried again by the next row.
    static QTemporaryDir folder;
    static bool built = false;
    const QString program = folder.filePath(QStringLiteral("eristoday"));
    if (!built) {
        const QString page = Text(AboutCalendar);
        // The program runs from this marker to the end of the page, so nothing but code may follow
        // it there. The position must be above 0: -1 means the marker is gone, and 0 that no text
        // stands before it.
        const qsizetype start = page.indexOf(QStringLiteral("// eristoday.cpp"));
        QVERIFY(start > 0);
        QFile source(folder.filePath(QStringLiteral("eristoday.cpp")));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(page.mid(start).toLatin1() + '\n');
        // Closing flushes the buffered text; the compiler reads the file from another process and
        // could otherwise find it incomplete.
        source.close();
        QProcess compiler;
        compiler.start(
            QStringLiteral(QUARN_CXX),
            {QStringLiteral("-std=c++17"), QStringLiteral("-o"), program, source.fileName()});
        // A machine without the compiler says nothing about the listing, so the row is skipped,
        // while a compiler that runs and rejects the code fails it.
        if (!compiler.waitForStarted()) {
            QSKIP("no C++ compiler at hand");
        }
        // Two minutes, since QProcess would otherwise give up after 30 seconds, which a slow or
        // busy machine may need for one compilation.
        QVERIFY(compiler.waitForFinished(120000));
        QVERIFY2(compiler.exitCode() == 0, compiler.readAllStandardError().constData());
        built = true;
    }

    QProcess run;
    // The date goes in as year-month-day, for example 2024-02-29.
    run.start(program, {date.toString(Qt::ISODate)});
    QVERIFY(run.waitForFinished(10000));
    QCOMPARE(run.exitCode(), 0);

    Moment moment;
    moment.year = static_cast<std::uint16_t>(date.year());
    moment.month = static_cast<std::uint16_t>(date.month());
    moment.day = static_cast<std::uint16_t>(date.day());
    const DiscordianDate expected = ConvertDate(moment, false);
    QVERIFY(expected.Valid);
    std::string lines;
    // The leap day has no weekday, season or day word, so its line has a form of its own: for 2024
    // it is "St. Tibs' Day, YOLD 3190".
    if (expected.StTibs) {
        lines = "St. Tibs' Day, YOLD " + std::to_string(expected.Yold) + "\n";
    } else {
        lines.append(expected.WeekdayName)
            .append(", day " + std::to_string(expected.DayOfSeason) + " of ")
            .append(expected.SeasonName)
            .append(", YOLD " + std::to_string(expected.Yold) + " (")
            .append(expected.DayWord)
            .append(")\n");
    }
    // A holyday adds a second line; on other days the text is empty and nothing is expected for
    // it.
    if (!expected.HolydayText.empty()) {
        lines.append(expected.HolydayText).append("\n");
    }
    const QByteArray output = run.readAllStandardOutput();
    // Only the start of the output is compared, so the program may print more after these lines.
    // Output that is too short still fails, as left() then returns all there is. Bytes are
    // compared, not decoded text, which keeps 0x82 as it is.
    QCOMPARE(output.left(static_cast<qsizetype>(lines.size())), QByteArray::fromStdString(lines));
#endif
}

void AboutTest::looks() {
    const auto form = Open();
    QCOMPARE(form->windowTitle(), QStringLiteral("About QUARN"));
    QCOMPARE(form->size(), QSize(387, 377));
    QCOMPARE(form->Panel1->height(), 41);
    QCOMPARE(form->SpeedButton_Fnord->text(), QStringLiteral("&Fnord"));
    QCOMPARE(form->SpeedButton_Fnord->geometry().topLeft(), QPoint(8, 8));
    QCOMPARE(form->SpeedButton_Fnord->height(), 25);
    QVERIFY(!form->SpeedButton_Fnord->icon().isNull());
    QCOMPARE(form->StaticText1->parentWidget()->height(), 39);

    const QTextDocument* banner = form->Memo_AboutQuarn->document();
    for (QTextBlock block = banner->begin(); block.isValid(); block = block.next()) {
        // The mask drops the vertical alignment bits, which would otherwise make the comparison
        // fail for a centered line.
        QCOMPARE(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }
    QVERIFY(QFontInfo(form->Memo_AboutQuarn->font()).bold());
    // The cursor is read from the viewport, the child widget of a text edit that the mouse is
    // actually over.
    QCOMPARE(form->Memo_AboutQuarn->viewport()->cursor().shape(), Qt::CrossCursor);
    for (QTextEdit* memo : {form->Memo_Credits, form->Memo1, form->Memo2}) {
#ifndef _WIN32
        // Fixed pitch as drawn (QFontInfo's flag is unreliable with fontconfig). Qt's offscreen
        // platform on Windows names no fixed-pitch font; the desktop test shows the real one.
        const QFontMetrics metrics(memo->font());
        // A narrow and a wide letter that advance equally far show a fixed-pitch font.
        QCOMPARE(metrics.horizontalAdvance(QLatin1Char('i')),
                 metrics.horizontalAdvance(QLatin1Char('W')));
#endif
        QCOMPARE(memo->font().pixelSize(), 13);
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
    const QPalette motto = form->StaticText1->palette();
    QCOMPARE(motto.color(QPalette::WindowText), QColor(0, 255, 255));
    QCOMPARE(motto.color(QPalette::Window), QColor(0, 0, 128));
    QCOMPARE(form->font().pixelSize(), 11);
}

// Builds the dialog itself instead of calling Open(), so that it can look at the state between
// creation and the first showing.
void AboutTest::firstOpening() {
    auto form = std::make_unique<TForm_About>(nullptr, services_,
                                              std::make_unique<ScriptedRandom>(random_));
    QCOMPARE(form->StatusPanel->text(), Blank);
    QVERIFY(form->Timer1->Enabled());  // from creation on
    // Leaves the first page on purpose; otherwise the check after show() could not tell that
    // showing goes back to it.
    form->PageControl1->setCurrentWidget(form->TabSheet_Help);

    form->show();
    QCOMPARE(random_.seeds, 1);
    QVERIFY(form->Timer1->Enabled());
    // The first interval is the delay times 1000, here 5 x 1000; after a tick the factor is 500.
    QCOMPARE(form->Timer1->Interval(), 5000);
    QCOMPARE(form->PageControl1->currentWidget(), form->Tab_Quarn);
    QCOMPARE(form->StatusPanel->text(), Blank);
    // The small print is a widget's text, not a temporary status bar message.
    QCOMPARE(form->StatusBar1->currentMessage(), QString());
}

// A flat list, two numbers per tick: {29, 106} is one tick with a delay of 30, or 15000 ms, and
// the last text.
void AboutTest::ticks_data() {
    QTest::addColumn<QList<int>>("draws");  // r then i, per tick

    QTest::newRow("shortest, first text") << QList<int>{0, 0};
    QTest::newRow("longest, last text") << QList<int>{29, 106};
    QTest::newRow("three ticks") << QList<int>{4, 42, 17, 1, 0, 105};
    QTest::newRow("same text twice") << QList<int>{9, 64, 2, 64};
}

void AboutTest::ticks() {
    QFETCH(QList<int>, draws);

    const auto form = Open();
    // Drops whatever was recorded while opening, so the ranges checked at the end belong to the
    // ticks alone.
    random_.ranges.clear();
    for (qsizetype k = 0; k < draws.size(); k += 2) {
        // The order matters: a tick takes the delay first and the text second.
        random_.values = {draws[k], draws[k + 1]};
        form->Timer1Timer();
        // The draw runs from 0 to 29 and the delay from 1 to 30, so the interval is never zero.
        const int delay = draws[k] + 1;
        QCOMPARE(DisclaimerDelay, delay);
        QCOMPARE(form->Timer1->Interval(), delay * 500);
        QVERIFY(form->Timer1->Enabled());
        QCOMPARE(form->StatusPanel->text(),
                 Text(Disclaimers[static_cast<std::size_t>(draws[k + 1])]));
    }
    // Each tick draws the delay among 30 and the text among all 107.
    for (std::size_t k = 0; k < random_.ranges.size(); k += 2) {
        QCOMPARE(random_.ranges[k], 30);
        QCOMPARE(random_.ranges[k + 1], 107);
    }
    // Exactly two draws a tick; a third would put later scripted values out of step with what they
    // stand for.
    QCOMPARE(random_.ranges.size(), static_cast<std::size_t>(draws.size()));
    QCOMPARE(random_.seeds, 1);  // ticks do not seed again
}

// The timer really drives the small print: the shortest activation delay, one second.
void AboutTest::timerRunsNextDisclaimer() {
    // Must be set before opening, because opening turns it into the first interval. Opening draws
    // nothing, so both scripted values are left for the first tick: 0 gives 500 ms and 7 picks the
    // text.
    DisclaimerDelay = 1;
    random_.values = {0, 7};
    const auto form = Open();
    QCOMPARE(form->Timer1->Interval(), 1000);
    QTRY_COMPARE_WITH_TIMEOUT(form->StatusPanel->text(), Text(Disclaimers[7]), 5000);
    QCOMPARE(form->Timer1->Interval(), 500);
}

// The second opening takes the last tick's delay times 1000: r = 11 makes the delay 12 and the
// interval 12000. Without a tick the starting value 5 still holds.
void AboutTest::laterOpening_data() {
    QTest::addColumn<QList<int>>("draws");  // r then i, per tick of the first opening
    QTest::addColumn<int>("interval");      // at the second activation

    QTest::newRow("no tick yet") << QList<int>{} << 5000;
    QTest::newRow("one tick, r = 11") << QList<int>{11, 3} << 12000;
    QTest::newRow("last of two ticks counts") << QList<int>{29, 3, 0, 4} << 1000;
    QTest::newRow("r = 29, thirty seconds") << QList<int>{29, 50} << 30000;
}

void AboutTest::laterOpening() {
    QFETCH(QList<int>, draws);
    QFETCH(int, interval);

    {
        // The inner scope destroys the first dialog before the second is made, so what carries
        // over is the global delay, not anything kept in the widgets.
        const auto first = Open();
        for (qsizetype k = 0; k < draws.size(); k += 2) {
            random_.values = {draws[k], draws[k + 1]};
            first->Timer1Timer();
        }
        first->reject();
    }
    // Counts from zero again, so the 1 below is the second opening's own seeding.
    random_.seeds = 0;
    const auto second = Open();
    QCOMPARE(random_.seeds, 1);
    QCOMPARE(second->Timer1->Interval(), interval);
    QVERIFY(second->Timer1->Enabled());
    QCOMPARE(second->StatusPanel->text(), Blank);
}

// A box on top, or another window taking the focus and giving it back, is no new opening.
void AboutTest::focusComingBackIsNoNewOpening() {
    const auto form = Open();
    // A draw of 3 makes the delay 4 and the interval 2000. Had the return of the focus counted as
    // an opening, the interval would be 4000 and the panel blank.
    random_.values = {3, 9};
    form->Timer1Timer();
    QCOMPARE(form->Timer1->Interval(), 2000);

    QWidget other;
    other.show();
    other.activateWindow();
    // The window system changes the active window asynchronously, so both changes are waited for;
    // without that the focus might never really have left the dialog.
    QTRY_VERIFY(other.isActiveWindow());
    form->activateWindow();
    QTRY_VERIFY(form->isActiveWindow());
    // Hiding and showing the same dialog object must not start it afresh either.
    form->hide();
    form->show();

    QCOMPARE(random_.seeds, 1);
    QCOMPARE(form->Timer1->Interval(), 2000);  // not DisclaimerDelay x 1000 again
    QCOMPARE(form->StatusPanel->text(), Text(Disclaimers[9]));
    QCOMPARE(sound_.plays.size(), std::size_t{1});
}

// With the real source: every text turns up, nothing else does, delays stay in their range.
void AboutTest::everyDisclaimerAppears() {
    // The constant seed in place of a clock keeps chance out of the result. 5000 ticks over 107
    // texts make about 47 showings each, ample for every text to turn up.
    TForm_About form(nullptr, services_,
                     std::make_unique<ClockSeededRandom>([]() -> std::uint32_t { return 23; }));
    form.show();
    QSet<QString> shown;
    QSet<int> intervals;
    for (int tick = 0; tick < 5000; ++tick) {
        form.Timer1Timer();
        shown.insert(form.StatusPanel->text());
        intervals.insert(form.Timer1->Interval());
        QVERIFY(DisclaimerDelay >= 1 && DisclaimerDelay <= 30);
    }
    QSet<QString> all;
    for (const std::string_view text : Disclaimers) {
        all.insert(Text(text));
    }
    // Comparing whole sets checks both directions: no text is missing and none is foreign.
    QCOMPARE(shown, all);
    QSet<int> halfSeconds;
    // The possible intervals are 500 to 15000 ms in steps of 500.
    for (int r = 1; r <= 30; ++r) {
        halfSeconds.insert(r * 500);
    }
    QCOMPARE(intervals, halfSeconds);
}

void AboutTest::playsOnEachShowing() {
    const QByteArray chime = ChimeBytes();
    // Checked before any comparison, because a resource that failed to open would give an empty
    // array here.
    QCOMPARE(chime.size(), 82802);
    for (int opening = 1; opening <= 2; ++opening) {
        const auto form = Open();
        QCOMPARE(sound_.plays.size(), static_cast<std::size_t>(opening));
        QCOMPARE(sound_.plays.back(), chime);
        form->reject();  // closing asks nothing of the player
        QCOMPARE(sound_.plays.size(), static_cast<std::size_t>(opening));
    }
    QCOMPARE(messages_.shown.size(), std::size_t{0});
}

void AboutTest::missingResource() {
    // Lasts for this test only, as init() makes the services anew.
    services_.soundResource = QStringLiteral(":/sound/NOT-THERE.wav");
    for (int opening = 1; opening <= 2; ++opening) {
        // Queued before opening, since the box appears while show() is still running.
        messages_.Queue(MsgAnswer::Ok);
        const auto form = Open();
        QCOMPARE(messages_.shown.size(), static_cast<std::size_t>(opening));
        // The reference points into the list of boxes and is good only until another box is added,
        // so it is taken anew for each opening.
        const MessageRequest& box = messages_.shown.back().request;
        QCOMPARE(box.text, QStringLiteral("Could not play!"));
        QCOMPARE(box.kind, MsgKind::Plain);
        QCOMPARE(box.buttons, std::vector<MsgAnswer>{MsgAnswer::Ok});
        QCOMPARE(messages_.shown.back().parent, form.get());
        // Otherwise the dialog opens as usual.
        QVERIFY(form->isVisible());
        QCOMPARE(form->Timer1->Interval(), 5000);
        QCOMPARE(form->StatusPanel->text(), Blank);
        form->reject();
    }
    QVERIFY(sound_.plays.empty());
    // Also proves that each opening used up its answer, so exactly one box came up each time.
    QVERIFY(messages_.AllAnswered());
}

// The strings are the ones closes() compares with; any other string ends in its last branch, the
// close box.
void AboutTest::closes_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Tab to Fnord, Space") << "tab space";
    QTest::newRow("Esc in a memo") << "esc memo";
    QTest::newRow("Fnord button") << "fnord";
    QTest::newRow("Alt+F") << "alt f";
    QTest::newRow("close box") << "close";
}

void AboutTest::closes() {
    QFETCH(QString, how);

    TForm_About form(nullptr, services_, std::make_unique<ScriptedRandom>(random_));
    bool closedByUs = false;
    // exec() does not return until the dialog closes, so the steps that close it are scheduled
    // beforehand and run inside its event loop.
    QTimer::singleShot(0, &form, [&] {
        QTRY_VERIFY(form.isVisible());
        form.activateWindow();
        form.PageControl1->setCurrentWidget(form.TabSheet_Help);
        if (how == QLatin1String("esc memo")) {
            form.Memo1->setFocus();
            QTest::keyClick(form.Memo1, Qt::Key_Escape);
        } else if (how == QLatin1String("fnord")) {
            QTest::mouseClick(form.SpeedButton_Fnord, Qt::LeftButton);
        } else if (how == QLatin1String("tab space")) {
            QTRY_VERIFY(form.isActiveWindow());
            // Each key goes to whichever widget has the focus by then, as Tab moves it on. The
            // limit of 10 ends the loop if the button is never reached, and the comparison after
            // it reports that.
            for (int i = 0; i < 10 && form.focusWidget() != form.SpeedButton_Fnord; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(form.focusWidget(), form.SpeedButton_Fnord);
            QTest::keyClick(form.SpeedButton_Fnord, Qt::Key_Space);
        } else if (how == QLatin1String("alt f")) {
            // Qt delivers a shortcut only in the active window, so the key waits for activation.
            QTRY_VERIFY(form.isActiveWindow());
            QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
        } else {
            form.close();
        }
        // A shortcut clicks the button after a short animation.
        closedByUs = QTest::qWaitFor([&] { return !form.isVisible(); }, 2000);
        if (form.isVisible()) {
            form.done(42);  // so a failing case does not hang in exec()
        }
    });
    // init() leaves the stop count alone, so earlier rows may have raised it; the difference is
    // what counts.
    const int stopsBefore = sound_.stops;
    const int result = form.exec();
    QVERIFY(closedByUs);
    // Each of the five ways gives the same result, the Fnord button included. The 42 above would
    // show up here as a mismatch.
    QCOMPARE(result, int(QDialog::Rejected));
    // The chime ends with the box, not seconds later.
    QCOMPARE(sound_.stops, stopsBefore + 1);
}

// At the box's first size the text pages need no sideways scrolling, though their longest
// lines are wider than the page: they wrap.
void AboutTest::textPagesFitTheWidth() {
    const auto form = Open();
    QCOMPARE(form->size(), QSize(387, 377));
    for (QTextEdit* memo : {form->Memo_Credits, form->Memo1, form->Memo2}) {
        // A page that is not current is hidden and may not be laid out yet, so each is brought to
        // the front first. This relies on the memo being a direct child of its tab page.
        form->PageControl1->setCurrentWidget(memo->parentWidget());
        QTRY_VERIFY(memo->isVisible());
        int widest = 0;
        const QFontMetrics metrics(memo->font());
        // Measured line by line, since the width of a line is wanted and not that of the whole
        // text.
        for (const QString& line : memo->toPlainText().split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        // Keeps the test meaningful: if no line were wider than the page, the scroll bar would
        // have nothing to do even with wrapping off.
        QVERIFY2(widest > memo->viewport()->width(), qPrintable(memo->objectName()));
        QTRY_COMPARE(memo->horizontalScrollBar()->maximum(), 0);
        QVERIFY(!memo->horizontalScrollBar()->isVisible());
    }
}

// Tab reaches the Fnord button, after the pages; the focus does not start on it, and a reader
// names it.
void AboutTest::fnordByTab() {
    const auto form = Open();
    QApplication::setActiveWindow(form.get());
    // The focus widget is settled only once the window is active, so the checks below wait for
    // that.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QVERIFY(form->focusWidget() != nullptr);
    QVERIFY(form->focusWidget() != form->SpeedButton_Fnord);
    QVERIFY(form->SpeedButton_Fnord->focusPolicy() & Qt::TabFocus);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(form->SpeedButton_Fnord);
    QVERIFY(button != nullptr);
    // The name is expected without the ampersand that marks the access key in the caption
    // "&Fnord".
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Fnord"));
}

void AboutTest::fnordButtonFollowsPanel_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("as opened") << 387;
    QTest::newRow("wider") << 700;
    QTest::newRow("narrower") << 240;
}

void AboutTest::fnordButtonFollowsPanel() {
    QFETCH(int, width);

    const auto form = Open();
    form->resize(width, 377);
    // The layout follows the resize through events, so the panel's width is waited for before the
    // button is measured against it.
    QTRY_COMPARE(form->Panel1->width(), width);
    // The 15 pixels are 8 on the left and 7 on the right: at 387 the button is 372 wide and ends
    // at 380.
    QCOMPARE(form->SpeedButton_Fnord->width(), form->Panel1->width() - 15);
    QCOMPARE(form->SpeedButton_Fnord->x(), 8);
}

}  // namespace quarn::test

// Makes the QApplication that widgets need before any test runs, then calls the test slots,
// feeding those that have a _data partner one row at a time.
QTEST_MAIN(quarn::test::AboutTest)
