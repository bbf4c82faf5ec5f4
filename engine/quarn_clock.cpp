#include "engine/quarn_clock.h"

#include <time.h>

#include <algorithm>

namespace quarn {

namespace {
ClockSource installedClock = nullptr;
}

Moment SystemClock() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // localtime_r keeps the zone it loaded first; tzset makes it see a change of the system's zone.
    tzset();
    tm local{};
    if (localtime_r(&now.tv_sec, &local) == nullptr) {
        return Moment{};
    }
    Moment m;
    m.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    m.month = static_cast<std::uint16_t>(local.tm_mon + 1);
    m.dayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
    m.day = static_cast<std::uint16_t>(local.tm_mday);
    m.hour = static_cast<std::uint16_t>(local.tm_hour);
    m.minute = static_cast<std::uint16_t>(local.tm_min);
    // A leap second (tm_sec 60, from "right/" zones) is held at 59: the engine counts 0..59.
    m.second = static_cast<std::uint16_t>(std::min(local.tm_sec, 59));
    m.millisecond = static_cast<std::uint16_t>(now.tv_nsec / 1'000'000);
    return m;
}

Moment ReadLocalClock() {
    return installedClock != nullptr ? installedClock() : SystemClock();
}

ClockSource InstallClock(ClockSource clock) {
    const ClockSource previous = installedClock;
    installedClock = clock;
    return previous;
}

}  // namespace quarn
