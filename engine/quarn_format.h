#pragma once
// The text of `quarn --print` and `quarn --format`: the two lines of the main window, or a line
// built from a format string in the manner of the common Discordian date tool.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/quarn_clock.h"
#include "engine/quarn_date.h"
#include "engine/quarn_quarn.h"

namespace quarn {

// The text, or the one-line reason there is none.
struct FormatResult {
    bool ok = false;
    std::string text;
    std::string error;
    // The error lies in the format itself, not in the records.
    bool formatFault = false;
};

// A format's meaning does not depend on the day: a format that is wrong (an unknown conversion,
// an unpaired "%{" or "%}", a lone "%" at the end) is wrong on every date. The date record is
// taken as ConvertDate filled it; the time record is used only by the Erisian conversions and
// must then be valid. No trailing newline is added.
FormatResult FormatDiscordian(std::string_view format, const DiscordianDate& date,
                              const ErisianTime& time, std::uint8_t flavor);

inline constexpr std::array<std::string_view, 5> ShortWeekdays = {"SM", "BT", "PD", "PP", "SO"};
inline constexpr std::array<std::string_view, 5> ShortSeasons = {"Chs", "Dsc", "Cfn", "Bcy", "Afm"};
// Each holyday's name, day 5 then day 50 of each season; the window's greetings spell some of
// them their own way.
inline constexpr std::array<std::array<std::string_view, 2>, 5> HolydayNames = {{
    {"Mungday", "Chaoflux"},
    {"Mojoday", "Discoflux"},
    {"Syaday", "Confuflux"},
    {"Zaraday", "Bureflux"},
    {"Maladay", "Afflux"},
}};

struct FormatConversion {
    char letter;
    std::string_view meaning;
};

// Every conversion FormatDiscordian knows, in the order the help lists them.
extern const std::array<FormatConversion, 19> FormatConversions;

// What to print: the moment is the local date and time, already complete.
struct PrintRequest {
    std::int8_t zone = ZoneUnset;
    bool bugCompatible = false;
    std::uint8_t flavor = SupportedFlavor;
    Moment moment;
    bool useFormat = false;
    std::string_view format;
};

// The date line and the time line as the main window shows them, or the format's line; each
// line ends in LF.
FormatResult PrintMoment(const PrintRequest& request);

}  // namespace quarn
