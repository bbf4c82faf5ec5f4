#pragma once
// Gregorian to Discordian date.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/quarn_clock.h"
#include "engine/quarn_text.h"

namespace quarn {

// The engine's one supplied date-and-time record; callers fill it before asking for a
// supplied moment instead of the clock.
extern Moment SuppliedMoment;

struct DiscordianDate {
    bool Valid = false;
    std::string_view DayWord;  // at most 30 characters
    std::int32_t DayOfSeason = 0;
    std::int32_t SeasonIndex = 0;
    std::int32_t Yold = 0;
    std::string_view WeekdayName;  // at most 15
    std::string_view SeasonName;   // at most 15
    std::string_view ApostleName;  // at most 30
    std::string_view HolydayText;  // at most 112
    bool StTibs = false;
    bool Holyday = false;
};

// Every field of result is written. clockChoice true reads today's local date from the clock,
// false takes year, month and day from SuppliedMoment.
void ConvertDate(DiscordianDate& result, bool bugCompatible, bool clockChoice);

// The date line both windows show: "Pungenday, day 70 of Discord, YOLD: 3190 (saucebox)", or
// DateErrorText for an invalid record. Code page 437 bytes, as the tables.
inline constexpr std::string_view DateErrorText = "ERROR while converting date!";
BoundedText<112> DiscordianDateLine(const DiscordianDate& date);

struct SeasonRow {
    std::string_view name;
    std::string_view apostle;
    std::string_view day5;
    std::string_view day50;
};

extern const std::array<SeasonRow, 5> SeasonTable;
extern const std::array<std::string_view, 5> WeekdayNames;
extern const std::array<std::int32_t, 12> MonthLengths;
extern const std::array<std::int32_t, 12> MonthStarts;
extern const std::array<std::string_view, 365> DayWords;

inline constexpr std::string_view StTibsWeekday = "St. Tibs' Day";
inline constexpr std::string_view StTibsText = "Today is Saint Tib's Day!  Yeeeeehaa!";

}  // namespace quarn
