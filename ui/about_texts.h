#pragma once
// The about box's fixed texts: four pages, a motto and the small print.

#include <array>
#include <cstddef>
#include <string_view>

namespace quarn {

// The status bar picks among exactly this many; each is one line.
inline constexpr std::size_t DisclaimerCount = 107;
extern const std::array<std::string_view, DisclaimerCount> Disclaimers;

// Lines are separated by "\n"; no page ends with a line break of its own.
extern const std::string_view AboutBanner;     // 12 lines, "&Quarn"
extern const std::string_view AboutMotto;      // one line under the banner
extern const std::string_view AboutCalendar;   // 210 lines, "&Calendar"
extern const std::string_view AboutHelp;       // 65 lines, "&Help"
extern const std::string_view AboutQuarnwork;  // 126 lines, "Quarn&work"

}  // namespace quarn
