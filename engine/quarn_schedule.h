#pragma once
// When the display next shows something else: the Erisian time changes every twelve real
// seconds, in THUD every minute, and the date at local midnight.

#include <cstdint>
#include <optional>

#include "engine/quarn_clock.h"

namespace quarn {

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
