#pragma once
// The one way the program reads the local clock. Tests and tools install a clock of their own.

#include <cstdint>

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

}  // namespace quarn
