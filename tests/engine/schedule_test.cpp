/*
 * Checks calendar arithmetic, the prediction of the next change in Erisian time, and the next
 * local midnight. A moment is a local clock time with its zone passed beside it, and predictions
 * come back on the scale of LocalMilliseconds, so subtracting the moment's own value gives the
 * wait. The case tables hold expected waits worked out by hand. The sweep over a day instead
 * compares the prediction with ComputeErisianTime second by second, so it proves that the two
 * agree, not that either is right by itself.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <tuple>
#include <vector>

#include "engine/quarn_date.h"
#include "engine/quarn_quarn.h"
#include "engine/quarn_schedule.h"
#include "tests/support/test_clock.h"

namespace quarn {
namespace {

using test::MakeMoment;

struct CivilCase {
    int year;
    unsigned month;
    unsigned day;
    std::int64_t days;  // GNU date: $(( $(TZ=UTC date -d YYYY-MM-DD +%s) / 86400 ))
};

class DaysFromCivilTable : public testing::TestWithParam<CivilCase> {};

TEST_P(DaysFromCivilTable, CountsDaysFromTheEpoch) {
    const CivilCase& c = GetParam();
    EXPECT_EQ(DaysFromCivil(c.year, c.month, c.day), c.days);
}

// Neighbouring dates pin the leap rule: 28 February and 1 March 1900 are one day apart, while in
// 2000 the 29th lies between them and has a number of its own. Dates before 1970 must come out
// negative, so 31 December 1969 is -1.
INSTANTIATE_TEST_SUITE_P(
    Calendar, DaysFromCivilTable,
    testing::Values(CivilCase{1970, 1, 1, 0}, CivilCase{1969, 12, 31, -1},
                    CivilCase{1900, 2, 28, -25509}, CivilCase{1900, 3, 1, -25508},  // 1900 not leap
                    CivilCase{2000, 2, 29, 11016}, CivilCase{2000, 3, 1, 11017},    // 2000 leap
                    CivilCase{2024, 2, 29, 19782}, CivilCase{2100, 3, 1, 47541},
                    CivilCase{1600, 1, 1, -135140}, CivilCase{1583, 10, 15, -141062},
                    CivilCase{1, 1, 1, -719162}, CivilCase{9999, 12, 31, 2932896}));

TEST(Schedule, LocalMillisecondsCountFromTheEpoch) {
    EXPECT_EQ(LocalMilliseconds(MakeMoment(1970, 1, 1, 0, 0, 0)), 0);
    // The table above gives this date as day 19782, and 19782 * 86,400,000 is this value.
    EXPECT_EQ(LocalMilliseconds(MakeMoment(2024, 2, 29, 0, 0, 0)), 1'709'164'800'000);
    // The time of day adds 45,296 seconds and 789 milliseconds, so 45,296,789 in all.
    EXPECT_EQ(LocalMilliseconds(MakeMoment(2024, 2, 29, 12, 34, 56, 789)),
              1'709'164'800'000 + ((12 * 60 + 34) * 60 + 56) * 1000 + 789);
}

// The name becomes part of the GoogleTest name, so it must be unique and made of letters and
// digits. An empty afterMs means that no change may be predicted.
struct ChangeCase {
    const char* name;
    Moment shown;
    int zone;
    int flavor;
    std::optional<std::int64_t> afterMs;  // from shown to the next change
};

class NextChange : public testing::TestWithParam<ChangeCase> {};

TEST_P(NextChange, ComesAtTheBoundary) {
    const ChangeCase& c = GetParam();
    const auto next = NextErisianChange(c.shown, static_cast<std::int8_t>(c.zone),
                                        static_cast<std::uint8_t>(c.flavor));
    // Return here, because neither optional may be dereferenced when it is empty.
    if (!c.afterMs) {
        EXPECT_FALSE(next);
        return;
    }
    ASSERT_TRUE(next);
    EXPECT_EQ(*next - LocalMilliseconds(c.shown), *c.afterMs);
}

// Outside THUD the wait is what is left of a 12-second step: at 56 seconds, 56 % 12 is 8, which
// leaves 4000 ms. A moment exactly on a boundary gets the following one, 12000 ms away, never 0.
// In THUD the step is the whole minute, so 30 seconds past leaves 30000 ms, where a 12-second step
// would leave 6000.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextChange,
    testing::Values(
        // Outside THUD the second is the real second over 12.
        ChangeCase{"midSecond", MakeMoment(2024, 5, 23, 12, 34, 56), 1, 1, 4000},
        ChangeCase{"withFraction", MakeMoment(2024, 5, 23, 12, 34, 56, 250), 1, 1, 3750},
        ChangeCase{"onBoundary", MakeMoment(2024, 5, 23, 12, 34, 0), 1, 1, 12000},
        ChangeCase{"lastMillisecond", MakeMoment(2024, 5, 23, 12, 34, 11, 999), 1, 1, 1},
        ChangeCase{"intoNextMinute", MakeMoment(2024, 5, 23, 12, 34, 48), 1, 1, 12000},
        // 06:00 UTC is THUD: a second lasts a minute.
        ChangeCase{"thud", MakeMoment(2024, 1, 5, 7, 0, 30), 1, 1, 30000},
        // 07:18 UTC, THUD's last minute; 07:19 is hour 1.
        ChangeCase{"thudEnds", MakeMoment(2024, 1, 5, 8, 18, 10), 1, 1, 50000},
        // 05:22:48 UTC is hour 265; THUD starts at 05:23:00.
        ChangeCase{"thudStarts", MakeMoment(2024, 1, 5, 6, 22, 48), 1, 1, 12000},
        ChangeCase{"westOfUtc", MakeMoment(2024, 1, 5, 2, 30, 0), -5, 1, 12000},
        ChangeCase{"flavorTwo", MakeMoment(2024, 1, 5, 2, 30, 0), 0, 2, std::nullopt},
        ChangeCase{"zoneUnset", MakeMoment(2024, 1, 5, 2, 30, 0), 127, 1, std::nullopt}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

// For every second of a day: the Erisian time stays as it is until the predicted moment and
// differs there, as the engine computes it.
class EveryChange : public testing::TestWithParam<int> {};

TEST_P(EveryChange, IsPredictedAndNothingElse) {
    const auto zone = static_cast<std::int8_t>(GetParam());
    constexpr int Day = 86400;
    // One entry for each second of the day. The tuple holds no date, which lets the day be treated
    // as a ring.
    std::vector<std::tuple<bool, int, int, int>> shown(Day);
    for (int t = 0; t < Day; ++t) {
        const ErisianTime time = ComputeErisianTime(
            MakeMoment(2024, 6, 1, static_cast<unsigned>(t / 3600),
                       static_cast<unsigned>(t / 60 % 60), static_cast<unsigned>(t % 60)),
            zone, 1);
        ASSERT_TRUE(time.Valid);
        shown[static_cast<std::size_t>(t)] = {time.Thud, time.Hour, time.Minute, time.Second};
    }
    // A change predicted from the day's last seconds can land on 86400, which wraps to entry 0.
    const auto at = [&](int t) { return shown[static_cast<std::size_t>(t % Day)]; };
    int changes = 0;
    for (int t = 0; t < Day; ++t) {
        const Moment moment =
            MakeMoment(2024, 6, 1, static_cast<unsigned>(t / 3600),
                       static_cast<unsigned>(t / 60 % 60), static_cast<unsigned>(t % 60));
        const auto next = NextErisianChange(moment, zone, 1);
        ASSERT_TRUE(next);
        const std::int64_t after = *next - LocalMilliseconds(moment);
        // The division below would drop a fraction of a second and hide a wrong prediction.
        ASSERT_EQ(after % 1000, 0) << t;
        const int change = t + static_cast<int>(after / 1000);
        // This also keeps a prediction before the start of the day from giving at() a negative
        // index.
        ASSERT_GT(change, t);
        // From a boundary outside THUD the change is at t + 12, so the eleven seconds between are
        // compared.
        for (int u = t + 1; u < change; ++u)
            ASSERT_EQ(at(u), at(t)) << "change missed after second " << t << " at " << u;
        ASSERT_NE(at(change), at(t)) << "no change at " << change << " after " << t;
        // Counted from the computed times, not from the predictions. The last second is compared
        // with second 0, so a change at midnight counts once. The total is 6736 in each zone,
        // since an offset only rotates the day.
        if (at(t + 1) != at(t))
            ++changes;
    }
    // 116 minutes of THUD with one change each, 1324 minutes with five.
    EXPECT_EQ(changes, 116 + 1324 * 5);
}

// Offsets of -24 and 24 hours move the date but not the UTC time of day, so they must give the
// same pattern as 0.
INSTANTIATE_TEST_SUITE_P(Zones, EveryChange, testing::Values(-24, -12, -5, 0, 1, 12, 24));

TEST(Schedule, MidnightIsTheNextLocalDay) {
    EXPECT_EQ(NextMidnight(MakeMoment(2024, 2, 28, 23, 59, 59, 999)),
              LocalMilliseconds(MakeMoment(2024, 2, 29, 0, 0, 0)));
    // Midnight itself yields the following midnight, a full day later, so a caller that waits for
    // the result never gets a wait of zero.
    EXPECT_EQ(NextMidnight(MakeMoment(2024, 2, 29, 0, 0, 0)),
              LocalMilliseconds(MakeMoment(2024, 3, 1, 0, 0, 0)));
    EXPECT_EQ(NextMidnight(MakeMoment(2024, 12, 31, 12, 0, 0)),
              LocalMilliseconds(MakeMoment(2025, 1, 1, 0, 0, 0)));
}

}  // namespace
}  // namespace quarn
