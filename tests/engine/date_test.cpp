/*
 * Checks the conversion of Gregorian dates to Discordian ones, together with the name tables and
 * the text lines built from the result. Single dates go through ConvertSupplied, while the walk
 * through a whole year and the neighbours of a holyday come from the settable test clock. Tables
 * of literal expectations drive the parameterised tests, and their PrintTo overloads give a
 * failing row a readable name. Most conversions are run in both weekday numberings, where the
 * bug-compatible one may differ by a single step of the weekday. The later tests feed the builders
 * over-long fields and the converter impossible dates, to pin down the edges.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/quarn_date.h"
#include "tests/support/test_clock.h"

namespace quarn {
namespace {

using test::ScopedTestClock;
using test::TestClock;

// Shared by the season examples and the holyday table, so a changed greeting has to be changed
// here once. The holyday table also states the byte counts, 60 and 53, which must then follow.
constexpr std::string_view MungDay = "Today is MungDay, for HungMung, inventor of the Sacred Chao!";
constexpr std::string_view Chaoflux = "Chaoflux is today... Escalate! Promulgate! Percolate!";
constexpr std::string_view StTibsGreeting = "Today is Saint Tib's Day!  Yeeeeehaa!";

// Converts a date directly, without the test clock, so it can also supply dates that no clock
// shows, such as 13/1 or 4/31. The time is fixed at noon, and the standard numbering is the
// default.
DiscordianDate ConvertSupplied(int year, int month, int day, bool bugCompatible = false) {
    return ConvertDate(
        test::MakeMoment(year, static_cast<unsigned>(month), static_cast<unsigned>(day), 12, 0, 0),
        bugCompatible);
}

// A row must hold for leap and common years alike, which is why 29 February cannot be one. An
// empty greeting also states that the day is no holyday, and bugWeekday is the name that follows
// weekday in the five-day cycle.
struct DateCase {
    int month;
    int day;
    std::string_view season;
    int dayOfSeason;
    std::string_view weekday;
    std::string_view bugWeekday;
    std::string_view word;
    std::string_view greeting;
};

// GoogleTest finds this overload by the argument's type and uses it to print the parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.month << "/" << c.day;
}

class DateExamples : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateExamples, ConvertsInLeapAndCommonYears) {
    const DateCase& c = GetParam();
    // The same row must pass with and without a leap day before it. 15 March is Discord 1 in both
    // years: it counts as day 74 of the year, and 74 - 73 = 1, because St. Tib's Day takes no
    // number.
    for (const int year : {2024, 2023}) {
        SCOPED_TRACE(year);
        const DiscordianDate standard = ConvertSupplied(year, c.month, c.day, false);
        EXPECT_TRUE(standard.Valid);
        EXPECT_EQ(standard.SeasonName, c.season);
        EXPECT_EQ(standard.DayOfSeason, c.dayOfSeason);
        EXPECT_EQ(standard.WeekdayName, c.weekday);
        EXPECT_EQ(standard.DayWord, c.word);
        EXPECT_EQ(standard.HolydayText, c.greeting);
        EXPECT_EQ(standard.Holyday, !c.greeting.empty());
        EXPECT_FALSE(standard.StTibs);
        EXPECT_EQ(standard.Yold, year + 1166);

        // Only the weekday is compared with the row; the other fields are compared with the
        // standard result, so a side effect of the switch shows even where the row has no column
        // for it, as with the apostle.
        const DiscordianDate bug = ConvertSupplied(year, c.month, c.day, true);
        EXPECT_EQ(bug.WeekdayName, c.bugWeekday);
        // The switch changes the weekday and nothing else.
        EXPECT_EQ(bug.DayWord, standard.DayWord);
        EXPECT_EQ(bug.DayOfSeason, standard.DayOfSeason);
        EXPECT_EQ(bug.SeasonIndex, standard.SeasonIndex);
        EXPECT_EQ(bug.HolydayText, standard.HolydayText);
        EXPECT_EQ(bug.ApostleName, standard.ApostleName);
    }
    // A literal year beside the sum year + 1166 used above, so that the offset itself is checked
    // once against a written-out number.
    EXPECT_EQ(ConvertSupplied(2024, c.month, c.day).Yold, 3190);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, DateExamples,
    ::testing::Values(
        DateCase{1, 1, "Chaos", 1, "Sweetmorn", "BoomTime", "Paris", ""},
        DateCase{1, 5, "Chaos", 5, "Setting Orange", "Sweetmorn", "confuse", MungDay},
        DateCase{2, 19, "Chaos", 50, "Setting Orange", "Sweetmorn", "hurt", Chaoflux},
        DateCase{2, 28, "Chaos", 59, "Prickle-Prickle", "Setting Orange", "merrymaking", ""},
        DateCase{3, 1, "Chaos", 60, "Setting Orange", "Sweetmorn", "ashes", ""},
        DateCase{3, 15, "Discord", 1, "Prickle-Prickle", "Setting Orange", "tabby", ""},
        DateCase{12, 31, "The Aftermath", 73, "Setting Orange", "Sweetmorn", "Napoleon", ""}));

// The first and last day of each season.
INSTANTIATE_TEST_SUITE_P(
    SeasonBoundaries, DateExamples,
    ::testing::Values(
        DateCase{3, 14, "Chaos", 73, "Pungenday", "Prickle-Prickle", "bandit", ""},
        DateCase{5, 26, "Discord", 73, "Sweetmorn", "BoomTime", "castle", ""},
        DateCase{5, 27, "Confusion", 1, "BoomTime", "Pungenday", "subscribe", ""},
        DateCase{8, 7, "Confusion", 73, "Prickle-Prickle", "Setting Orange", "Various", ""},
        DateCase{8, 8, "Bureaucracy", 1, "Setting Orange", "Sweetmorn", "suspicious", ""},
        DateCase{10, 19, "Bureaucracy", 73, "BoomTime", "Pungenday", "drink", ""},
        DateCase{10, 20, "The Aftermath", 1, "Pungenday", "Prickle-Prickle", "gleaning", ""}));

// The index counts seasons from 0, while the day within the season counts from 1. For 5/31, day
// 151 of the year, (151 - 1) / 73 gives season 2 and the remainder 4 gives day 5. The rows are the
// 5th and the 50th day of each season.
struct HolydayCase {
    int month;
    int day;
    int seasonIndex;
    int dayOfSeason;
    std::string_view text;
    std::size_t length;
};

void PrintTo(const HolydayCase& c, std::ostream* os) {
    *os << c.month << "/" << c.day;
}

class Holydays : public ::testing::TestWithParam<HolydayCase> {};

TEST_P(Holydays, GreetExactly) {
    const HolydayCase& c = GetParam();
    for (const bool bug : {false, true}) {
        const DiscordianDate d = ConvertSupplied(2023, c.month, c.day, bug);
        EXPECT_TRUE(d.Holyday);
        EXPECT_EQ(d.SeasonIndex, c.seasonIndex);
        EXPECT_EQ(d.DayOfSeason, c.dayOfSeason);
        EXPECT_EQ(d.HolydayText, c.text);
        // The length is written out separately from the text, so a character lost or added in both
        // the table and the expected literal is still noticed.
        EXPECT_EQ(d.HolydayText.size(), c.length);
    }
    // The days either side are no holydays.
    for (const int offset : {-1, 1}) {
        // The clock does the calendar arithmetic for the neighbouring days. Adding 1 to the day
        // number would turn 5/31 into 5/32, which is no date, instead of 6/1.
        TestClock::Set(2023, c.month, c.day, 12, 0, 0);
        TestClock::Advance(offset * 86400);
        const DiscordianDate d = ConvertDate(TestClock::Now(), false);
        EXPECT_FALSE(d.Holyday);
        EXPECT_TRUE(d.HolydayText.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    TenHolydays, Holydays,
    ::testing::Values(
        HolydayCase{1, 5, 0, 5, MungDay, 60}, HolydayCase{2, 19, 0, 50, Chaoflux, 53},
        HolydayCase{3, 19, 1, 5, "Today, it is the Mojoday, for the Doctor Van Van Mojo. Dance ye.",
                    64},
        HolydayCase{5, 3, 1, 50, "Discoflux is today! OUYNofjghg%nrgaLKBJo%lisexnxnrbbd", 53},
        HolydayCase{5, 31, 2, 5, "Today is guliday, for st. gulik, roach messenger to the divine.",
                    63},
        HolydayCase{7, 15, 2, 50, "Confuflux is today! !@#$%%LKJH%^&*():LKJ_+WEOIIBBBBBBB", 54},
        HolydayCase{8, 12, 3, 5, "O MAN OF FAITH! CELEBRATE ZARATHUD FOR IT IS VERILY ZARADAY!",
                    60},
        HolydayCase{9, 26, 3, 50,
                    "Bureflux is today! Use only no 8 pencil ........................", 64},
        HolydayCase{10, 24, 4, 5, "Maladay, it is, for Malaclypse the Elder.  DUM! DUM! DUM!", 57},
        HolydayCase{12, 8, 4, 50, "Afflux is todafkerbbwoisnxcvkjdaoowomvbsnnanaanraaaaaeweocswdk",
                    62}));

TEST(StTibs, StandsOutsideSeasonAndWeekInBothNumberings) {
    for (const bool bug : {false, true}) {
        SCOPED_TRACE(bug);
        const DiscordianDate d = ConvertSupplied(2024, 2, 29, bug);
        EXPECT_TRUE(d.Valid);
        EXPECT_TRUE(d.StTibs);
        // The greeting is set although the holyday flag is not, so code that shows greetings
        // cannot rely on that flag alone: this day is told by StTibs.
        EXPECT_FALSE(d.Holyday);
        EXPECT_EQ(d.WeekdayName, "St. Tibs' Day");
        EXPECT_EQ(d.HolydayText, StTibsGreeting);
        EXPECT_EQ(d.DayOfSeason, 0);
        EXPECT_EQ(d.SeasonIndex, 0);
        EXPECT_TRUE(d.SeasonName.empty());
        EXPECT_TRUE(d.ApostleName.empty());
        EXPECT_TRUE(d.DayWord.empty());
        EXPECT_EQ(d.Yold, 3190);
    }
}

TEST(Weekdays, RunOnFrom28FebruaryTo1MarchInEveryYear) {
    // Covers a common year, a leap year, a century without a leap day and one with it. 28 February
    // is day 59 and 1 March day 60 in all four, so the weekday moves one step even when St. Tib's
    // Day lies between them.
    for (const int year : {2023, 2024, 1900, 2000}) {
        for (const bool bug : {false, true}) {
            SCOPED_TRACE(::testing::Message() << year << (bug ? " bug-compatible" : ""));
            const DiscordianDate feb28 = ConvertSupplied(year, 2, 28, bug);
            const DiscordianDate mar1 = ConvertSupplied(year, 3, 1, bug);
            // Gives a name's place in the week, or 5 for a name not in the table. As a result
            // modulo 5 is at most 4, an unknown weekday on 1 March cannot pass the comparison.
            const auto at = [](std::string_view name) {
                return std::find(WeekdayNames.begin(), WeekdayNames.end(), name) -
                       WeekdayNames.begin();
            };
            EXPECT_EQ((at(feb28.WeekdayName) + 1) % 5, at(mar1.WeekdayName));
            EXPECT_EQ(mar1.DayOfSeason, 60);
            EXPECT_EQ(mar1.DayWord, "ashes");
        }
    }
}

TEST(Yold, CountsFromTheCurseOfGreyface) {
    EXPECT_EQ(ConvertSupplied(1970, 1, 1).Yold, 3136);
    EXPECT_EQ(ConvertSupplied(1, 6, 1).Yold, 1167);
    // 65535 is the largest year a 16-bit field can hold. The sum, 66701, no longer fits one, so
    // the Discordian year needs a wider type.
    EXPECT_EQ(ConvertSupplied(65535, 6, 1).Yold, 65535 + 1166);
}

// Bounds the byte lengths of the texts and demands 365 different, non-empty day words. The walk
// through the year relies on that uniqueness to notice a day converted twice.
TEST(Tables, HoldTheirTextsWithinLimits) {
    ASSERT_EQ(DayWords.size(), 365U);
    std::set<std::string_view> distinct;
    for (const std::string_view word : DayWords) {
        EXPECT_FALSE(word.empty());
        EXPECT_LE(word.size(), 15U) << word;
        distinct.insert(word);
    }
    EXPECT_EQ(distinct.size(), 365U);

    for (const std::string_view name : WeekdayNames) {
        EXPECT_LE(name.size(), 15U);
    }
    EXPECT_EQ(WeekdayNames[3], "Prickle-Prickle");
    EXPECT_EQ(WeekdayNames[3].size(), 15U);
    EXPECT_EQ(WeekdayNames[1], "BoomTime");
    for (const SeasonRow& row : SeasonTable) {
        EXPECT_LE(row.name.size(), 15U);
        EXPECT_LE(row.apostle.size(), 30U);
        EXPECT_LE(row.day5.size(), 112U);
        EXPECT_LE(row.day50.size(), 112U);
    }
    EXPECT_EQ(SeasonTable[4].apostle, "Apostle The Elder Malaclypse");
    EXPECT_EQ(StTibsWeekday.size(), 13U);
    EXPECT_EQ(StTibsText.size(), 37U);

    // Each month must start where the lengths before it end: 0, 31, 59 and so on up to 365.
    // February counts 28 days here, so the starts hold for a common year and the leap day has to
    // be handled apart from them.
    std::int32_t start = 0;
    for (std::size_t m = 0; m < 12; ++m) {
        EXPECT_EQ(MonthStarts[m], start);
        start += MonthLengths[m];
    }
    EXPECT_EQ(start, 365);
    EXPECT_EQ(MonthLengths[1], 28);
}

TEST(Tables, Discord41IsTheCodePage437Word) {
    // Discord is the second season, so its day 41 is entry 73 + 40 = 113, counted from 0. 24 April
    // is day 114 of the year, which reaches the same entry through the converter below.
    const std::string_view word = DayWords[73 + 40];
    // The bytes are spelled out so that the source file's encoding plays no part. The cast is
    // needed because 0x82 exceeds a signed char, and a narrowing conversion is not allowed inside
    // braces.
    const std::string expected = {0x6D, static_cast<char>(0x82), 0x70, 0x72, 0x69, 0x73, 0x65,
                                  0x72};
    EXPECT_EQ(word, expected);
    // Eight bytes mean one byte per character; UTF-8 would need at least two for the one outside
    // ASCII.
    EXPECT_EQ(word.size(), 8U);
    EXPECT_EQ(ConvertSupplied(2023, 4, 24).DayWord, expected);  // Discord 41
    EXPECT_EQ(DayWords[73 + 41], "Neptune");
}

// Every day of a leap and a common year, walked with the clock.
class WholeYear : public ::testing::TestWithParam<int> {};

// Checks each day against the one before it instead of against a table, so a gap, a repeat or a
// wrong season change shows up on the day it happens. The totals at the end catch what such a
// comparison of neighbours cannot, such as a missing holyday.
TEST_P(WholeYear, EveryDayFollowsTheOneBefore) {
    const int year = GetParam();
    const bool leap = test::IsLeapYear(year);
    ScopedTestClock clock(year, 1, 1, 0, 0, 1);
    std::set<std::string_view> words;
    int days = 0;
    int stTibs = 0;
    int holydays = 0;
    // Not valid until the first day has been stored, which sends 1 January to the branch that
    // expects day 1 of season 0.
    DiscordianDate previous;
    while (TestClock::Now().year == year) {
        const DiscordianDate d = ConvertDate(TestClock::Now(), false);
        const DiscordianDate bug = ConvertDate(TestClock::Now(), true);
        ++days;
        ASSERT_TRUE(d.Valid);
        EXPECT_EQ(d.Yold, year + 1166);
        if (d.StTibs) {
            ++stTibs;
            EXPECT_EQ(TestClock::Now().month, 2);
            EXPECT_EQ(TestClock::Now().day, 29);
            EXPECT_EQ(bug.WeekdayName, d.WeekdayName);
        } else {
            // The insertion fails for a word already seen this year. St. Tib's Day has no word and
            // is kept out, so the set ends at 365 in a leap year too.
            EXPECT_TRUE(words.insert(d.DayWord).second) << "repeated word " << d.DayWord;
            const auto weekday =
                std::find(WeekdayNames.begin(), WeekdayNames.end(), d.WeekdayName) -
                WeekdayNames.begin();
            // Stops the test on a name missing from the table, since the modulo below would turn
            // its index 5 into a valid one and compare against the wrong weekday.
            ASSERT_LT(weekday, 5);
            EXPECT_EQ(bug.WeekdayName, WeekdayNames[static_cast<std::size_t>(weekday + 1) % 5]);
            EXPECT_EQ(d.SeasonName, SeasonTable[static_cast<std::size_t>(d.SeasonIndex)].name);
            holydays += d.Holyday ? 1 : 0;
            if (previous.Valid) {
                const auto prevWeekday =
                    std::find(WeekdayNames.begin(), WeekdayNames.end(), previous.WeekdayName) -
                    WeekdayNames.begin();
                EXPECT_EQ(weekday, (prevWeekday + 1) % 5);
                // After day 73 the count restarts at 1 and the season index moves on by one; on
                // other days only the day within the season moves.
                if (previous.DayOfSeason == 73) {
                    EXPECT_EQ(d.DayOfSeason, 1);
                    EXPECT_EQ(d.SeasonIndex, previous.SeasonIndex + 1);
                } else {
                    EXPECT_EQ(d.DayOfSeason, previous.DayOfSeason + 1);
                    EXPECT_EQ(d.SeasonIndex, previous.SeasonIndex);
                }
            } else {
                EXPECT_EQ(d.DayOfSeason, 1);
                EXPECT_EQ(d.SeasonIndex, 0);
            }
            // Stored only for ordinary days. 1 March is therefore compared with 28 February even
            // in a leap year, which proves that St. Tib's Day interrupts neither the week nor the
            // season.
            previous = d;
        }
        TestClock::Advance(86400);
    }
    EXPECT_EQ(days, leap ? 366 : 365);
    EXPECT_EQ(stTibs, leap ? 1 : 0);
    EXPECT_EQ(words.size(), 365U);
    EXPECT_EQ(holydays, 10);
    EXPECT_EQ(previous.DayOfSeason, 73);
    EXPECT_EQ(previous.SeasonIndex, 4);
}

INSTANTIATE_TEST_SUITE_P(LeapAndCommon, WholeYear, ::testing::Values(2024, 2023));

struct LineCase {
    int year, month, day;
    std::string_view line;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.year << "-" << c.month << "-" << c.day;
}

class DateLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(DateLines, ReadAsBothWindowsShowThem) {
    const LineCase& c = GetParam();
    // The bare line, without the surrounding spaces that the window's version adds. A date that is
    // not valid gives the error text in place of the whole line.
    EXPECT_EQ(DiscordianDateLine(ConvertSupplied(c.year, c.month, c.day)).view(), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DateLines,
    ::testing::Values(LineCase{2024, 5, 23, "Pungenday, day 70 of Discord, YOLD: 3190 (saucebox)"},
                      LineCase{2024, 1, 1, "Sweetmorn, day 1 of Chaos, YOLD: 3190 (Paris)"},
                      LineCase{2023, 12, 31,
                               "Setting Orange, day 73 of The Aftermath, YOLD: 3189 (Napoleon)"},
                      // St. Tib's Day has no season, day or word: the line keeps its frame.
                      LineCase{2024, 2, 29, "St. Tibs' Day, day 0 of , YOLD: 3190 ()"},
                      LineCase{2023, 13, 1, "ERROR while converting date!"},
                      LineCase{2023, 1, 0, "ERROR while converting date!"}));

TEST(DateLines, LongestFitsUncut) {
    // Filled by hand, since no conversion yields such values: names at the 15-byte limit of the
    // tables, a word of twice that limit and the longest numbers an int can print. The line comes
    // to 103 characters, and a shorter buffer would cut it.
    DiscordianDate date;
    date.Valid = true;
    date.WeekdayName = "123456789012345";
    date.SeasonName = "abcdefghijklmno";
    date.DayWord = "123456789012345678901234567890";
    // Written as a subtraction because 2147483648 does not fit an int, so the plain negative
    // literal would have a wider type.
    date.DayOfSeason = -2147483647 - 1;
    date.Yold = -2147483647 - 1;
    const std::string expected =
        "123456789012345, day -2147483648 of abcdefghijklmno, YOLD: -2147483648 "
        "(123456789012345678901234567890)";
    EXPECT_EQ(DiscordianDateLine(date).view(), expected);
}

// The main window's date line and the tray's hint, as both the window and --print show them.
struct WindowCase {
    int year, month, day;
    std::string_view line;
    std::string_view hint;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.year << "-" << c.month << "-" << c.day;
}

class WindowTexts : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowTexts, LineAndHint) {
    const WindowCase& c = GetParam();
    const DiscordianDate date = ConvertSupplied(c.year, c.month, c.day);
    // The window's line is the plain line between two spaces, but the error text gets only the
    // leading one.
    EXPECT_EQ(WindowDateLine(date).view(), c.line);
    // The hint keeps its frame when fields are empty. St. Tib's Day leaves two spaces where the
    // season would stand, and a date that is not valid still shows day 0 and its year, 2023 + 1166
    // = 3189, without an error text.
    EXPECT_EQ(TrayHint(date).view(), c.hint);
}

INSTANTIATE_TEST_SUITE_P(
    Days, WindowTexts,
    ::testing::Values(WindowCase{2024, 5, 23,
                                 " Pungenday, day 70 of Discord, YOLD: 3190 (saucebox) ",
                                 "Pungenday, Discord 70, 3190"},
                      WindowCase{2024, 1, 2, " BoomTime, day 2 of Chaos, YOLD: 3190 (shoreless) ",
                                 "BoomTime, Chaos 2, 3190"},
                      WindowCase{2024, 2, 29, " St. Tibs' Day, day 0 of , YOLD: 3190 () ",
                                 "St. Tibs' Day,  0, 3190"},
                      // No space after the error: no greeting follows it.
                      WindowCase{2023, 13, 1, " ERROR while converting date!", ",  0, 3189"}));

TEST(DateLines, LongestWindowLineAndHintFitUncut) {
    DiscordianDate date;
    date.Valid = true;
    date.WeekdayName = "123456789012345";
    date.SeasonName = "abcdefghijklmno";
    date.DayWord = "123456789012345678901234567890";
    date.DayOfSeason = -2147483647 - 1;
    date.Yold = -2147483647 - 1;
    // Two characters longer than the plain line, 105 in all, so this text needs more room than the
    // one it wraps. The hint below reaches 57.
    EXPECT_EQ(WindowDateLine(date).view(),
              " 123456789012345, day -2147483648 of abcdefghijklmno, YOLD: -2147483648 "
              "(123456789012345678901234567890) ");
    EXPECT_EQ(TrayHint(date).view(), "123456789012345, abcdefghijklmno -2147483648, -2147483648");
}

// Gregorian leap years: every fourth, but not the centuries, except every fourth century.
struct MonthCase {
    int year, month, days;
};

void PrintTo(const MonthCase& c, std::ostream* os) {
    *os << c.year << "-" << c.month;
}

class MonthLength : public ::testing::TestWithParam<MonthCase> {};

TEST_P(MonthLength, DaysOfTheMonth) {
    const MonthCase& c = GetParam();
    // Takes the year into account, unlike the converter's common-year month starts: February has
    // 28 days in 1900 and 2100 but 29 in 1600 and 2000.
    EXPECT_EQ(GregorianMonthLength(c.year, c.month), c.days);
}

INSTANTIATE_TEST_SUITE_P(
    Months, MonthLength,
    ::testing::Values(MonthCase{2023, 1, 31}, MonthCase{2023, 2, 28}, MonthCase{2024, 2, 29},
                      MonthCase{1900, 2, 28}, MonthCase{2000, 2, 29}, MonthCase{2100, 2, 28},
                      MonthCase{1600, 2, 29}, MonthCase{2023, 4, 30}, MonthCase{2023, 6, 30},
                      MonthCase{2023, 9, 30}, MonthCase{2023, 11, 30}, MonthCase{2023, 12, 31},
                      MonthCase{SupportedFirstYear, 1, 31}, MonthCase{SupportedLastYear, 12, 31}));

struct NonDate {
    int month;
    int day;
};

void PrintTo(const NonDate& c, std::ostream* os) {
    *os << c.month << "/" << c.day;
}

class NonDates : public ::testing::TestWithParam<NonDate> {};

// Never produced by the clock or the converter; the texts must stay empty and safe to show.
TEST_P(NonDates, AreInvalidWithEmptyTexts) {
    const NonDate& c = GetParam();
    for (const bool bug : {false, true}) {
        const DiscordianDate d = ConvertSupplied(2023, c.month, c.day, bug);
        // Callers have to look at Valid: the zeros below are also what St. Tib's Day carries for
        // season and day.
        EXPECT_FALSE(d.Valid);
        EXPECT_TRUE(d.DayWord.empty());
        EXPECT_TRUE(d.WeekdayName.empty());
        EXPECT_TRUE(d.SeasonName.empty());
        EXPECT_TRUE(d.ApostleName.empty());
        EXPECT_TRUE(d.HolydayText.empty());
        EXPECT_EQ(d.DayOfSeason, 0);
        EXPECT_EQ(d.SeasonIndex, 0);
        // The year is reckoned even when month and day are refused, and the tray hint shows it.
        EXPECT_EQ(d.Yold, 2023 + 1166);
        EXPECT_FALSE(d.StTibs);
        EXPECT_FALSE(d.Holyday);
    }
}

// 4/31 would give a plausible day of the year, 90 + 31 = 121, so it is refused only if the month's
// own length is checked. 2/30 stands here rather than 2/29, which converts to St. Tib's Day even
// in 2023.
INSTANTIATE_TEST_SUITE_P(OutOfRange, NonDates,
                         ::testing::Values(NonDate{1, 0}, NonDate{0, 1}, NonDate{13, 1},
                                           NonDate{65535, 1}, NonDate{4, 31}, NonDate{2, 30},
                                           NonDate{12, 32}, NonDate{1, 65535}));

// Day 0 is invalid only in January, where it gives no day of the year at all; elsewhere it is
// the last day of the month before, by the common-year month starts.
TEST(NonDates, DayZeroAfterJanuaryIsTheDayBefore) {
    // March starts after 59 days, so day 0 gives 59 + 0 = 59, the number of 28 February, even in
    // 2024 when the real day before is the 29th. In the same way February 0 gives 31 + 0 = 31, the
    // last of January.
    const DiscordianDate march0 = ConvertSupplied(2024, 3, 0);
    EXPECT_TRUE(march0.Valid);
    EXPECT_FALSE(march0.StTibs);
    EXPECT_EQ(march0.DayOfSeason, 59);
    EXPECT_EQ(march0.DayWord, "merrymaking");
    const DiscordianDate february0 = ConvertSupplied(2023, 2, 0);
    EXPECT_TRUE(february0.Valid);
    EXPECT_EQ(february0.DayOfSeason, 31);
    EXPECT_EQ(february0.DayWord, "Caliban");
}

TEST(NonDates, TwentyNinthFebruaryIsStTibsInAnyYear) {
    // Only leap years have it, but the test for St. Tib's Day looks at month and day alone.
    EXPECT_TRUE(ConvertSupplied(2023, 2, 29).StTibs);
}

}  // namespace
}  // namespace quarn
