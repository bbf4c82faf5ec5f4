// Checks what Quarn saved during a day of ticking. Each record names a window of moments (Unix
// seconds, zone UTC) and the two lines saved in it; the lines must be those of one moment of
// the window, as the engine gives them and written out here from the display's patterns:
//   date " Weekday, day D of Season, YOLD: Y (word) "   time " H:MM:SS (1)"
// Usage: quarn_day_check ZONE RECORDS, where RECORDS holds per save three lines:
// "FROM TO", the saved date line and the saved time line.

#include <cstdint>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>

#include "engine/quarn_clock.h"
#include "engine/quarn_date.h"
#include "engine/quarn_quarn.h"
#include "engine/quarn_text.h"

namespace {

quarn::Moment moment;

quarn::Moment Supplied() {
    return moment;
}

std::string TwoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// The two lines of a moment, UTC being the local time here.
std::pair<std::string, std::string> Lines(std::int64_t when, int zone) {
    const std::time_t t = static_cast<std::time_t>(when);
    std::tm utc{};
    gmtime_r(&t, &utc);
    moment = quarn::Moment{
        static_cast<std::uint16_t>(utc.tm_year + 1900), static_cast<std::uint16_t>(utc.tm_mon + 1),
        static_cast<std::uint16_t>(utc.tm_wday),        static_cast<std::uint16_t>(utc.tm_mday),
        static_cast<std::uint16_t>(utc.tm_hour),        static_cast<std::uint16_t>(utc.tm_min),
        static_cast<std::uint16_t>(utc.tm_sec),         0};
    quarn::DiscordianDate date;
    quarn::ConvertDate(date, false, true);
    quarn::ErisianTime time;
    quarn::ComputeErisianTime(time, static_cast<std::int8_t>(zone), 1, true);
    if (!date.Valid || !time.Valid) {
        return {"(no date)", "(no time)"};
    }
    const std::string dateLine =
        " " + std::string(date.WeekdayName) + ", day " + std::to_string(date.DayOfSeason) + " of " +
        std::string(date.SeasonName) + ", YOLD: " + std::to_string(date.Yold) + " (" +
        quarn::Cp437ToUtf8(date.DayWord) + ") ";
    const std::string timeLine = " " + std::to_string(time.Hour) + ":" + TwoDigits(time.Minute) +
                                 ":" + TwoDigits(time.Second) + " (1)";
    return {dateLine, timeLine};
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: quarn_day_check ZONE RECORDS\n";
        return 2;
    }
    quarn::InstallClock(&Supplied);
    const int zone = std::stoi(argv[1]);
    std::ifstream records(argv[2]);
    std::string window, dateLine, timeLine;
    int saves = 0;
    int wrong = 0;
    while (std::getline(records, window) && std::getline(records, dateLine) &&
           std::getline(records, timeLine)) {
        ++saves;
        const std::int64_t from = std::stoll(window.substr(0, window.find(' ')));
        const std::int64_t to = std::stoll(window.substr(window.find(' ') + 1));
        bool found = false;
        for (std::int64_t s = from; s <= to && !found; ++s) {
            found = Lines(s, zone) == std::pair{dateLine, timeLine};
        }
        if (!found) {
            ++wrong;
            const auto [d, t] = Lines(from, zone);
            std::cout << "save " << saves << ": \"" << dateLine << "\" / \"" << timeLine
                      << "\" is no moment of " << from << ".." << to << " (at " << from << ": \""
                      << d << "\" / \"" << t << "\")\n";
        }
    }
    std::cout << saves << " saves checked, " << wrong << " wrong\n";
    return saves > 0 && wrong == 0 ? 0 : 1;
}
