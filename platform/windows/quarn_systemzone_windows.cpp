// Windows: the zone the system's settings name (GetTimeZoneInformation), with its own rule of
// summer time.

#include <windows.h>

#include <ctime>

#include "platform/quarn_systemzone.h"
#include "platform/quarn_wake.h"

namespace quarn {

ZoneAnswer QuerySystemZoneAt(std::int64_t epochSeconds) {
    TIME_ZONE_INFORMATION zone{};
    if (::GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID)
        return {0, ZoneStatus::Failed};
    const long offset = SystemOffsetAt(static_cast<std::time_t>(epochSeconds));
    ZoneAnswer answer;
    answer.biasMinutes = static_cast<std::int32_t>(-offset / 60);
    // No date of change: the zone keeps the same time all year.
    if (zone.DaylightDate.wMonth == 0)
        answer.status = ZoneStatus::Neither;
    else if (answer.biasMinutes == zone.Bias + zone.DaylightBias &&
             zone.DaylightBias != zone.StandardBias)
        answer.status = ZoneStatus::Daylight;
    else
        answer.status = ZoneStatus::Standard;
    return answer;
}

}  // namespace quarn
