// Where Quarn keeps its files: beside the executable when that folder may be written, else in
// the user's configuration folder; and how the status bar names a file written there.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/config.h"
#include "settings/file_error.h"
#include "settings/quarn_files.h"
#include "tests/support/file_fixture.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using test::InChild;
using test::OpenToChild;
using test::ReadText;
using test::TempFolder;

using test::FreshFile;
const std::string ZoneTwoFile = test::SettingsFile(2);

class QuarnFolderTest : public ::testing::Test {
protected:
    TempFolder temp;
    fs::path program = temp.Path() / "program";
    fs::path home = temp.Path() / "home";
    fs::path config = temp.Path() / "config";

    void SetUp() override {
        fs::create_directories(program);
        OpenToChild(home);
        OpenToChild(config);
    }
    std::string Exe() const { return (program / "quarn").string(); }
};

// A portable copy: everything beside the executable, nothing in the configuration folder.
TEST_F(QuarnFolderTest, WritableFolderKeepsFilesBesideTheExecutable) {
    OpenToChild(program);
    const std::string exe = Exe();
    const std::string report =
        InChild({{"HOME", home.string()}, {"XDG_CONFIG_HOME", config.string()}}, [&] {
            ConfigRecord record{};
            SetDefaults(record);
            int told = 0;
            LoadConfig(record, exe, [&](std::string_view) { ++told; });
            return QuarnFolder(exe) + " told " + std::to_string(told);
        });
    EXPECT_EQ(report, program.string() + "/ told 1");
    EXPECT_EQ(ReadText(program / "quarn.cfg"), FreshFile);
    EXPECT_FALSE(fs::exists(config / "quarn"));
}

// Neither the program's folder nor the configuration folder may be written: saving names the
// folder that could not be made and why, not the file that is missing for it.
TEST_F(QuarnFolderTest, ConfigurationFolderThatCannotBeMade) {
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(program, readOnly);
    fs::permissions(config, readOnly);
    const std::string exe = Exe();
    const std::string report =
        InChild({{"HOME", home.string()}, {"XDG_CONFIG_HOME", config.string()}}, [&] {
            ConfigRecord record{};
            SetDefaults(record);
            try {
                SaveConfig(record, exe);
                return std::string("saved");
            } catch (const FileError& error) {
                return std::string(error.code().message()) + " | " + error.Path();
            }
        });
    EXPECT_EQ(report, std::string(std::strerror(EACCES)) + " | " + (config / "quarn").string());
    EXPECT_FALSE(fs::exists(config / "quarn"));
}

class ReadOnlyFolder : public QuarnFolderTest,
                       public ::testing::WithParamInterface<test::ConfigHomeCase> {};

// An install the user may not write: the settings survive a restart in the configuration
// folder, which is made on first use; a second start asks nothing; a save lands beside them.
TEST_P(ReadOnlyFolder, SettingsLiveInTheConfigurationFolder) {
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec);
    const std::string exe = Exe();
    const std::string report = InChild(test::ConfigHomeEnvironment(GetParam(), temp.Path()), [&] {
        std::string seen = QuarnFolder(exe);
        ConfigRecord first{};
        SetDefaults(first);
        int told = 0;
        LoadConfig(first, exe, [&](std::string_view) { ++told; });
        first.TimeZone = 2;
        SaveConfig(first, exe);
        ConfigRecord second{};
        SetDefaults(second);
        LoadConfig(second, exe, [&](std::string_view) { ++told; });
        WriteTextLines(FileBesideExecutable(exe, ".now"), {"date", "time"});
        return seen + " told " + std::to_string(told) + " zone " + std::to_string(second.TimeZone);
    });
    const fs::path folder = temp.Path() / GetParam().expected / "quarn";
    EXPECT_EQ(report, folder.string() + "/ told 1 zone 2");
    EXPECT_EQ(ReadText(folder / "quarn.cfg"), ZoneTwoFile);
    EXPECT_EQ(ReadText(folder / "quarn.now"), "date\r\ntime\r\n");
    EXPECT_FALSE(fs::exists(program / "quarn.cfg"));
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "a folder made for Quarn is the user's alone";
}

INSTANTIATE_TEST_SUITE_P(Folder, ReadOnlyFolder, ::testing::ValuesIn(test::ConfigHomeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Installed under /usr, Quarn keeps its files with the user's even when it may write there (as
// root, the CI's user, may): the system's packages own that tree.
TEST(SystemFolder, InstalledQuarnKeepsFilesInTheConfigurationFolder) {
    for (const char* exe : {"/usr/bin/quarn", "/usr/local/bin/quarn", "/usr/quarn"}) {
        const std::string seen = InChild({{"HOME", "/home/eris"}, {"XDG_CONFIG_HOME", ""}},
                                         [&] { return QuarnFolder(exe); });
        EXPECT_EQ(seen, "/home/eris/.config/quarn/") << exe;
    }
    // Only the /usr tree itself: a folder whose name merely begins so is not.
    EXPECT_EQ(QuarnFolder("/usrlocal/quarn"), "/usrlocal/");
}

struct ShownCase {
    const char* exe;
    const char* path;
    const char* shown;
};

void PrintTo(const ShownCase& c, std::ostream* os) {
    *os << c.path;
}

class ShownPathTest : public ::testing::TestWithParam<ShownCase> {};

// "Saved to: ..." names a file beside the executable alone, any other by its full path with
// ~ for the home folder (here /home/eris).
TEST_P(ShownPathTest, NamesTheFolderWhenNotBesideTheExecutable) {
    const std::string report = InChild({{"HOME", "/home/eris"}},
                                       [&] { return ShownPath(GetParam().exe, GetParam().path); });
    EXPECT_EQ(report, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Folder, ShownPathTest,
    ::testing::Values(
        ShownCase{"/opt/quarn/quarn", "/opt/quarn/quarn.now", "quarn.now"},
        ShownCase{"/usr/bin/quarn", "/home/eris/.config/quarn/quarn.now",
                  "~/.config/quarn/quarn.now"},
        ShownCase{"/usr/bin/quarn", "/home/eris/.config/quarn/23_05_00.sav",
                  "~/.config/quarn/23_05_00.sav"},
        ShownCase{"/usr/bin/quarn", "/home/erisx/quarn/quarn.now", "/home/erisx/quarn/quarn.now"},
        ShownCase{"/usr/bin/quarn", "/srv/config/quarn/quarn.now", "/srv/config/quarn/quarn.now"}));

}  // namespace
}  // namespace quarn
