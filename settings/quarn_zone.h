#pragma once
// The zone from the operating system, and its short display text.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/quarn_quarn.h"

namespace quarn {

// The zones a user may choose: whole hours -ZoneLimit..ZoneLimit.
inline constexpr int ZoneLimit = 12;

// Anything outside the range (ZoneUnset among them) asks the user for a zone.
constexpr bool IsValidZone(int zone) {
    return zone >= -ZoneLimit && zone <= ZoneLimit;
}

// The pure rule: the whole hours local time is ahead of UTC, from the offset in seconds
// (daylight-saving time included). Toward zero: half-hour zones keep their whole hours.
constexpr std::int32_t ZoneHours(std::int32_t offsetSeconds) {
    return offsetSeconds / 3600;
}

// The system's zone: whole hours ahead of UTC (ZoneHours), or none when it cannot tell.
using ZoneQuery = std::function<std::optional<std::int32_t>()>;

// Set when the system's answer is unusable; only the settings dialog's machine check clears it.
extern bool MachineLies;

// Asks query: its hours, or ZoneUnset and MachineLies set when it has none.
std::int32_t MachineTimeZone(const ZoneQuery& query);

// "0", "+ 5", "- 12"; at most 4 characters.
std::string ZoneLabel(std::int32_t zone);

}  // namespace quarn
