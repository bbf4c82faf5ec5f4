#pragma once
// A season of the Discordian year as a grid of five-day weeks, as cal shows a month.

#include <optional>
#include <string>
#include <string_view>

#include "engine/quarn_clock.h"

namespace quarn {

// The YOLDs of the dates the command line takes, 1601 to 9999.
inline constexpr int EarliestYold = 2767;
inline constexpr int LatestYold = 11165;

struct CalendarRequest {
    int season = 0;  // 0 Chaos .. 4 The Aftermath
    int yold = 0;
    bool bugCompatible = false;
    // The local date to mark, when it falls in the season shown.
    std::optional<Moment> today;
    // Today in reverse video for a terminal; in brackets otherwise.
    bool terminal = false;
};

// The title, the weekdays Sweetmorn to Setting Orange, the weeks (holydays marked '*', today
// marked), St. Tib's Day on a line of its own where it falls, and the holydays' names; every
// line ends in LF.
std::string SeasonCalendar(const CalendarRequest& request);

// "1".."5", a season's name or its short name, any case: 0..4, or none.
std::optional<int> SeasonFromText(std::string_view text);

}  // namespace quarn
