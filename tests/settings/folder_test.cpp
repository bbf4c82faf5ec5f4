// Where Quarn keeps its files: beside the executable when that folder may be written, else in
// the user's configuration folder; and how the status bar names a file written there.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "settings/config.h"
#include "settings/quarn_files.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;

// The file a fresh start writes, and the same with zone +2.
const std::string FreshFile("\x0FQuarn:5.23-d-42\x03\x5C\x00\x00\x7F\x00\x00\x00\x01\x00\x00\x00",
                            28);
const std::string ZoneTwoFile("\x0FQuarn:5.23-d-42\x03\x5C\x00\x00\x02\x00\x00\x00\x01\x00\x00\x00",
                              28);

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "quarn-folder-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        }
        path_ = pattern;
        // An unprivileged child must reach the folders inside.
        fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
    }
    ~TempFolder() {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs probe in a child process with the given environment, as an unprivileged user when the
// test runs as root (root may write into any folder), and returns what it reports.
std::string InChild(const std::vector<std::pair<const char*, std::string>>& environment,
                    const std::function<std::string()>& probe) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string report;
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)) {
            report = "cannot become an unprivileged user";
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
            for (const auto& [name, value] : environment) {
                ::setenv(name, value.c_str(), 1);
            }
            try {
                report = probe();
            } catch (const std::exception& error) {
                report = std::string("error: ") + error.what();
            }
        }
        const ssize_t written = ::write(pipeEnds[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
    return report;
}

// A folder the child may write, whoever it runs as.
void OpenToChild(const fs::path& folder) {
    fs::create_directories(folder);
    if (::geteuid() == 0 && ::chown(folder.c_str(), Nobody, Nobody) != 0) {
        throw std::system_error(errno, std::generic_category(), "chown");
    }
}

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
    EXPECT_EQ(Slurp(program / "quarn.cfg"), FreshFile);
    EXPECT_FALSE(fs::exists(config / "quarn"));
}

struct FolderCase {
    const char* name;
    bool setConfigHome;
    const char* configHome;  // inside the test folder; taken as it is when it starts with '.'
    const char* expected;    // the folder expected, relative to the test folder
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadOnlyFolder : public QuarnFolderTest, public ::testing::WithParamInterface<FolderCase> {};

// An install the user may not write: the settings survive a restart in the configuration
// folder, which is made on first use; a second start asks nothing; a save lands beside them.
TEST_P(ReadOnlyFolder, SettingsLiveInTheConfigurationFolder) {
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec);
    std::vector<std::pair<const char*, std::string>> environment{{"HOME", home.string()}};
    if (GetParam().setConfigHome) {
        const std::string value = GetParam().configHome[0] == '.'
                                      ? std::string(GetParam().configHome)
                                      : (temp.Path() / GetParam().configHome).string();
        environment.emplace_back("XDG_CONFIG_HOME", value);
    }
    const std::string exe = Exe();
    const std::string report = InChild(environment, [&] {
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
    const fs::path folder = temp.Path() / GetParam().expected;
    EXPECT_EQ(report, folder.string() + "/ told 1 zone 2");
    EXPECT_EQ(Slurp(folder / "quarn.cfg"), ZoneTwoFile);
    EXPECT_EQ(Slurp(folder / "quarn.now"), "date\r\ntime\r\n");
    EXPECT_FALSE(fs::exists(program / "quarn.cfg"));
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "a folder made for Quarn is the user's alone";
}

INSTANTIATE_TEST_SUITE_P(
    Folder, ReadOnlyFolder,
    ::testing::Values(FolderCase{"XdgConfigHome", true, "config", "config/quarn"},
                      FolderCase{"XdgConfigHomeMissingFolders", true, "config/deeper/still",
                                 "config/deeper/still/quarn"},
                      FolderCase{"NoXdgConfigHome", false, "", "home/.config/quarn"},
                      FolderCase{"RelativeXdgConfigHomeIgnored", true, "./config",
                                 "home/.config/quarn"}),
    [](const auto& info) { return std::string(info.param.name); });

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
