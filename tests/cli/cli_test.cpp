// The command line as a user meets it: the real executable, started as a child process with no
// display, from a folder of its own so that the settings file beside it is the test's.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>
#include <memory>

#include "platform/quarn_cmdline.h"

namespace quarn {
namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

const std::string Hint = "Try 'quarn --help' for more information.\n";

class QuarnProcess : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        executable_ = folder_.filePath(QStringLiteral("quarn"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUARN_EXECUTABLE), executable_));
        config_ = folder_.filePath(QStringLiteral("quarn.cfg"));
        home_ = folder_.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(home_));
    }

    // As `env -u DISPLAY -u WAYLAND_DISPLAY quarn ...`, with no platform plugin forced either:
    // a program that reached for a display would fail here. TZ without daylight time keeps the
    // machine's zone the same all year.
    Outcome Run(const QStringList& arguments, const QString& tz = QStringLiteral("Etc/GMT-3"),
                const QProcessEnvironment& extra = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("TZ"), tz);
        env.insert(QStringLiteral("HOME"), home_);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_ + QStringLiteral("/.config"));
        for (const QString& key : extra.keys())
            env.insert(key, extra.value(key));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(executable_, arguments);
        Outcome outcome;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "quarn did not end";
            return outcome;
        }
        outcome.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        outcome.out = process.readAllStandardOutput().toStdString();
        outcome.err = process.readAllStandardError().toStdString();
        return outcome;
    }

    void WriteConfig(std::int8_t zone, std::uint8_t bug, std::uint8_t fromMachine,
                     std::uint8_t flavor = 1) {
        QByteArray bytes("\x0fQuarn:5.23-d-42\x03\x5c\x00\x00", 20);
        bytes.append(static_cast<char>(zone));
        bytes.append(static_cast<char>(bug));
        bytes.append(static_cast<char>(fromMachine));
        bytes.append('\0');
        bytes.append(static_cast<char>(flavor));
        bytes.append(QByteArray(3, '\0'));
        WriteFile(bytes);
    }

    void WriteFile(const QByteArray& bytes) {
        QFile file(config_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray ReadConfig() const {
        QFile file(config_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Everything in the folder, the home folder's tree included.
    QStringList Files() const {
        QStringList names;
        QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
        for (const QFileInfo& info : QDir(folder_.path()).entryInfoList(filters, QDir::Name)) {
            names << info.fileName();
            if (info.isDir()) {
                for (const QString& inner : QDir(info.filePath()).entryList(filters))
                    names << info.fileName() + QLatin1Char('/') + inner;
            }
        }
        return names;
    }

    QTemporaryDir folder_;
    QString executable_;
    QString config_;
    QString home_;
};

TEST_F(QuarnProcess, VersionIsTheProjectVersion) {
    const Outcome run = Run({QStringLiteral("--version")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "quarn 5.23\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(QuarnProcess, HelpListsEveryOptionAndConversion) {
    const Outcome run = Run({QStringLiteral("--help")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("Usage: quarn [options] [+FORMAT]\n", 0), 0u) << run.out;
    for (const char* item : {"--help",
                             "--version",
                             "--minimized",
                             "--print",
                             "--format <FORMAT>",
                             "--zone <N>",
                             "--bug-compatible",
                             "--date <YYYY-MM-DD>",
                             "--time <HH:MM:SS>",
                             "%A",
                             "%a",
                             "%B",
                             "%b",
                             "%d",
                             "%e",
                             "%Y",
                             "%H",
                             "%N",
                             "%n",
                             "%t",
                             "%{",
                             "%}",
                             "%%",
                             "%T",
                             "%h",
                             "%m",
                             "%s",
                             "%U",
                             "quarn --print\n"}) {
        EXPECT_NE(run.out.find(item), std::string::npos) << item;
    }
}

struct PrintCase {
    const char* name;
    QStringList arguments;
    const char* out;
};

void PrintTo(const PrintCase& c, std::ostream* os) {
    *os << c.name;
}

class PrintTable : public QuarnProcess, public testing::WithParamInterface<PrintCase> {};

TEST_P(PrintTable, WritesExactlyThisAndNothingElse) {
    WriteConfig(0, 0, 0);
    const QByteArray before = ReadConfig();
    const Outcome run = Run(GetParam().arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadConfig(), before);
    EXPECT_EQ(Files(), QStringList({"home", "quarn", "quarn.cfg"}));
}

const QString Fields = QStringLiteral("+%A|%a|%B|%b|%d|%e|%Y|%H");
const QString Span = QStringLiteral("+%{%A, the %e of %B%}, %Y%N: %H");
const QString Erisian = QStringLiteral("--format=%T|%h|%m|%s|%U");

INSTANTIATE_TEST_SUITE_P(
    Formats, PrintTable,
    testing::Values(
        PrintCase{"CommonDay",
                  {"--date", "2023-07-10", Fields},
                  "Sweetmorn|SM|Confusion|Cfn|45|45th|3189|\n"},
        PrintCase{"CommonDayBug",
                  {"--date", "2023-07-10", "--bug-compatible", "+%A %a"},
                  "BoomTime BT\n"},
        PrintCase{"CommonDaySpan",
                  {"--date", "2023-07-10", Span},
                  "Sweetmorn, the 45th of Confusion, 3189\n"},
        PrintCase{"Holyday",
                  {"--date", "2024-09-26", Fields},
                  "Prickle-Prickle|PP|Bureaucracy|Bcy|50|50th|3190|Bureflux\n"},
        PrintCase{"HolydaySpan",
                  {"--date", "2024-01-05", Span},
                  "Setting Orange, the 5th of Chaos, 3190: MungDay\n"},
        PrintCase{"StTibs", {"--date", "2024-02-29", Span}, "St. Tibs' Day, 3190\n"},
        PrintCase{"StTibsBug",
                  {"--date", "2024-02-29", "--bug-compatible", Span},
                  "St. Tibs' Day, 3190\n"},
        PrintCase{"StTibsNoSpan",
                  {"--date", "2024-02-29", Fields},
                  "St. Tibs' Day|St. Tibs' Day|||||3190|\n"},
        PrintCase{"StTibsNoSpanBug",
                  {"--bug-compatible", "--date", "2024-02-29", Fields},
                  "St. Tibs' Day|St. Tibs' Day|||||3190|\n"},
        PrintCase{"LastDayOfYear",
                  {"--date", "2024-12-31", Fields},
                  "Setting Orange|SO|The Aftermath|Afm|73|73rd|3190|\n"},
        PrintCase{
            "LastDayOfYearBug", {"--date", "2024-12-31", "--bug-compatible", "+%A"}, "Sweetmorn\n"},
        PrintCase{"ThudMinute",
                  {"--zone", "0", "--time", "06:40:10", Erisian},
                  "0:03:08 (1)|0|03|08|THUD\n"},
        PrintCase{"LastThudMinute",
                  {"--zone", "0", "--time", "07:18:59", Erisian},
                  "0:05:00 (1)|0|05|00|THUD\n"},
        PrintCase{"FirstHourAfterThud",
                  {"--zone", "0", "--time", "07:19:30", Erisian},
                  "1:01:02 (1)|1|01|02|\n"},
        PrintCase{
            "ZoneAhead", {"--zone", "1", "--time", "08:47:35", Erisian}, "6:04:02 (1)|6|04|02|\n"},
        PrintCase{
            "ZoneBehind", {"--zone=-5", "--time", "02:30:00", Erisian}, "3:02:00 (1)|3|02|00|\n"},
        PrintCase{"Escapes", {"--date", "2023-07-10", "+a%nb%tc%%"}, "a\nb\tc%\n"},
        PrintCase{"EmptyFormat", {"--date", "2023-07-10", "--format", ""}, "\n"},
        PrintCase{"PrintLines",
                  {"--print", "--date", "2024-01-05", "--time", "08:47:35", "--zone", "1"},
                  " Setting Orange, day 5 of Chaos, YOLD: 3190 (confuse) \n 6:04:02 (1)\n"},
        PrintCase{"PrintStTibs",
                  {"--print", "--date", "2024-02-29", "--time", "00:00:00", "--zone", "0"},
                  " St. Tibs' Day, day 0 of , YOLD: 3190 () \n 201:02:00 (1)\n"},
        PrintCase{"PrintWordInUtf8",
                  {"--print", "--date", "2024-04-24", "--time", "05:23:00", "--zone", "0"},
                  " Prickle-Prickle, day 41 of Discord, YOLD: 3190 (m\xC3\xA9priser) \n"
                  " 0:00:00 (1)\n"},
        PrintCase{
            "EarliestDate", {"--date", "1601-01-01", "+%A %B %d %Y"}, "Sweetmorn Chaos 1 2767\n"},
        PrintCase{
            "BeforeNineteenHundred", {"--date", "1800-03-01", "+%B %d %Y"}, "Chaos 60 2966\n"},
        PrintCase{"LatestDate", {"--date", "9999-12-31", "+%B %d %Y"}, "The Aftermath 73 11165\n"}),
    [](const testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

struct BadInput {
    const char* name;
    QStringList arguments;
    const char* message;
};

void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.name;
}

class BadInputTable : public QuarnProcess, public testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTable, OneLineAndTheHintOnStderrExit2NothingWritten) {
    const Outcome run = Run(GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("quarn: ") + GetParam().message + "\n" + Hint);
    EXPECT_EQ(Files(), QStringList({"home", "quarn"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadInputTable,
    testing::Values(
        BadInput{"UnknownOption", {"--frobnicate"}, "unknown option 'frobnicate'"},
        BadInput{"StrayArgument", {"today"}, "unexpected argument 'today'"},
        BadInput{"StrayAfterPrint", {"--print", "2024-02-29"}, "unexpected argument '2024-02-29'"},
        BadInput{"TwoPlusFormats", {"+%A", "+%B"}, "unexpected argument '+%A'"},
        BadInput{"FormatTwice", {"--format", "%A", "+%B"}, "both --format and '+%B' give a format"},
        BadInput{"ZoneTwice", {"--zone", "1", "--zone", "2"}, "--zone is given more than once"},
        BadInput{"February30", {"--date", "2024-02-30"}, "date '2024-02-30' does not exist"},
        BadInput{"Month13", {"--date", "2024-13-01"}, "date '2024-13-01' does not exist"},
        BadInput{"Month0", {"--date", "2024-00-10"}, "date '2024-00-10' does not exist"},
        BadInput{"NoLeapDay", {"--date", "2023-02-29"}, "date '2023-02-29' does not exist"},
        BadInput{"NoLeapDay1900", {"--date", "1900-02-29"}, "date '1900-02-29' does not exist"},
        BadInput{"BeforeRange",
                 {"--date", "1600-12-31"},
                 "date '1600-12-31' is outside 1601-01-01..9999-12-31"},
        BadInput{"DateForm", {"--date", "24-1-1"}, "date '24-1-1' is not in the form YYYY-MM-DD"},
        BadInput{"Hour24", {"--time", "24:00:00"}, "time '24:00:00' does not exist"},
        BadInput{"Minute60", {"--time", "12:60:00"}, "time '12:60:00' does not exist"},
        BadInput{"LeapSecond", {"--time", "23:59:60"}, "time '23:59:60' does not exist"},
        BadInput{"TimeForm", {"--time", "7:00"}, "time '7:00' is not in the form HH:MM:SS"},
        BadInput{"Zone13", {"--zone", "13"}, "zone '13' is outside -12..12"},
        BadInput{"ZoneMinus13", {"--zone=-13"}, "zone '-13' is outside -12..12"},
        BadInput{"ZoneFraction", {"--zone", "5.5"}, "zone '5.5' is not a whole number of hours"},
        BadInput{"ZoneMissing", {"--zone"}, "missing value after '--zone'"},
        BadInput{"UnknownConversion", {"+%A %q"}, "unknown conversion '%q' in the format"},
        BadInput{
            "DdateOnlyConversion", {"--format", "%X"}, "unknown conversion '%X' in the format"},
        BadInput{"LonePercent", {"+100%"}, "the format ends in a lone '%'"},
        BadInput{"UnclosedSpan", {"+%{%A"}, "'%{' without a '%}' after it"},
        BadInput{"UnopenedSpan", {"+%A%}"}, "'%}' without a '%{' before it"},
        BadInput{"MinimizedPrint",
                 {"--minimized", "--print"},
                 "--minimized starts the window; it does not go with --print"}),
    [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

// The same format is wrong on St. Tib's Day too, where the span hides it.
TEST_F(QuarnProcess, BadFormatInsideTheStTibsSpanFailsOnStTibsDay) {
    const Outcome run =
        Run({QStringLiteral("--date"), QStringLiteral("2024-02-29"), QStringLiteral("+%{%q%}")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quarn: unknown conversion '%q' in the format\n" + Hint);
}

// The moment for the settings cases: 1 January 2024 (Sweetmorn, BoomTime when bug-compatible)
// at local 05:23:00.
const QStringList At = {QStringLiteral("--date"), QStringLiteral("2024-01-01"),
                        QStringLiteral("--time"), QStringLiteral("05:23:00"),
                        QStringLiteral("+%A %T")};

TEST_F(QuarnProcess, SettingsFileGivesZoneAndSwitchAndIsLeftAsItWas) {
    WriteConfig(3, 1, 0);
    const QByteArray before = ReadConfig();
    const QDateTime old(QDate(2000, 1, 1), QTime(0, 0), QTimeZone::utc());
    {
        QFile file(config_);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const Outcome run = Run(At, QStringLiteral("Etc/GMT+7"));
    // Zone +3: 02:23 UTC, 1260 minutes into the Erisian day.
    EXPECT_EQ(run.out, "BoomTime 230:00:00 (1)\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadConfig(), before);
    EXPECT_EQ(QFileInfo(config_).lastModified().toUTC(), old);
    EXPECT_EQ(Files(), QStringList({"home", "quarn", "quarn.cfg"}));
}

TEST_F(QuarnProcess, CommandLineOverridesTheFile) {
    WriteConfig(3, 0, 0);
    const Outcome run = Run(QStringList{QStringLiteral("--zone"), QStringLiteral("0"),
                                        QStringLiteral("--bug-compatible")} +
                            At);
    EXPECT_EQ(run.out, "BoomTime 0:00:00 (1)\n");
    EXPECT_EQ(run.status, 0);
}

TEST_F(QuarnProcess, ZoneFromMachineInTheFileTakesTheMachinesZone) {
    WriteConfig(3, 0, 1);
    // Etc/GMT-5 is five hours ahead: 00:23 UTC.
    const Outcome run = Run(At, QStringLiteral("Etc/GMT-5"));
    EXPECT_EQ(run.out, "Sweetmorn 206:00:00 (1)\n");
    EXPECT_EQ(run.status, 0);
}

TEST_F(QuarnProcess, WithoutAFileTheMachinesZoneAndNoFileIsMade) {
    // Etc/GMT+4 is four hours behind: 09:23 UTC.
    const Outcome run = Run(At, QStringLiteral("Etc/GMT+4"));
    EXPECT_EQ(run.out, "Sweetmorn 26:00:00 (1)\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Files(), QStringList({"home", "quarn"}));
}

TEST_F(QuarnProcess, AnUnsetZoneInTheFileFallsBackToTheMachine) {
    WriteConfig(127, 0, 0);
    const Outcome run = Run(At, QStringLiteral("Etc/GMT+4"));
    EXPECT_EQ(run.out, "Sweetmorn 26:00:00 (1)\n");
    EXPECT_EQ(run.status, 0);
}

TEST_F(QuarnProcess, NoZoneAnywhereExits1AndMakesNoFile) {
    const Outcome run = Run(At, QStringLiteral("Nowhere"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quarn: no time zone: " + config_.toStdString() +
                           " sets none and the machine's zone is unknown; give one with --zone "
                           "N\n");
    EXPECT_EQ(Files(), QStringList({"home", "quarn"}));
}

// The machine's zone for a moment the command line names is the offset in force at that local
// date and time, whenever Quarn is asked. Expected lines by the rule: local time minus the
// zone gives UTC; n minutes after 05:23 UTC, past THUD's 116, is hour (n - 115) / 5 + 1 and
// minute (n - 115) % 5, the second the real second / 12.
struct MachineCase {
    const char* name;
    const char* tz;
    const char* date;
    const char* time;
    const char* out;
};

void PrintTo(const MachineCase& c, std::ostream* os) {
    *os << c.name;
}

class MachineZoneAt : public QuarnProcess, public testing::WithParamInterface<MachineCase> {};

TEST_P(MachineZoneAt, OffsetInForceAtTheMomentPrinted) {
    const MachineCase& c = GetParam();
    const Outcome run =
        Run({QStringLiteral("--date"), QString::fromLatin1(c.date), QStringLiteral("--time"),
             QString::fromLatin1(c.time), QStringLiteral("+%T")},
            QString::fromLatin1(c.tz));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Files(), QStringList({"home", "quarn"}));
}

INSTANTIATE_TEST_SUITE_P(
    Zones, MachineZoneAt,
    testing::Values(
        // Zone 2: 10:00 UTC, n 277. Zone 1: 11:00 UTC, n 337.
        MachineCase{"BerlinJuly", "Europe/Berlin", "2024-07-15", "12:00:00", "33:02:00 (1)\n"},
        MachineCase{"BerlinJanuary", "Europe/Berlin", "2024-01-15", "12:00:00", "45:02:00 (1)\n"},
        // Summer time begins at 01:00 UTC on 31 March 2024: 02:00 local becomes 03:00.
        // 01:59:59 is zone 1: 00:59:59 UTC, n 1176.
        MachineCase{"BerlinLastWinterSecond", "Europe/Berlin", "2024-03-31", "01:59:59",
                    "213:01:04 (1)\n"},
        // The skipped hour takes zone 1, the offset before the change: 01:30 UTC, n 1207.
        MachineCase{"BerlinSkippedHour", "Europe/Berlin", "2024-03-31", "02:30:00",
                    "219:02:00 (1)\n"},
        // 03:00 is zone 2: 01:00 UTC, n 1177.
        MachineCase{"BerlinFirstSummerMoment", "Europe/Berlin", "2024-03-31", "03:00:00",
                    "213:02:00 (1)\n"},
        // Summer time ends at 01:00 UTC on 27 October 2024: 03:00 local becomes 02:00.
        // 01:59:59 is zone 2: 23:59:59 UTC, n 1116.
        MachineCase{"BerlinBeforeTheRepeatedHour", "Europe/Berlin", "2024-10-27", "01:59:59",
                    "201:01:04 (1)\n"},
        // The repeated hour takes zone 2, the offset before the change: 00:30 UTC, n 1147.
        MachineCase{"BerlinRepeatedHour", "Europe/Berlin", "2024-10-27", "02:30:00",
                    "207:02:00 (1)\n"},
        // 03:00 is zone 1: 02:00 UTC, n 1237.
        MachineCase{"BerlinAfterTheRepeatedHour", "Europe/Berlin", "2024-10-27", "03:00:00",
                    "225:02:00 (1)\n"},
        // Summer in January: zone 11, 01:00 UTC, n 1177; zone 10 in July, 02:00 UTC, n 1237.
        MachineCase{"SydneyJanuary", "Australia/Sydney", "2024-01-15", "12:00:00",
                    "213:02:00 (1)\n"},
        MachineCase{"SydneyJuly", "Australia/Sydney", "2024-07-15", "12:00:00", "225:02:00 (1)\n"},
        // -2:30 in summer is zone -2: 14:00 UTC, n 517; -3:30 in winter is -3: 15:00, n 577.
        MachineCase{"StJohnsJuly", "America/St_Johns", "2024-07-15", "12:00:00", "81:02:00 (1)\n"},
        MachineCase{"StJohnsJanuary", "America/St_Johns", "2024-01-15", "12:00:00",
                    "93:02:00 (1)\n"}),
    [](const testing::TestParamInfo<MachineCase>& info) { return std::string(info.param.name); });

// A zone from the command line or from the file leaves the date out of it: July and January
// in Berlin give the same zone.
TEST_F(QuarnProcess, AZoneNotTheMachinesIsTheSameOnEveryDate) {
    const auto at = [](const char* date) {
        return QStringList{QStringLiteral("--date"), QString::fromLatin1(date),
                           QStringLiteral("--time"), QStringLiteral("12:00:00"),
                           QStringLiteral("+%T")};
    };
    const QString berlin = QStringLiteral("Europe/Berlin");
    // --zone 1: 11:00 UTC, n 337, on both dates.
    for (const char* date : {"2024-07-15", "2024-01-15"}) {
        const Outcome run =
            Run(at(date) + QStringList{QStringLiteral("--zone"), QStringLiteral("1")}, berlin);
        EXPECT_EQ(run.out, "45:02:00 (1)\n") << date;
        EXPECT_EQ(run.status, 0) << date;
    }
    // Zone 3 in the file, not from the machine: 09:00 UTC, n 217.
    WriteConfig(3, 0, 0);
    for (const char* date : {"2024-07-15", "2024-01-15"}) {
        const Outcome run = Run(at(date), berlin);
        EXPECT_EQ(run.out, "21:02:00 (1)\n") << date;
        EXPECT_EQ(run.status, 0) << date;
    }
    // Zone 3 in the file from the machine: the machine's zone of each date.
    WriteConfig(3, 0, 1);
    EXPECT_EQ(Run(at("2024-07-15"), berlin).out, "33:02:00 (1)\n");
    EXPECT_EQ(Run(at("2024-01-15"), berlin).out, "45:02:00 (1)\n");
}

TEST_F(QuarnProcess, DamagedFileIsNamedLeftAloneAndTheMachineAsked) {
    const QByteArray damaged("\x10Quarn:5.23-d-42\x03\x5c\x00\x00\x03\x01\x00\x00\x01", 25);
    WriteFile(damaged);
    const Outcome run = Run(At, QStringLiteral("Etc/GMT+4"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Sweetmorn 26:00:00 (1)\n");
    EXPECT_EQ(run.err,
              "quarn: " + config_.toStdString() + " is damaged; its settings are not used\n");
    EXPECT_EQ(ReadConfig(), damaged);
}

TEST_F(QuarnProcess, UnsupportedFlavorShowsTheWindowsErrorLine) {
    WriteConfig(0, 0, 0, 2);
    const Outcome print =
        Run({QStringLiteral("--print"), QStringLiteral("--date"), QStringLiteral("2024-01-01")});
    EXPECT_EQ(print.status, 0);
    EXPECT_EQ(print.out,
              " Sweetmorn, day 1 of Chaos, YOLD: 3190 (Paris) \n"
              " QUARN ERROR. Please turn yourself off.\n");
    const Outcome format = Run(At);
    EXPECT_EQ(format.status, 1);
    EXPECT_EQ(format.out, "");
    EXPECT_EQ(format.err, "quarn: no Erisian time for flavor 2 (only flavor 1 is known)\n");
}

TEST_F(QuarnProcess, AFolderInPlaceOfTheFileIsNamed) {
    ASSERT_TRUE(QDir().mkdir(config_));
    const Outcome run = Run(At);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quarn: Cannot open " + config_.toStdString() + ": Not a regular file\n");
}

TEST_F(QuarnProcess, AFifoInPlaceOfTheFileDoesNotHang) {
    ASSERT_EQ(::mkfifo(config_.toLocal8Bit().constData(), 0600), 0);
    const Outcome run = Run(At);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quarn: Cannot open " + config_.toStdString() + ": Not a regular file\n");
}

TEST_F(QuarnProcess, AFailedWriteIsAnError) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(executable_,
                  {QStringLiteral("--zone"), QStringLiteral("0"), QStringLiteral("--print")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(process.readAllStandardError().toStdString(), "quarn: cannot write the output\n");
}

// A listening socket that records whether anything connected to it.
class Trap {
public:
    explicit Trap(const QString& path) : path_(path.toStdString()) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        bound_ = fd_ >= 0 &&
                 ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(fd_, 8) == 0;
    }
    ~Trap() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Bound() const { return bound_; }
    bool Knocked() const {
        const int client = ::accept(fd_, nullptr, nullptr);
        if (client < 0)
            return false;
        ::close(client);
        return true;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool bound_ = false;
};

// Bus, sound server and compositor addresses that lead to the test's own sockets.
TEST_F(QuarnProcess, PrintConnectsToNoBusNoSoundServerNoCompositor) {
    const Trap bus(folder_.filePath(QStringLiteral("bus")));
    const Trap pulse(folder_.filePath(QStringLiteral("pulse")));
    const Trap wayland(folder_.filePath(QStringLiteral("wayland")));
    ASSERT_TRUE(bus.Bound() && pulse.Bound() && wayland.Bound());
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                 QStringLiteral("unix:path=") + folder_.filePath(QStringLiteral("bus")));
    extra.insert(QStringLiteral("PULSE_SERVER"),
                 QStringLiteral("unix:") + folder_.filePath(QStringLiteral("pulse")));
    extra.insert(QStringLiteral("WAYLAND_DISPLAY"), folder_.filePath(QStringLiteral("wayland")));
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--print")}, QStringList{QStringLiteral("+%A %T")},
          QStringList{QStringLiteral("--help")},
          QStringList{QStringLiteral("--zone"), QStringLiteral("99")}}) {
        Run(arguments, QStringLiteral("Etc/GMT-3"), extra);
    }
    const Outcome run = Run({QStringLiteral("--print")}, QStringLiteral("Etc/GMT-3"), extra);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(bus.Knocked());
    EXPECT_FALSE(pulse.Knocked());
    EXPECT_FALSE(wayland.Knocked());
}

TEST(ParseCommandLine, MinimizedIsAFlagOfTheWindowedStart) {
    const CommandLine plain = ParseCommandLine({QStringLiteral("quarn")});
    EXPECT_EQ(plain.action, CommandLine::Action::Start);
    EXPECT_FALSE(plain.minimized);
    const CommandLine minimized =
        ParseCommandLine({QStringLiteral("quarn"), QStringLiteral("--minimized")});
    EXPECT_EQ(minimized.action, CommandLine::Action::Start);
    EXPECT_TRUE(minimized.minimized);
}

TEST(ParseCommandLine, AnyPrintOptionAsksForTheText) {
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--print")}, QStringList{QStringLiteral("+%A")},
          QStringList{QStringLiteral("--format"), QStringLiteral("%A")},
          QStringList{QStringLiteral("--zone"), QStringLiteral("2")},
          QStringList{QStringLiteral("--bug-compatible")},
          QStringList{QStringLiteral("--date"), QStringLiteral("2024-01-01")},
          QStringList{QStringLiteral("--time"), QStringLiteral("01:02:03")}}) {
        const CommandLine command =
            ParseCommandLine(QStringList{QStringLiteral("quarn")} + arguments);
        EXPECT_EQ(command.action, CommandLine::Action::Print) << arguments.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace quarn
