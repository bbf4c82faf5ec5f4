/*
 * Turns the system's answer into a zone and a zone into label text. A missing answer sets
 * MachineLies, which a later good answer leaves set.
 */
#include "settings/quarn_zone.h"

#include <cstdlib>

namespace quarn {

bool MachineLies = false;

std::int32_t MachineTimeZone(const ZoneQuery& query) {
    const std::optional<std::int32_t> hours = query ? query() : std::nullopt;
    if (!hours) {
        MachineLies = true;
        return ZoneUnset;
    }
    return *hours;
}

std::string ZoneLabel(std::int32_t zone) {
    if (zone == 0) {
        return "0";
    }
    // Widened because the magnitude of the smallest 32-bit value does not fit in 32 bits.
    const std::int64_t wide = zone;
    std::string text = (wide > 0 ? "+ " : "- ") + std::to_string(std::llabs(wide));
    return text.substr(0, 4);
}

}  // namespace quarn
