#pragma once
// Erisian time: a time of day counted from 05:23 UTC, the same all over the planet.

#include <cstdint>
#include <string_view>

#include "engine/quarn_clock.h"
#include "engine/quarn_text.h"

namespace quarn {

// The zone of a record nobody has set yet; the engine refuses it as out of range.
inline constexpr std::int8_t ZoneUnset = 127;

// The rules of Erisian time, flavor 1. The Erisian day starts at 05:23 UTC with THUD, its
// first hour: minutes n = 0..LastThudMinute after 05:23 UTC (116 real minutes, to 07:18 UTC
// inclusive), counted in THUD minutes of 23 real minutes and THUD seconds of one real minute.
// After THUD come hours of five real minutes, each of five minutes of twelve real seconds.

inline constexpr std::uint8_t SupportedFlavor = 1;
inline constexpr int MinutesPerDay = 1440;
// The THUD bound: THUD covers n = 0..115 inclusive.
inline constexpr int LastThudMinute = 115;

// The zones the engine accepts, whole hours ahead of UTC (wider than a user may choose).
inline constexpr int EngineZoneLimit = 24;
constexpr bool ZoneInRange(int zone) {
    return zone >= -EngineZoneLimit && zone <= EngineZoneLimit;
}

// Local hour (0..23) and zone (-24..24) to UTC hour: (hour - zone) mod 24.
constexpr int ComputeUtcHour(int zone, int hour) {
    return ((hour - zone) % 24 + 24) % 24;
}

// The Erisian day's start, 05:23 UTC, in minutes after midnight UTC.
inline constexpr int DayStartMinute = 5 * 60 + 23;

// Whole minutes since 05:23 UTC, 0..MinutesPerDay - 1.
constexpr int CountMinutes(int utcHour, int minute) {
    return ((60 * utcHour + minute - DayStartMinute) % MinutesPerDay + MinutesPerDay) %
           MinutesPerDay;
}

struct Split {
    bool thud = false;
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const Split&, const Split&) = default;
};

// n minutes since 05:23 UTC and the real second to the Erisian time of day. In THUD the real
// second plays no part.
constexpr Split SplitErisian(int n, int second) {
    if (n <= LastThudMinute) {
        return {true, 0, n / 23, n % 23};
    }
    return {false, (n - LastThudMinute) / 5 + 1, (n - LastThudMinute) % 5, second / 12};
}

struct ErisianTime {
    bool Valid = false;
    bool Thud = false;
    std::int32_t Hour = 0;
    std::int32_t Minute = 0;
    std::int32_t Second = 0;
};

// The Erisian time of the moment's time of day. A flavor other than SupportedFlavor, a zone
// outside ZoneInRange, or a moment that is no time of day (hour past 23, minute or second past
// 59) gives an invalid record.
ErisianTime ComputeErisianTime(const Moment& moment, std::int8_t zone, std::uint8_t flavor);

// The time line both windows show: "6:04:02 (1)", the hour as it is, minute and second in two
// digits, the flavor in brackets. Only for a valid record.
BoundedText<32> ErisianTimeLine(const ErisianTime& time, std::uint8_t flavor);

// What the main window shows instead of a time line when the record is invalid.
inline constexpr std::string_view TimeErrorText = "QUARN ERROR. Please turn yourself off.";

// The main window's time line as it shows it: a space, then the time line or TimeErrorText.
BoundedText<48> WindowTimeLine(const ErisianTime& time, std::uint8_t flavor);

// The converter's line: the time line with " (THUD!)" or " (no thud)", e.g.
// "6:04:02 (1) (no thud)". Instead of a time, a flavor other than 1 gives "Unsupported flavor
// (2)", a zone outside -24..24 "Invalid time zone (127)" and a moment that is no time of day
// "Invalid time of day".
BoundedText<112> FormatErisianTime(const Moment& moment, std::int8_t zone, std::uint8_t flavor);

// "7" -> "07"; longer texts stay, cut to 6 characters.
BoundedText<6> PadTwoDigits(std::string_view text);

}  // namespace quarn
