#include "engine/quarn_clock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include <algorithm>

#include "engine/quarn_schedule.h"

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

namespace {

// Seconds local time is ahead of UTC at a moment in seconds since 1970-01-01 UTC.
std::optional<std::int32_t> OffsetAtUtc(std::int64_t utcSeconds) {
    // FILETIME counts 100 ns from 1601-01-01 UTC, and nothing before it.
    constexpr std::int64_t From1601 = 11'644'473'600;
    constexpr std::int64_t TicksPerSecond = 10'000'000;
    if (utcSeconds < -From1601) {
        return std::nullopt;
    }
    const std::uint64_t ticks = static_cast<std::uint64_t>(utcSeconds + From1601) * TicksPerSecond;
    FILETIME utcFile{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    FILETIME localFile{};
    if (!::FileTimeToSystemTime(&utcFile, &utc) ||
        !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) ||
        !::SystemTimeToFileTime(&local, &localFile)) {
        return std::nullopt;
    }
    const std::uint64_t localTicks =
        (static_cast<std::uint64_t>(localFile.dwHighDateTime) << 32) | localFile.dwLowDateTime;
    return static_cast<std::int32_t>(
        (static_cast<std::int64_t>(localTicks) - static_cast<std::int64_t>(ticks)) /
        TicksPerSecond);
}

}  // namespace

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

namespace {

std::optional<std::int32_t> OffsetAtUtc(std::int64_t utcSeconds) {
    const auto at = static_cast<time_t>(utcSeconds);
    tm local{};
    if (localtime_r(&at, &local) == nullptr) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

}  // namespace

std::optional<std::int32_t> SystemUtcOffset() {
    return SystemUtcOffsetAtUtc(time(nullptr));
}

#endif

std::optional<std::int32_t> SystemUtcOffsetAtUtc(std::int64_t utcSeconds) {
#ifndef _WIN32
    // As the clock does: a change of the system's zone is seen at once.
    tzset();
#endif
    return OffsetAtUtc(utcSeconds);
}

std::optional<std::int32_t> SystemUtcOffsetAt(const Moment& local) {
#ifndef _WIN32
    // As the clock does: a change of the system's zone is seen at once.
    tzset();
#endif
    // The local date and time counted as if it were UTC.
    const std::int64_t wall = DaysFromCivil(local.year, local.month, local.day) * 86400 +
                              local.hour * 3600 + local.minute * 60 + local.second;
    // No zone is more than a day ahead or behind, and no two changes of clocks come within a
    // day: the offsets a day either side are the ones before and after any change near wall.
    // (mktime would decide the skipped and the repeated hour each system its own way.)
    const std::optional<std::int32_t> before = OffsetAtUtc(wall - 86400);
    const std::optional<std::int32_t> after = OffsetAtUtc(wall + 86400);
    for (const std::optional<std::int32_t>& offset : {before, after}) {
        if (offset && OffsetAtUtc(wall - *offset) == offset) {
            return offset;
        }
    }
    // The hour the clocks skip: read as the clock showed it before it was put forward.
    return before ? before : after;
}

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
