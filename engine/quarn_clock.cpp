#include "engine/quarn_clock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include <algorithm>

namespace quarn {

namespace {
ClockSource installedClock = nullptr;
UtcOffsetSource installedOffset = nullptr;
}  // namespace

#ifdef _WIN32

Moment SystemClock() {
    // SYSTEMTIME has Moment's fields; GetLocalTime applies the zone (and daylight time) in force.
    SYSTEMTIME local{};
    ::GetLocalTime(&local);
    Moment m;
    m.year = local.wYear;
    m.month = local.wMonth;
    m.dayOfWeek = local.wDayOfWeek;
    m.day = local.wDay;
    m.hour = local.wHour;
    m.minute = local.wMinute;
    m.second = std::min<std::uint16_t>(local.wSecond, 59);
    m.millisecond = local.wMilliseconds;
    return m;
}

std::optional<std::int32_t> SystemUtcOffset() {
    TIME_ZONE_INFORMATION zone{};
    const DWORD status = ::GetTimeZoneInformation(&zone);
    if (status == TIME_ZONE_ID_INVALID) {
        return std::nullopt;
    }
    LONG bias = zone.Bias;
    if (status == TIME_ZONE_ID_DAYLIGHT) {
        bias += zone.DaylightBias;
    } else if (status == TIME_ZONE_ID_STANDARD) {
        bias += zone.StandardBias;
    }
    return -static_cast<std::int32_t>(bias) * 60;
}

#else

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

std::optional<std::int32_t> SystemUtcOffset() {
    const time_t now = time(nullptr);
    tzset();
    tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

#endif

Moment ReadLocalClock() {
    return installedClock != nullptr ? installedClock() : SystemClock();
}

ClockSource InstallClock(ClockSource clock) {
    const ClockSource previous = installedClock;
    installedClock = clock;
    return previous;
}

std::optional<std::int32_t> ReadUtcOffset() {
    return installedOffset != nullptr ? installedOffset() : SystemUtcOffset();
}

UtcOffsetSource InstallUtcOffset(UtcOffsetSource source) {
    const UtcOffsetSource previous = installedOffset;
    installedOffset = source;
    return previous;
}

}  // namespace quarn
