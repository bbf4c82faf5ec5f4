/*
 * Turns Quarn's command line into an action and carries out those that write text.
 * ParseCommandLine checks the arguments and fills a CommandLine; RunCommandLine sends it to Print,
 * Follow, Calendar or a fixed text. For a print, MomentOf fixes the moment, Resolve settles zone,
 * switch and flavor from the options, the settings file and the machine, and Render makes the
 * text; Follow repeats those steps each time it wakes. Errors go to the err stream through Fail,
 * whose status becomes the result. Parsing uses getopt's global variables, so two parses must not
 * run at the same time.
 */
#include "cli/quarn_cli.h"

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "cli/quarn_calendar.h"
#include "cli/quarn_json.h"
#include "cli/stream_wake.h"
#include "engine/quarn_date.h"
#include "engine/quarn_format.h"
#include "engine/quarn_quarn.h"
#include "engine/quarn_schedule.h"
#include "quarn_version.h"
#include "settings/config.h"
#include "settings/posix_file.h"
#include "settings/quarn_zone.h"

namespace quarn {

namespace {

// For a run that was asked for correctly but could not be done: settings unreadable, no zone,
// output not writable.
constexpr int ExitFailure = 1;
// For a command line or a format that is wrong in itself.
constexpr int ExitUsage = 2;

constexpr const char* BugReports = "https://github.com/quarn/quarn/issues";

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// Digits only, the whole text, within int.
bool Number(std::string_view text, int& value) {
    if (text.empty())
        return false;
    // from_chars would take a leading minus, so the callers test Digits first. A number too large
    // for int comes back as an error, and one followed by other characters leaves end short of the
    // text's end.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool Digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Each parser returns the error line, empty when the value was taken.
std::string ParseZone(std::string_view text, std::optional<std::int8_t>& zone) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    int value = 0;
    // The sign is off by now, so "+-5" fails here on its second sign. Up to three digits pass,
    // which lets "012" through as 12 and sends "13" on to the range check with its own message.
    if (!Digits(digits) || digits.size() > 3 || !Number(digits, value))
        return "zone " + Quoted(text) + " is not a whole number of hours";
    // The digits were found not to be empty, so text has a first character to look at.
    if (text.front() == '-')
        value = -value;
    if (!IsValidZone(value))
        return "zone " + Quoted(text) + " is outside -12..12";
    zone = static_cast<std::int8_t>(value);
    return {};
}

// "NNNN<sep>NN<sep>NN": the three numbers, or false.
bool ThreeFields(std::string_view text, char separator, std::size_t firstWidth, int (&fields)[3]) {
    // Two separators and two fields of two digits make the 6: "2024-02-29" is 4 + 6 = 10 long with
    // separators at 4 and 7, "12:00:00" is 2 + 6 = 8 long with separators at 2 and 5. The length
    // test comes first because the index accesses after it rely on it.
    if (text.size() != firstWidth + 6 || text[firstWidth] != separator ||
        text[firstWidth + 3] != separator) {
        return false;
    }
    const std::string_view parts[3] = {text.substr(0, firstWidth), text.substr(firstWidth + 1, 2),
                                       text.substr(firstWidth + 4, 2)};
    for (int i = 0; i < 3; ++i) {
        if (!Digits(parts[i]) || !Number(parts[i], fields[i]))
            return false;
    }
    return true;
}

std::string ParseDate(std::string_view text, std::optional<Moment>& date) {
    int fields[3] = {};
    if (!ThreeFields(text, '-', 4, fields))
        return "date " + Quoted(text) + " is not in the form YYYY-MM-DD";
    const auto [year, month, day] = fields;
    // The month is tested before GregorianMonthLength is asked for its length. Existence also
    // comes before the supported range: 1600-02-30 does not exist, while 1600-01-01 is outside.
    if (month < 1 || month > 12 || day < 1 || day > GregorianMonthLength(year, month))
        return "date " + Quoted(text) + " does not exist";
    if (year < SupportedFirstYear || year > SupportedLastYear) {
        return "date " + Quoted(text) + " is outside " + std::to_string(SupportedFirstYear) +
               "-01-01.." + std::to_string(SupportedLastYear) + "-12-31";
    }
    Moment moment;
    moment.year = static_cast<std::uint16_t>(year);
    moment.month = static_cast<std::uint16_t>(month);
    moment.day = static_cast<std::uint16_t>(day);
    // Only year, month and day mean anything in this Moment; MomentOf copies just these three over
    // the clock's reading.
    date = moment;
    return {};
}

std::string ParseTime(std::string_view text, std::optional<Moment>& time) {
    int fields[3] = {};
    if (!ThreeFields(text, ':', 2, fields))
        return "time " + Quoted(text) + " is not in the form HH:MM:SS";
    const auto [hour, minute, second] = fields;
    // 23:59:60 is refused too, so a leap second cannot be named.
    if (hour > 23 || minute > 59 || second > 59)
        return "time " + Quoted(text) + " does not exist";
    Moment moment;
    moment.hour = static_cast<std::uint16_t>(hour);
    moment.minute = static_cast<std::uint16_t>(minute);
    moment.second = static_cast<std::uint16_t>(second);
    // The counterpart of ParseDate's result: MomentOf takes the time of day from it and leaves its
    // date fields alone.
    time = moment;
    return {};
}

// getopt_long returns these values. Options with a short form use its letter; those without one
// start at 256, beyond any character, so they cannot be mistaken for a letter or for getopt's own
// '?' and ':'.
enum Option : int {
    OptHelp = 'h',
    OptVersion = 'v',
    OptPrint = 'p',
    OptFollow = 'f',
    OptCalendar = 'c',
    OptFormat = 256,
    OptJson,
    OptZone,
    OptBug,
    OptDate,
    OptTime,
    OptMinimized,
};

const option Options[] = {
    {"help", no_argument, nullptr, OptHelp},
    {"version", no_argument, nullptr, OptVersion},
    {"print", no_argument, nullptr, OptPrint},
    {"format", required_argument, nullptr, OptFormat},
    {"follow", no_argument, nullptr, OptFollow},
    {"json", no_argument, nullptr, OptJson},
    {"calendar", no_argument, nullptr, OptCalendar},
    {"zone", required_argument, nullptr, OptZone},
    {"bug-compatible", no_argument, nullptr, OptBug},
    {"date", required_argument, nullptr, OptDate},
    {"time", required_argument, nullptr, OptTime},
    {"minimized", no_argument, nullptr, OptMinimized},
    {nullptr, 0, nullptr, 0},
};

// The leading ':' makes a missing value ':' instead of '?'.
constexpr const char* ShortOptions = ":hvpfc";

// Finds the table's entry for a value getopt_long left in optopt, so that a message can show the
// full name even when the user typed an abbreviation. The entry with the null name ends the
// search.
const option* LongOption(int value) {
    for (const option* o = Options; o->name != nullptr; ++o) {
        if (o->val == value)
            return o;
    }
    return nullptr;
}

// getopt_long's own messages, made here so that the hint follows them (opterr is off).
std::string GetoptError(int result, int unknown, const char* argument) {
    // result is what getopt_long returned, ':' for a missing value and '?' for the other faults;
    // unknown is its optopt, which holds a long option's value when the option was recognized and
    // 0 when it was not.
    const std::string_view text = argument != nullptr ? argument : "";
    const bool isLong = text.size() > 2 && text.substr(0, 2) == "--";
    if (isLong) {
        // For "--zone=5" the '=' is at 6, so 4 characters, "zone", are taken. Without '=' the
        // count is huge and substr stops at the end of the text.
        const std::string_view name = text.substr(2, text.find('=') - 2);
        const option* known = unknown != 0 ? LongOption(unknown) : nullptr;
        const std::string shown = "'--" + std::string(known ? known->name : name) + "'";
        if (result == ':')
            return "option " + shown + " requires an argument";
        // The option was recognized and no value is missing, so the fault is a value it does not
        // take, as in "--json=1".
        if (known != nullptr)
            return "option " + shown + " doesn't allow an argument";
        // Counts the names that begin with what was typed: "--fo" fits both format and follow and
        // is ambiguous, "--x" fits none and is unrecognized. The last entry is left out because
        // its name is null.
        const auto matches =
            std::count_if(std::begin(Options), std::end(Options) - 1, [&name](const option& o) {
                return std::string_view(o.name).substr(0, name.size()) == name;
            });
        if (matches > 1)
            return "option '--" + std::string(name) + "' is ambiguous";
        return "unrecognized option '--" + std::string(name) + "'";
    }
    const std::string letter(1, static_cast<char>(unknown));
    if (result == ':')
        return "option requires an argument -- '" + letter + "'";
    return "invalid option -- '" + letter + "'";
}

std::string HelpText() {
    std::string text =
        "Usage: quarn [OPTION]... [+FORMAT]\n"
        "  or:  quarn --calendar [OPTION]... [SEASON [YOLD]]\n"
        "Show today's Discordian date and the Erisian time: in a window when no option\n"
        "asks for text, else on standard output.\n"
        "\n"
        "  -p, --print            write the date line and the time line and exit\n"
        "      --format=FORMAT    write one line built from FORMAT and exit\n"
        "  -f, --follow           write the text at once and again each time it changes,\n"
        "                           until the output is closed\n"
        "      --json             write the text as one JSON object a line, as status\n"
        "                           bars such as Waybar read it: text, tooltip (the date\n"
        "                           line and the time line), class (thud, holyday, tibs)\n"
        "  -c, --calendar         show a season as a grid of five-day weeks, today\n"
        "                           marked; SEASON is 1 to 5 or a name, YOLD the year\n"
        "      --zone=N           hours ahead of UTC, -12 to 12\n"
        "      --bug-compatible   number the weekdays one place later\n"
        "      --date=YYYY-MM-DD  another day, 1601-01-01 to 9999-12-31\n"
        "      --time=HH:MM:SS    another local time of day, 00:00:00 to 23:59:59\n"
        "      --minimized        start the window in the notification area\n"
        "  -h, --help             display this help and exit\n"
        "  -v, --version          output version information and exit\n"
        "\n"
        "The zone and the switch not given come from Quarn's settings file, which is read\n"
        "only when one of them is needed, else the zone comes from the machine: the whole\n"
        "hours local time is ahead of UTC at the moment printed, summer time or not; a\n"
        "time the clocks skip or repeat takes the offset before the change.\n"
        "\n"
        "FORMAT conversions:\n";
    // The list is made from the FormatConversions table, so a conversion added there shows up in
    // the help without a change here.
    for (const FormatConversion& conversion : FormatConversions) {
        text += "  %";
        text += conversion.letter;
        text += "  ";
        text += conversion.meaning;
        text += '\n';
    }
    text +=
        "Weekdays are named as the window names them: BoomTime where ddate writes\n"
        "Boomtime; a script that matches ddate's spelling must allow for it.\n"
        "\n"
        "Examples:\n"
        "  quarn --print\n"
        "  quarn --date 2024-02-29 --time 12:00:00 --zone 1 --print\n"
        "  quarn '+%{%a, %b %d%}, %Y YOLD  %h:%m %U%N  %H'\n"
        "  quarn --follow --json '+%{%a, %b %d%}  %T'\n"
        "  quarn --calendar Discord 3191\n"
        "\n"
        "Report bugs to: ";
    text += BugReports;
    text += '\n';
    return text;
}

std::string VersionText() {
    return std::string("quarn (Quarn) ") + QUARN_VERSION +
           "\n"
           "Copyright (C) 2026 The Quarn developers.\n"
           "License MIT: <https://opensource.org/licenses/MIT>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

// What a format shows: the date, the Erisian time (which needs the zone), or both.
struct Needs {
    bool date = false;
    bool time = false;
};

// Finds out which records a format draws on, so that Resolve does not ask for a zone or read the
// settings without need. "%h:%m" needs the time alone, "%Y" the date alone. A letter added to the
// formatter must be added to one of the two lists here, or its value may be shown with a zone or
// switch that was not looked up.
Needs FormatNeeds(std::string_view format) {
    Needs needs;
    for (std::size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        // Steps past the letter as well, so in "%%T" the second '%' does not start a conversion
        // and the T stays plain text. After "%{" the scan simply goes on through the group's
        // contents.
        const char letter = format[++i];
        if (std::string_view("ThmsU").find(letter) != std::string_view::npos)
            needs.time = true;
        else if (std::string_view("AaBbdeYHN{").find(letter) != std::string_view::npos)
            needs.date = true;
    }
    return needs;
}

Needs NeedsOf(const CommandLine& command) {
    if (command.format)
        return FormatNeeds(*command.format);
    // Without a format the text is the date line and the time line.
    return {true, true};
}

// Writes all of text and flushes; errno tells why when it could not.
bool Write(std::FILE* stream, std::string_view text) {
    // Cleared so that an errno left from an earlier call is not reported as the reason. It can
    // still be 0 after a failure; the callers then use EIO.
    errno = 0;
    // The flush brings out a full disk or a closed pipe now, while it can still be reported, and
    // lets a reader of Follow see each line at once.
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0;
}

// Hands the status back, so that a caller can report and return in one statement. A failure to
// write the message itself is ignored.
int Fail(std::FILE* err, std::string_view line, int status) {
    Write(err, "quarn: " + std::string(line) + "\n");
    return status;
}

int WriteOut(std::FILE* out, std::FILE* err, std::string_view text) {
    if (Write(out, text))
        return 0;
    const int error = errno != 0 ? errno : EIO;
    return Fail(err, std::string("cannot write to standard output: ") + std::strerror(error),
                ExitFailure);
}

// What the settings file and the machine give for a print.
struct Settings {
    // These defaults hold for whatever Resolve has no need to look up. A zone still unset after a
    // successful Resolve means that the text shows no time.
    bool bugCompatible = false;
    std::uint8_t flavor = SupportedFlavor;
    std::int32_t zone = ZoneUnset;
};

// warn: say that the file is damaged (once for a stream).
int Resolve(const CommandLine& command, const PrintServices& services, const Moment& moment,
            const Needs& needs, std::FILE* err, Settings& resolved, bool warn = true) {
    // The zone comes from the first of these that has one: --zone, the file's zone when the file
    // does not defer to the machine, the machine, and last the file's zone after all. Returns 0,
    // or the exit status once the error has been written.
    resolved.bugCompatible = command.bugCompatible;
    const bool zoneFromFile = needs.time && !command.zone;
    // The option can switch the behavior on but not off: given, it settles the matter; left out,
    // the file decides.
    const bool switchFromFile = needs.date && !command.bugCompatible;
    // The window's settings, read only and only when a value of them is used.
    ConfigRecord settings;
    // The record must hold usable values even when there is no file, since the flavor and the
    // switch are taken from it below whatever the verdict.
    SetDefaults(settings);
    PeekVerdict verdict = PeekVerdict::Missing;
    // Worked out even when the file is not going to be read, because the message about a missing
    // zone names it.
    const std::string file = ConfigFileName(services.executablePath, FolderUse::Read);
    if (zoneFromFile || switchFromFile) {
        try {
            // A file that cannot be read ends the run, whereas a damaged one is reported and
            // passed over.
            verdict = PeekConfig(settings, services.executablePath);
        } catch (const std::system_error& error) {
            return Fail(err, error.what(), ExitFailure);
        }
        if (verdict == PeekVerdict::Damaged) {
            if (warn)
                Write(err, "quarn: " + file + " is damaged; its settings are not used\n");
            // Drops whatever was loaded, so the flavor and the switch fall back to their defaults;
            // the zone is skipped as well, because the verdict is not Loaded.
            SetDefaults(settings);
        }
        resolved.flavor = settings.Flavor;
        if (switchFromFile)
            resolved.bugCompatible = settings.BugCompatible != 0;
    }
    // A text with the date alone, such as '+%Y', works even on a machine whose zone is unknown.
    if (!needs.time)
        return 0;

    if (command.zone) {
        resolved.zone = *command.zone;
        return 0;
    }
    // The file's zone counts only if the file was loaded whole and the value is a valid zone; the
    // same test guards its use as a last resort below.
    const bool fileZone = verdict == PeekVerdict::Loaded && IsValidZone(settings.TimeZone);
    if (fileZone && settings.ZoneFromMachine == 0) {
        resolved.zone = settings.TimeZone;
        return 0;
    }
    // Another moment takes the offset in force then, summer time or not, not today's.
    const bool otherMoment = command.date || command.time;
    // The answer that stands when the matching service is null, so that the error below still has
    // a reason to give.
    MachineZone machine{ZoneUnset, "the machine's zone is unknown"};
    if (otherMoment && services.machineZoneAt != nullptr)
        machine = services.machineZoneAt(moment);
    else if (!otherMoment && services.machineZone != nullptr)
        machine = services.machineZone();
    resolved.zone = machine.zone;
    // The machine cannot tell: the zone it gave last time, as the file keeps it.
    if (!ZoneInRange(resolved.zone) && fileZone)
        resolved.zone = settings.TimeZone;
    if (!ZoneInRange(resolved.zone)) {
        return Fail(
            err,
            "no time zone: " + file + " sets none and " + machine.why + "; give one with --zone N",
            ExitFailure);
    }
    return 0;
}

// One reading of the clock for whatever the command line leaves open.
Moment MomentOf(const CommandLine& command, const PrintServices& services) {
    // A date without a time keeps the present time of day, and a time without a date keeps today,
    // both from this single reading, so the fields cannot straddle a midnight.
    Moment moment = services.clock != nullptr ? services.clock() : ReadLocalClock();
    if (command.date) {
        moment.year = command.date->year;
        moment.month = command.date->month;
        moment.day = command.date->day;
    }
    if (command.time) {
        moment.hour = command.time->hour;
        moment.minute = command.time->minute;
        moment.second = command.time->second;
        // The option has no finer part than seconds, so the clock's milliseconds must not leak
        // into a time that was given exactly.
        moment.millisecond = 0;
    }
    return moment;
}

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    // A text that is empty or all blanks gives an empty string; without this test the substr below
    // would start beyond the end and throw.
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The text for one moment: the two lines, the format's line, or the JSON object's line.
FormatResult Render(const CommandLine& command, const Settings& settings, const Moment& moment) {
    // Called with settings from a successful Resolve. A result that is not ok goes back unchanged,
    // for the caller to report its error.
    PrintRequest request;
    request.moment = moment;
    request.bugCompatible = settings.bugCompatible;
    request.flavor = settings.flavor;
    // A zone the text does not use: any valid one, the time is not shown.
    request.zone = static_cast<std::int8_t>(ZoneInRange(settings.zone) ? settings.zone : 0);
    if (command.format) {
        request.useFormat = true;
        request.format = *command.format;
    }
    FormatResult result = PrintMoment(request);
    // The JSON path starts with the same result, so a format that fails does so in the same way
    // with and without --json.
    if (!result.ok || !command.json)
        return result;

    // A second print without the format gives the two full lines for the tooltip, whatever the
    // format shows.
    request.useFormat = false;
    const std::string lines = PrintMoment(request).text;
    // The text is the date line, LF, the time line, LF. With "ab\ncd\n" the first LF is at 2 and
    // the size is 6, so the second line starts at 3 and is 6 - 2 - 2 = 2 long, its own LF left
    // off.
    const std::size_t newline = lines.find('\n');
    const std::string dateLine = Trimmed(lines.substr(0, newline));
    const std::string timeLine = Trimmed(lines.substr(newline + 1, lines.size() - newline - 2));
    // The format's closing LF is cut off here, because the JSON object gets its own after the last
    // brace. Without a format the bar shows the time line.
    std::string text = command.format ? result.text.substr(0, result.text.size() - 1) : timeLine;
    // The records again, for what the bar may style by.
    const DiscordianDate date = ConvertDate(moment, request.bugCompatible);
    const ErisianTime time = ComputeErisianTime(moment, request.zone, request.flavor);
    // Several classes can apply to one moment, and the list stays empty on an ordinary one.
    std::vector<std::string_view> classes;
    if (time.Valid && time.Thud)
        classes.push_back("thud");
    if (date.Holyday)
        classes.push_back("holyday");
    if (date.StTibs)
        classes.push_back("tibs");
    result.text = JsonObject()
                      .Add("text", text)
                      .Add("tooltip", dateLine + "\n" + timeLine)
                      .AddList("class", classes)
                      .str() +
                  "\n";
    return result;
}

// A wrong format is wrong whatever the settings: said before anything is read.
int CheckFormat(const CommandLine& command, std::FILE* err) {
    if (!command.format)
        return 0;
    // A trial run with empty records; its text is thrown away, only the verdict on the format
    // matters.
    const FormatResult check =
        FormatDiscordian(*command.format, DiscordianDate{}, ErisianTime{}, SupportedFlavor);
    // Any failure that is not the format's own passes here and is left to Render, which works with
    // the real records.
    if (!check.ok && check.formatFault)
        return Fail(err, check.error + "\nTry 'quarn --help' for more information.", ExitUsage);
    return 0;
}

// The JSON object carries both lines in its tooltip and a class taken from the Erisian time, so
// --json needs a zone even with a format such as '+%Y'.
Needs TextNeeds(const CommandLine& command) {
    return command.json ? Needs{true, true} : NeedsOf(command);
}

int Print(const CommandLine& command, const PrintServices& services, std::FILE* out,
          std::FILE* err) {
    // The one moment serves both the choice of the zone and the text, so the offset belongs to the
    // time that is shown.
    const Moment moment = MomentOf(command, services);
    if (const int status = CheckFormat(command, err); status != 0)
        return status;
    Settings settings;
    if (const int status = Resolve(command, services, moment, TextNeeds(command), err, settings);
        status != 0) {
        return status;
    }
    const FormatResult result = Render(command, settings, moment);
    if (!result.ok)
        return Fail(err, result.error, ExitFailure);
    return WriteOut(out, err, result.text);
}

// The text again whenever it changes, woken only for a change: the window's schedule (the
// next Erisian second, the next midnight), a step of the clock or a new zone. Ends with status
// 0 when the reader goes away.
int Follow(const CommandLine& command, const PrintServices& services, std::FILE* out,
           std::FILE* err) {
    if (const int status = CheckFormat(command, err); status != 0)
        return status;
#ifdef SIGPIPE
    // A closed pipe is the end of the stream, not a signal that kills it.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // A service given by the caller takes the place of the system's wake. Either one is handed the
    // output's descriptor, since Wait also has to notice that the output was closed.
    const std::unique_ptr<StreamWake> wake = services.streamWake != nullptr
                                                 ? services.streamWake(fileno(out))
                                                 : MakeStreamWake(fileno(out));
    const Needs needs = TextNeeds(command);
    std::string shown;
    // first is true on the opening pass alone; it is passed on as Resolve's warn, so a damaged
    // file is reported once and not at each wake.
    for (bool first = true;; first = false) {
        const Moment moment = MomentOf(command, services);
        // Resolved afresh on each pass, so that a changed settings file or machine zone is taken
        // up at the next wake.
        Settings settings;
        if (const int status = Resolve(command, services, moment, needs, err, settings, first);
            status != 0) {
            return status;
        }
        const FormatResult result = Render(command, settings, moment);
        if (!result.ok)
            return Fail(err, result.error, ExitFailure);
        // A wake does not have to mean a new text: a clock step or a midnight may leave the line
        // as it was, and then nothing is written.
        if (result.text != shown) {
            if (!Write(out, result.text)) {
                const int error = errno != 0 ? errno : EIO;
                // With SIGPIPE ignored, a reader that has gone shows up as this error, which is
                // the normal end of the stream.
                if (error == EPIPE)
                    return 0;
                return Fail(err,
                            std::string("cannot write to standard output: ") + std::strerror(error),
                            ExitFailure);
            }
            shown = result.text;
        }
        // Midnight bounds the wait whatever is shown. A text without the time sleeps until then;
        // one with it wakes at the next Erisian change if that comes sooner.
        std::int64_t next = NextMidnight(moment);
        if (needs.time) {
            if (const auto change = NextErisianChange(
                    moment, static_cast<std::int8_t>(settings.zone), settings.flavor))
                next = std::min(next, *change);
        }
        // The clock is read again because resolving, rendering and writing took time: with a
        // change 250 ms after moment and 40 ms spent, 210 ms are left to wait.
        const Moment now = services.clock != nullptr ? services.clock() : ReadLocalClock();
        // At least 1 ms, so a change that has already passed leads to a prompt new pass and not to
        // a negative wait; at most 86,400,000 ms, one day.
        const std::int64_t delay =
            std::clamp<std::int64_t>(next - LocalMilliseconds(now), 1, 86'400'000);
        // Any other reason, be it the time running out or a change of clock or zone, goes round
        // the loop again and works everything out anew.
        if (wake->Wait(std::chrono::milliseconds(delay)) == StreamWake::Reason::OutputClosed)
            return 0;
    }
}

int Calendar(const CommandLine& command, const PrintServices& services, std::FILE* out,
             std::FILE* err) {
    // With --date this is the given day, so that day picks the season and is the one marked.
    const Moment today = MomentOf(command, services);
    Settings settings;
    // Asks for the date alone, so the file may be read for the switch but a missing zone cannot
    // stop the calendar.
    if (const int status = Resolve(command, services, today, Needs{true, false}, err, settings);
        status != 0) {
        return status;
    }
    const DiscordianDate date = ConvertDate(today, settings.bugCompatible);
    CalendarRequest request;
    // St. Tib's Day falls in Chaos.
    request.season = command.season.value_or(date.StTibs ? 0 : date.SeasonIndex);
    // SEASON without YOLD shows that season of the year in which the day falls. A season or year
    // other than the day's own is drawn without a mark.
    request.yold = command.yold.value_or(date.Yold);
    request.bugCompatible = settings.bugCompatible;
    request.today = today;
    request.terminal = ::isatty(fileno(out)) == 1;
    return WriteOut(out, err, SeasonCalendar(request));
}

#ifndef _WIN32
// A zone file as the C library reads it (RFC 8536): a regular file that starts "TZif". Any
// other file it takes for UTC.
bool IsZoneFile(const std::string& path) {
    // stat follows links, so a link to a zone file counts; a folder does not, as with a TZ of
    // "Europe".
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char magic[4] = {};
    // A file shorter than four bytes fails the count and is not compared.
    const bool zone = std::fread(magic, 1, sizeof magic, file) == sizeof magic &&
                      std::memcmp(magic, "TZif", sizeof magic) == 0;
    std::fclose(file);
    return zone;
}
#endif

// Whether the system knows the zone TZ or /etc/localtime names; why when it does not. The
// C library would take an unknown name for UTC without a word.
std::string UnknownZone() {
#ifdef _WIN32
    return {};  // the system's own zone, always there
#else
    const char* variable = std::getenv("TZ");
    struct stat info {};
    if (variable == nullptr) {
        // lstat looks at the link itself and stat at its target: the first succeeding and the
        // second failing means a link that leads nowhere. When there is no /etc/localtime at all,
        // the zone is not called unknown.
        const bool link = ::lstat("/etc/localtime", &info) == 0;
        if (link && ::stat("/etc/localtime", &info) != 0)
            return "the machine's zone is unknown (/etc/localtime leads to no file)";
        return {};
    }
    std::string_view tz = variable;
    if (tz.empty())
        return {};  // UTC, as the C library takes it
    // POSIX lets a leading colon mark a name that the system interprets in its own way; the name
    // to look for follows it.
    if (tz.front() == ':')
        tz.remove_prefix(1);
    // An absolute path must be a zone file itself. Other names are looked up in the folders,
    // except those containing "..", which go straight to the message at the end.
    if (!tz.empty() && tz.front() == '/') {
        if (IsZoneFile(std::string(tz)))
            return {};
    } else if (!tz.empty() && tz.find("..") == std::string_view::npos) {
        std::vector<std::string> folders = {"/usr/share/zoneinfo", "/usr/lib/zoneinfo",
                                            "/usr/share/lib/zoneinfo"};
        // A folder named by TZDIR is looked in before the usual ones.
        if (const char* tzdir = std::getenv("TZDIR"); tzdir != nullptr && *tzdir != '\0')
            folders.insert(folders.begin(), tzdir);
        for (const std::string& folder : folders) {
            if (IsZoneFile(folder + "/" + std::string(tz)))
                return {};
        }
        // A POSIX rule always carries an offset ("EST5EDT", "<+0330>-3:30").
        if (std::any_of(tz.begin(), tz.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return {};
    }
    return "the machine's zone is unknown (TZ " + Quoted(variable) + " names no zone)";
#endif
}

MachineZone ZoneOf(const std::optional<std::int32_t>& offset) {
    // Asked before the offset is looked at: for an unknown name the C library would deliver the
    // offset of UTC, which looks like a real answer.
    if (const std::string why = UnknownZone(); !why.empty())
        return {ZoneUnset, why};
    if (!offset)
        return {ZoneUnset, "the machine's zone is unknown"};
    // The empty reason goes with a known zone; Resolve quotes the reason only when no usable zone
    // was found.
    return {ZoneHours(*offset), {}};
}

}  // namespace

// Reads the options first and checks their values and combinations afterwards, so the outcome does
// not depend on the order they were given in. The first fault found turns the result into an Error
// action with its message; nothing is written here.
CommandLine ParseCommandLine(int argc, const char* const argv[]) {
    // getopt_long reorders what it is given: a copy, and its state started afresh.
    std::vector<char*> arguments;
    // Owns the characters that arguments points to. getopt_long moves the pointers about, not the
    // strings, and storage must not grow or go away while they are in use.
    std::vector<std::string> storage(argv, argv + argc);
    for (std::string& argument : storage)
        arguments.push_back(argument.data());
    // Ends the list as argv itself ends, with a null pointer.
    arguments.push_back(nullptr);
    // In the GNU library 0 makes getopt_long start over completely, so a second parse in the same
    // process does not continue where the first left off.
    optind = 0;
    opterr = 0;

    CommandLine command;
    // Starts from an empty command, so that an Error carries its message and none of the options
    // read before it.
    const auto error = [&command](std::string text) {
        command = CommandLine{};
        command.action = CommandLine::Action::Error;
        command.error = std::move(text);
        return command;
    };
    bool help = false;
    bool version = false;
    bool print = false;
    bool follow = false;
    bool calendar = false;
    std::optional<std::string> zone, date, time;
    // Stores the value getopt_long left in optarg. A second value for the same option is an error,
    // as with "--zone 1 --zone 2"; switches without a value may be repeated harmlessly.
    const auto once = [](std::optional<std::string>& slot, const char* name) -> std::string {
        if (slot)
            return std::string("--") + name + " is given more than once";
        slot = optarg;
        return {};
    };
    for (;;) {
        const int c = getopt_long(argc, arguments.data(), ShortOptions, Options, nullptr);
        if (c == -1)
            break;
        std::string wrong;
        switch (c) {
            case OptHelp:
                help = true;
                break;
            case OptVersion:
                version = true;
                break;
            case OptPrint:
                print = true;
                break;
            case OptFollow:
                follow = true;
                break;
            case OptJson:
                command.json = true;
                break;
            case OptCalendar:
                calendar = true;
                break;
            case OptFormat:
                wrong = once(command.format, "format");
                break;
            case OptZone:
                wrong = once(zone, "zone");
                break;
            case OptBug:
                command.bugCompatible = true;
                break;
            case OptDate:
                wrong = once(date, "date");
                break;
            case OptTime:
                wrong = once(time, "time");
                break;
            case OptMinimized:
                command.minimized = true;
                break;
            default:
                wrong = GetoptError(c, optopt, arguments[static_cast<std::size_t>(optind - 1)]);
        }
        if (!wrong.empty())
            return error(wrong);
    }

    // The calendar takes a season and a YOLD.
    std::vector<std::string_view> left;
    // getopt_long has moved the arguments that are not options to the end, so they run from optind
    // on, in their original order.
    for (int i = optind; i < argc; ++i)
        left.emplace_back(arguments[static_cast<std::size_t>(i)]);
    // With --help or --version the arguments left over are not read as a season and a year but go
    // through the +FORMAT check below.
    if (calendar && !help && !version) {
        for (std::size_t i = 0; i < left.size(); ++i) {
            // The condition assigns the season as well as testing it: an empty result is the
            // error, any other stays in the command.
            if (i == 0 && !(command.season = SeasonFromText(left[i])))
                return error("season " + Quoted(left[i]) + " is not 1 to 5 or a season's name");
            int yold = 0;
            if (i == 1 && (!Digits(left[i]) || !Number(left[i], yold) || yold < EarliestYold ||
                           yold > LatestYold)) {
                return error("YOLD " + Quoted(left[i]) + " is not one of " +
                             std::to_string(EarliestYold) + ".." + std::to_string(LatestYold));
            }
            if (i == 1)
                command.yold = yold;
            if (i > 1)
                return error("unexpected argument " + Quoted(left[i]));
        }
        // The loop below takes its bound from left, so emptying it keeps the season and the year
        // from being refused there as stray arguments.
        left.clear();
    }

    // The first +FORMAT is the format; anything else left over is named.
    bool plusFormat = false;
    for (int i = optind; i < optind + static_cast<int>(left.size()); ++i) {
        const std::string_view argument = arguments[static_cast<std::size_t>(i)];
        if (argument.empty() || argument.front() != '+' || plusFormat)
            return error("unexpected argument " + Quoted(argument));
        if (command.format)
            return error("both --format and " + Quoted(argument) + " give a format");
        // A lone "+" gives an empty format, which still counts as a format given.
        command.format = std::string(argument.substr(1));
        plusFormat = true;
    }

    // Help comes before version, and both before the values are looked at, so "--help --zone 99"
    // shows the help. Unknown options and stray arguments have been refused by then.
    if (help) {
        command.action = CommandLine::Action::Help;
        return command;
    }
    if (version) {
        command.action = CommandLine::Action::Version;
        return command;
    }

    // The values are checked in a fixed order, zone, date, time, and the first bad one is
    // reported.
    std::string wrong;
    if (zone)
        wrong = ParseZone(*zone, command.zone);
    if (wrong.empty() && date)
        wrong = ParseDate(*date, command.date);
    if (wrong.empty() && time)
        wrong = ParseTime(*time, command.time);
    if (!wrong.empty())
        return error(wrong);

    if (calendar) {
        // The options that do not go with the calendar, in the order they are reported. --date and
        // --bug-compatible are missing because Calendar uses them.
        const std::pair<bool, const char*> others[] = {{print, "--print"},
                                                       {follow, "--follow"},
                                                       {command.json, "--json"},
                                                       {!!command.format, "a format"},
                                                       {!!command.zone, "--zone"},
                                                       {!!command.time, "--time"},
                                                       {command.minimized, "--minimized"}};
        for (const auto& [given, name] : others) {
            if (given)
                return error(std::string("--calendar shows a season; it does not go with ") + name);
        }
        command.action = CommandLine::Action::Calendar;
        return command;
    }
    // The text would have a fixed part that the clock cannot move on, while Follow waits for
    // changes of the clock.
    if (follow && (command.date || command.time)) {
        return error(std::string("--follow follows the clock; it does not go with ") +
                     (command.date ? "--date" : "--time"));
    }
    // Any of these asks for the text, not the window.
    const bool printing = print || follow || command.json || command.format || command.zone ||
                          command.bugCompatible || command.date || command.time;
    if (printing && command.minimized)
        return error("--minimized starts the window; it does not go with text on stdout");
    // No option that asks for text was given, so the command stands for the window, with or
    // without --minimized.
    if (!printing)
        command.action = CommandLine::Action::Start;
    else
        command.action = follow ? CommandLine::Action::Follow : CommandLine::Action::Print;
    return command;
}

MachineZone SystemMachineZone() {
    return ZoneOf(SystemUtcOffset());
}

// Takes the offset in force at the given local moment, so a summer date printed in winter gets
// summer time's hour.
MachineZone SystemMachineZoneAt(const Moment& local) {
    return ZoneOf(SystemUtcOffsetAt(local));
}

PrintServices SystemPrintServices() {
    PrintServices services;
    services.executablePath = posix::ExecutablePath();
    // Without a path, a bare name stands in, so that the lookup of the settings file has something
    // to start from.
    if (services.executablePath.empty())
        services.executablePath = "quarn";
    services.machineZone = &SystemMachineZone;
    services.machineZoneAt = &SystemMachineZoneAt;
    return services;
}

int RunCommandLine(const CommandLine& command, const PrintServices& services, std::FILE* out,
                   std::FILE* err) {
    // Each action's result is the process's exit status: 0 for done, 1 for a failure, 2 for wrong
    // usage.
    switch (command.action) {
        case CommandLine::Action::Help:
            return WriteOut(out, err, HelpText());
        case CommandLine::Action::Version:
            return WriteOut(out, err, VersionText());
        case CommandLine::Action::Print:
            return Print(command, services, out, err);
        case CommandLine::Action::Follow:
            return Follow(command, services, out, err);
        case CommandLine::Action::Calendar:
            return Calendar(command, services, out, err);
        case CommandLine::Action::Error:
            return Fail(err, command.error + "\nTry 'quarn --help' for more information.",
                        ExitUsage);
        // Start writes nothing here and gives 0; opening the window is left to the caller.
        case CommandLine::Action::Start:
            break;
    }
    return 0;
}

}  // namespace quarn
