#pragma once
// When the display next shows something else: the Erisian time changes every twelve real
// seconds, in THUD every minute, and the date at local midnight.

#include <cstdint>
#include <optional>

#include "engine/quarn_clock.h"

namespace quarn {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, negative before it.
constexpr std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Milliseconds since 1970-01-01 counted on the local clock: the time line of the schedule.
std::int64_t LocalMilliseconds(const Moment& moment);

// The first local moment after shown (in LocalMilliseconds) at which the Erisian time for zone
// and flavor differs from the one at shown; none when it never does (a flavor other than 1,
// a zone outside -24..24: the time is then an error line).
std::optional<std::int64_t> NextErisianChange(const Moment& shown, std::int8_t zone,
                                              std::uint8_t flavor);

// The local midnight after shown, when the date changes.
std::int64_t NextMidnight(const Moment& shown);

}  // namespace quarn
