// The command line as a user meets it: the real executable, started as a child process with no
// display, from a folder of its own so that the settings file beside it is the test's. What
// needs no process (reading the arguments) is checked in this one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "cli/quarn_cli.h"
#include "tests/support/captured_output.h"
#include "tests/support/file_fixture.h"

extern char** environ;

namespace quarn {
namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

const std::string Hint = "Try 'quarn --help' for more information.\n";

struct Options {
    // Standard output goes to this file instead of a pipe.
    const char* outFile = nullptr;
    // As a user who may not write beside the executable.
    bool otherUser = false;
};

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
        std::vector<std::string> bytes;
        for (const QString& argument : arguments)
            bytes.push_back(argument.toStdString());
        return RunBytes(bytes, tz, extra);
    }

    // Arguments as bytes, passed on as they are.
    Outcome RunBytes(const std::vector<std::string>& arguments,
                     const QString& tz = QStringLiteral("Etc/GMT-3"),
                     const QProcessEnvironment& extra = {}, const Options& options = Options()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("TZ"), tz);
        env.insert(QStringLiteral("HOME"), home_);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_ + QStringLiteral("/.config"));
        for (const QString& key : extra.keys())
            env.insert(key, extra.value(key));
        std::vector<std::string> envBytes;
        for (const QString& entry : env.toStringList())
            envBytes.push_back(entry.toStdString());
        const std::string program = executable_.toStdString();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : envBytes)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        Outcome outcome;
        int outPipe[2];
        int errPipe[2];
        if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe";
            return outcome;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            const int out =
                options.outFile != nullptr ? ::open(options.outFile, O_WRONLY) : outPipe[1];
            ::dup2(out, 1);
            ::dup2(errPipe[1], 2);
            if (options.otherUser && ::geteuid() == 0 &&
                (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(125);
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(outPipe[1]);
        ::close(errPipe[1]);
        // Both pipes read as they fill, so that neither blocks the child.
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        std::string* into[2] = {&outcome.out, &outcome.err};
        int open = 2;
        while (open > 0) {
            if (::poll(fds, 2, 60000) <= 0) {
                ::kill(child, SIGKILL);
                ADD_FAILURE() << "quarn did not end";
                break;
            }
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || fds[i].revents == 0)
                    continue;
                char buffer[4096];
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    into[i]->append(buffer, static_cast<std::size_t>(n));
                } else {
                    ::close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        for (const pollfd& fd : fds) {
            if (fd.fd >= 0)
                ::close(fd.fd);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return outcome;
    }

    void WriteConfig(std::int8_t zone, std::uint8_t bug, std::uint8_t fromMachine,
                     std::uint8_t flavor = 1) {
        WriteFile(QByteArray::fromStdString(test::SettingsFile(zone, bug, fromMachine, flavor)));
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

TEST_F(QuarnProcess, VersionInTheGnuForm) {
    const Outcome run = Run({QStringLiteral("--version")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "quarn (Quarn) 5.23\n"
              "Copyright (C) 2026 The Quarn developers.\n"
              "License MIT: <https://opensource.org/licenses/MIT>.\n"
              "This is free software: you are free to change and redistribute it.\n"
              "There is NO WARRANTY, to the extent permitted by law.\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(QuarnProcess, HelpListsEveryOptionAndConversionWithin80Columns) {
    const Outcome run = Run({QStringLiteral("--help")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("Usage: quarn [OPTION]... [+FORMAT]\n", 0), 0u) << run.out;
    for (const char* item : {"-h, --help",
                             "-v, --version",
                             "--minimized",
                             "-p, --print",
                             "--format=FORMAT",
                             "--zone=N",
                             "--bug-compatible",
                             "--date=YYYY-MM-DD",
                             "--time=HH:MM:SS",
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
                             "BoomTime where ddate writes\nBoomtime",
                             "quarn --print\n",
                             "\nReport bugs to: https://"}) {
        EXPECT_NE(run.out.find(item), std::string::npos) << item;
    }
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
}

// A write that fails is said on stderr, also for the help and the version.
TEST_F(QuarnProcess, AFullDiskIsSaidAndExits1) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"--version"},
          std::vector<std::string>{"--zone", "0", "--print"}}) {
        Options options;
        options.outFile = "/dev/full";
        const Outcome run = RunBytes(arguments, QStringLiteral("Etc/GMT-3"), {}, options);
        EXPECT_EQ(run.status, 1) << arguments[0];
        EXPECT_EQ(run.err, "quarn: cannot write to standard output: No space left on device\n")
            << arguments[0];
    }
}

struct PrintCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* out;
};

void PrintTo(const PrintCase& c, std::ostream* os) {
    *os << c.name;
}

class PrintTable : public QuarnProcess, public testing::WithParamInterface<PrintCase> {};

TEST_P(PrintTable, WritesExactlyThisAndNothingElse) {
    WriteConfig(0, 0, 0);
    const QByteArray before = ReadConfig();
    const Outcome run = RunBytes(GetParam().arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadConfig(), before);
    EXPECT_EQ(Files(), QStringList({"home", "quarn", "quarn.cfg"}));
}

const std::string Fields = "+%A|%a|%B|%b|%d|%e|%Y|%H";
const std::string Erisian = "--format=%T|%h|%m|%s|%U";

INSTANTIATE_TEST_SUITE_P(
    Formats, PrintTable,
    testing::Values(
        // What the format gives on each day and time is the engine's table
        // (tests/engine/format_test.cpp); here each way of asking for a text, once.
        PrintCase{"CommonDay",
                  {"--date", "2023-07-10", Fields},
                  "Sweetmorn|SM|Confusion|Cfn|45|45th|3189|\n"},
        PrintCase{"CommonDayBug",
                  {"--date", "2023-07-10", "--bug-compatible", "+%A %a"},
                  "BoomTime BT\n"},
        // Bytes of the format that are not UTF-8 pass through as they are.
        PrintCase{"BytesNotUtf8",
                  {"--date", "2023-07-10", "+\xff%A\xfe \xe2\x82 \xc3\xa9"},
                  "\xffSweetmorn\xfe \xe2\x82 \xc3\xa9\n"},
        PrintCase{
            "ZoneBehind", {"--zone=-5", "--time", "02:30:00", Erisian}, "3:02:00 (1)|3|02|00|\n"},
        PrintCase{"EmptyFormat", {"--date", "2023-07-10", "--format", ""}, "\n"},
        PrintCase{"PrintLines",
                  {"--print", "--date", "2024-01-05", "--time", "08:47:35", "--zone", "1"},
                  " Setting Orange, day 5 of Chaos, YOLD: 3190 (confuse) \n 6:04:02 (1)\n"},
        PrintCase{"PrintWordInUtf8",
                  {"--print", "--date", "2024-04-24", "--time", "05:23:00", "--zone", "0"},
                  " Prickle-Prickle, day 41 of Discord, YOLD: 3190 (m\xC3\xA9priser) \n"
                  " 0:00:00 (1)\n"},
        // JSON for status bars: the time line or the format's line, both lines as the tooltip,
        // a class for THUD, a holyday and St. Tib's Day. 06:00 UTC is 37 minutes into THUD.
        PrintCase{"JsonStTibsInThud",
                  {"--json", "--date", "2024-02-29", "--time", "06:00:00", "--zone", "0"},
                  "{\"text\":\"0:01:14 (1)\",\"tooltip\":\"St. Tibs' Day, day 0 of , YOLD: 3190 "
                  "()\\n0:01:14 (1)\",\"class\":[\"thud\",\"tibs\"]}\n"},
        PrintCase{
            "JsonHolydayFormatEscaped",
            {"--json", "--date", "2024-01-05", "--time", "06:00:00", "--zone", "0",
             "+\"%A\" \\ %H\t"},
            "{\"text\":\"\\\"Setting Orange\\\" \\\\ Mungday\\t\",\"tooltip\":\"Setting "
            "Orange, day 5 of Chaos, YOLD: 3190 (confuse)\\n0:01:14 (1)\",\"class\":[\"thud\","
            "\"holyday\"]}\n"},
        // 12:00 UTC: 397 minutes after 05:23, hour (397 - 115) / 5 + 1.
        PrintCase{"JsonOrdinaryDay",
                  {"--json", "--date", "2024-01-01", "--time", "12:00:00", "--zone", "0"},
                  "{\"text\":\"57:02:00 (1)\",\"tooltip\":\"Sweetmorn, day 1 of Chaos, YOLD: 3190 "
                  "(Paris)\\n57:02:00 (1)\",\"class\":[]}\n"},
        PrintCase{"CalendarPlainWhenNotATerminal",
                  {"--calendar", "--date", "2023-03-19", "--bug-compatible", "Chaos", "3189"},
                  "       Chaos 3189\n"
                  " SM   BT   PD   PP   SO\n"
                  "       1    2    3    4\n"
                  "  5*   6    7    8    9\n"
                  " 10   11   12   13   14\n"
                  " 15   16   17   18   19\n"
                  " 20   21   22   23   24\n"
                  " 25   26   27   28   29\n"
                  " 30   31   32   33   34\n"
                  " 35   36   37   38   39\n"
                  " 40   41   42   43   44\n"
                  " 45   46   47   48   49\n"
                  " 50*  51   52   53   54\n"
                  " 55   56   57   58   59\n"
                  " 60   61   62   63   64\n"
                  " 65   66   67   68   69\n"
                  " 70   71   72   73\n"
                  "* Mungday (5), Chaoflux (50)\n"},
        PrintCase{
            "EarliestDate", {"--date", "1601-01-01", "+%A %B %d %Y"}, "Sweetmorn Chaos 1 2767\n"},
        PrintCase{"LatestDate", {"--date", "9999-12-31", "+%B %d %Y"}, "The Aftermath 73 11165\n"}),
    [](const testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

// Bad input, read in this process: the arguments, the exit status and both outputs.
struct BadInput {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.name;
}

MachineZone ZoneZero() {
    return {0, {}};
}

MachineZone ZoneZeroAt(const Moment&) {
    return {0, {}};
}

Outcome RunInProcess(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv{"quarn"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    const CommandLine command = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    PrintServices services;
    // A folder with no settings file: nothing but the arguments decides.
    services.executablePath = "/nonexistent/quarn";
    services.machineZone = &ZoneZero;
    services.machineZoneAt = &ZoneZeroAt;
    const test::TempFile out = test::MakeTempFile();
    const test::TempFile err = test::MakeTempFile();
    Outcome outcome;
    outcome.status = RunCommandLine(command, services, out.get(), err.get());
    outcome.out = test::ReadAll(out.get());
    outcome.err = test::ReadAll(err.get());
    return outcome;
}

class BadInputTable : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputTable, OneLineAndTheHintOnStderrExit2) {
    const Outcome run = RunInProcess(GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("quarn: ") + GetParam().message + "\n" + Hint);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadInputTable,
    testing::Values(
        BadInput{"UnknownOption", {"--frobnicate"}, "unrecognized option '--frobnicate'"},
        BadInput{"UnknownOptionWithValue", {"--frob=1"}, "unrecognized option '--frob'"},
        BadInput{"UnknownShortOption", {"-x"}, "invalid option -- 'x'"},
        BadInput{"AbbreviationNamedInFull", {"--ti"}, "option '--time' requires an argument"},
        BadInput{"FlagWithAValue", {"--print=yes"}, "option '--print' doesn't allow an argument"},
        BadInput{"StrayArgument", {"today"}, "unexpected argument 'today'"},
        BadInput{"StrayAfterPrint", {"--print", "2024-02-29"}, "unexpected argument '2024-02-29'"},
        BadInput{"StrayAfterFormat", {"+%A", "extra"}, "unexpected argument 'extra'"},
        BadInput{"StrayBeforeFormat", {"extra", "+%A"}, "unexpected argument 'extra'"},
        BadInput{"TwoPlusFormats", {"+%A", "+%B"}, "unexpected argument '+%B'"},
        BadInput{"FormatTwice", {"--format", "%A", "+%B"}, "both --format and '+%B' give a format"},
        BadInput{"ZoneTwice", {"--zone", "1", "--zone", "2"}, "--zone is given more than once"},
        BadInput{"February30", {"--date", "2024-02-30"}, "date '2024-02-30' does not exist"},
        BadInput{"Month13", {"--date", "2024-13-01"}, "date '2024-13-01' does not exist"},
        BadInput{"Month0", {"--date", "2024-00-10"}, "date '2024-00-10' does not exist"},
        BadInput{"NoLeapDay", {"--date", "2023-02-29"}, "date '2023-02-29' does not exist"},
        BadInput{"NoLeapDay1900", {"--date", "1900-02-29"}, "date '1900-02-29' does not exist"},
        BadInput{"NoLeapDay1700", {"--date", "1700-02-29"}, "date '1700-02-29' does not exist"},
        BadInput{"NoLeapDay2100", {"--date", "2100-02-29"}, "date '2100-02-29' does not exist"},
        BadInput{"BeforeRange",
                 {"--date", "1600-12-31"},
                 "date '1600-12-31' is outside 1601-01-01..9999-12-31"},
        BadInput{"DateForm", {"--date", "24-1-1"}, "date '24-1-1' is not in the form YYYY-MM-DD"},
        BadInput{"DateSigned",
                 {"--date", "2024-+1-01"},
                 "date '2024-+1-01' is not in the form YYYY-MM-DD"},
        BadInput{"Hour24", {"--time", "24:00:00"}, "time '24:00:00' does not exist"},
        BadInput{"Minute60", {"--time", "12:60:00"}, "time '12:60:00' does not exist"},
        BadInput{"LeapSecond", {"--time", "23:59:60"}, "time '23:59:60' does not exist"},
        BadInput{"TimeForm", {"--time", "7:00"}, "time '7:00' is not in the form HH:MM:SS"},
        BadInput{"Zone13", {"--zone", "13"}, "zone '13' is outside -12..12"},
        BadInput{"ZoneMinus13", {"--zone=-13"}, "zone '-13' is outside -12..12"},
        BadInput{"ZoneFraction", {"--zone", "5.5"}, "zone '5.5' is not a whole number of hours"},
        BadInput{"ZoneSignOnly", {"--zone", "-"}, "zone '-' is not a whole number of hours"},
        BadInput{"ZoneMissing", {"--zone"}, "option '--zone' requires an argument"},
        BadInput{"UnknownConversion", {"+%A %q"}, "unknown conversion '%q' in the format"},
        BadInput{
            "DdateOnlyConversion", {"--format", "%X"}, "unknown conversion '%X' in the format"},
        BadInput{"LonePercent", {"+100%"}, "the format ends in a lone '%'"},
        BadInput{"UnclosedSpan", {"+%{%A"}, "'%{' without a '%}' after it"},
        BadInput{"UnopenedSpan", {"+%A%}"}, "'%}' without a '%{' before it"},
        BadInput{"BadFormatInsideTheStTibsSpan",
                 {"--date", "2024-02-29", "+%{%q%}"},
                 "unknown conversion '%q' in the format"},
        BadInput{"AmbiguousAbbreviation", {"--f"}, "option '--f' is ambiguous"},
        BadInput{"CalendarSeason",
                 {"--calendar", "Spring"},
                 "season 'Spring' is not 1 to 5 or a season's name"},
        BadInput{"CalendarSeason6", {"-c", "6"}, "season '6' is not 1 to 5 or a season's name"},
        BadInput{"CalendarYold", {"-c", "1", "1999"}, "YOLD '1999' is not one of 2767..11165"},
        BadInput{"CalendarYoldPastRange",
                 {"-c", "1", "11166"},
                 "YOLD '11166' is not one of 2767..11165"},
        BadInput{"CalendarThirdArgument", {"-c", "1", "3190", "x"}, "unexpected argument 'x'"},
        BadInput{"CalendarAndPrint",
                 {"-c", "--print"},
                 "--calendar shows a season; it does not go with --print"},
        BadInput{"CalendarAndFormat",
                 {"-c", "--format=%A"},
                 "--calendar shows a season; it does not go with a format"},
        BadInput{"FollowAnotherDay",
                 {"--follow", "--date", "2024-01-01"},
                 "--follow follows the clock; it does not go with --date"},
        BadInput{"FollowBadFormat", {"--follow", "+%q"}, "unknown conversion '%q' in the format"},
        BadInput{"MinimizedFollow",
                 {"--minimized", "--follow"},
                 "--minimized starts the window; it does not go with text on stdout"},
        BadInput{"MinimizedPrint",
                 {"--minimized", "--print"},
                 "--minimized starts the window; it does not go with text on stdout"}),
    [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

// What a process shows of bad input: status 2, the error line and the hint, nothing written.
TEST_F(QuarnProcess, BadInputExits2WithTheErrorAndTheHint) {
    const Outcome run = Run({QStringLiteral("+%A"), QStringLiteral("extra")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quarn: unexpected argument 'extra'\n" + Hint);
    EXPECT_EQ(Files(), QStringList({"home", "quarn"}));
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
                           " sets none and the machine's zone is unknown (TZ 'Nowhere' names no "
                           "zone); give one with --zone N\n");
    EXPECT_EQ(Files(), QStringList({"home", "quarn"}));
}

// A text without the Erisian time needs no zone: an unknown one does not stop it.
TEST_F(QuarnProcess, AnUnknownZoneDoesNotStopADateOnlyFormat) {
    const Outcome run = Run(
        {QStringLiteral("--date"), QStringLiteral("2024-01-01"), QStringLiteral("+%A, %B %d, %Y")},
        QStringLiteral("Nowhere"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Sweetmorn, Chaos 1, 3190\n");
    EXPECT_EQ(run.err, "");
}

// Installed where the user may not write, Quarn's files live in ~/.config/quarn/; printing
// only looks there and makes no folder.
TEST_F(QuarnProcess, PrintingMakesNoFolder) {
    ASSERT_TRUE(QFile::setPermissions(home_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther));
    ASSERT_EQ(::chmod(folder_.path().toLocal8Bit().constData(), 0555), 0);
    Options options;
    options.otherUser = true;
    const Outcome run = RunBytes({"--print", "--date", "2024-01-01", "--time", "05:23:00"},
                                 "Etc/GMT-3", {}, options);
    ::chmod(folder_.path().toLocal8Bit().constData(), 0700);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, " Sweetmorn, day 1 of Chaos, YOLD: 3190 (Paris) \n 230:00:00 (1)\n");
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
    // A length byte of 16, and the file ends after the flavor.
    std::string bytes = test::SettingsFile(3, 1);
    bytes[0] = '\x10';
    bytes.resize(25);
    const QByteArray damaged = QByteArray::fromStdString(bytes);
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

// A folder or a named pipe where the settings file should be: named at once, nothing waited on.
class NotAFile : public QuarnProcess, public testing::WithParamInterface<bool> {};

TEST_P(NotAFile, InPlaceOfTheSettingsFileIsNamed) {
    if (GetParam())
        ASSERT_EQ(::mkfifo(config_.toLocal8Bit().constData(), 0600), 0);
    else
        ASSERT_TRUE(QDir().mkdir(config_));
    const Outcome run = Run(At);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quarn: Cannot open " + config_.toStdString() + ": Not a regular file\n");
}

INSTANTIATE_TEST_SUITE_P(Files, NotAFile, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Fifo" : "Folder");
                         });

// The file is read only when it gives something: with the zone and the switch on the command
// line, or a text that uses neither, a file that cannot be read is no matter.
TEST_F(QuarnProcess, AFileNotNeededIsNotRead) {
    ASSERT_EQ(::mkfifo(config_.toLocal8Bit().constData(), 0600), 0);
    const std::vector<std::vector<std::string>> cases = {
        {"--zone", "0", "--bug-compatible", "--date", "2024-01-01", "--time", "05:23:00", "+%A %T"},
        {"--zone", "0", "--time", "05:23:00", "+%T"},
        {"--bug-compatible", "--date", "2024-01-01", "+%A"},
    };
    const char* outs[] = {"BoomTime 0:00:00 (1)\n", "0:00:00 (1)\n", "BoomTime\n"};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Outcome run = RunBytes(cases[i]);
        EXPECT_EQ(run.status, 0) << i << run.err;
        EXPECT_EQ(run.out, outs[i]) << i;
        EXPECT_EQ(run.err, "") << i;
    }
    ASSERT_TRUE(QFile::remove(config_));
    ASSERT_TRUE(QDir().mkdir(config_));
    const Outcome run = RunBytes(cases[0]);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, outs[0]);
}

// Everything but the windowed start runs without Qt: the loader names every library it loads.
TEST_F(QuarnProcess, TheCommandLineLoadsNoQt) {
    QProcessEnvironment loader;
    loader.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--print"}, std::vector<std::string>{"+%A %T"},
          std::vector<std::string>{"--help"}, std::vector<std::string>{"--version"},
          std::vector<std::string>{"--zone", "99"}}) {
        const Outcome run = RunBytes(arguments, QStringLiteral("Etc/GMT-3"), loader);
        EXPECT_NE(run.err.find("libc.so"), std::string::npos) << arguments[0];
        EXPECT_EQ(run.err.find("Qt"), std::string::npos) << arguments[0] << run.err;
    }
}

#ifdef QUARN_WINDOW_PROGRAM
// The windowed start: quarn becomes its window program, found beside it or, installed, in
// lib/quarn/. One that is missing or cannot run is named, and quarn ends with status 1.
TEST_F(QuarnProcess, TheWindowProgramIsFoundOrNamed) {
    QProcessEnvironment display;
    display.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99999"));
    const std::string folder = folder_.path().toStdString();
    const QString window = folder_.filePath(QStringLiteral("quarn-window"));

    Outcome run = RunBytes({}, QStringLiteral("Etc/GMT-3"), display);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("quarn: cannot start the window: neither " + folder +
                                "/quarn-window nor " + folder + "/",
                            0),
              0u)
        << run.err;
    EXPECT_TRUE(run.err.ends_with("/quarn/quarn-window is there\n")) << run.err;

    // There, but not a program.
    QFile empty(window);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    run = RunBytes({}, QStringLiteral("Etc/GMT-3"), display);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "quarn: cannot start the window: " + folder + "/quarn-window: Permission denied\n");

    // The real one gets as far as its own word on the display it cannot reach.
    ASSERT_TRUE(QFile::remove(window));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUARN_WINDOW_PROGRAM), window));
    run = RunBytes({}, QStringLiteral("Etc/GMT-3"), display);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find("cannot start the window"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(":99999"), std::string::npos) << run.err;
}
#endif

