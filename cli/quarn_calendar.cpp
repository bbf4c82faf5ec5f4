/*
 * Builds the text of one Discordian season as a grid of five-day weeks, and turns a typed season
 * into its number. SeasonCalendar walks the season's days: GregorianOf gives the Gregorian date of
 * a day, ConvertDate turns that into a Discordian record, and the record's weekday picks the
 * column, so the grid follows whichever weekday numbering the request asks for. Cell draws a day
 * at a fixed width and TrimRight closes a finished line. Nothing is kept between calls.
 */
#include "cli/quarn_calendar.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/quarn_date.h"
#include "engine/quarn_format.h"

namespace quarn {

namespace {

// Screen columns of a cell. The pieces joined in Cell must add up to this, escape sequences not
// counted, or the columns drift apart.
constexpr int CellWidth = 5;

// The Gregorian date of a day of the Discordian year counted from 0, St. Tib's Day left out.
Moment GregorianOf(int year, int dayOfYear) {
    // Index 59 is March 1 in a common year but February 29 in a leap year, so from there a leap
    // year counts one further: 59 in 2024 becomes 60, less 31 and 29 leaves 0, March 1.
    int rest = dayOfYear + (GregorianLeapYear(year) && dayOfYear >= 59 ? 1 : 0);
    Moment moment;
    moment.year = static_cast<std::uint16_t>(year);
    for (int month = 1; month <= 12; ++month) {
        const int length = GregorianMonthLength(year, month);
        if (rest < length) {
            moment.month = static_cast<std::uint16_t>(month);
            moment.day = static_cast<std::uint16_t>(rest + 1);
            break;
        }
        rest -= length;
    }
    return moment;
}

int WeekdayIndex(std::string_view name) {
    const auto found = std::find(WeekdayNames.begin(), WeekdayNames.end(), name);
    return found == WeekdayNames.end() ? 0 : static_cast<int>(found - WeekdayNames.begin());
}

// A day's cell: the number in columns 1-2, '*' after it for a holyday; today in brackets, or
// in reverse video on a terminal.
std::string Cell(std::string_view number, bool today, bool holyday, bool terminal) {
    const char star = holyday ? '*' : ' ';
    if (today && terminal)
        return " \x1b[7m" + std::string(number) + "\x1b[27m" + star + " ";
    if (today)
        return "[" + std::string(number) + "]" + star;
    return " " + std::string(number) + star + " ";
}

std::string TrimRight(std::string line) {
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line + "\n";
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

}  // namespace

std::optional<int> SeasonFromText(std::string_view text) {
    if (text.size() == 1 && text[0] >= '1' && text[0] <= '5')
        return text[0] - '1';
    const std::string lower = Lower(text);
    for (int i = 0; i < 5; ++i) {
        const std::string name = Lower(SeasonTable[static_cast<std::size_t>(i)].name);
        // Lets "aftermath" stand for "The Aftermath".
        const bool bare = name.rfind("the ", 0) == 0 && lower == name.substr(4);
        if (lower == name || bare || lower == Lower(ShortSeasons[static_cast<std::size_t>(i)]))
            return i;
    }
    return std::nullopt;
}

std::string SeasonCalendar(const CalendarRequest& request) {
    const int year = request.yold - YoldAhead;
    const auto season = static_cast<std::size_t>(request.season);
    DiscordianDate today;
    if (request.today)
        today = ConvertDate(*request.today, request.bugCompatible);
    const bool todayHere = request.today && today.Valid && today.Yold == request.yold;

    std::string title = std::string(SeasonTable[season].name) + " " + std::to_string(request.yold);
    // Five cells less the last closing blank make 24 columns; a title of 10 characters gets (24 -
    // 10) / 2 = 7 blanks before it. The min keeps the unsigned difference from wrapping when the
    // title is longer.
    const std::size_t width = CellWidth * 5 - 1;
    std::string text =
        TrimRight(std::string((width - std::min(width, title.size())) / 2, ' ') + title);
    std::string header;
    for (std::string_view name : ShortWeekdays)
        header += " " + std::string(name) + "  ";
    text += TrimRight(header);

    std::string row;
    int column = 0;
    for (int day = 1; day <= DaysPerSeason; ++day) {
        const DiscordianDate date = ConvertDate(
            GregorianOf(year, request.season * DaysPerSeason + day - 1), request.bugCompatible);
        const int weekday = WeekdayIndex(date.WeekdayName);
        // column is one past the last day drawn, so a smaller weekday means that a new week has
        // begun.
        if (day == 1 || weekday < column) {
            // After St. Tib's line the row may hold padding alone, when day 59 stood in the last
            // column; that row is dropped, not written as an empty line.
            if (row.find_first_not_of(' ') != std::string::npos)
                text += TrimRight(row);
            row.assign(static_cast<std::size_t>(weekday) * CellWidth, ' ');
        }
        std::string number = std::to_string(day);
        if (number.size() < 2)
            number.insert(0, 1, ' ');
        const bool isToday = todayHere && !today.StTibs && today.SeasonIndex == request.season &&
                             today.DayOfSeason == day;
        row += Cell(number, isToday, date.Holyday, request.terminal);
        column = weekday + 1;
        // St. Tib's Day follows Chaos 59, outside the weeks; the week goes on after it.
        if (request.season == 0 && day == 59 && GregorianLeapYear(year)) {
            text += TrimRight(row);
            const bool tibsToday = todayHere && today.StTibs;
            text += TrimRight("  " + Cell(StTibsWeekday, tibsToday, false, request.terminal));
            // Padding up to the right edge of day 59 puts day 60 under its own weekday.
            row.assign(static_cast<std::size_t>(column) * CellWidth, ' ');
        }
    }
    text += TrimRight(row);
    text += "* " + std::string(HolydayNames[season][0]) + " (5), " +
            std::string(HolydayNames[season][1]) + " (50)\n";
    return text;
}

}  // namespace quarn
