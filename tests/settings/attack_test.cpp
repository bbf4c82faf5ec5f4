// Whatever sits at the settings path (quarn.cfg, loaded at start) or at the snapshot path
// (quarn.now, written by Save): what the user is told, which file a failure names, what is on
// disk after. Each row runs in a child process, as an unprivileged user when the test runs as
// root, under a watchdog: a load or a save that waits is killed, and fails the row.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "settings/config.h"
#include "settings/file_error.h"
#include "settings/quarn_files.h"
#include "tests/support/file_fixture.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::InChild;
using test::Nobody;
using test::OpenToChild;
using test::ReadFile;
using test::ReadText;
using test::TempFolder;
using test::WriteFile;

using test::FreshFile;
const std::string GoodFile = test::SettingsFile(2);
const std::string Snapshot = "date\r\ntime\r\n";

enum class Which { Settings, Snapshot };

enum class Thing {
    Nothing,
    Empty,
    RandomMiB,  // 1 MiB of random bytes
    Folder,
    Fifo,
    LinkToZero,
    LinkToFull,
    LinkThroughFile,      // a link to plain/quarn.now, with plain a file
    ReadOnlyGood,         // a good settings file the user may not write
    ReadOnlyFolder,       // nothing there, and neither Quarn's folder may be written
    GoodInReadOnlyFolder  // a good, writable settings file in a folder the user may not write
};

// What the path holds afterwards.
enum class After { Fresh, Snapshot, AsBefore, Folder, Fifo, Link, Missing };

struct AttackCase {
    const char* name;
    Which which;
    Thing thing;
    const char* report;  // the child's: "told;" per message, then "ok" or "error: <text>"
    After after;
};

void PrintTo(const AttackCase& c, std::ostream* out) {
    *out << c.name;
}

// The user's configuration folder holds Quarn's files when the executable's folder refuses.
bool InConfigFolder(Thing thing) {
    return thing == Thing::ReadOnlyFolder || thing == Thing::GoodInReadOnlyFolder;
}

const char* LinkTarget(Thing thing) {
    switch (thing) {
        case Thing::LinkToZero:
            return "/dev/zero";
        case Thing::LinkThroughFile:
            return "plain/quarn.now";
        default:
            return "/dev/full";
    }
}

// As the child's own, so that what the table says of "the user" holds when the test is root.
void GiveToChild(const fs::path& path) {
    if (::geteuid() == 0) {
        ASSERT_EQ(::lchown(path.c_str(), Nobody, Nobody), 0) << path;
    }
}

