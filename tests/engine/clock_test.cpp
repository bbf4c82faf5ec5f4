// The system clock: the local time of the zone in force, field by field.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include "tests/support/scoped_tz.h"
#endif

#include "engine/quarn_clock.h"
#include "engine/quarn_schedule.h"

namespace quarn {
namespace {

std::int64_t UtcNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Seconds east of UTC of the zone in force now, as the system states it.
std::int64_t OffsetInForce() {
#ifdef _WIN32
    TIME_ZONE_INFORMATION zone{};
    const DWORD status = ::GetTimeZoneInformation(&zone);
    LONG bias = zone.Bias;
    if (status == TIME_ZONE_ID_DAYLIGHT) {
        bias += zone.DaylightBias;
    } else if (status == TIME_ZONE_ID_STANDARD) {
        bias += zone.StandardBias;
    }
    return -std::int64_t{bias} * 60;
#else
    const std::time_t now = std::time(nullptr);
    tzset();
    tm local{};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
#endif
}

// The moment read back as seconds since the epoch, UTC, with the given offset taken off.
std::int64_t AsUtc(const Moment& m, std::int64_t offset) {
    return DaysFromCivil(m.year, m.month, m.day) * 86400 + m.hour * 3600 + m.minute * 60 +
           m.second - offset;
}

void ExpectNowInZone(std::int64_t offset) {
    const std::int64_t before = UtcNow();
    const Moment m = SystemClock();
    const std::int64_t after = UtcNow();

    ASSERT_GE(m.month, 1);
    ASSERT_LE(m.month, 12);
    EXPECT_GE(m.day, 1);
    EXPECT_LE(m.day, 31);
    EXPECT_LE(m.hour, 23);
    EXPECT_LE(m.minute, 59);
    EXPECT_LE(m.second, 59);
    EXPECT_LE(m.millisecond, 999);
    // 1970-01-01 was a Thursday (4, Sunday being 0).
    EXPECT_EQ(m.dayOfWeek, (DaysFromCivil(m.year, m.month, m.day) % 7 + 11) % 7);
    const std::int64_t read = AsUtc(m, offset);
    EXPECT_GE(read, before - 1);
    EXPECT_LE(read, after);
}

TEST(SystemClock, LocalTimeOfTheZoneInForce) {
    ExpectNowInZone(OffsetInForce());
}

// The offset the clock gives turns its own local time back into UTC.
TEST(SystemUtcOffset, TurnsTheLocalTimeBackIntoUtc) {
    const std::optional<std::int32_t> offset = SystemUtcOffset();
    ASSERT_TRUE(offset.has_value());
    ExpectNowInZone(*offset);
}

// On every system: the offset at the local time now is the offset in force now, but in an
// hour the clocks pass twice, whose first pass (the larger offset, by at most two hours) is
// taken.
TEST(SystemUtcOffsetAt, NowIsTheOffsetInForce) {
    const std::optional<std::int32_t> now = SystemUtcOffset();
    ASSERT_TRUE(now.has_value());
    const std::optional<std::int32_t> at = SystemUtcOffsetAt(SystemClock());
    ASSERT_TRUE(at.has_value());
    if (*at != *now) {
        EXPECT_GT(*at, *now);
        EXPECT_LE(*at - *now, 7200);
    }
}

std::optional<std::int32_t> Kolkata() {
    return 5 * 3600 + 30 * 60;
}
std::optional<std::int32_t> Unknown() {
    return std::nullopt;
}

TEST(ReadUtcOffset, InstalledSourceThenTheSystemsAgain) {
    const UtcOffsetSource before = InstallUtcOffset(&Kolkata);
    EXPECT_EQ(ReadUtcOffset(), std::optional<std::int32_t>(19800));
    EXPECT_EQ(InstallUtcOffset(&Unknown), &Kolkata);
    EXPECT_EQ(ReadUtcOffset(), std::nullopt);
    EXPECT_EQ(InstallUtcOffset(nullptr), &Unknown);
    const std::optional<std::int32_t> offset = ReadUtcOffset();
    ASSERT_TRUE(offset.has_value());
    ExpectNowInZone(*offset);
    InstallUtcOffset(before);
}

#ifndef _WIN32
using test::ScopedTz;

struct RuleCase {
    const char* tz;
    std::int32_t offset;
};

class SystemUtcOffsetUnder : public ::testing::TestWithParam<RuleCase> {};

// Daylight-saving time included: a rule whose summer lasts all year is always one hour ahead
// of its standard time.
TEST_P(SystemUtcOffsetUnder, OffsetInForce) {
    const ScopedTz zone(GetParam().tz);
    EXPECT_EQ(SystemUtcOffset(), std::optional<std::int32_t>(GetParam().offset));
    ExpectNowInZone(GetParam().offset);
}

INSTANTIATE_TEST_SUITE_P(Rules, SystemUtcOffsetUnder,
                         ::testing::Values(RuleCase{"UTC0", 0}, RuleCase{"<+0530>-5:30", 19800},
                                           RuleCase{"<-0330>3:30", -12600},
                                           RuleCase{"EST5EDT,0/0,J365/25", -4 * 3600},
                                           RuleCase{"CET-1CEST,0/0,J365/25", 2 * 3600},
                                           RuleCase{"JST-9", 9 * 3600}));

struct LocalCase {
    const char* name;
    const char* tz;
    Moment local;
    std::int32_t offset;
};

void PrintTo(const LocalCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr Moment At(int year, int month, int day, int hour, int minute, int second) {
    Moment m;
    m.year = static_cast<std::uint16_t>(year);
    m.month = static_cast<std::uint16_t>(month);
    m.day = static_cast<std::uint16_t>(day);
    m.hour = static_cast<std::uint16_t>(hour);
    m.minute = static_cast<std::uint16_t>(minute);
    m.second = static_cast<std::uint16_t>(second);
    return m;
}

class SystemUtcOffsetAtLocal : public ::testing::TestWithParam<LocalCase> {};

// The offset in force at a local date and time, not now. Berlin's clocks go forward at 01:00
// UTC on 31 March 2024 and back at 01:00 UTC on 27 October 2024.
TEST_P(SystemUtcOffsetAtLocal, OffsetInForceThen) {
    const ScopedTz zone(GetParam().tz);
    EXPECT_EQ(SystemUtcOffsetAt(GetParam().local), std::optional<std::int32_t>(GetParam().offset));
}

INSTANTIATE_TEST_SUITE_P(
    Moments, SystemUtcOffsetAtLocal,
    ::testing::Values(
        LocalCase{"BerlinJuly", "Europe/Berlin", At(2024, 7, 15, 12, 0, 0), 7200},
        LocalCase{"BerlinJanuary", "Europe/Berlin", At(2024, 1, 15, 12, 0, 0), 3600},
        LocalCase{"LastWinterSecond", "Europe/Berlin", At(2024, 3, 31, 1, 59, 59), 3600},
        // Skipped: read as the clock showed it before it was put forward.
        LocalCase{"SkippedHourStart", "Europe/Berlin", At(2024, 3, 31, 2, 0, 0), 3600},
        LocalCase{"SkippedHourEnd", "Europe/Berlin", At(2024, 3, 31, 2, 59, 59), 3600},
        LocalCase{"FirstSummerSecond", "Europe/Berlin", At(2024, 3, 31, 3, 0, 0), 7200},
        LocalCase{"SpringNoon", "Europe/Berlin", At(2024, 3, 31, 12, 0, 0), 7200},
        LocalCase{"SpringEve", "Europe/Berlin", At(2024, 3, 30, 23, 0, 0), 3600},
        // Passed twice: its first pass, still in summer time.
        LocalCase{"RepeatedHourStart", "Europe/Berlin", At(2024, 10, 27, 2, 0, 0), 7200},
        LocalCase{"RepeatedHourEnd", "Europe/Berlin", At(2024, 10, 27, 2, 59, 59), 7200},
        LocalCase{"AfterTheRepeatedHour", "Europe/Berlin", At(2024, 10, 27, 3, 0, 0), 3600},
        LocalCase{"AutumnEve", "Europe/Berlin", At(2024, 10, 26, 23, 0, 0), 7200},
        // Local mean time before the zones: 0:53:28.
        LocalCase{"Berlin1601", "Europe/Berlin", At(1601, 1, 1, 0, 0, 0), 3208},
        LocalCase{"Berlin9999July", "Europe/Berlin", At(9999, 7, 1, 12, 0, 0), 7200},
        LocalCase{"SydneyJanuary", "Australia/Sydney", At(2024, 1, 15, 12, 0, 0), 11 * 3600},
        LocalCase{"SydneyJuly", "Australia/Sydney", At(2024, 7, 15, 12, 0, 0), 10 * 3600},
        LocalCase{"StJohnsJuly", "America/St_Johns", At(2024, 7, 15, 12, 0, 0), -9000},
        LocalCase{"StJohnsJanuary", "America/St_Johns", At(2024, 1, 15, 12, 0, 0), -12600},
        LocalCase{"Kolkata", "Asia/Kolkata", At(2024, 7, 15, 12, 0, 0), 19800},
        // A rule of the TZ variable: summer from April's first Sunday to October's.
        LocalCase{"RuleSummer", "XST-1XDT,M4.1.0/2,M10.1.0/3", At(2024, 6, 1, 0, 0, 0), 7200},
        LocalCase{"RuleWinter", "XST-1XDT,M4.1.0/2,M10.1.0/3", At(2024, 12, 1, 0, 0, 0), 3600}),
    [](const ::testing::TestParamInfo<LocalCase>& info) { return std::string(info.param.name); });

TEST(SystemClock, FollowsAChangeOfZoneWhileRunning) {
    {
        const ScopedTz utc("UTC0");
        ExpectNowInZone(0);
    }
    const ScopedTz india("<+0530>-5:30");
    ExpectNowInZone(5 * 3600 + 30 * 60);
}
#endif

}  // namespace
}  // namespace quarn
