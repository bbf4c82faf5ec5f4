// Windows's wake source: the timer alone, so a change of the clock or the zone is seen within a
// second.

#include <cstdint>
#include <ctime>

#include "engine/quarn_schedule.h"
#include "platform/quarn_wake.h"

namespace quarn {

std::unique_ptr<WakeSource> MakeSystemWakeSource(const QString& zoneFile) {
    static_cast<void>(zoneFile);
    return std::make_unique<TimedWake>();
}

long SystemOffsetAt(std::time_t moment) {
    // A changed zone counts from now on.
    _tzset();
    std::tm local{};
    if (localtime_s(&local, &moment) != 0)
        return 0;
    const std::int64_t localSeconds =
        DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday)) *
            86400 +
        local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return static_cast<long>(localSeconds - static_cast<std::int64_t>(moment));
}

}  // namespace quarn
