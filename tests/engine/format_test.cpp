// The format interpreter as a pure function of a date record and a time record.

#include <gtest/gtest.h>

#include <string>

#include "engine/quarn_date.h"
#include "engine/quarn_format.h"
#include "engine/quarn_quarn.h"

namespace quarn {
namespace {

// Goes through the real conversion, so the expected texts depend on ConvertDate as well. The bug
// flag matters after a leap day: 31 December 2024 is Setting Orange without it and Sweetmorn with
// it.
DiscordianDate DateOf(int year, int month, int day, bool bug = false) {
    Moment moment;
    moment.year = static_cast<std::uint16_t>(year);
    moment.month = static_cast<std::uint16_t>(month);
    moment.day = static_cast<std::uint16_t>(day);
    return ConvertDate(moment, bug);
}

// Sets only the time fields and always asks for flavor 1. A zone outside -24 to 24 would give an
// invalid record here.
ErisianTime TimeOf(int hour, int minute, int second, int zone = 0) {
    Moment moment;
    moment.hour = static_cast<std::uint16_t>(hour);
    moment.minute = static_cast<std::uint16_t>(minute);
    moment.second = static_cast<std::uint16_t>(second);
    return ComputeErisianTime(moment, static_cast<std::int8_t>(zone), 1);
}

// For formats that must succeed. A failure is recorded with its error but does not end the test,
// and the comparison in the caller then fails too. The default noon lies outside the Thud and is
// valid, so date tests need not supply a time.
std::string Format(std::string_view format, const DiscordianDate& date,
                   const ErisianTime& time = TimeOf(12, 0, 0)) {
    const FormatResult result = FormatDiscordian(format, date, time, 1);
    EXPECT_TRUE(result.ok) << result.error;
    return result.text;
}

struct OrdinalCase {
    std::int32_t day;
    const char* text;
};

class OrdinalTest : public testing::TestWithParam<OrdinalCase> {};

TEST_P(OrdinalTest, TeensTakeTh) {
    DiscordianDate date = DateOf(2023, 1, 1);
    // Overwrites the day on an ordinary date, so each ordinal can be tried without finding a
    // calendar day for it.
    date.DayOfSeason = GetParam().day;
    EXPECT_EQ(Format("%e", date), GetParam().text);
}

// 11, 12 and 13 take "th" in spite of their last digit, while 21, 22 and 23 go back to "st", "nd"
// and "rd". 73 is the last day of a season.
INSTANTIATE_TEST_SUITE_P(Table, OrdinalTest,
                         testing::Values(OrdinalCase{1, "1st"}, OrdinalCase{2, "2nd"},
                                         OrdinalCase{3, "3rd"}, OrdinalCase{4, "4th"},
                                         OrdinalCase{11, "11th"}, OrdinalCase{12, "12th"},
                                         OrdinalCase{13, "13th"}, OrdinalCase{21, "21st"},
                                         OrdinalCase{22, "22nd"}, OrdinalCase{23, "23rd"},
                                         OrdinalCase{50, "50th"}, OrdinalCase{73, "73rd"}));

struct HolydayCase {
    int month;
    int day;
    const char* name;
};

class HolydayNameTest : public testing::TestWithParam<HolydayCase> {};

// The holyday's own name, as the common Discordian calendar tools spell it; the window's
// greetings keep their own spellings (MungDay, guliday, ZARADAY).
TEST_P(HolydayNameTest, NameIsTheHolydays) {
    const DiscordianDate date = DateOf(2023, GetParam().month, GetParam().day);
    ASSERT_TRUE(date.Holyday);
    EXPECT_EQ(Format("%H", date), GetParam().name);
    // On a holyday %N gives no text and lets the rest through.
    EXPECT_EQ(Format("x%Ny", date), "xy");
}

// These are days 5 and 50 of the five seasons. 26 September, for instance, is day 269 of a common
// year, and 269 - 3 * 73 = 50.
INSTANTIATE_TEST_SUITE_P(
    Table, HolydayNameTest,
    testing::Values(HolydayCase{1, 5, "Mungday"}, HolydayCase{2, 19, "Chaoflux"},
                    HolydayCase{3, 19, "Mojoday"}, HolydayCase{5, 3, "Discoflux"},
                    HolydayCase{5, 31, "Syaday"}, HolydayCase{7, 15, "Confuflux"},
                    HolydayCase{8, 12, "Zaraday"}, HolydayCase{9, 26, "Bureflux"},
                    HolydayCase{10, 24, "Maladay"}, HolydayCase{12, 8, "Afflux"}));

TEST(FormatDiscordian, OrdinaryDayHasNoHolydayAndStopsAtN) {
    // 10 July is day 191 of the year: 191 - 2 * 73 = 45 gives the day of the third season, 191 % 5
    // = 1 gives Sweetmorn, and 2023 + 1166 = 3189 gives the year.
    const DiscordianDate date = DateOf(2023, 7, 10);  // Confusion 45
    EXPECT_EQ(Format("%A|%a|%B|%b|%d|%e|%Y|%H|", date),
              "Sweetmorn|SM|Confusion|Cfn|45|45th|3189||");
    EXPECT_EQ(Format("before%Nafter %H", date), "before");
}

TEST(FormatDiscordian, StTibsDayReplacesTheSpanWithItsName) {
    for (const bool bug : {false, true}) {
        const DiscordianDate date = DateOf(2024, 2, 29, bug);
        // %N ends the text here as on an ordinary day, so St. Tib's Day does not count as a
        // holyday; otherwise a trailing space would follow the year.
        EXPECT_EQ(Format("%{%A, the %e of %B%}, %Y%N %H", date), "St. Tibs' Day, 3190");
        // Outside a span both weekday conversions give the name of the day. Season, day number and
        // holyday are empty, and only the year keeps its value.
        EXPECT_EQ(Format("%A|%a|%B|%b|%d|%e|%Y|%H", date), "St. Tibs' Day|St. Tibs' Day|||||3190|");
        // The %N inside the replaced span has no effect, for the closing ">" is still written.
        EXPECT_EQ(Format("<%{%d %N %}>", date), "<St. Tibs' Day>");
    }
}

TEST(FormatDiscordian, ErisianConversions) {
    const DiscordianDate date = DateOf(2023, 7, 10);
    // 06:40 UTC is n = 77, or 3 * 23 + 8. %h stays unpadded while %m and %s take two digits, and
    // the Thud shows up only through %U, not in %T.
    EXPECT_EQ(Format("%T|%h|%m|%s|%U", date, TimeOf(6, 40, 10)), "0:03:08 (1)|0|03|08|THUD");
    EXPECT_EQ(Format("%T|%h|%m|%s|%U", date, TimeOf(8, 47, 35, 1)), "6:04:02 (1)|6|04|02|");
    EXPECT_EQ(Format("%T|%U", date, TimeOf(7, 18, 59)), "0:05:00 (1)|THUD");
    EXPECT_EQ(Format("%T|%U", date, TimeOf(5, 22, 59)), "265:04:04 (1)|");
}

TEST(FormatDiscordian, PlainTextAndEscapesPassThrough) {
    const DiscordianDate date = DateOf(2023, 7, 10);
    // The last two bytes are one UTF-8 character and must come through unchanged.
    EXPECT_EQ(Format("a%nb%tc%%d \xC3\xA9", date), "a\nb\tc%d \xC3\xA9");
    EXPECT_EQ(Format("", date), "");
}

TEST(FormatDiscordian, AnUnsupportedFlavorHasNoTimeButADate) {
    const DiscordianDate date = DateOf(2023, 7, 10);
    const ErisianTime none;  // as ComputeErisianTime leaves it for flavor 2
    const FormatResult withTime = FormatDiscordian("%A %h", date, none, 2);
    EXPECT_FALSE(withTime.ok);
    // formatFault tells the two kinds of failure apart: this format is well formed, and only the
    // time it asks for is missing.
    EXPECT_FALSE(withTime.formatFault);
    EXPECT_EQ(withTime.error, "no Erisian time for flavor 2 (only flavor 1 is known)");
    // The invalid time record does no harm as long as no conversion needs it.
    const FormatResult dateOnly = FormatDiscordian("%A", date, none, 2);
    EXPECT_TRUE(dateOnly.ok);
    EXPECT_EQ(dateOnly.text, "Sweetmorn");
}

// Whole formats on chosen days and times, each row with the text it must give.
struct FormatRow {
    // Becomes the last part of the test's name, so it must be unique in the table and use only
    // characters that GoogleTest accepts there.
    const char* name;
    int year, month, day;
    bool bug;
    int hour, minute, second, zone;
    const char* format;
    const char* text;
};

void PrintTo(const FormatRow& row, std::ostream* os) {
    *os << row.name;
}

class FormatRows : public testing::TestWithParam<FormatRow> {};

TEST_P(FormatRows, GiveExactlyThisText) {
    const FormatRow& row = GetParam();
    EXPECT_EQ(Format(row.format, DateOf(row.year, row.month, row.day, row.bug),
                     TimeOf(row.hour, row.minute, row.second, row.zone)),
              row.text);
}

const char* const Fields = "%A|%a|%B|%b|%d|%e|%Y|%H";
// The ": %H" after %N appears on holydays only; on other days the text ends after the year.
const char* const Span = "%{%A, the %e of %B%}, %Y%N: %H";

// The year rows add 1166, so 1800 gives 2966 and 2400 gives 3566. 07:18:59 and 07:19:30 are the
// last Thud minute and the first one after it, where the hour jumps from 0 to 1.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatRows,
    testing::Values(
        FormatRow{"CommonDaySpan", 2023, 7, 10, false, 12, 0, 0, 0, Span,
                  "Sweetmorn, the 45th of Confusion, 3189"},
        FormatRow{"Holyday", 2024, 9, 26, false, 12, 0, 0, 0, Fields,
                  "Prickle-Prickle|PP|Bureaucracy|Bcy|50|50th|3190|Bureflux"},
        FormatRow{"HolydaySpan", 2024, 1, 5, false, 12, 0, 0, 0, Span,
                  "Setting Orange, the 5th of Chaos, 3190: Mungday"},
        // Years divisible by 400 keep their leap day.
        FormatRow{"StTibs2000", 2000, 2, 29, false, 12, 0, 0, 0, Span, "St. Tibs' Day, 3166"},
        FormatRow{"StTibs2400", 2400, 2, 29, false, 12, 0, 0, 0, Span, "St. Tibs' Day, 3566"},
        FormatRow{"LastDayOfYear", 2024, 12, 31, false, 12, 0, 0, 0, Fields,
                  "Setting Orange|SO|The Aftermath|Afm|73|73rd|3190|"},
        FormatRow{"LastDayOfYearBug", 2024, 12, 31, true, 12, 0, 0, 0, "%A", "Sweetmorn"},
        FormatRow{"BeforeNineteenHundred", 1800, 3, 1, false, 12, 0, 0, 0, "%B %d %Y",
                  "Chaos 60 2966"},
        FormatRow{"LastThudMinute", 2023, 7, 10, false, 7, 18, 59, 0, "%T|%h|%m|%s|%U",
                  "0:05:00 (1)|0|05|00|THUD"},
        FormatRow{"FirstHourAfterThud", 2023, 7, 10, false, 7, 19, 30, 0, "%T|%h|%m|%s|%U",
                  "1:01:02 (1)|1|01|02|"}),
    [](const testing::TestParamInfo<FormatRow>& info) { return std::string(info.param.name); });

struct BadFormat {
    const char* format;
    const char* error;
};

class BadFormatTest : public testing::TestWithParam<BadFormat> {};

// Wrong on one day means wrong on every day, St. Tib's Day and holydays among them.
TEST_P(BadFormatTest, FailsOnEveryDayOfALeapYear) {
    const ErisianTime time = TimeOf(12, 0, 0);
    int failures = 0;
    for (int month = 1; month <= 12; ++month) {
        // February has 29 days, which brings St. Tib's Day into the loop.
        static constexpr int Days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        for (int day = 1; day <= Days[month - 1]; ++day) {
            const FormatResult result =
                FormatDiscordian(GetParam().format, DateOf(2024, month, day), time, 1);
            EXPECT_FALSE(result.ok) << month << "-" << day;
            EXPECT_TRUE(result.formatFault);
            EXPECT_EQ(result.error, GetParam().error) << month << "-" << day;
            EXPECT_EQ(result.text, "");
            failures += result.ok ? 0 : 1;
        }
    }
    // Proves that the loops really visited each day of the leap year, because a loop that ran too
    // few times would otherwise pass.
    EXPECT_EQ(failures, 366);
}

// The whole format is judged, including parts that would give no output: "%N%\xC3\xA9" fails on
// ordinary days although %N would stop the text first, and "%{%z%}" fails on St. Tib's Day
// although the span would be replaced. The message quotes a multi-byte character whole, not just
// its first byte.
INSTANTIATE_TEST_SUITE_P(
    Table, BadFormatTest,
    testing::Values(BadFormat{"%q", "unknown conversion '%q' in the format"},
                    BadFormat{"%X", "unknown conversion '%X' in the format"},
                    BadFormat{"%.", "unknown conversion '%.' in the format"},
                    BadFormat{"%N%\xC3\xA9", "unknown conversion '%\xC3\xA9' in the format"},
                    BadFormat{"100%", "the format ends in a lone '%'"},
                    BadFormat{"%{%A", "'%{' without a '%}' after it"},
                    BadFormat{"%A%}", "'%}' without a '%{' before it"},
                    BadFormat{"%{%{%A%}%}", "'%{' inside another '%{ ... %}' span"},
                    BadFormat{"%{%z%}", "unknown conversion '%z' in the format"}));

}  // namespace
}  // namespace quarn
