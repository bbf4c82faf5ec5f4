#pragma once
// The zone from the operating system, and its short display text.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/quarn_quarn.h"

namespace quarn {

// The zones a user may choose: whole hours -ZoneLimit..ZoneLimit.
inline constexpr int ZoneLimit = 12;

// Anything outside the range (ZoneUnset among them) asks the user for a zone.
constexpr bool IsValidZone(int zone) {
    return zone >= -ZoneLimit && zone <= ZoneLimit;
}

enum class ZoneStatus { Failed = -1, Neither = 0, Standard = 1, Daylight = 2 };

// What the system says of its zone: the bias in force in minutes (UTC minus local time,
// daylight-saving time included), and which time is in force.
struct ZoneAnswer {
    std::int32_t biasMinutes = 0;
    ZoneStatus status = ZoneStatus::Failed;
};

using ZoneQuery = std::function<ZoneAnswer()>;

// Set when the system's answer is unusable; only the settings dialog's machine check clears it.
extern bool MachineLies;

// The pure rule: whole hours local time is now ahead of UTC, or ZoneUnset for a failed query.
std::int32_t ZoneFromAnswer(const ZoneAnswer& answer);

// Asks query, applies ZoneFromAnswer and sets MachineLies on failure.
std::int32_t MachineTimeZone(const ZoneQuery& query);

// "0", "+ 5", "- 12"; at most 4 characters.
std::string ZoneLabel(std::int32_t zone);

}  // namespace quarn
