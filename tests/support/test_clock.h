#pragma once
// A local clock the test sets and advances, with the UTC offset in force that goes with it;
// install both with ScopedTestClock.

#include <cstdint>
#include <optional>

#include "engine/quarn_clock.h"
#include "engine/quarn_schedule.h"

namespace quarn::test {

// Proleptic Gregorian calendar helpers, days counted from 1 January 1970 (DaysFromCivil).
constexpr bool IsLeapYear(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

constexpr CivilDate CivilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

// 0 = Sunday; 1 January 1970 was a Thursday.
constexpr unsigned WeekdayFromDays(std::int64_t days) {
    return static_cast<unsigned>(((days + 4) % 7 + 7) % 7);
}

constexpr Moment MakeMoment(std::int64_t year, unsigned month, unsigned day, unsigned hour,
                            unsigned minute, unsigned second, unsigned millisecond = 0) {
    Moment m;
    m.year = static_cast<std::uint16_t>(year);
    m.month = static_cast<std::uint16_t>(month);
    m.day = static_cast<std::uint16_t>(day);
    m.dayOfWeek = static_cast<std::uint16_t>(WeekdayFromDays(DaysFromCivil(year, month, day)));
    m.hour = static_cast<std::uint16_t>(hour);
    m.minute = static_cast<std::uint16_t>(minute);
    m.second = static_cast<std::uint16_t>(second);
    m.millisecond = static_cast<std::uint16_t>(millisecond);
    return m;
}

// Seconds may be negative; the millisecond stays as it is.
constexpr Moment AdvanceMoment(const Moment& from, std::int64_t seconds) {
    constexpr std::int64_t perDay = 86400;
    std::int64_t total = DaysFromCivil(from.year, from.month, from.day) * perDay +
                         from.hour * 3600 + from.minute * 60 + from.second + seconds;
    std::int64_t days = total / perDay;
    std::int64_t rest = total % perDay;
    if (rest < 0) {
        rest += perDay;
        --days;
    }
    const CivilDate date = CivilFromDays(days);
    return MakeMoment(date.year, date.month, date.day, static_cast<unsigned>(rest / 3600),
                      static_cast<unsigned>(rest / 60 % 60), static_cast<unsigned>(rest % 60),
                      from.millisecond);
}

class TestClock {
public:
    static Moment Now() { return current_; }

    static void Set(const Moment& moment) { current_ = moment; }
    static void Set(int year, int month, int day, int hour, int minute, int second,
                    int millisecond = 0) {
        current_ = MakeMoment(year, static_cast<unsigned>(month), static_cast<unsigned>(day),
                              static_cast<unsigned>(hour), static_cast<unsigned>(minute),
                              static_cast<unsigned>(second), static_cast<unsigned>(millisecond));
    }
    static void Advance(std::int64_t seconds) { current_ = AdvanceMoment(current_, seconds); }

    // Counts reads, so a test can tell whether the clock was consulted.
    static Moment Read() {
        ++reads_;
        return current_;
    }
    static int Reads() { return reads_; }
    static void ResetReads() { reads_ = 0; }

    // Seconds local time is ahead of UTC; none: the system cannot tell.
    static void SetUtcOffset(std::optional<std::int32_t> seconds) { offset_ = seconds; }
    static std::optional<std::int32_t> UtcOffset() { return offset_; }

    // A daylight-saving switch or a new zone: the local time and its offset change together.
    static void Switch(const Moment& local, std::int32_t offsetSeconds) {
        current_ = local;
        offset_ = offsetSeconds;
    }

private:
    static inline Moment current_ = MakeMoment(2024, 1, 1, 0, 0, 0);
    static inline int reads_ = 0;
    static inline std::optional<std::int32_t> offset_ = 0;
};

// Installs TestClock for the scope and puts the previous clock back after it.
class ScopedTestClock {
public:
    ScopedTestClock()
        : previous_(InstallClock(&TestClock::Read)),
          previousOffset_(InstallUtcOffset(&TestClock::UtcOffset)) {
        TestClock::ResetReads();
        TestClock::SetUtcOffset(0);
    }
    ScopedTestClock(int year, int month, int day, int hour, int minute, int second)
        : ScopedTestClock() {
        TestClock::Set(year, month, day, hour, minute, second);
    }
    ~ScopedTestClock() {
        InstallUtcOffset(previousOffset_);
        InstallClock(previous_);
    }
    ScopedTestClock(const ScopedTestClock&) = delete;
    ScopedTestClock& operator=(const ScopedTestClock&) = delete;

private:
    ClockSource previous_;
    UtcOffsetSource previousOffset_;
};

}  // namespace quarn::test
