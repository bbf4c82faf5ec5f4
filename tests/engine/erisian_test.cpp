/*
 * Checks how a local time of day and a zone become an Erisian time, and how that record becomes
 * text. ComputeUtcHour takes the zone off the local hour, CountMinutes turns the UTC time into
 * minutes since 05:23, and ComputeErisianTime yields a record whose Thud flag marks the first 116
 * of those minutes. Tables pin worked moments, while loops over zones and minutes confirm that the
 * day is covered without gaps or repeats. Bad zones, times and flavors must give an invalid,
 * zeroed record and an error text. The last tests feed hand-made records and strings straight to
 * the text helpers.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <utility>

#include "engine/quarn_date.h"
#include "engine/quarn_quarn.h"
#include "tests/support/test_clock.h"

namespace quarn {
namespace {

// The date is fixed because the cases vary only the time of day. There is no range check here, so
// a case can also ask for hour 24 or second 60.
Moment At(int hour, int minute, int second) {
    return test::MakeMoment(2024, 6, 1, static_cast<unsigned>(hour), static_cast<unsigned>(minute),
                            static_cast<unsigned>(second));
}

// One local time with the result of each stage. For 08:47:35 in zone 1 the UTC hour is 7 and n is
// 144; 144 - 115 = 29 then gives hour 29 / 5 + 1 = 6, minute 29 % 5 = 4 and second 35 / 12 = 2.
struct TimeCase {
    int zone;
    int hour, minute, second;
    int n;
    int utcHour;
    ErisianTime expected;
    std::string_view text;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of its
// type. Without it a failing case would be reported as raw bytes.
void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << c.hour << ":" << c.minute << ":" << c.second << " zone " << c.zone;
}

class TimeExamples : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeExamples, ComputeAndFormat) {
    const TimeCase& c = GetParam();
    const auto zone = static_cast<std::int8_t>(c.zone);
    EXPECT_EQ(ComputeUtcHour(c.zone, c.hour), c.utcHour);
    // Takes the UTC hour from the table, not from the call above, so an error in one stage does
    // not spread into the check of the next.
    EXPECT_EQ(CountMinutes(c.utcHour, c.minute), c.n);

    const ErisianTime result = ComputeErisianTime(At(c.hour, c.minute, c.second), zone, 1);
    EXPECT_TRUE(result.Valid);
    EXPECT_EQ(result.Thud, c.expected.Thud);
    EXPECT_EQ(result.Hour, c.expected.Hour);
    EXPECT_EQ(result.Minute, c.expected.Minute);
    EXPECT_EQ(result.Second, c.expected.Second);

    EXPECT_EQ(FormatErisianTime(At(c.hour, c.minute, c.second), zone, 1).view(), c.text);
}

// Inside the Thud the count is split by 23: n = 77 is 3 * 23 + 8, shown as 0:03:08, and n = 115 is
// 5 * 23 + 0, the last Thud minute. The rows at 07:18 and 07:19 stand on both sides of the switch
// to five-minute hours, and those at 05:23 and 05:22 at both ends of the day.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, TimeExamples,
    ::testing::Values(
        TimeCase{0, 5, 23, 0, 0, 5, {true, true, 0, 0, 0}, "0:00:00 (1) (THUD!)"},
        TimeCase{0, 6, 40, 10, 77, 6, {true, true, 0, 3, 8}, "0:03:08 (1) (THUD!)"},
        TimeCase{0, 7, 17, 0, 114, 7, {true, true, 0, 4, 22}, "0:04:22 (1) (THUD!)"},
        TimeCase{0, 7, 18, 0, 115, 7, {true, true, 0, 5, 0}, "0:05:00 (1) (THUD!)"},
        TimeCase{0, 7, 19, 30, 116, 7, {true, false, 1, 1, 2}, "1:01:02 (1) (no thud)"},
        TimeCase{0, 7, 23, 0, 120, 7, {true, false, 2, 0, 0}, "2:00:00 (1) (no thud)"},
        TimeCase{1, 8, 47, 35, 144, 7, {true, false, 6, 4, 2}, "6:04:02 (1) (no thud)"},
        TimeCase{0, 0, 0, 0, 1117, 0, {true, false, 201, 2, 0}, "201:02:00 (1) (no thud)"},
        TimeCase{0, 5, 22, 59, 1439, 5, {true, false, 265, 4, 4}, "265:04:04 (1) (no thud)"}));

// Zones 24 and -24 shift by a whole day, so their rows repeat the results of zone 0. Negative
// zones can carry the hour past midnight: 23:59 in zone -12 is 35 - 24 = 11:59 UTC, which makes n
// = 396.
INSTANTIATE_TEST_SUITE_P(
    Zones, TimeExamples,
    ::testing::Values(
        TimeCase{-5, 2, 30, 0, 127, 7, {true, false, 3, 2, 0}, "3:02:00 (1) (no thud)"},
        TimeCase{12, 3, 0, 0, 577, 15, {true, false, 93, 2, 0}, "93:02:00 (1) (no thud)"},
        TimeCase{-12, 23, 59, 59, 396, 11, {true, false, 57, 1, 4}, "57:01:04 (1) (no thud)"},
        // A zone ahead by more than the local hour wraps to the UTC day before.
        TimeCase{12, 5, 23, 0, 720, 17, {true, false, 122, 0, 0}, "122:00:00 (1) (no thud)"},
        TimeCase{24, 5, 23, 0, 0, 5, {true, true, 0, 0, 0}, "0:00:00 (1) (THUD!)"},
        TimeCase{-24, 5, 22, 59, 1439, 5, {true, false, 265, 4, 4}, "265:04:04 (1) (no thud)"},
        TimeCase{24, 23, 59, 0, 1116, 23, {true, false, 201, 1, 0}, "201:01:00 (1) (no thud)"},
        TimeCase{-24, 0, 0, 0, 1117, 0, {true, false, 201, 2, 0}, "201:02:00 (1) (no thud)"}));

TEST(UtcHour, IsLocalHourMinusZoneModulo24ForEveryZone) {
    for (int zone = -24; zone <= 24; ++zone) {
        for (int hour = 0; hour < 24; ++hour) {
            // The C++ remainder keeps the sign of its left operand, hence the added 24 and the
            // second reduction: hour 0 in zone 5 gives -5, then 19.
            const int expected = ((hour - zone) % 24 + 24) % 24;
            ASSERT_EQ(ComputeUtcHour(zone, hour), expected) << zone << " " << hour;
        }
    }
    for (int hour = 0; hour < 24; ++hour) {
        EXPECT_EQ(ComputeUtcHour(24, hour), hour);
        EXPECT_EQ(ComputeUtcHour(-24, hour), hour);
    }
}

// Walked minute by minute from 05:23 UTC, which counts 0, round the whole day.
TEST(CountMinutes, MinutesSinceTheDayStartForEveryMinute) {
    int hour = 5;
    int minute = 23;
    for (int expected = 0; expected < 1440; ++expected) {
        ASSERT_EQ(CountMinutes(hour, minute), expected) << hour << ":" << minute;
        // The hour moves only when the minute rolls over, and wraps at 24: 23:59 counts 1116 and
        // 00:00 follows with 1117.
        if (++minute == 60) {
            minute = 0;
            hour = (hour + 1) % 24;
        }
    }
}

// At 06:40 UTC n is 77, so the record stays at 3 and 8 for the whole real minute. Seconds 11 and
// 12 are included because outside the Thud the shown second would change between them.
TEST(Thud, RealSecondsChangeNothingInside) {
    for (const int second : {0, 11, 12, 59}) {
        const ErisianTime t = ComputeErisianTime(At(6, 40, second), 0, 1);
        EXPECT_TRUE(t.Thud);
        EXPECT_EQ(t.Minute, 3);
        EXPECT_EQ(t.Second, 8);
    }
}

// Integer division gives the values 0 to 4: real seconds 0 to 11 show 0, and 48 to 59 show 4.
TEST(Seconds, TwelveRealSecondsEachOutsideThud) {
    for (int second = 0; second < 60; ++second) {
        const ErisianTime t = ComputeErisianTime(At(12, 0, second), 0, 1);
        EXPECT_FALSE(t.Thud);
        EXPECT_EQ(t.Second, second / 12) << second;
    }
}

// Every real minute of the day, in every zone the computation is correct for.
TEST(WholeDay, EveryMinuteInEveryZone) {
    for (int zone = -24; zone <= 24; ++zone) {
        SCOPED_TRACE(zone);
        int thudMinutes = 0;
        std::map<std::pair<int, int>, int> shown;  // (hour, minute) -> real minutes
        // Counts how often each n turns up. With 1440 local minutes and 1440 slots, a one in every
        // slot means that the zone only shifts the day and neither drops nor doubles a minute.
        std::array<int, 1440> seenN{};
        for (int hour = 0; hour < 24; ++hour) {
            for (int minute = 0; minute < 60; ++minute) {
                const ErisianTime t =
                    ComputeErisianTime(At(hour, minute, 30), static_cast<std::int8_t>(zone), 1);
                ASSERT_TRUE(t.Valid);
                const int n = CountMinutes(ComputeUtcHour(zone, hour), minute);
                // These two must be ASSERTs: n indexes seenN below, and going on with a value out
                // of range would write outside the array.
                ASSERT_GE(n, 0);
                ASSERT_LT(n, 1440);
                ++seenN[static_cast<std::size_t>(n)];
                if (t.Thud) {
                    ++thudMinutes;
                    EXPECT_EQ(t.Hour, 0);
                    EXPECT_LE(t.Minute, 5);
                    EXPECT_LE(t.Second, 22);
                    // The last Thud minute, n = 115, is exactly 5 * 23, so minute 5 occurs with
                    // second 0 alone.
                    if (t.Minute == 5) {
                        EXPECT_EQ(t.Second, 0);
                    }
                } else {
                    EXPECT_GE(t.Hour, 1);
                    EXPECT_LE(t.Hour, 265);
                    EXPECT_LE(t.Minute, 4);
                    // The loop always passes real second 30, and 30 / 12 = 2. In the Thud branch
                    // the second comes from n instead.
                    EXPECT_EQ(t.Second, 2);
                    ++shown[{t.Hour, t.Minute}];
                }
            }
        }
        EXPECT_EQ(thudMinutes, 116);
        EXPECT_EQ(std::count(seenN.begin(), seenN.end(), 1), 1440);
        // Hour 1 starts at minute 1, because n = 115, which would be 1:00, still belongs to the
        // Thud. The lookup uses count, since operator[] would insert the missing pair and upset
        // the size check below.
        EXPECT_EQ(shown.count({1, 0}), 0U);
        for (int minute = 1; minute <= 4; ++minute) {
            // The extra parentheses keep the preprocessor from splitting the macro argument at the
            // comma inside the braces.
            EXPECT_EQ((shown[{1, minute}]), 1);
        }
        for (int hour = 2; hour <= 265; ++hour) {
            for (int minute = 0; minute <= 4; ++minute) {
                EXPECT_EQ((shown[{hour, minute}]), 1) << hour << ":" << minute;
            }
        }
        // Four minutes in hour 1 and five in each of the 264 hours from 2 to 265 make 1324, which
        // is 1440 less the 116 Thud minutes. A pair outside the expected ranges would raise the
        // size.
        EXPECT_EQ(shown.size(), 4U + 264U * 5U);
    }
}

// Zones outside -24..24 give a time without meaning: refused like an unsupported flavor.
class BadZone : public ::testing::TestWithParam<int> {};

TEST_P(BadZone, GivesInvalidRecord) {
    // Every value in the list fits in eight signed bits, so the cast keeps it and the error text
    // can be compared with the uncast parameter.
    const auto zone = static_cast<std::int8_t>(GetParam());
    const ErisianTime result = ComputeErisianTime(At(12, 0, 0), zone, 1);
    EXPECT_FALSE(result.Valid);
    EXPECT_FALSE(result.Thud);
    EXPECT_EQ(result.Hour, 0);
    EXPECT_EQ(result.Minute, 0);
    EXPECT_EQ(result.Second, 0);

    const auto text = FormatErisianTime(At(12, 0, 0), zone, 1);
    EXPECT_EQ(text.view(), "Invalid time zone (" + std::to_string(GetParam()) + ")");
}

INSTANTIATE_TEST_SUITE_P(OutsideRange, BadZone, ::testing::Values(25, -25, 127, -128, 100));

TEST(BadZone, LongestTextFits) {
    EXPECT_EQ(FormatErisianTime(At(12, 0, 0), -128, 1).view(), "Invalid time zone (-128)");
}

// A supplied moment that is no time of day would count minutes past the day's end and give an
// hour beyond 265: refused.
struct NoTimeOfDay {
    int hour, minute, second;
};

void PrintTo(const NoTimeOfDay& c, std::ostream* os) {
    *os << c.hour << ":" << c.minute << ":" << c.second;
}

class BadTimeOfDay : public ::testing::TestWithParam<NoTimeOfDay> {};

TEST_P(BadTimeOfDay, GivesInvalidRecordAndText) {
    const NoTimeOfDay& c = GetParam();
    // The supplied hour itself is judged, not the one left after the zone is applied: hour 24 in
    // zone 5 would come out as an ordinary 19 UTC, yet it must be refused.
    for (const int zone : {0, 5, -12, 24}) {
        const ErisianTime result =
            ComputeErisianTime(At(c.hour, c.minute, c.second), static_cast<std::int8_t>(zone), 1);
        EXPECT_FALSE(result.Valid) << "zone " << zone;
        EXPECT_FALSE(result.Thud);
        EXPECT_EQ(result.Hour, 0);
        EXPECT_EQ(result.Minute, 0);
        EXPECT_EQ(result.Second, 0);
        EXPECT_EQ(
            FormatErisianTime(At(c.hour, c.minute, c.second), static_cast<std::int8_t>(zone), 1)
                .view(),
            "Invalid time of day");
    }
}

// Holds the first value past each limit, hour 24, minute 60 and second 60, and goes up to 65535,
// the largest value of a 16-bit field.
INSTANTIATE_TEST_SUITE_P(OutsideTheDay, BadTimeOfDay,
                         ::testing::Values(NoTimeOfDay{24, 0, 0}, NoTimeOfDay{512, 30, 0},
                                           NoTimeOfDay{65535, 0, 0}, NoTimeOfDay{12, 60, 0},
                                           NoTimeOfDay{5, 23, 60}, NoTimeOfDay{23, 59, 65535}));

class BadFlavor : public ::testing::TestWithParam<int> {};

TEST_P(BadFlavor, GivesInvalidRecord) {
    const auto flavor = static_cast<std::uint8_t>(GetParam());
    // The time and zone -5 are both acceptable, so the flavor alone causes the refusal.
    const ErisianTime result = ComputeErisianTime(At(5, 23, 0), -5, flavor);
    EXPECT_FALSE(result.Valid);
    EXPECT_FALSE(result.Thud);
    EXPECT_EQ(result.Hour, 0);
    EXPECT_EQ(result.Minute, 0);
    EXPECT_EQ(result.Second, 0);

    EXPECT_EQ(FormatErisianTime(At(5, 23, 0), -5, flavor).view(),
              "Unsupported flavor (" + std::to_string(GetParam()) + ")");
    // The flavor is judged first, even when the zone is bad too.
    EXPECT_EQ(FormatErisianTime(At(5, 23, 0), ZoneUnset, flavor).view(),
              "Unsupported flavor (" + std::to_string(GetParam()) + ")");
}

INSTANTIATE_TEST_SUITE_P(OtherThanOne, BadFlavor, ::testing::Values(0, 2, 255));

TEST(BadFlavor, LongestTextHas24Characters) {
    EXPECT_EQ(FormatErisianTime(At(12, 0, 0), 0, 255).size(), 24U);
}

struct LineCase {
    ErisianTime time;
    int flavor;
    std::string_view line;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.line;
}

class TimeLines : public ::testing::TestWithParam<LineCase> {};

// The hour as it is, minute and second in two digits, the flavor in brackets, no THUD mark.
TEST_P(TimeLines, ReadAsBothWindowsShowThem) {
    const LineCase& c = GetParam();
    EXPECT_EQ(ErisianTimeLine(c.time, static_cast<std::uint8_t>(c.flavor)).view(), c.line);
}

// Records are built by hand, some with values that the computation does not give, such as 0:05:22
// or 7:10:59. The line prints what it gets, even with flavor 255, and does no range check.
INSTANTIATE_TEST_SUITE_P(Lines, TimeLines,
                         ::testing::Values(LineCase{{true, true, 0, 0, 0}, 1, "0:00:00 (1)"},
                                           LineCase{{true, true, 0, 5, 22}, 1, "0:05:22 (1)"},
                                           LineCase{{true, false, 6, 4, 2}, 1, "6:04:02 (1)"},
                                           LineCase{{true, false, 52, 1, 4}, 1, "52:01:04 (1)"},
                                           LineCase{{true, false, 265, 4, 4}, 1, "265:04:04 (1)"},
                                           LineCase{
                                               {true, false, 7, 10, 59}, 255, "7:10:59 (255)"}));

// The main window's line: a space before the time line, or before its error text.
TEST(WindowTimeLine, TheTimeOrTheError) {
    EXPECT_EQ(WindowTimeLine({true, false, 6, 4, 2}, 1).view(), " 6:04:02 (1)");
    EXPECT_EQ(WindowTimeLine({true, true, 0, 5, 22}, 1).view(), " 0:05:22 (1)");
    // A default record is not valid, which selects the error text.
    EXPECT_EQ(WindowTimeLine(ErisianTime{}, 1).view(), " QUARN ERROR. Please turn yourself off.");
}

struct PadCase {
    std::string_view in;
    std::string_view out;
};

void PrintTo(const PadCase& c, std::ostream* os) {
    *os << '"' << c.in << '"';
}

class PadTwoDigitsTest : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadTwoDigitsTest, PadsOneDigitAndCutsAtSix) {
    EXPECT_EQ(PadTwoDigits(GetParam().in).view(), GetParam().out);
}

// A zero goes in front of anything shorter than two characters, so the empty text becomes "0" and
// not "00". Longer text stays as it is up to six characters, and the seventh is dropped.
INSTANTIATE_TEST_SUITE_P(Cases, PadTwoDigitsTest,
                         ::testing::Values(PadCase{"", "0"}, PadCase{"5", "05"}, PadCase{"0", "00"},
                                           PadCase{"12", "12"}, PadCase{"123", "123"},
                                           PadCase{"123456", "123456"},
                                           PadCase{"1234567", "123456"}));

}  // namespace
}  // namespace quarn