Bytes RandomMiB() {
    std::mt19937 random(5023);
    Bytes bytes(1 << 20);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

void WriteText(const fs::path& path, const std::string& text) {
    WriteFile(path, Bytes(text.begin(), text.end()));
}

class FilesUnderAttack : public ::testing::TestWithParam<AttackCase> {
protected:
    TempFolder temp;
    fs::path program = temp.Path() / "program";
    fs::path home = temp.Path() / "home";
    fs::path configHome = temp.Path() / "config";
    fs::path quarnConfig = configHome / "quarn";

    std::string Exe() const { return (program / "quarn").string(); }
};

TEST_P(FilesUnderAttack, ToldNamedAndLeftOnDisk) {
    const AttackCase& c = GetParam();
    fs::create_directories(program);
    OpenToChild(home);
    OpenToChild(configHome);
    const bool elsewhere = InConfigFolder(c.thing);
    const fs::path folder = elsewhere ? quarnConfig : program;
    if (elsewhere) {
        fs::create_directories(quarnConfig);
        GiveToChild(quarnConfig);
    } else {
        OpenToChild(program);
    }
    const fs::path path = folder / (c.which == Which::Settings ? "quarn.cfg" : "quarn.now");
    const fs::path settings = folder / "quarn.cfg";
    // Beside every snapshot, a good settings file, which nothing may replace.
    if (c.which == Which::Snapshot) {
        WriteText(settings, GoodFile);
        GiveToChild(settings);
    }

    Bytes before;
    switch (c.thing) {
        case Thing::Nothing:
        case Thing::ReadOnlyFolder:
            break;
        case Thing::Empty:
            WriteFile(path, {});
            break;
        case Thing::RandomMiB:
            WriteFile(path, RandomMiB());
            break;
        case Thing::Folder:
            fs::create_directory(path);
            GiveToChild(path);
            break;
        case Thing::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case Thing::LinkThroughFile:
            WriteFile(folder / "plain", {});
            GiveToChild(folder / "plain");
            [[fallthrough]];
        case Thing::LinkToZero:
        case Thing::LinkToFull:
            fs::create_symlink(LinkTarget(c.thing), path);
            break;
        case Thing::ReadOnlyGood:
        case Thing::GoodInReadOnlyFolder:
            WriteText(path, GoodFile);
            break;
    }
    if (fs::exists(fs::symlink_status(path)) && !fs::is_directory(path)) {
        GiveToChild(path);
    }
    if (c.thing == Thing::ReadOnlyGood) {
        fs::permissions(path,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    if (fs::is_regular_file(fs::symlink_status(path))) {
        before = ReadFile(path);
    }
    if (elsewhere) {
        // Neither the executable's folder nor Quarn's own may be written.
        fs::permissions(program,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        fs::permissions(quarnConfig, fs::perms::owner_write, fs::perm_options::remove);
    }

    const std::string exe = Exe();
    const std::string report = InChild(
        {{"HOME", home.string()}, {"XDG_CONFIG_HOME", configHome.string()}}, [&]() -> std::string {
            ::alarm(30);  // the watchdog: a load or a save that waits ends here
            std::string told;
            try {
                if (c.which == Which::Settings) {
                    ConfigRecord record{};
                    SetDefaults(record);
                    LoadConfig(record, exe, [&](std::string_view text) {
                        told += text == RestoreMessage ? "told;" : "told something else;";
                    });
                } else {
                    WriteTextLines(FileBesideExecutable(exe, ".now"), {"date", "time"});
                }
                return told + "ok";
            } catch (const FileError& error) {
                // The box shows the system's text and the file; any other file named is wrong.
                const std::string named =
                    error.Path() == path.string() ? "" : " at " + error.Path();
                return told + "error: " + error.code().message() + named;
            }
        });
    EXPECT_EQ(report, c.report);

    // What is on disk after.
    const fs::file_status status = fs::symlink_status(path);
    switch (c.after) {
        case After::Fresh:
            EXPECT_EQ(ReadText(path), FreshFile);
            break;
        case After::Snapshot:
            EXPECT_EQ(ReadText(path), Snapshot);
            break;
        case After::AsBefore:
            EXPECT_TRUE(fs::is_regular_file(status));
            EXPECT_EQ(ReadFile(path), before);
            break;
        case After::Folder:
            EXPECT_TRUE(fs::is_directory(status));
            EXPECT_TRUE(fs::is_empty(path));
            break;
        case After::Fifo:
            EXPECT_TRUE(fs::is_fifo(status));
            break;
        case After::Link:
            ASSERT_TRUE(fs::is_symlink(status));
            EXPECT_EQ(fs::read_symlink(path), LinkTarget(c.thing));
            break;
        case After::Missing:
            EXPECT_FALSE(fs::exists(status));
            break;
    }
    if (c.which == Which::Snapshot) {
        EXPECT_EQ(ReadText(settings), GoodFile) << "the settings file was touched";
    }
    // Nothing left behind beside it: no temporary file, no stray copy.
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "quarn.cfg" || name == "quarn.now" ||
                    (name == "plain" && c.thing == Thing::LinkThroughFile))
            << name;
    }
    if (!elsewhere) {
        EXPECT_FALSE(fs::exists(quarnConfig)) << "files went to the configuration folder";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FilesUnderAttack,
    ::testing::Values(
        // The settings file, at start.
        AttackCase{"SettingsMissing", Which::Settings, Thing::Nothing, "told;ok", After::Fresh},
        AttackCase{"SettingsEmpty", Which::Settings, Thing::Empty, "told;ok", After::Fresh},
        AttackCase{"SettingsRandomMiB", Which::Settings, Thing::RandomMiB, "told;ok", After::Fresh},
        AttackCase{"SettingsFolder", Which::Settings, Thing::Folder, "error: Is a directory",
                   After::Folder},
        AttackCase{"SettingsFifo", Which::Settings, Thing::Fifo, "error: Not a regular file",
                   After::Fifo},
        // Length byte 0: damaged; the defaults go to the device and are lost.
        AttackCase{"SettingsLinkToZero", Which::Settings, Thing::LinkToZero, "told;ok",
                   After::Link},
        AttackCase{"SettingsLinkToFull", Which::Settings, Thing::LinkToFull,
                   "told;error: No space left on device", After::Link},
        // Opened for writing, so refused before anything is read.
        AttackCase{"SettingsReadOnly", Which::Settings, Thing::ReadOnlyGood,
                   "error: Permission denied", After::AsBefore},
        AttackCase{"SettingsInReadOnlyFolders", Which::Settings, Thing::ReadOnlyFolder,
                   "told;error: Permission denied", After::Missing},
        AttackCase{"SettingsGoodInReadOnlyFolder", Which::Settings, Thing::GoodInReadOnlyFolder,
                   "ok", After::AsBefore},
        // The snapshot, on Save.
        AttackCase{"SnapshotMissing", Which::Snapshot, Thing::Nothing, "ok", After::Snapshot},
        AttackCase{"SnapshotEmpty", Which::Snapshot, Thing::Empty, "ok", After::Snapshot},
        AttackCase{"SnapshotRandomMiB", Which::Snapshot, Thing::RandomMiB, "ok", After::Snapshot},
        AttackCase{"SnapshotFolder", Which::Snapshot, Thing::Folder, "error: Is a directory",
                   After::Folder},
        AttackCase{"SnapshotFifo", Which::Snapshot, Thing::Fifo, "error: Not a regular file",
                   After::Fifo},
        AttackCase{"SnapshotLinkToZero", Which::Snapshot, Thing::LinkToZero, "ok", After::Link},
        AttackCase{"SnapshotLinkToFull", Which::Snapshot, Thing::LinkToFull,
                   "error: No space left on device", After::Link},
        AttackCase{"SnapshotLinkThroughFile", Which::Snapshot, Thing::LinkThroughFile,
                   "error: Not a directory", After::Link},
        AttackCase{"SnapshotReadOnly", Which::Snapshot, Thing::ReadOnlyGood,
                   "error: Permission denied", After::AsBefore},
        AttackCase{"SnapshotInReadOnlyFolders", Which::Snapshot, Thing::ReadOnlyFolder,
                   "error: Permission denied", After::Missing}),
    [](const ::testing::TestParamInfo<AttackCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quarn
