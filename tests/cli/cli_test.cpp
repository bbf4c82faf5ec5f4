// The command line as a user meets it: the real executable, no display, no window.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "platform/quarn_cmdline.h"

namespace quarn {
namespace {

struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

// As `env -u DISPLAY -u WAYLAND_DISPLAY quarn ...`, with no platform plugin forced either:
// a program that reached for a display would fail here.
Outcome RunQuarn(const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUARN_EXECUTABLE), arguments);
    Outcome run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

TEST(CommandLine, VersionIsTheCaptionsVersion) {
    const Outcome run = RunQuarn({QStringLiteral("--version")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.toStdString(), "quarn 5.23-d-42\n");
    EXPECT_EQ(run.err.toStdString(), "");
}

TEST(CommandLine, HelpListsEveryOption) {
    const Outcome run = RunQuarn({QStringLiteral("--help")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.toStdString(), "");
    for (const char* option : {"--help", "--version", "--minimized"})
        EXPECT_TRUE(run.out.contains(QString::fromLatin1(option))) << option;
}

struct BadInput {
    const char* name;
    QStringList arguments;
    const char* message;
};

void PrintTo(const BadInput& input, std::ostream* os) {
    *os << input.name;
}

class BadInputTest : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, OneLineAndTheHintOnStderrExit2) {
    const Outcome run = RunQuarn(GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out.toStdString(), "");
    EXPECT_EQ(run.err.toStdString(), std::string("quarn: ") + GetParam().message +
                                         "\nTry 'quarn --help' for more information.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadInputTest,
    testing::Values(BadInput{"UnknownOption", {"--frobnicate"}, "Unknown option 'frobnicate'."},
                    BadInput{"StrayArgument", {"today"}, "Unexpected argument: 'today'."}),
    [](const testing::TestParamInfo<BadInput>& info) { return info.param.name; });

TEST(ParseCommandLine, MinimizedIsAFlagOfTheWindowedStart) {
    const CommandLine plain = ParseCommandLine({QStringLiteral("quarn")});
    EXPECT_EQ(plain.action, CommandLine::Action::Start);
    EXPECT_FALSE(plain.minimized);
    const CommandLine minimized =
        ParseCommandLine({QStringLiteral("quarn"), QStringLiteral("--minimized")});
    EXPECT_EQ(minimized.action, CommandLine::Action::Start);
    EXPECT_TRUE(minimized.minimized);
}

}  // namespace
}  // namespace quarn
