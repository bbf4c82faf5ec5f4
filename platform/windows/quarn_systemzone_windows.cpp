// Windows: the zone the system's settings name (GetTimeZoneInformation).

#include <windows.h>

#include "platform/quarn_systemzone.h"

namespace quarn {

bool SystemKnowsZone() {
    TIME_ZONE_INFORMATION zone{};
    return ::GetTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID;
}

}  // namespace quarn
