/*
 * Builds the printed text for a moment, either the main window's two lines or one line that
 * follows a percent format. PrintMoment derives the date and time records from the same moment,
 * then takes one of those two routes. The format route walks the string once and sends its output
 * through a single gate, which can mute the text while the format is still being checked. A
 * failure leaves an error message and empty text.
 */
#include "engine/quarn_format.h"

#include <algorithm>

#include "engine/quarn_text.h"

namespace quarn {

// Describes the conversions but does not drive them: FormatDiscordian recognizes the letters in
// its own switch. A new conversion needs an entry here, a larger array size here and in the
// header, and a case there.
const std::array<FormatConversion, 19> FormatConversions = {{
    {'A', "weekday, e.g. Sweetmorn"},
    {'a', "weekday, short, e.g. SM"},
    {'B', "season, e.g. Chaos"},
    {'b', "season, short, e.g. Chs"},
    {'d', "day of the season, e.g. 23"},
    {'e', "day of the season as an ordinal, e.g. 23rd"},
    {'Y', "year of our Lady of Discord (YOLD), e.g. 3190"},
    {'H', "name of today's holyday, empty on other days"},
    {'N', "print the rest of the format only on a holyday"},
    {'n', "newline"},
    {'t', "tab"},
    {'{', "begin a span that St. Tib's Day replaces with its name"},
    {'}', "end that span"},
    {'%', "a percent sign"},
    {'T', "Erisian time, e.g. 6:04:02 (1)"},
    {'h', "Erisian hour, 0 (THUD) to 265"},
    {'m', "Erisian minute, two digits"},
    {'s', "Erisian second, two digits"},
    {'U', "THUD during THUD, else empty"},
}};

namespace {

std::string Ordinal(std::int32_t n) {
    const std::int32_t lastTwo = n % 100;
    const std::int32_t last = n % 10;
    std::string_view suffix = "th";
    // 11, 12 and 13 keep "th" despite their last digit: 12 gives "12th", while 23 has last digit 3
    // and gives "23rd".
    if (lastTwo < 11 || lastTwo > 13) {
        if (last == 1)
            suffix = "st";
        else if (last == 2)
            suffix = "nd";
        else if (last == 3)
            suffix = "rd";
    }
    return std::to_string(n).append(suffix);
}

// The conversion that follows a "%", for a message: one whole UTF-8 character.
std::string_view ConversionAt(std::string_view format, std::size_t at) {
    std::size_t end = at + 1;
    // A byte of 0x80 or more belongs to a multi-byte character, so its continuation bytes (binary
    // 10xxxxxx) are taken along. Otherwise the error message would hold a broken character.
    if (static_cast<unsigned char>(format[at]) >= 0x80) {
        while (end < format.size() && (static_cast<unsigned char>(format[end]) & 0xC0) == 0x80)
            ++end;
    }
    return format.substr(at, end - at);
}

// The position found in WeekdayNames indexes ShortWeekdays, so both lists must keep the same
// order.
std::string_view ShortWeekday(std::string_view weekday) {
    const auto found = std::find(WeekdayNames.begin(), WeekdayNames.end(), weekday);
    if (found == WeekdayNames.end())
        return weekday;  // St. Tib's Day has no short name
    return ShortWeekdays[static_cast<std::size_t>(found - WeekdayNames.begin())];
}

std::string_view Season(const DiscordianDate& date, bool brief) {
    // The range test must come before the cast, which would turn a negative index into a huge one.
    if (date.StTibs || date.SeasonIndex < 0 || date.SeasonIndex >= 5)
        return {};
    return brief ? ShortSeasons[static_cast<std::size_t>(date.SeasonIndex)] : date.SeasonName;
}

std::string_view HolydayName(const DiscordianDate& date) {
    if (!date.Holyday || date.SeasonIndex < 0 || date.SeasonIndex >= 5)
        return {};
    // Any holyday that is not on day 5 is taken to be the one on day 50: season 0 gives "Mungday"
    // on day 5 and "Chaoflux" on day 50.
    return HolydayNames[static_cast<std::size_t>(date.SeasonIndex)][date.DayOfSeason == 5 ? 0 : 1];
}

}  // namespace

FormatResult FormatDiscordian(std::string_view format, const DiscordianDate& date,
                              const ErisianTime& time, std::uint8_t flavor) {
    FormatResult result;
    std::string& out = result.text;
    // Drops the text built so far, so a caller never sees half a line. ok is still false at this
    // point, because it is set only after the whole format has been read.
    const auto fail = [&result](std::string message, bool formatFault = true) {
        result.text.clear();
        result.error = std::move(message);
        result.formatFault = formatFault;
        return result;
    };
    // After "%N" on a day that is no holyday, and inside "%{ %}" on St. Tib's Day, the format
    // is still read to the end, so a wrong one fails on every day alike.
    bool stopped = false;
    // inSpan tracks the pairing of the brackets on every date, while replaced is true only inside
    // a span on St. Tib's Day. Merging them would mute spans on ordinary days.
    bool inSpan = false;
    bool replaced = false;
    // Muting affects output only; the conversion itself is still checked, so "%T" after a stopping
    // "%N" still needs a valid time.
    const auto emit = [&](std::string_view text) {
        if (!stopped && !replaced)
            out.append(text);
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            emit(format.substr(i, 1));
            continue;
        }
        // Steps onto the letter, and the loop's own increment then steps past it. With "ab%", i
        // moves from 2 to 3, which is the size, so there is no letter to read.
        if (++i == format.size())
            return fail("the format ends in a lone '%'");
        const char letter = format[i];
        switch (letter) {
            case 'A':
                emit(date.WeekdayName);
                break;
            case 'a':
                emit(ShortWeekday(date.WeekdayName));
                break;
            case 'B':
                emit(Season(date, false));
                break;
            case 'b':
                emit(Season(date, true));
                break;
            case 'd':
                // St. Tib's Day lies outside the seasons and has no day number, so "%d" and "%e"
                // print nothing.
                if (!date.StTibs)
                    emit(std::to_string(date.DayOfSeason));
                break;
            case 'e':
                if (!date.StTibs)
                    emit(Ordinal(date.DayOfSeason));
                break;
            case 'Y':
                emit(std::to_string(date.Yold));
                break;
            case 'H':
                emit(HolydayName(date));
                break;
            case 'N':
                // Inside a replaced span "%N" is discarded with the rest of the span. Without the
                // second test, "%{%A%N%}, %Y" would lose its year on St. Tib's Day.
                if (!date.Holyday && !replaced)
                    stopped = true;
                break;
            case 'n':
                emit("\n");
                break;
            case 't':
                emit("\t");
                break;
            case '%':
                emit("%");
                break;
            case '{':
                if (inSpan)
                    return fail("'%{' inside another '%{ ... %}' span");
                // The name must go out before replaced is set, or the gate would swallow it.
                // "%{%A, %B %d%}, %Y" gives "Sweetmorn, Chaos 1, 3190" on an ordinary day, and on
                // St. Tib's Day just the name followed by the year.
                emit(date.StTibs ? StTibsWeekday : std::string_view());
                inSpan = true;
                replaced = date.StTibs;
                break;
            case '}':
                if (!inSpan)
                    return fail("'%}' without a '%{' before it");
                inSpan = false;
                replaced = false;
                break;
            case 'T':
            case 'h':
            case 'm':
            case 's':
            case 'U':
                // The format is sound here and only the record is unusable, hence formatFault
                // false. The flavor is tested first because an unsupported one invalidates the
                // time whatever the zone.
                if (!time.Valid) {
                    return fail(flavor != SupportedFlavor
                                    ? "no Erisian time for flavor " + std::to_string(flavor) +
                                          " (only flavor 1 is known)"
                                    : std::string("no Erisian time for this zone"),
                                false);
                }
                if (letter == 'T')
                    emit(ErisianTimeLine(time, flavor).view());
                else if (letter == 'h')
                    emit(std::to_string(time.Hour));
                else if (letter == 'm')
                    emit(PadTwoDigits(std::to_string(time.Minute)).view());
                else if (letter == 's')
                    emit(PadTwoDigits(std::to_string(time.Second)).view());
                else if (time.Thud)
                    emit("THUD");
                break;
            default:
                return fail("unknown conversion '%" + std::string(ConversionAt(format, i)) +
                            "' in the format");
        }
    }
    // An open span shows only once the whole format is read, one reason why "%N" mutes the output
    // instead of leaving the loop.
    if (inSpan)
        return fail("'%{' without a '%}' after it");
    result.ok = true;
    return result;
}

FormatResult PrintMoment(const PrintRequest& request) {
    // One moment for both records: the date and the time never straddle a midnight.
    const DiscordianDate date = ConvertDate(request.moment, request.bugCompatible);
    const ErisianTime time = ComputeErisianTime(request.moment, request.zone, request.flavor);
    // This route always succeeds: for an invalid time WindowTimeLine supplies TimeErrorText in
    // place of the time.
    if (!request.useFormat) {
        FormatResult result;
        result.ok = true;
        result.text = Cp437ToUtf8(WindowDateLine(date).view())
                          .append("\n")
                          .append(WindowTimeLine(time, request.flavor).view())
                          .append("\n");
        return result;
    }
    FormatResult result = FormatDiscordian(request.format, date, time, request.flavor);
    // The newline is added only on success, so a failed result keeps its empty text.
    if (result.ok)
        result.text.append("\n");
    return result;
}

}  // namespace quarn
