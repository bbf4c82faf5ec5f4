// Starting with the desktop: where the autostart entry goes, what it says, and how writing
// and removing it fail.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings/autostart.h"

#ifdef QUARN_HAVE_GIO
#include <gio/gdesktopappinfo.h>
#endif
#include "settings/file_error.h"
#include "tests/support/file_fixture.h"

extern char** environ;

namespace quarn {
namespace {

namespace fs = std::filesystem;
using test::InChild;
using test::OpenToChild;
using test::ReadText;
using test::TempFolder;

constexpr const char* EntryName = "io.github.quarn.Quarn.desktop";

// The entry for /opt/quarn/bin/quarn.
const std::string PlainEntry =
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=Quarn\n"
    "Comment=Today's Discordian date and the Erisian time in the notification area\n"
    "Exec=/opt/quarn/bin/quarn --minimized\n"
    "TryExec=/opt/quarn/bin/quarn\n"
    "Icon=io.github.quarn.Quarn\n"
    "Terminal=false\n"
    "X-GNOME-Autostart-enabled=true\n";

// desktop-file-validate's verdict: its output and exit status, empty when it has nothing to say.
std::string Validate(const fs::path& file) {
#ifdef QUARN_DESKTOP_FILE_VALIDATE
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return "pipe: " + std::string(std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    ::posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::string tool = QUARN_DESKTOP_FILE_VALIDATE;
    std::string path = file.string();
    char* argv[] = {tool.data(), path.data(), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string output;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    if (spawned != 0) {
        return "cannot run " + tool + ": " + std::strerror(spawned);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        output += "[exit status " + std::to_string(status) + "]";
    }
    return output;
#else
    return "desktop-file-validate was not found when the build was configured: " + file.string();
#endif
}

class AutostartPlace : public ::testing::TestWithParam<test::ConfigHomeCase> {
protected:
    TempFolder temp;

    void SetUp() override {
        OpenToChild(temp.Path() / "home");
        OpenToChild(temp.Path() / "config");
    }
    std::vector<std::pair<const char*, std::string>> Environment() const {
        return test::ConfigHomeEnvironment(GetParam(), temp.Path());
    }
};

// On writes the entry where the desktop looks, making the folders; off removes it again.
TEST_P(AutostartPlace, OnWritesTheEntryOffRemovesIt) {
    const fs::path expected = temp.Path() / GetParam().expected / "autostart" / EntryName;
    const std::string written = InChild(Environment(), [] {
        const std::string file = AutostartFile();
        const bool before = AutostartOn(file);
        SetAutostart(file, true, "/opt/quarn/bin/quarn");
        return file + (before ? " was on" : " was off") + (AutostartOn(file) ? ", on" : ", off");
    });
    EXPECT_EQ(written, expected.string() + " was off, on");
    EXPECT_EQ(ReadText(expected), PlainEntry);
    EXPECT_EQ(Validate(expected), "");
    EXPECT_EQ(test::NamesIn(expected.parent_path()), std::vector<std::string>{EntryName})
        << "no temporary file is left beside the entry";
    struct stat info {};
    ASSERT_EQ(::stat(expected.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "a folder made for the entry is the user's alone";

    const std::string removed = InChild(Environment(), [] {
        const std::string file = AutostartFile();
        SetAutostart(file, false, "/opt/quarn/bin/quarn");
        // Off when it is already off is no failure.
        SetAutostart(file, false, "/opt/quarn/bin/quarn");
        return AutostartOn(file) ? "on" : "off";
    });
    EXPECT_EQ(removed, "off");
    EXPECT_FALSE(fs::exists(fs::symlink_status(expected)));
    EXPECT_TRUE(fs::is_directory(expected.parent_path())) << "the folder is the desktop's";
}

INSTANTIATE_TEST_SUITE_P(Autostart, AutostartPlace, ::testing::ValuesIn(test::ConfigHomeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExecCase {
    const char* name;
    const char* path;
    const char* exec;           // the Exec line's program as it stands in the file
    const char* launcher = "";  // what stands before it on the line
};

void PrintTo(const ExecCase& c, std::ostream* os) {
    *os << c.name;
}

class ExecLine : public ::testing::TestWithParam<ExecCase> {};

// The desktop reads the program back exactly: reserved characters quoted, '"', '`', '$' and
// '\' escaped inside the quotes, '%' doubled, and then the string escapes of every value.
TEST_P(ExecLine, ProgramIsQuotedAsTheDesktopEntryRulesSay) {
    EXPECT_EQ(ExecArgument(GetParam().path), GetParam().exec);
    const std::string entry = AutostartEntry(GetParam().path);
    EXPECT_NE(entry.find("\nExec=" + std::string(GetParam().launcher) + GetParam().exec +
                         " --minimized\n"),
              std::string::npos)
        << entry;
    // Read back, the entry names the program it was written for.
    EXPECT_EQ(AutostartProgram(entry), GetParam().path);

    TempFolder temp;
    const fs::path file = temp.Path() / EntryName;
    SetAutostart(file.string(), true, GetParam().path);
    EXPECT_EQ(ReadText(file), entry);
    EXPECT_EQ(Validate(file), "") << entry;
}

INSTANTIATE_TEST_SUITE_P(
    Autostart, ExecLine,
    ::testing::Values(ExecCase{"Plain", "/usr/bin/quarn", "/usr/bin/quarn"},
                      ExecCase{"Space", "/opt/My Apps/quarn", R"("/opt/My Apps/quarn")"},
                      ExecCase{"SpaceInTheName", "/home/eris/bin/my quarn",
                               R"("/home/eris/bin/my quarn")"},
                      ExecCase{"DoubleQuote", R"(/opt/a"b/quarn)", R"("/opt/a\\"b/quarn")"},
                      ExecCase{"SingleQuote", "/opt/eris's/quarn", R"("/opt/eris's/quarn")"},
                      ExecCase{"Dollar", "/opt/$x/quarn", R"("/opt/\\$x/quarn")"},
                      ExecCase{"Backtick", "/opt/`x`/quarn", R"("/opt/\\`x\\`/quarn")"},
                      // One backslash: escaped for the quotes, then both escaped for the string.
                      ExecCase{"Backslash", R"(/opt/a\b/quarn)", R"("/opt/a\\\\b/quarn")"},
                      // GLib looks for the program before it expands "%%": env stands first.
                      ExecCase{"Percent", "/opt/50%/quarn", "/opt/50%%/quarn", "env "},
                      ExecCase{"Tab", "/opt/a\tb/quarn", R"("/opt/a\tb/quarn")"},
                      ExecCase{"Parentheses", "/opt/quarn (2)/quarn", R"("/opt/quarn (2)/quarn")"},
                      ExecCase{"Tilde", "/opt/~eris/quarn", R"("/opt/~eris/quarn")"},
                      ExecCase{"Equals", "/opt/a=b/quarn", "/opt/a=b/quarn"},
                      ExecCase{"Utf8", "/opt/Erisstraße/quarn", "/opt/Erisstraße/quarn"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ProgramCase {
    const char* name;
    const char* entry;
    const char* program;
};

void PrintTo(const ProgramCase& c, std::ostream* os) {
    *os << c.name;
}

class EntryProgram : public ::testing::TestWithParam<ProgramCase> {};

// The program an entry starts, as the desktop reads its Exec line.
TEST_P(EntryProgram, IsReadFromTheExecLine) {
    EXPECT_EQ(AutostartProgram(GetParam().entry), GetParam().program);
}

INSTANTIATE_TEST_SUITE_P(
    Autostart, EntryProgram,
    ::testing::Values(
        ProgramCase{"Plain", "[Desktop Entry]\nExec=/usr/bin/quarn --minimized\n",
                    "/usr/bin/quarn"},
        ProgramCase{"Quoted", "[Desktop Entry]\nExec=\"/opt/My Apps/quarn\"\n",
                    "/opt/My Apps/quarn"},
        // "\\s" is a blank once the string is read; quoted, it stays in the word.
        ProgramCase{"EscapedBlank", "[Desktop Entry]\nExec=\"/opt/My\\sApps/quarn\" -m\n",
                    "/opt/My Apps/quarn"},
        ProgramCase{"EscapedBlankUnquoted", "[Desktop Entry]\nExec=/opt/My\\sApps/quarn\n",
                    "/opt/My"},
        ProgramCase{"Env", "[Desktop Entry]\nExec=env /opt/50%%/quarn --minimized\n",
                    "/opt/50%/quarn"},
        ProgramCase{"OtherGroupFirst",
                    "[Desktop Action x]\nExec=/bin/false\n[Desktop Entry]\nExec=/bin/quarn\n",
                    "/bin/quarn"},
        ProgramCase{"NoExec", "[Desktop Entry]\nName=Quarn\n", ""},
        ProgramCase{"NotAnEntry", "Exec=/bin/quarn\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether the entry at a path starts this copy: only an entry for this very program does.
TEST(AutostartEntry, StartsThisCopyOnly) {
    TempFolder temp;
    const fs::path file = temp.Path() / EntryName;
    EXPECT_FALSE(AutostartOn(file.string(), "/opt/quarn/bin/quarn"));
    SetAutostart(file.string(), true, "/opt/quarn/bin/quarn");
    EXPECT_TRUE(AutostartOn(file.string(), "/opt/quarn/bin/quarn"));
    EXPECT_FALSE(AutostartOn(file.string(), "/home/eris/quarn/quarn"));
    EXPECT_FALSE(AutostartOn(file.string(), "/opt/quarn/bin/quar"));
    fs::remove(file);
    fs::create_directories(file);
    EXPECT_FALSE(AutostartOn(file.string(), "/opt/quarn/bin/quarn"));
}

#ifdef QUARN_HAVE_GIO
// GLib-based sessions start the entry: GLib accepts it and runs the program with its argument,
// also from a folder whose name holds a '%' or a blank.
TEST(AutostartEntry, GlibStartsIt) {
    for (const char* folderName : {"plain", "50%", "My Apps", "a%%b"}) {
        TempFolder temp;
        const fs::path folder = temp.Path() / folderName;
        fs::create_directories(folder);
        const fs::path program = folder / "quarn";
        {
            std::ofstream out(program);
            out << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$0.ran\"\n";
        }
        fs::permissions(program, fs::perms::owner_all);
        const fs::path file = temp.Path() / EntryName;
        SetAutostart(file.string(), true, program.string());
        GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(file.c_str());
        ASSERT_NE(info, nullptr) << folderName << ": GLib refuses\n" << ReadText(file);
        GError* error = nullptr;
        const gboolean launched = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
        EXPECT_TRUE(launched) << folderName << ": " << (error ? error->message : "");
        if (error != nullptr)
            g_error_free(error);
        g_object_unref(info);
        const fs::path ran = program.string() + ".ran";
        // The program runs on its own; its record is complete once its last line is there.
        std::string seen;
        for (int i = 0; i < 1000 && seen.find("--minimized\n") == std::string::npos; ++i) {
            if (fs::exists(ran))
                seen = ReadText(ran);
            if (seen.find("--minimized\n") == std::string::npos)
                ::usleep(10000);
        }
        EXPECT_EQ(seen, program.string() + "\n--minimized\n") << folderName;
    }
}
#endif

// TryExec is a plain string: only the string escapes apply.
TEST(AutostartEntry, TryExecNamesTheProgramUnquoted) {
    const std::string entry = AutostartEntry(R"(/opt/My Apps\x/quarn)");
    EXPECT_NE(entry.find("\nTryExec=/opt/My Apps\\\\x/quarn\n"), std::string::npos) << entry;
}

class AutostartFailure : public ::testing::Test {
protected:
    TempFolder temp;
    fs::path config = temp.Path() / "config";
    fs::path folder = config / "autostart";
    fs::path file = folder / EntryName;
};

// A file where the autostart folder should be: the failure names the entry, the file stays.
TEST_F(AutostartFailure, FolderIsAFile) {
    fs::create_directories(config);
    test::WriteFile(folder, {'k', 'e', 'e', 'p'});
    try {
        SetAutostart(file.string(), true, "/usr/bin/quarn");
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code().value(), ENOTDIR);
        EXPECT_EQ(error.Path(), file.string());
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create " + file.string() + ": " + std::strerror(ENOTDIR));
    }
    EXPECT_EQ(ReadText(folder), "keep");
    EXPECT_FALSE(AutostartOn(file.string()));
    // Off finds nothing to remove.
    EXPECT_NO_THROW(SetAutostart(file.string(), false, "/usr/bin/quarn"));
    EXPECT_EQ(ReadText(folder), "keep");
}

// A folder in the entry's place counts as on, and off leaves it alone with a message.
TEST_F(AutostartFailure, FolderInTheEntrysPlace) {
    fs::create_directories(file / "inside");
    EXPECT_TRUE(AutostartOn(file.string()));
    try {
        SetAutostart(file.string(), false, "/usr/bin/quarn");
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), std::errc::is_a_directory);
        EXPECT_EQ(error.Path(), file.string());
    }
    EXPECT_TRUE(fs::is_directory(file / "inside"));
    try {
        SetAutostart(file.string(), true, "/usr/bin/quarn");
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code().value(), EISDIR);
        EXPECT_EQ(error.Path(), file.string());
    }
    EXPECT_TRUE(fs::is_directory(file / "inside"));
}

// An autostart folder the user may not write: on and off both fail naming the entry, and the
// entry that is there stays as it was.
TEST_F(AutostartFailure, ReadOnlyFolder) {
    OpenToChild(folder);
    test::WriteFile(file, {'o', 'l', 'd', '\n'});
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    const std::string target = file.string();
    const std::string report = InChild({}, [&] {
        std::string seen;
        for (const bool on : {true, false}) {
            try {
                SetAutostart(target, on, "/usr/bin/quarn");
                seen += "no error;";
            } catch (const FileError& error) {
                seen += std::string(error.what()) + (error.Path() == target ? ";" : " (path?);");
            }
        }
        return seen;
    });
    const std::string denied = std::strerror(EACCES);
    EXPECT_EQ(report, "Cannot create " + target + ": " + denied + ";Cannot remove " + target +
                          ": " + denied + ";");
    EXPECT_EQ(ReadText(file), "old\n");
    EXPECT_EQ(test::NamesIn(folder), std::vector<std::string>{EntryName});
}

// A program path that is not UTF-8 cannot stand in a desktop entry: refused, nothing written.
TEST_F(AutostartFailure, PathThatIsNotUtf8) {
    for (const char* path : {"/opt/caf\xE9/quarn", "/opt/\xC3/quarn", "/opt/\xE2\x82/q"}) {
        try {
            SetAutostart(file.string(), true, path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const FileError& error) {
            EXPECT_EQ(error.code(), std::errc::illegal_byte_sequence);
            EXPECT_EQ(error.Path(), file.string());
        }
        EXPECT_FALSE(fs::exists(folder));
    }
}

// An entry that is there is replaced whole, its folder keeps nothing else.
TEST_F(AutostartFailure, OnReplacesAnOlderEntryInOneStep) {
    fs::create_directories(folder);
    test::WriteFile(file, std::vector<std::uint8_t>(4096, 'x'));
    SetAutostart(file.string(), true, "/opt/quarn/bin/quarn");
    EXPECT_EQ(ReadText(file), PlainEntry);
    EXPECT_EQ(test::NamesIn(folder), std::vector<std::string>{EntryName});
}

}  // namespace
}  // namespace quarn
