#pragma once
// Erisian time: a time of day counted from 05:23 UTC, the same all over the planet.

#include <cstdint>
#include <string_view>

#include "engine/quarn_text.h"

namespace quarn {

// The zone of a record nobody has set yet; the engine refuses it as out of range.
inline constexpr std::int8_t ZoneUnset = 127;

struct ErisianTime {
    bool Valid = false;
    bool Thud = false;
    std::int32_t Hour = 0;
    std::int32_t Minute = 0;
    std::int32_t Second = 0;
};

// clockChoice true reads the local clock, false takes hour, minute and second from
// SuppliedMoment. A flavor other than 1, or a zone outside -24..24, gives an invalid record.
void ComputeErisianTime(ErisianTime& result, std::int8_t zone, std::uint8_t flavor,
                        bool clockChoice);

// The same moment as one line, e.g. "6:04:02 (1) (no thud)". Instead of a time, a flavor other
// than 1 gives "Unsupported flavor (2)" and a zone outside -24..24 "Invalid time zone (127)".
BoundedText<112> FormatErisianTime(std::int8_t zone, std::uint8_t flavor, bool clockChoice);

// "7" -> "07"; longer texts stay, cut to 6 characters.
BoundedText<6> PadTwoDigits(std::string_view text);

}  // namespace quarn
