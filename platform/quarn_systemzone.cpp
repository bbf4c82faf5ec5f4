// The system's zone now, and at a local time; each system's QuerySystemZoneAt is in its folder.

#include "platform/quarn_systemzone.h"

#include <QDateTime>
#include <optional>

#include "engine/quarn_clock.h"
#include "platform/quarn_platform.h"

namespace quarn {

ZoneAnswer QuerySystemZone() {
    ZoneAnswer answer = QuerySystemZoneAt(QDateTime::currentSecsSinceEpoch());
    if (answer.status == ZoneStatus::Failed) {
        return answer;
    }
    // The offset the clock applies, so the zone turns the local time shown back into UTC
    // whatever the zone database said when it was first read.
    if (const std::optional<std::int32_t> offset = ReadUtcOffset()) {
        answer.biasMinutes = -*offset / 60;
    } else {
        answer = {0, ZoneStatus::Failed};
    }
    return answer;
}

ZoneAnswer QuerySystemZoneAtLocal(const Moment& local) {
    ZoneAnswer answer = QuerySystemZone();
    if (answer.status == ZoneStatus::Failed) {
        return answer;
    }
    if (const std::optional<std::int32_t> offset = SystemUtcOffsetAt(local)) {
        answer.biasMinutes = -*offset / 60;
    } else {
        answer = {0, ZoneStatus::Failed};
    }
    return answer;
}

}  // namespace quarn
