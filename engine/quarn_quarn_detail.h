#pragma once
// The Erisian time engine's module state, open to the engine's own tests; its rules are in
// engine/quarn_quarn.h.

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

// Stores zone and flavor, reads the moment, and fills the rest of Engine.
// False, with hour, minute and second 0 and no THUD, when the moment read is no time of day
// (an hour past 23, a minute or second past 59): those would count minutes past the day's end.
bool TakeMoment(std::int8_t zone, std::uint8_t flavor, bool clockChoice);

}  // namespace quarn::detail
