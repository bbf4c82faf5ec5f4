// The windowed start without a display: one line on stderr and status 1, never an abort.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Outcome {
    bool crashed = true;
    int status = -1;
    std::string out;
    std::string err;
};

// An X display number with no server: no socket file for it.
QString DeadX11Display() {
    for (int n = 5000; n < 6000; ++n) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            return QStringLiteral(":%1").arg(n);
    }
    return QStringLiteral(":5999");
}

struct Case {
    const char* name;
    const char* platform;  // QT_QPA_PLATFORM, empty: not set
    const char* wayland;   // WAYLAND_DISPLAY: a socket name that does not exist, or empty
    bool deadX11;          // DISPLAY names a display with no server
    const char* expected;  // the line on stderr, without "quarn: " and the newline
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class NoDisplayTest : public testing::TestWithParam<Case> {};

// The windowed start with nothing of the session's display in its environment but what is given.
Outcome StartWindow(const QString& runtime,
                    const std::vector<std::pair<const char*, QString>>& given) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    for (const auto& [name, value] : given)
        env.insert(QString::fromLatin1(name), value);

    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUARN_EXECUTABLE), {});
    Outcome run;
    if (!process.waitForFinished(120000)) {
        run.err = "still running";
        return run;
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

TEST_P(NoDisplayTest, OneLineOnStderrAndStatus1) {
    const Case& c = GetParam();
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString display = c.deadX11 ? DeadX11Display() : QString();
    std::vector<std::pair<const char*, QString>> given;
    if (*c.platform != '\0')
        given.emplace_back("QT_QPA_PLATFORM", QString::fromLatin1(c.platform));
    if (*c.wayland != '\0')
        given.emplace_back("WAYLAND_DISPLAY", QString::fromLatin1(c.wayland));
    if (c.deadX11)
        given.emplace_back("DISPLAY", display);
    const Outcome run = StartWindow(runtime.path(), given);

    std::string expected = std::string("quarn: ") + c.expected;
    const std::size_t mark = expected.find("%d");
    if (mark != std::string::npos)
        expected.replace(mark, 2, display.toStdString());
    EXPECT_FALSE(run.crashed) << run.err;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, expected + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, NoDisplayTest,
    testing::Values(
        Case{"NothingSet", "", "", false,
             "no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        Case{"X11WithoutServer", "", "", true, "cannot connect to the X display \"%d\""},
        Case{"X11Asked", "xcb", "", false,
             "no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        Case{"WaylandWithoutCompositor", "", "quarn-test-none", false,
             "cannot connect to the Wayland display \"quarn-test-none\""},
        Case{"WaylandAskedBothDead", "wayland", "quarn-test-none", true,
             "cannot connect to the Wayland display \"quarn-test-none\""}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A platform that fails for another reason than a display: Qt's own words, status 1, no abort.
TEST(NoDisplay, AnotherPlatformFailureGivesQtsWordsAndStatus1) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const Outcome run =
        StartWindow(runtime.path(), {{"QT_QPA_PLATFORM", QStringLiteral("quarn-test-none")}});
    EXPECT_FALSE(run.crashed) << run.err;
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("\"quarn-test-none\""), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("quarn: "), std::string::npos) << run.err;
}

}  // namespace
