#pragma once
// Files for the tests without Qt: a temporary folder of the test's own, whole-file reads and
// writes, and (POSIX) a child process that runs as an unprivileged user.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace quarn::test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A folder made for one test and removed with everything in it, read-only parts included.
class TempFolder {
public:
    TempFolder() {
#ifdef _WIN32
        static int made = 0;
        path_ =
            fs::temp_directory_path() / ("quarn-test-" + std::to_string(::GetCurrentProcessId()) +
                                         "-" + std::to_string(++made));
        fs::remove_all(path_);
        fs::create_directory(path_);
#else
        std::string pattern = (fs::temp_directory_path() / "quarn-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        }
        path_ = pattern;
        // An unprivileged child must reach the folders inside.
        fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
#endif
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
    const fs::path& Path() const {
        return path_;
    }

private:
    fs::path path_;
};

// Quarn's 28-byte settings file as the tests spell it: the header, the signature, the zone, the
// bug-compatible switch, the machine's-zone switch, a reserved byte, the flavor and padding.
inline std::string SettingsFile(std::int8_t zone, std::uint8_t bug = 0,
                                std::uint8_t fromMachine = 0, std::uint8_t flavor = 1) {
    std::string bytes("\x0FQuarn:5.23-d-42\x03\x5C\x00\x00", 20);
    bytes += static_cast<char>(zone);
    bytes += static_cast<char>(bug);
    bytes += static_cast<char>(fromMachine);
    bytes += '\0';
    bytes += static_cast<char>(flavor);
    bytes.append(3, '\0');
    return bytes;
}

// The file a fresh start writes: the zone unset.
inline const std::string FreshFile = SettingsFile(127);

inline void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

inline Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

#ifndef _WIN32
inline constexpr uid_t Nobody = 65534;

// Runs probe in a child process with XDG_CONFIG_HOME unset and then the given environment, as
// an unprivileged user when the test runs as root (root may write into any folder), and
// returns what it reports ("error: ..." for an exception).
inline std::string InChild(const std::vector<std::pair<const char*, std::string>>& environment,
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

// Where the user's configuration folder is, by the XDG rule: one row a way of setting it.
struct ConfigHomeCase {
    const char* name;
    bool setConfigHome;
    const char* configHome;  // inside the test folder; taken as it is when empty or starting '.'
    const char* expected;    // the configuration folder expected, relative to the test folder
};

inline void PrintTo(const ConfigHomeCase& c, std::ostream* os) {
    *os << c.name;
}

// The rows, with HOME at <test folder>/home and the folders config and home made beforehand.
inline const std::vector<ConfigHomeCase>& ConfigHomeCases() {
    static const std::vector<ConfigHomeCase> cases{
        {"XdgConfigHome", true, "config", "config"},
        {"XdgConfigHomeMissingFolders", true, "config/deeper/still", "config/deeper/still"},
        {"NoXdgConfigHome", false, "", "home/.config"},
        {"EmptyXdgConfigHome", true, "", "home/.config"},
        {"RelativeXdgConfigHomeIgnored", true, "./config", "home/.config"},
    };
    return cases;
}

// The child's environment for a row: HOME, and XDG_CONFIG_HOME when the row sets it.
inline std::vector<std::pair<const char*, std::string>> ConfigHomeEnvironment(
    const ConfigHomeCase& row, const fs::path& root) {
    std::vector<std::pair<const char*, std::string>> environment{
        {"HOME", (root / "home").string()}};
    if (row.setConfigHome) {
        const bool asItIs = row.configHome[0] == '.' || row.configHome[0] == '\0';
        environment.emplace_back("XDG_CONFIG_HOME", asItIs ? std::string(row.configHome)
                                                           : (root / row.configHome).string());
    }
    return environment;
}

// A folder the child may write, whoever it runs as.
inline void OpenToChild(const fs::path& folder) {
    fs::create_directories(folder);
    if (::geteuid() == 0 && ::chown(folder.c_str(), Nobody, Nobody) != 0) {
        throw std::system_error(errno, std::generic_category(), "chown");
    }
}
#endif

}  // namespace quarn::test
