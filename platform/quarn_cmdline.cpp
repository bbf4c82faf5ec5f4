/*
 * Turns the program's arguments into a CommandLine and then carries out whatever part of it needs
 * no window. ParseCommandLine checks the arguments and settles on one action; the small parsers it
 * calls report a fault as a returned line of text, which becomes an Error command. RunCommandLine
 * later writes the ready-made text for help, version and errors, or hands a print request to
 * Print. Print fills in what the user left open from the settings file, the clock and the
 * machine's zone, reached through PrintServices, and passes the result to PrintMoment. Results go
 * to out and complaints to err, and the returned number is the exit status.
 */
#include "platform/quarn_cmdline.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <system_error>

#include "engine/quarn_format.h"
#include "engine/quarn_quarn.h"
#include "platform/quarn_platform.h"
#include "settings/config.h"
#include "settings/quarn_zone.h"

namespace quarn {

namespace {

// For a request that was understood but could not be carried out; ExitUsage is for one the user
// has to word differently.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// The converter's date range.
constexpr int EarliestYear = 1601;
// Both ends are inclusive. The help text of --date spells the same range out by hand, so the two
// must change together.
constexpr int LatestYear = 9999;

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool LeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be within 1..12, since it indexes the table directly.
int DaysInMonth(int year, int month) {
    static constexpr int Lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapYear(year) ? 29 : Lengths[month - 1];
}

QString Quoted(const QString& text) {
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Each parser returns the error line, empty when the value was taken.
QString ParseZone(const QString& text, std::optional<std::int8_t>& zone) {
    // Three digits at most, so toInt cannot overflow; "1.5" and an empty value fail here.
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]{1,3}$"));
    if (!form.match(text).hasMatch())
        return QStringLiteral("zone %1 is not a whole number of hours").arg(Quoted(text));
    const int value = text.toInt();
    // The range is checked on the int, before the cast: 300 squeezed into eight bits would turn
    // into 44 and pass.
    if (!IsValidZone(value))
        return QStringLiteral("zone %1 is outside -12..12").arg(Quoted(text));
    zone = static_cast<std::int8_t>(value);
    return {};
}

// Sets only the year, month and day of a fresh Moment, the three fields Print copies from it. On
// an error the caller's optional stays untouched.
QString ParseDate(const QString& text, std::optional<Moment>& date) {
    static const QRegularExpression form(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return QStringLiteral("date %1 is not in the form YYYY-MM-DD").arg(Quoted(text));
    const int year = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    const int day = match.captured(3).toInt();
    // The month tests come first and short-circuit, which keeps DaysInMonth inside its table.
    // Existence is judged before the year range: 1500-02-30 "does not exist", while 1500-02-28 is
    // "outside" the range.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return QStringLiteral("date %1 does not exist").arg(Quoted(text));
    if (year < EarliestYear || year > LatestYear) {
        return QStringLiteral("date %1 is outside %2-01-01..%3-12-31")
            .arg(Quoted(text))
            .arg(EarliestYear)
            .arg(LatestYear);
    }
    Moment moment;
    moment.year = static_cast<std::uint16_t>(year);
    moment.month = static_cast<std::uint16_t>(month);
    moment.day = static_cast<std::uint16_t>(day);
    date = moment;
    return {};
}

// The counterpart of ParseDate for hour, minute and second. A leap second such as 23:59:60 is
// refused.
QString ParseTime(const QString& text, std::optional<Moment>& time) {
    static const QRegularExpression form(QStringLiteral("^([0-9]{2}):([0-9]{2}):([0-9]{2})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return QStringLiteral("time %1 is not in the form HH:MM:SS").arg(Quoted(text));
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    const int second = match.captured(3).toInt();
    if (hour > 23 || minute > 59 || second > 59)
        return QStringLiteral("time %1 does not exist").arg(Quoted(text));
    Moment moment;
    moment.hour = static_cast<std::uint16_t>(hour);
    moment.minute = static_cast<std::uint16_t>(minute);
    moment.second = static_cast<std::uint16_t>(second);
    time = moment;
    return {};
}

QString HelpText(const QCommandLineParser& parser) {
    // Without an application object Qt cannot name the program in the usage line.
    QString text =
        parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("quarn"));
    // The +FORMAT argument is never declared to the parser, so Qt's usage line would not mention
    // it.
    text.replace(QStringLiteral("[options]"), QStringLiteral("[options] [+FORMAT]"));
    text += QStringLiteral(
        "\nWith no options Quarn opens its window. --print writes the date line and the time\n"
        "line as the window shows them; --format (or +FORMAT) writes one line built from\n"
        "FORMAT instead. The zone and the switch not given come from Quarn's settings file,\n"
        "else the zone from the machine: the whole hours local time is ahead of UTC at the\n"
        "moment printed, summer time or not; a time the clocks skip or repeat takes the\n"
        "offset before the change.\n"
        "\nFORMAT conversions:\n");
    // Built from the FormatConversions table, so an entry added there shows up in the help without
    // a change here.
    for (const FormatConversion& conversion : FormatConversions) {
        text += QStringLiteral("  %") + QLatin1Char(conversion.letter) + QStringLiteral("  ") +
                QString::fromUtf8(conversion.meaning.data(),
                                  static_cast<qsizetype>(conversion.meaning.size())) +
                QLatin1Char('\n');
    }
    text += QStringLiteral(
        "\nExamples:\n"
        "  quarn --print\n"
        "  quarn --date 2024-02-29 --time 12:00:00 --zone 1 --print\n"
        "  quarn '+%{%a, %b %d%}, %Y YOLD  %h:%m %U%N  %H'\n");
    return text;
}

// The flush is part of the test: stdio buffers the text, and a full disk may show only when the
// buffer is written out.
bool Write(std::FILE* stream, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0;
}

bool Write(std::FILE* stream, const QString& text) {
    return Write(stream, text.toStdString());
}

// The status is returned even if the message cannot be written, as there is nowhere left to report
// that.
int Fail(std::FILE* err, const QString& line, int status) {
    Write(err, QStringLiteral("quarn: ") + line + QLatin1Char('\n'));
    return status;
}

int Print(const CommandLine& command, const PrintServices& services, std::FILE* out,
          std::FILE* err) {
    PrintRequest request;
    request.bugCompatible = command.bugCompatible;

    // The window's settings, read only; a damaged file is one the window would replace.
    ConfigRecord settings;
    // Defaults go in before the read and again after a damaged verdict, so that nothing taken from
    // a damaged file reaches the request.
    SetDefaults(settings);
    PeekVerdict verdict = PeekVerdict::Missing;
    try {
        // A damaged file costs only a warning and printing goes on; a std::system_error ends the
        // run with ExitFailure.
        verdict = PeekConfig(settings, services.executablePath);
    } catch (const std::system_error& error) {
        return Fail(err, QString::fromLocal8Bit(error.what()), ExitFailure);
    }
    const QString file = QString::fromStdString(ConfigFileName(services.executablePath));
    if (verdict == PeekVerdict::Damaged) {
        Write(err, QStringLiteral("quarn: %1 is damaged; its settings are not used\n").arg(file));
        SetDefaults(settings);
    }
    request.flavor = settings.Flavor;
    // Either source turns the switch on; the command line has no way to turn off what the settings
    // file sets.
    request.bugCompatible = command.bugCompatible || settings.BugCompatible != 0;

    // One reading of the clock for whatever the command line leaves open.
    request.moment = services.clock != nullptr ? services.clock() : ReadLocalClock();
    // Date and time replace their own fields independently: --date 2024-02-29 given at 15:30:10
    // prints 2024-02-29 at 15:30:10.
    if (command.date) {
        request.moment.year = command.date->year;
        request.moment.month = command.date->month;
        request.moment.day = command.date->day;
    }
    if (command.time) {
        request.moment.hour = command.time->hour;
        request.moment.minute = command.time->minute;
        request.moment.second = command.time->second;
        // A time from the command line means the whole second, so the clock's leftover fraction is
        // dropped.
        request.moment.millisecond = 0;
    }

    std::int32_t zone = ZoneUnset;
    if (command.zone) {
        zone = *command.zone;
    } else {
        // Without a loaded file the record's zone is a mere default and must not count as a
        // choice. With a file holding zone 1 and ZoneFromMachine 0, 1 is used at once; with
        // ZoneFromMachine set, a machine answer of 2 wins and 1 serves only if the machine gives
        // none.
        const bool fileZone = verdict == PeekVerdict::Loaded && IsValidZone(settings.TimeZone);
        if (fileZone && settings.ZoneFromMachine == 0)
            zone = settings.TimeZone;
        // Another moment takes the offset in force then, summer time or not, not today's.
        const bool otherMoment = command.date || command.time;
        // If machineZoneAt is null, a named moment falls through to the next branch and gets the
        // present offset.
        if (zone == ZoneUnset && otherMoment && services.machineZoneAt != nullptr)
            zone = services.machineZoneAt(request.moment);
        else if (zone == ZoneUnset && services.machineZone != nullptr)
            zone = services.machineZone();
        // The machine cannot tell: the zone it gave last time, as the file keeps it.
        if (zone == ZoneUnset && fileZone)
            zone = settings.TimeZone;
    }
    // Wider than the -12..12 of --zone, so an offset of 14 from the machine passes, yet narrow
    // enough for the eight-bit cast below.
    if (zone < -24 || zone > 24) {
        return Fail(err,
                    QStringLiteral("no time zone: %1 sets none and the machine's zone is "
                                   "unknown; give one with --zone N")
                        .arg(file),
                    ExitFailure);
    }
    request.zone = static_cast<std::int8_t>(zone);

    // Tests whether a format was given, not whether it has text: a bare "+" yields an empty format
    // and still sets useFormat.
    if (command.format) {
        request.useFormat = true;
        request.format = *command.format;
    }
    const FormatResult result = PrintMoment(request);
    if (!result.ok) {
        Write(err, "quarn: " + result.error + "\n");
        // A fault in the user's format counts as bad input and earns the hint and ExitUsage; other
        // errors are plain failures.
        if (!result.formatFault)
            return ExitFailure;
        Write(err, std::string("Try 'quarn --help' for more information.\n"));
        return ExitUsage;
    }
    if (!Write(out, result.text))
        return Fail(err, QStringLiteral("cannot write the output"), ExitFailure);
    return 0;
}

std::int32_t SystemMachineZone() {
    return MachineTimeZone(&QuerySystemZone);
}

// MachineTimeZone calls its query without arguments, so the lambda carries the moment in.
std::int32_t SystemMachineZoneAt(const Moment& local) {
    return MachineTimeZone([&local] { return QuerySystemZoneAtLocal(local); });
}

}  // namespace

// The order of the checks decides which answer wins. Unknown options, repeats and stray arguments
// are errors even beside --help, but option values are read after help and version, so "--help
// --zone 99" prints the help.
CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Quarn shows today's Discordian date and the Erisian time."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption minimized(QStringLiteral("minimized"),
                                       QStringLiteral("Start in the notification area."));
    const QCommandLineOption print(
        QStringLiteral("print"),
        QStringLiteral("Write the date line and the time line to stdout and exit."));
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral("Write one line built from FORMAT (conversions below) and exit."),
        QStringLiteral("FORMAT"));
    const QCommandLineOption zone(QStringLiteral("zone"),
                                  QStringLiteral("Hours ahead of UTC, -12 to 12."),
                                  QStringLiteral("N"));
    const QCommandLineOption bug(QStringLiteral("bug-compatible"),
                                 QStringLiteral("Number the weekdays one place later."));
    const QCommandLineOption date(QStringLiteral("date"),
                                  QStringLiteral("Another day, 1601-01-01 to 9999-12-31."),
                                  QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption time(
        QStringLiteral("time"), QStringLiteral("Another local time of day, 00:00:00 to 23:59:59."),
        QStringLiteral("HH:MM:SS"));
    // Only options added here are known to parse(), and the help lists them in this order.
    for (const QCommandLineOption* option :
         {&help, &version, &print, &format, &zone, &bug, &date, &time, &minimized}) {
        parser.addOption(*option);
    }

    CommandLine command;
    // Starts from a blank CommandLine, so a zone or date already taken does not linger beside the
    // error.
    const auto error = [&command](const QString& text) {
        command = CommandLine{};
        command.action = CommandLine::Action::Error;
        command.text = text;
        return command;
    };
    // parse() only reports; process() would print and exit on its own.
    if (!parser.parse(arguments)) {
        // Qt's "Unknown option 'x'." in the form of the other lines.
        QString text = parser.errorText();
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        // Indexing the first character needs a text that is not empty.
        if (!text.isEmpty())
            text[0] = text[0].toLower();
        return error(text);
    }

    // value() would quietly take the last of several, so "--zone 1 --zone 2" is refused. Repeated
    // plain switches do no harm and are left out.
    for (const QCommandLineOption* option : {&format, &zone, &date, &time}) {
        if (parser.values(*option).size() > 1) {
            return error(
                QStringLiteral("--%1 is given more than once").arg(option->names().constFirst()));
        }
    }
    const QStringList positional = parser.positionalArguments();
    for (const QString& argument : positional) {
        // With two formats, as in "+%a +%b", the size test already fails on the first, and that
        // one is named.
        if (!argument.startsWith(QLatin1Char('+')) || positional.size() > 1)
            return error(QStringLiteral("unexpected argument %1").arg(Quoted(argument)));
    }
    if (!positional.isEmpty() && parser.isSet(format))
        return error(
            QStringLiteral("both --format and %1 give a format").arg(Quoted(positional.first())));

    if (parser.isSet(help)) {
        command.action = CommandLine::Action::Help;
        command.text = HelpText(parser);
        return command;
    }
    if (parser.isSet(version)) {
        command.action = CommandLine::Action::Version;
        command.text = QStringLiteral("quarn %1\n").arg(QString::fromLatin1(Version));
        return command;
    }

    QString wrong;
    // Each later parser runs only while no fault is found, so the user sees the first one, in the
    // order zone, date, time.
    if (parser.isSet(zone))
        wrong = ParseZone(parser.value(zone), command.zone);
    if (wrong.isEmpty() && parser.isSet(date))
        wrong = ParseDate(parser.value(date), command.date);
    if (wrong.isEmpty() && parser.isSet(time))
        wrong = ParseTime(parser.value(time), command.time);
    if (!wrong.isEmpty())
        return error(wrong);
    command.bugCompatible = parser.isSet(bug);
    // mid(1) strips the plus sign: "+%d" becomes "%d". The conflict check above ensures that at
    // most one of the two sources is present.
    if (parser.isSet(format))
        command.format = parser.value(format).toStdString();
    else if (!positional.isEmpty())
        command.format = positional.first().mid(1).toStdString();

    // Any of these asks for the text, not the window.
    const bool printing = parser.isSet(print) || command.format || command.zone ||
                          command.bugCompatible || command.date || command.time;
    if (printing && parser.isSet(minimized))
        return error(QStringLiteral("--minimized starts the window; it does not go with --print"));
    command.action = printing ? CommandLine::Action::Print : CommandLine::Action::Start;
    command.minimized = parser.isSet(minimized);
    return command;
}

// The clock stays null, which makes Print fall back to ReadLocalClock.
PrintServices SystemPrintServices() {
    PrintServices services;
    services.executablePath = ExecutablePath();
    services.machineZone = &SystemMachineZone;
    services.machineZoneAt = &SystemMachineZoneAt;
    return services;
}

int RunCommandLine(const CommandLine& command, const PrintServices& services, std::FILE* out,
                   std::FILE* err) {
    switch (command.action) {
        case CommandLine::Action::Help:
        case CommandLine::Action::Version:
            return Write(out, command.text) ? 0 : ExitFailure;
        case CommandLine::Action::Print:
            return Print(command, services, out, err);
        case CommandLine::Action::Error:
            Write(err, QStringLiteral("quarn: %1\nTry 'quarn --help' for more information.\n")
                           .arg(command.text));
            return ExitUsage;
        // A windowed start has nothing to write here and counts as success.
        case CommandLine::Action::Start:
            break;
    }
    return 0;
}

}  // namespace quarn
