// Checks what Quarn saved during a day of ticking. Each record names a window of moments (Unix
// seconds, zone UTC) and the two lines saved in it; the lines must be those of one moment of
// the window. The expected lines come from the rules written out here, not from Quarn's engine:
//   date: the literal line of each day the run passes through
//   time: Erisian time counts from 05:23 UTC; THUD is its first 116 minutes, counted in minutes
//         of 23 real minutes and seconds of one; then hours of five real minutes, each of five
//         minutes of twelve real seconds, hour 1 beginning at 07:19 UTC
// Usage: quarn_day_check ZONE RECORDS, where RECORDS holds per save three lines:
// "FROM TO", the saved date line and the saved time line.

#include <array>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

namespace {

struct DayLine {
    int year, month, day;
    std::string_view line;
};

// The days from 28 February to 1 March 2024, St. Tib's Day between them.
constexpr std::array<DayLine, 3> DateLines{{
    {2024, 2, 28, " Prickle-Prickle, day 59 of Chaos, YOLD: 3190 (merrymaking) "},
    {2024, 2, 29, " St. Tibs' Day, day 0 of , YOLD: 3190 () "},
    {2024, 3, 1, " Setting Orange, day 60 of Chaos, YOLD: 3190 (ashes) "},
}};

std::string TwoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// The two lines of a moment, for a window whose zone is ZONE hours ahead of UTC while the
// machine's local time is UTC.
std::pair<std::string, std::string> Lines(std::int64_t when, int zone) {
    const std::time_t t = static_cast<std::time_t>(when);
    std::tm utc{};
    gmtime_r(&t, &utc);
    std::string dateLine = "(a day outside the run)";
    for (const DayLine& d : DateLines) {
        if (d.year == utc.tm_year + 1900 && d.month == utc.tm_mon + 1 && d.day == utc.tm_mday)
            dateLine = d.line;
    }
    // The window reckons UTC as its local time less its zone.
    const int utcMinute = ((utc.tm_hour - zone) * 60 + utc.tm_min + 24 * 60 * 2) % (24 * 60);
    const int n = (utcMinute - (5 * 60 + 23) + 24 * 60) % (24 * 60);
    int hour = 0, minute = 0, second = 0;
    if (n < 116) {
        minute = n / 23;
        second = n % 23;
    } else {
        hour = (n - 115) / 5 + 1;
        minute = (n - 115) % 5;
        second = utc.tm_sec / 12;
    }
    const std::string timeLine =
        " " + std::to_string(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second) + " (1)";
    return {dateLine, timeLine};
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: quarn_day_check ZONE RECORDS\n";
        return 2;
    }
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
