#pragma once
// The Erisian time engine's inner steps and module state, open to the engine's own tests.

#include <cstdint>

#include "engine/quarn_quarn.h"

namespace quarn::detail {

// One set of values shared by ComputeErisianTime and FormatErisianTime, kept between calls.
struct EngineState {
    std::int8_t zone = ZoneUnset;  // until the first computation
    std::uint8_t flavor = 1;
    std::uint16_t localHour = 0;
    std::uint16_t localMinute = 0;
    std::uint16_t localSecond = 0;
    std::uint16_t utcHour = 0;
    bool thud = false;
    std::uint16_t resultHour = 0;
    std::uint16_t resultMinute = 0;
    std::uint16_t resultSecond = 0;

    friend bool operator==(const EngineState&, const EngineState&) = default;
};

extern EngineState Engine;

inline constexpr int MinutesPerDay = 1440;
inline constexpr int LastThudMinute = 115;  // THUD covers n = 0..115 inclusive: 116 real minutes

constexpr bool ZoneInRange(int zone) {
    return zone >= -24 && zone <= 24;
}

// Local hour (0..23) and zone (-24..24) to UTC hour, with one correction by 24 at most.
constexpr int ComputeUtcHour(int zone, int hour) {
    if (zone == 0) {
        return hour;
    }
    if (zone > 0) {
        return zone > hour ? 24 - (zone - hour) : hour - zone;
    }
    const int t = hour - zone;
    return t >= 24 ? t - 24 : t;
}

// Whole minutes since 05:23 UTC, 0..1439.
constexpr int CountMinutes(int utcHour, int minute) {
    if (utcHour == 5) {
        return minute >= 23 ? minute - 23 : 1417 + minute;
    }
    if (utcHour >= 6) {
        return (utcHour - 6) * 60 + 37 + minute;
    }
    return utcHour * 60 + 1117 + minute;
}

struct Split {
    bool thud = false;
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const Split&, const Split&) = default;
};

// THUD: minutes of 23 real minutes and seconds of one; the real second plays no part there.
// After THUD: hours of five real minutes, seconds of twelve real seconds.
constexpr Split SplitErisian(int n, int second) {
    if (n <= LastThudMinute) {
        return {true, 0, n / 23, n % 23};
    }
    return {false, (n - LastThudMinute) / 5 + 1, (n - LastThudMinute) % 5, second / 12};
}

// Stores zone and flavor, reads the moment, and fills the rest of Engine.
void TakeMoment(std::int8_t zone, std::uint8_t flavor, bool clockChoice);

}  // namespace quarn::detail
