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
void TakeMoment(std::int8_t zone, std::uint8_t flavor, bool clockChoice);

}  // namespace quarn::detail
