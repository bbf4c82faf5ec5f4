#include "settings/quarn_zone.h"

#include <cstdlib>

namespace quarn {

bool MachineLies = false;

std::int32_t ZoneFromAnswer(const ZoneAnswer& answer) {
    switch (answer.status) {
        // A zone without daylight-saving rules (UTC, India, Japan) answers "neither": a
        // valid zone all the same.
        case ZoneStatus::Neither:
        case ZoneStatus::Standard:
        case ZoneStatus::Daylight:
            // Division truncates toward zero: half-hour zones keep their whole hours.
            return -(answer.biasMinutes / 60);
        case ZoneStatus::Failed:
            break;
    }
    return ZoneUnset;
}

std::int32_t MachineTimeZone(const ZoneQuery& query) {
    const ZoneAnswer answer = query ? query() : ZoneAnswer{};
    if (answer.status == ZoneStatus::Failed) {
        MachineLies = true;
    }
    return ZoneFromAnswer(answer);
}

std::string ZoneLabel(std::int32_t zone) {
    if (zone == 0) {
        return "0";
    }
    const std::int64_t wide = zone;
    std::string text = (wide > 0 ? "+ " : "- ") + std::to_string(std::llabs(wide));
    return text.substr(0, 4);
}

}  // namespace quarn
