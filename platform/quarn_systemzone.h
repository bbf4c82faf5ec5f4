#pragma once
// The system's zone at a chosen moment; QuerySystemZone asks it for now.

#include <cstdint>

#include "settings/quarn_zone.h"

namespace quarn {

// Moment in seconds since 1970-01-01 UTC.
ZoneAnswer QuerySystemZoneAt(std::int64_t epochSeconds);

}  // namespace quarn
