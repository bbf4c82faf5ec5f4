#pragma once
// Gregorian to Discordian date.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/quarn_clock.h"
#include "engine/quarn_text.h"

namespace quarn {

// The Discordian year of a Gregorian year is this many years later.
inline constexpr std::int32_t YoldAhead = 1166;
// Five seasons of 73 days; St. Tib's Day stands outside them.
inline constexpr int DaysPerSeason = 73;

// The longest name (weekday, season), word (of the day, apostle) and text (greeting) a date
// record holds; longer ones are cut.
inline constexpr std::size_t NameLimit = 15;
inline constexpr std::size_t WordLimit = 30;
inline constexpr std::size_t TextLimit = 112;

struct DiscordianDate {
    bool Valid = false;
    std::string_view DayWord;  // at most WordLimit characters
    std::int32_t DayOfSeason = 0;
    std::int32_t SeasonIndex = 0;
    std::int32_t Yold = 0;
    std::string_view WeekdayName;  // at most NameLimit
    std::string_view SeasonName;   // at most NameLimit
    std::string_view ApostleName;  // at most WordLimit
    std::string_view HolydayText;  // at most TextLimit
    bool StTibs = false;
    bool Holyday = false;
};

// The Discordian date of the moment's year, month and day; every field is written.
DiscordianDate ConvertDate(const Moment& moment, bool bugCompatible);

// The date line both windows show: "Pungenday, day 70 of Discord, YOLD: 3190 (saucebox)", or
// DateErrorText for an invalid record. Code page 437 bytes, as the tables.
inline constexpr std::string_view DateErrorText = "ERROR while converting date!";
BoundedText<TextLimit> DiscordianDateLine(const DiscordianDate& date);

// The main window's date line as it shows it: a space, the date line, and a space after a valid
// one (the greeting follows it in the window's status bar).
BoundedText<TextLimit> WindowDateLine(const DiscordianDate& date);

// The tray icon's hint: "Pungenday, Discord 70, 3190".
BoundedText<64> TrayHint(const DiscordianDate& date);

struct SeasonRow {
    std::string_view name;
    std::string_view apostle;
    std::string_view day5;
    std::string_view day50;
};

extern const std::array<SeasonRow, 5> SeasonTable;
extern const std::array<std::string_view, 5> WeekdayNames;
// February always counts 28 days; the leap day is St. Tib's Day, outside the year's count.
inline constexpr std::array<std::int32_t, 12> MonthLengths = {31, 28, 31, 30, 31, 30,
                                                              31, 31, 30, 31, 30, 31};
inline constexpr std::array<std::int32_t, 12> MonthStarts = {0,   31,  59,  90,  120, 151,
                                                             181, 212, 243, 273, 304, 334};

// The Gregorian years Quarn converts, every day of each: the converter's pickers and the
// command line take no other.
inline constexpr int SupportedFirstYear = 1601;
inline constexpr int SupportedLastYear = 9999;

constexpr bool GregorianLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The days of a Gregorian month (1..12) in that year, 29 February counted.
constexpr int GregorianMonthLength(int year, int month) {
    return MonthLengths[static_cast<std::size_t>(month - 1)] +
           (month == 2 && GregorianLeapYear(year) ? 1 : 0);
}
extern const std::array<std::string_view, 365> DayWords;

inline constexpr std::string_view StTibsWeekday = "St. Tibs' Day";
inline constexpr std::string_view StTibsText = "Today is Saint Tib's Day!  Yeeeeehaa!";

}  // namespace quarn
