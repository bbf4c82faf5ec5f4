// The system's zone now, at a moment and at a local time: one source of the offset, the clock's
// (engine/quarn_clock.h), and each system's word on whether it knows its zone.

#include "platform/quarn_systemzone.h"

#include "engine/quarn_clock.h"
#include "platform/quarn_platform.h"

namespace quarn {

namespace {

std::optional<std::int32_t> Hours(const std::optional<std::int32_t>& offsetSeconds) {
    if (!offsetSeconds || !SystemKnowsZone())
        return std::nullopt;
    return ZoneHours(*offsetSeconds);
}

}  // namespace

std::optional<std::int32_t> QuerySystemZone() {
    // The offset the clock applies, so the zone turns the local time shown back into UTC
    // whatever the zone database said when it was first read.
    return Hours(ReadUtcOffset());
}

std::optional<std::int32_t> QuerySystemZoneAt(std::int64_t epochSeconds) {
    return Hours(SystemUtcOffsetAtUtc(epochSeconds));
}

std::optional<std::int32_t> QuerySystemZoneAtLocal(const Moment& local) {
    return Hours(SystemUtcOffsetAt(local));
}

}  // namespace quarn