// Without a season the calendar shows today's, today marked.
TEST_F(QuarnProcess, CalendarOfTodaysSeasonMarksToday) {
    const Outcome run = RunBytes({"-c", "--date", "2023-12-31"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("   The Aftermath 3189\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find(" 71   72  [73]\n* Maladay (5), Afflux (50)\n"), std::string::npos)
        << run.out;
}

// A stream started on a pipe: its lines as they come, then its end.
class QuarnStream : public QuarnProcess {
protected:
    // Starts quarn with the arguments, its output on a pipe (whose reader is closed at once
    // when closedReader), on a clock that runs from fakeStart at rate times real time. Its
    // callers wrap it in ASSERT_NO_FATAL_FAILURE: a failed start ends the test at once instead
    // of leaving it to wait a minute for lines.
    void Start(std::vector<std::string> arguments, const char* fakeStart = nullptr, int rate = 1,
               bool closedReader = false) {
        std::string preload;
        if (fakeStart != nullptr) {
            preload = FakeTime();
            ASSERT_FALSE(preload.empty())
                << "no QUARN_FAKETIME_LIB: install the 'test' group, configure again";
        }
        int out[2];
        int err[2];
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
        const std::string program = executable_.toStdString();
        arguments.insert(arguments.begin(), program);
        std::vector<std::string> env = {"TZ=UTC", "HOME=" + home_.toStdString(),
                                        "XDG_CONFIG_HOME=" + home_.toStdString() + "/.config"};
        if (fakeStart != nullptr) {
            env.push_back("LD_PRELOAD=" + preload);
            env.push_back("FAKETIME=@" + std::string(fakeStart) + " x" + std::to_string(rate));
        }
        if (closedReader)
            ::close(out[0]);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            std::vector<char*> argv;
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            std::vector<char*> envp;
            for (std::string& entry : env)
                envp.push_back(entry.data());
            envp.push_back(nullptr);
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        out_ = closedReader ? -1 : out[0];
        err_ = err[0];
    }

    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (const int fd : {out_, err_}) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    // libfaketime, where the build found it (tests/CMakeLists.txt).
    static std::string FakeTime() {
        const char* path = std::getenv("QUARN_FAKETIME_LIB");
        return path != nullptr ? path : "";
    }

    // The next count lines, waiting at most a minute for them.
    std::vector<std::string> Lines(std::size_t count) {
        std::vector<std::string> lines;
        while (lines.size() < count) {
            const std::size_t newline = pending_.find('\n');
            if (newline != std::string::npos) {
                lines.push_back(pending_.substr(0, newline));
                pending_.erase(0, newline + 1);
                continue;
            }
            pollfd fd{out_, POLLIN, 0};
            char buffer[4096];
            const ssize_t n = ::poll(&fd, 1, 60000) == 1 ? ::read(out_, buffer, sizeof buffer) : 0;
            if (n <= 0)
                break;
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
        return lines;
    }

    void CloseReader() {
        ::close(out_);
        out_ = -1;
    }

    // The exit status, waiting at most a minute; -1 when it had not ended or a signal ended it.
    int Ended() {
        for (int i = 0; i < 600; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(100'000);
        }
        return -1;
    }

    std::string Errors() {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(err_, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string pending_;
};

// A clock ten times as fast from 23:59:30 UTC on 28 February 2024: the Erisian second changes
// at :36, :48 and midnight, where St. Tib's Day begins; date and time change together there
// and make one line. 23:59 UTC is 1116 minutes after 05:23: hour 201, minute 1; 00:00 is 1117.
TEST_F(QuarnStream, SpeaksOnceForEachChangeAcrossMidnight) {
    ASSERT_NO_FATAL_FAILURE(
        Start({"--follow", "--zone", "0", "+%{%B %d%}|%T"}, "2024-02-28 23:59:30", 10));
    EXPECT_EQ(Lines(5), (std::vector<std::string>{
                            "Chaos 59|201:01:02 (1)",
                            "Chaos 59|201:01:03 (1)",
                            "Chaos 59|201:01:04 (1)",
                            "St. Tibs' Day|201:02:00 (1)",
                            "St. Tibs' Day|201:02:01 (1)",
                        }));
    CloseReader();
    EXPECT_EQ(Ended(), 0);
}

// The two lines, or JSON for a bar, as --print writes them, each time they change.
TEST_F(QuarnStream, JsonLinesFollowTheClock) {
    ASSERT_NO_FATAL_FAILURE(
        Start({"-f", "--json", "--zone", "0", "+%T"}, "2024-02-29 07:18:55", 10));
    EXPECT_EQ(Lines(2),
              (std::vector<std::string>{
                  "{\"text\":\"0:05:00 (1)\",\"tooltip\":\"St. Tibs' Day, day 0 of , YOLD: "
                  "3190 ()\\n0:05:00 (1)\",\"class\":[\"thud\",\"tibs\"]}",
                  "{\"text\":\"1:01:00 (1)\",\"tooltip\":\"St. Tibs' Day, day 0 of , YOLD: "
                  "3190 ()\\n1:01:00 (1)\",\"class\":[\"tibs\"]}",
              }));
}

// A bar that restarts closes the stream's output: the stream ends with status 0, whether it
// learns it asleep or on its next write.
TEST_F(QuarnStream, ClosedOutputEndsItWithStatus0) {
    ASSERT_NO_FATAL_FAILURE(Start({"--follow", "--zone", "0", "+%T"}));
    ASSERT_EQ(Lines(1).size(), 1u);
    CloseReader();
    EXPECT_EQ(Ended(), 0);
    EXPECT_EQ(Errors(), "");
}

TEST_F(QuarnStream, AReaderGoneBeforeTheFirstLineEndsItWithStatus0) {
    ASSERT_NO_FATAL_FAILURE(Start({"--follow", "--zone", "0", "+%T"}, nullptr, 1, true));
    EXPECT_EQ(Ended(), 0);
    EXPECT_EQ(Errors(), "");
}

TEST_F(QuarnProcess, AStreamOnAFullDiskSaysSoAndExits1) {
    Options options;
    options.outFile = "/dev/full";
    const Outcome run = RunBytes({"--follow", "--zone", "0"}, "Etc/GMT-3", {}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "quarn: cannot write to standard output: No space left on device\n");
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

CommandLine Parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "quarn");
    return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

TEST(ParseCommandLine, MinimizedIsAFlagOfTheWindowedStart) {
    const CommandLine plain = Parse({});
    EXPECT_EQ(plain.action, CommandLine::Action::Start);
    EXPECT_FALSE(plain.minimized);
    const CommandLine minimized = Parse({"--minimized"});
    EXPECT_EQ(minimized.action, CommandLine::Action::Start);
    EXPECT_TRUE(minimized.minimized);
}

TEST(ParseCommandLine, AnyPrintOptionAsksForTheText) {
    for (const std::vector<const char*>& arguments : {std::vector<const char*>{"--print"},
                                                      {"-p"},
                                                      {"+%A"},
                                                      {"--format", "%A"},
                                                      {"--zone", "2"},
                                                      {"--bug-compatible"},
                                                      {"--date", "2024-01-01"},
                                                      {"--time", "01:02:03"}}) {
        EXPECT_EQ(Parse(arguments).action, CommandLine::Action::Print) << arguments[0];
    }
}

// Options and the format in any order, values joined or apart; the arguments stay as given.
TEST(ParseCommandLine, ValuesJoinedOrApartInAnyOrder) {
    const char* const given[] = {"quarn", "+%A", "--zone=-5", "--date", "2024-01-02"};
    const CommandLine command = ParseCommandLine(5, given);
    EXPECT_EQ(command.action, CommandLine::Action::Print);
    EXPECT_EQ(command.format, std::optional<std::string>("%A"));
    EXPECT_EQ(command.zone, std::optional<std::int8_t>(-5));
    ASSERT_TRUE(command.date);
    EXPECT_EQ(command.date->day, 2);
    EXPECT_STREQ(given[1], "+%A");
    // Parsed again in the same process, from the start.
    EXPECT_EQ(Parse({"--print"}).action, CommandLine::Action::Print);
}

TEST(ParseCommandLine, StreamJsonAndCalendar) {
    EXPECT_EQ(Parse({"--follow"}).action, CommandLine::Action::Follow);
    const CommandLine json = Parse({"-f", "--json", "+%T"});
    EXPECT_EQ(json.action, CommandLine::Action::Follow);
    EXPECT_TRUE(json.json);
    EXPECT_EQ(Parse({"--json"}).action, CommandLine::Action::Print);
    const CommandLine calendar = Parse({"--calendar", "aftermath", "3191"});
    EXPECT_EQ(calendar.action, CommandLine::Action::Calendar);
    EXPECT_EQ(calendar.season, std::optional<int>(4));
    EXPECT_EQ(calendar.yold, std::optional<int>(3191));
    const CommandLine today = Parse({"-c"});
    EXPECT_EQ(today.action, CommandLine::Action::Calendar);
    EXPECT_FALSE(today.season);
    EXPECT_FALSE(today.yold);
}

}  // namespace
}  // namespace quarn
