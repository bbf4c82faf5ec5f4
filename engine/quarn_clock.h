#pragma once
// The one way the program reads the local clock. Tests and tools install a clock of their own.

#include <cstdint>
#include <optional>

namespace quarn {

// A local date and time as the clock gives it; each field 16-bit unsigned.
struct Moment {
    std::uint16_t year = 0;
    std::uint16_t month = 0;      // 1..12
    std::uint16_t dayOfWeek = 0;  // 0 = Sunday
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t millisecond = 0;

    friend bool operator==(const Moment&, const Moment&) = default;
};

using ClockSource = Moment (*)();

// The system's local time; follows a change of the system's time zone while the program runs.
Moment SystemClock();

// Reads the installed clock (the system clock unless one was installed).
Moment ReadLocalClock();

// Installs a clock and returns the one it replaces; nullptr puts the system clock back.
ClockSource InstallClock(ClockSource clock);

// Seconds local time is ahead of UTC now, daylight-saving time included; none when the system
// cannot tell. The same source as the local time, so the two never disagree.
using UtcOffsetSource = std::optional<std::int32_t> (*)();

std::optional<std::int32_t> SystemUtcOffset();

// Seconds local time is ahead of UTC at a moment in seconds since 1970-01-01 UTC, in the
// system's zone as it is now; none when the system cannot tell.
std::optional<std::int32_t> SystemUtcOffsetAtUtc(std::int64_t utcSeconds);

// Reads the installed offset (the system's unless one was installed).
std::optional<std::int32_t> ReadUtcOffset();

// Installs an offset source and returns the one it replaces; nullptr puts the system's back.
UtcOffsetSource InstallUtcOffset(UtcOffsetSource source);

// Seconds local time is ahead of UTC at the local date and time given (year, month, day, hour,
// minute, second), daylight-saving time included; none when the system cannot tell. A time the
// clocks skip or pass twice at a change takes the offset in force before the change.
std::optional<std::int32_t> SystemUtcOffsetAt(const Moment& local);

}  // namespace quarn
