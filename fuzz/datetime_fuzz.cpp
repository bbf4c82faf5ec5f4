// Any supplied moment, zone, flavor and switch: the date and the Erisian time never crash and
// every field stays within its limits. For a real date and time of day the answer must also be
// the one the calendar's rules give, worked out here on their own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/quarn_date.h"
#include "engine/quarn_quarn.h"

namespace {

// The trap kills the process on the spot, which the fuzzer reports as a crash for that input.
void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

constexpr std::array<std::string_view, 5> Weekdays{"Sweetmorn", "BoomTime", "Pungenday",
                                                   "Prickle-Prickle", "Setting Orange"};
constexpr std::array<std::string_view, 5> Seasons{"Chaos", "Discord", "Confusion", "Bureaucracy",
                                                  "The Aftermath"};
// February has 28 days here; the 29th is handled on its own and never enters the day count.
constexpr std::array<int, 12> Lengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Limits are checked for whatever moment comes in, exact answers only for a real date.
void CheckDate(const quarn::Moment& m, bool bug) {
    const quarn::DiscordianDate d = quarn::ConvertDate(m, bug);
    Require(d.DayWord.size() <= 30 && d.WeekdayName.size() <= 15 && d.SeasonName.size() <= 15 &&
            d.ApostleName.size() <= 30 && d.HolydayText.size() <= 112);
    // Holds even for a record that is not valid: 2024 gives 3190.
    Require(d.Yold == m.year + 1166);
    if (d.Valid) {
        Require(d.StTibs || (d.DayOfSeason >= 1 && d.DayOfSeason <= 73));
        Require(d.SeasonIndex >= 0 && d.SeasonIndex <= 4);
        Require(!d.DayWord.empty() || d.StTibs);
        Require(!(d.StTibs && d.Holyday));
    }

    // The month is tested first because it indexes Lengths. February 29 counts as real in every
    // year, leap or not.
    const bool real = m.month >= 1 && m.month <= 12 && m.day >= 1 &&
                      (m.day <= Lengths[m.month - 1u] || (m.month == 2 && m.day == 29));
    if (!real) {
        return;
    }
    Require(d.Valid);
    if (m.month == 2 && m.day == 29) {
        Require(d.StTibs && d.WeekdayName == "St. Tibs' Day" && d.DayOfSeason == 0 &&
                d.SeasonName.empty() && d.DayWord.empty() && !d.Holyday);
        Require(d.HolydayText == "Today is Saint Tib's Day!  Yeeeeehaa!");
        return;
    }
    // Day of the year with February 29 left out, so March 1 is 31 + 28 + 1 = 60 in each year.
    int n = m.day;
    for (int i = 0; i + 1 < m.month; ++i) {
        n += Lengths[static_cast<std::size_t>(i)];
    }
    // Five seasons of 73 days: n = 73 is day 73 of season 0, and n = 74 is day 1 of season 1.
    const int season = (n - 1) / 73;
    const int day = (n - 1) % 73 + 1;
    Require(!d.StTibs);
    Require(d.SeasonIndex == season && d.DayOfSeason == day);
    Require(d.SeasonName == Seasons[static_cast<std::size_t>(season)]);
    // The bug switch moves the weekday on by one: n = 1 is Sweetmorn without it and BoomTime with
    // it.
    Require(d.WeekdayName == Weekdays[static_cast<std::size_t>((bug ? n : n - 1) % 5)]);
    Require(d.Holyday == (day == 5 || day == 50));
    Require(d.Holyday == !d.HolydayText.empty());
}

void CheckTime(const quarn::Moment& m, std::int8_t zone, std::uint8_t flavor) {
    const quarn::ErisianTime t = quarn::ComputeErisianTime(m, zone, flavor);
    const auto text = quarn::FormatErisianTime(m, zone, flavor);
    Require(text.size() <= 112 && !text.view().empty());
    if (flavor != 1) {
        // An unsupported flavor must leave the record at its defaults, with no half-computed
        // fields.
        Require(!t.Valid && !t.Thud && t.Hour == 0 && t.Minute == 0 && t.Second == 0);
        return;
    }
    if (t.Valid) {
        if (t.Thud) {
            Require(t.Hour == 0 && t.Minute >= 0 && t.Minute <= 5 && t.Second >= 0 &&
                    t.Second <= 22);
            // THUD's 116 minutes are five groups of 23 and one more, so minute 5 has only second
            // 0.
            Require(t.Minute < 5 || t.Second == 0);
        } else {
            // The last minute of the day is 1439 after 05:23: (1439 - 115) / 5 + 1 = 265, with
            // minute 4.
            Require(t.Hour >= 1 && t.Hour <= 265 && t.Minute >= 0 && t.Minute <= 4 &&
                    t.Second >= 0 && t.Second <= 4);
            // The first minute after THUD is 116, and (116 - 115) % 5 = 1, so hour 1 starts at
            // minute 1.
            Require(t.Hour != 1 || t.Minute != 0);
        }
    }
    const bool real = m.hour < 24 && m.minute < 60 && m.second < 60 && zone >= -24 && zone <= 24;
    if (!real) {
        return;
    }
    Require(t.Valid);
    // Minutes since 05:23 UTC; THUD is the first 116 of them.
    const int utc = ((m.hour - zone) % 24 + 24) % 24;
    // Adding 1440 before the second modulo keeps times before 05:23 positive: midnight UTC gives
    // -323, hence 1117.
    const int since = ((utc * 60 + m.minute - (5 * 60 + 23)) % 1440 + 1440) % 1440;
    if (since < 116) {
        Require(t.Thud && t.Hour == 0 && t.Minute == since / 23 && t.Second == since % 23);
    } else {
        Require(!t.Thud && t.Hour == (since - 115) / 5 + 1 && t.Minute == (since - 115) % 5 &&
                t.Second == m.second / 12);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Bytes 0 to 13 hold seven 16-bit fields, low byte first, then come zone, flavor and flags.
    // Short input is filled up with zeros and bytes past the 17th are ignored.
    std::uint8_t in[17] = {};
    std::memcpy(in, data, size < sizeof in ? size : sizeof in);
    const auto word = [&](int at) { return static_cast<std::uint16_t>(in[at] | in[at + 1] << 8); };
    quarn::Moment m;
    m.year = word(0);
    m.month = word(2);
    m.day = word(4);
    m.hour = word(6);
    m.minute = word(8);
    m.second = word(10);
    m.millisecond = word(12);
    // The high bit of the flags folds the moment into real dates and times, so that the rules'
    // answers get checked as often as the odd values.
    const std::uint8_t flags = in[16];
    if ((flags & 0x80) != 0) {
        m.month = static_cast<std::uint16_t>(m.month % 12 + 1);
        // Days up to 31 are kept for every month, so dates such as April 31 still occur and get
        // only the limit checks.
        m.day = static_cast<std::uint16_t>(m.day % 31 + 1);
        m.hour %= 24;
        m.minute %= 60;
        m.second %= 60;
    }
    const auto zone = static_cast<std::int8_t>(in[14]);
    // Without bit 0x40 the flavor is forced to 1, since nearly all random values would end
    // CheckTime at its first test.
    const std::uint8_t flavor = (flags & 0x40) != 0 ? in[15] : 1;
    CheckDate(m, (flags & 1) != 0);
    CheckTime(m, zone, flavor);
    return 0;
}
