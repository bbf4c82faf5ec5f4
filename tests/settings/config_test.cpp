// The settings record and its file: bytes on disk, damaged files, naming, failing file steps.

#include <fcntl.h>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "settings/config.h"
#include "settings/file_error.h"
#include "settings/posix_file.h"
#include "tests/support/file_fixture.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::NamesIn;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// The system's codes for the failures below, and its own text for a code.
#ifdef _WIN32
constexpr int FolderInTheWay = ERROR_ACCESS_DENIED;
constexpr int FolderIsAFile = ERROR_PATH_NOT_FOUND;

std::string SystemText(int code) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide(text, length);
    ::LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) {
        wide.pop_back();
    }
    std::string utf8(
        static_cast<std::size_t>(::WideCharToMultiByte(
            CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr)),
        '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                          static_cast<int>(utf8.size()), nullptr, nullptr);
    return utf8;
}
#else
constexpr int FolderInTheWay = EISDIR;
constexpr int FolderIsAFile = ENOTDIR;

std::string SystemText(int code) {
    return std::strerror(code);
}
#endif

// The file a fresh start writes.
const Bytes FreshFile = {0x0F, 0x51, 0x75, 0x61, 0x72, 0x6E, 0x3A, 0x35, 0x2E, 0x32,
                         0x33, 0x2D, 0x64, 0x2D, 0x34, 0x32, 0x03, 0x5C, 0x00, 0x00,
                         0x7F, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};

Bytes Header() {
    return Bytes(FreshFile.begin(), FreshFile.begin() + 16);
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The record as FormCreate has it before LoadConfig: zero bytes, then the defaults.
ConfigRecord StartRecord() {
    ConfigRecord record;
    SetDefaults(record);
    return record;
}

ConfigRecord Defaults(std::array<std::uint8_t, 3> padding = {0, 0, 0}) {
    ConfigRecord record = StartRecord();
    record.Padding = padding;
    return record;
}

// Records every message a settings operation shows.
struct Told {
    std::vector<std::string> texts;
    TellUser Tell() {
        return [this](std::string_view text) { texts.emplace_back(text); };
    }
};

class ConfigFileTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::string exe = (folder.Path() / "Quarn").string();
    fs::path cfg = folder.Path() / "quarn.cfg";
    Told told;
};

TEST(ConfigRecordBytes, LittleEndianFieldsInFileOrder) {
    const RecordBytes bytes = {0x03, 0x5C, 0x00, 0x00, 0xF4, 0x02,
                               0x01, 0x09, 0x02, 0xAA, 0xBB, 0xCC};
    const ConfigRecord record = DecodeRecord(bytes);
    EXPECT_EQ(record.Magic, 23555);
    EXPECT_EQ(record.TimeZone, -12);
    EXPECT_EQ(record.BugCompatible, 2);
    EXPECT_EQ(record.ZoneFromMachine, 1);
    EXPECT_EQ(record.Reserved, 9);
    EXPECT_EQ(record.Flavor, 2);
    EXPECT_EQ(record.Padding, (std::array<std::uint8_t, 3>{0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(EncodeRecord(record), bytes);

    ConfigRecord negative;
    negative.Magic = -2;
    EXPECT_EQ(EncodeRecord(negative)[0], 0xFE);
    EXPECT_EQ(EncodeRecord(negative)[3], 0xFF);
}

TEST(ConfigRecordBytes, SetDefaultsLeavesPadding) {
    ConfigRecord record;
    record.Padding = {1, 2, 3};
    record.Reserved = 7;
    SetDefaults(record);
    EXPECT_EQ(EncodeRecord(record),
              (RecordBytes{0x03, 0x5C, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x01, 1, 2, 3}));
}

TEST_F(ConfigFileTest, FreshStartWritesTheDefaultsOnceThenLoadsThemQuietly) {
    ConfigRecord record = StartRecord();
    LoadConfig(record, exe, told.Tell());
    ASSERT_EQ(told.texts.size(), 1u);
    EXPECT_EQ(told.texts[0],
              "Configuration file is missing or fnordful.\rRestoring defaults... This time.");
    EXPECT_EQ(ReadFile(cfg), FreshFile);
    EXPECT_EQ(record, Defaults());

    ConfigRecord again = StartRecord();
    LoadConfig(again, exe, told.Tell());
    EXPECT_EQ(told.texts.size(), 1u);
    EXPECT_EQ(again, Defaults());
    EXPECT_EQ(again.TimeZone, 127);
}

TEST_F(ConfigFileTest, SaveWritesTheRecordAsItStands) {
    ConfigRecord record = StartRecord();
    record.TimeZone = -5;
    record.BugCompatible = 1;
    record.ZoneFromMachine = 1;
    record.Padding = {0xAA, 0xBB, 0xCC};
    SaveConfig(record, exe);
    EXPECT_EQ(ReadFile(cfg), Concat(Header(), {0x03, 0x5C, 0x00, 0x00, 0xFB, 0x01, 0x01, 0x00, 0x01,
                                               0xAA, 0xBB, 0xCC}));
}

struct DamageCase {
    const char* name;
    Bytes file;
    bool message;         // RestoreConfig ran
    ConfigRecord record;  // after LoadConfig
    Bytes fileAfter;      // on disk afterwards
};

// Keeps test names readable: the name says which file it is.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

ConfigRecord Unusual() {
    return {.Magic = 23555,
            .TimeZone = -12,
            .BugCompatible = 2,
            .ZoneFromMachine = 0,
            .Reserved = 9,
            .Flavor = 2,
            .Padding = {1, 2, 3}};
}

Bytes UnusualFile() {
    return Concat(Header(), {0x03, 0x5C, 0, 0, 0xF4, 2, 0, 9, 2, 1, 2, 3});
}

Bytes WithPadding(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    Bytes file = FreshFile;
    file[25] = a;
    file[26] = b;
    file[27] = c;
    return file;
}

std::vector<DamageCase> DamageCases() {
    Bytes length16 = FreshFile;
    length16[0] = 16;
    Bytes length200 = Concat({200}, Bytes(300, 0x41));
    Bytes wrongChar = FreshFile;
    wrongChar[6] = 'x';  // "Quarn:" -> "Quarnx"
    Bytes lowerQ = UnusualFile();
    lowerQ[1] = 'q';
    Bytes magic0 = Concat(Header(), {0, 0, 0, 0, 0x05, 1, 1, 0, 1, 0xAA, 0xBB, 0xCC});
    Bytes forty = Concat(UnusualFile(), Bytes(12, 0xEE));
    Bytes twentySeven = Concat(Header(), {0x03, 0x5C, 0, 0, 0x02, 1, 0, 0, 1, 0xAA, 0xBB});
    Bytes wrongMagicByte = UnusualFile();
    wrongMagicByte[19] = 0x01;  // 23555 + 2^24

    return {
        {"Empty", {}, true, Defaults(), FreshFile},
        {"LengthByte16", length16, true, Defaults(), FreshFile},
        {"LengthByte200", length200, true, Defaults(), FreshFile},
        {"WrongHeaderCharacter", wrongChar, true, Defaults(), FreshFile},
        {"HeaderCaseMatters", lowerQ, true, Defaults(), FreshFile},
        {"FifteenBytes", Bytes(FreshFile.begin(), FreshFile.begin() + 15), true, Defaults(),
         FreshFile},
        {"TwentyBytes", Bytes(FreshFile.begin(), FreshFile.begin() + 20), true, Defaults(),
         FreshFile},
        {"TwentySevenBytesKeepTheirPadding", twentySeven, true, Defaults({0xAA, 0xBB, 0}),
         WithPadding(0xAA, 0xBB, 0)},
        {"Magic0WithPadding", magic0, true, Defaults({0xAA, 0xBB, 0xCC}),
         WithPadding(0xAA, 0xBB, 0xCC)},
        {"MagicHighByte", wrongMagicByte, true, Defaults({1, 2, 3}), WithPadding(1, 2, 3)},
        {"FortyBytesLoad", forty, false, Unusual(), forty},
        {"UnusualValuesLoadUnchanged", UnusualFile(), false, Unusual(), UnusualFile()},
    };
}

class DamagedFile : public ConfigFileTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFile, RecordAndFileAfterLoad) {
    const DamageCase& c = GetParam();
    WriteFile(cfg, c.file);
    ConfigRecord record = StartRecord();
    LoadConfig(record, exe, told.Tell());
    EXPECT_EQ(told.texts.size(), c.message ? 1u : 0u);
    EXPECT_EQ(EncodeRecord(record), EncodeRecord(c.record));
    EXPECT_EQ(ReadFile(cfg), c.fileAfter);
}

INSTANTIATE_TEST_SUITE_P(Config, DamagedFile, ::testing::ValuesIn(DamageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigFileTest, FortyByteFileShrinksAtTheNextSave) {
    WriteFile(cfg, Concat(UnusualFile(), Bytes(12, 0xEE)));
    ConfigRecord record = StartRecord();
    LoadConfig(record, exe, told.Tell());
    SaveConfig(record, exe);
    EXPECT_EQ(ReadFile(cfg), UnusualFile());
}

// Counts what the loader asks of its byte source.
struct CountingSource {
    Bytes data;
    std::size_t offset = 0;
    ReadBytes Reader() {
        return [this](std::uint8_t* buffer, std::size_t n) {
            const std::size_t count = std::min(n, data.size() - offset);
            std::memcpy(buffer, data.data() + offset, count);
            offset += count;
            return count;
        };
    }
};

TEST(ConfigHeader, NeverMoreThanTwentyHeaderCharacters) {
    for (const std::uint8_t length :
         {std::uint8_t{20}, std::uint8_t{21}, std::uint8_t{200}, std::uint8_t{255}}) {
        CountingSource source{Concat({length}, Bytes(400, 'Q'))};
        ConfigRecord record = StartRecord();
        EXPECT_EQ(ReadConfig(record, source.Reader()), LoadVerdict::Damaged);
        EXPECT_LE(source.offset, 21u) << int{length};
        EXPECT_EQ(record, StartRecord()) << int{length};
    }
}

TEST(ConfigHeader, ShortReadsAreCollected) {
    // A source that hands over one byte at a time still loads a whole file.
    Bytes file = UnusualFile();
    std::size_t offset = 0;
    ConfigRecord record = StartRecord();
    const auto verdict = ReadConfig(record, [&](std::uint8_t* buffer, std::size_t n) {
        if (n == 0 || offset == file.size()) {
            return std::size_t{0};
        }
        *buffer = file[offset++];
        return std::size_t{1};
    });
    EXPECT_EQ(verdict, LoadVerdict::Loaded);
    EXPECT_EQ(record, Unusual());
}

struct NameCase {
    const char* executable;
    const char* extension;
    const char* expected;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.executable << " " << c.extension;
}

class FileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileName, BesideTheExecutable) {
    EXPECT_EQ(FileBesideExecutable(GetParam().executable, GetParam().extension),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Config, FileName,
    ::testing::Values(NameCase{"/opt/Clocks/Quarn", ".cfg", "/opt/Clocks/quarn.cfg"},
                      NameCase{"/opt/Clocks/QUARN.EXE", ".cfg", "/opt/Clocks/quarn.cfg"},
                      NameCase{"/home/Alice/bin/quarn", ".now", "/home/Alice/bin/quarn.now"},
                      NameCase{"/v1.2/Quarn", ".cfg", "/v1.2/quarn.cfg"},
                      NameCase{"/x/Quarn.tar.gz", ".cfg", "/x/quarn.tar.cfg"},
                      NameCase{"/x/Ärger", ".cfg", "/x/Ärger.cfg"},
                      NameCase{"Quarn", ".cfg", "quarn.cfg"}));

// The same rule on each system; only what separates folders differs.
#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(
    Windows, FileName,
    ::testing::Values(NameCase{"C:\\Program Files\\Quarn\\QUARN.EXE", ".cfg",
                               "C:\\Program Files\\Quarn\\quarn.cfg"},
                      NameCase{"C:\\Clocks\\Quarn.exe", ".now", "C:\\Clocks\\quarn.now"},
                      NameCase{"D:/Clocks\\v1.2/Quarn.exe", ".cfg", "D:/Clocks\\v1.2/quarn.cfg"}));
#else
INSTANTIATE_TEST_SUITE_P(Linux, FileName,
                         ::testing::Values(NameCase{"/opt/A\\Quarn.EXE", ".cfg",
                                                    "/opt/a\\quarn.cfg"}));
#endif

struct SplitCase {
    const char* path;
    const char* folder;
    const char* name;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.path;
}

class PathSplit : public ::testing::TestWithParam<SplitCase> {};

// The converter's results go to the folder quarn.cfg is in, under their own names.
TEST_P(PathSplit, FolderKeepsItsSlash) {
    const PathParts parts = SplitPath(GetParam().path);
    EXPECT_EQ(parts.folder, GetParam().folder);
    EXPECT_EQ(parts.name, GetParam().name);
    EXPECT_EQ(FileNameOf(GetParam().path), GetParam().name);
    EXPECT_EQ(QuarnFolder(GetParam().path), GetParam().folder);
    EXPECT_EQ(QuarnFile(GetParam().path, "09_05_03.sav"),
              std::string(GetParam().folder) + "09_05_03.sav");
}

INSTANTIATE_TEST_SUITE_P(Config, PathSplit,
                         ::testing::Values(SplitCase{"/opt/Clocks/Quarn", "/opt/Clocks/", "Quarn"},
                                           SplitCase{"/quarn", "/", "quarn"},
                                           SplitCase{"Quarn", "", "Quarn"},
                                           SplitCase{"bin/", "bin/", ""},
                                           SplitCase{"/v1.2/Q.EXE", "/v1.2/", "Q.EXE"}));

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Windows, PathSplit,
                         ::testing::Values(SplitCase{"C:\\Clocks\\Quarn.exe", "C:\\Clocks\\",
                                                     "Quarn.exe"},
                                           SplitCase{"C:\\a/b\\Q.EXE", "C:\\a/b\\", "Q.EXE"},
                                           SplitCase{"C:\\a\\b/Q.EXE", "C:\\a\\b/", "Q.EXE"}));
#else
// A backslash is part of a Linux file name.
INSTANTIATE_TEST_SUITE_P(Linux, PathSplit,
                         ::testing::Values(SplitCase{"/opt/a\\b", "/opt/", "a\\b"}));
#endif

TEST(ExecutablePath, NamesThisProgram) {
    const fs::path path = fs::u8path(posix::ExecutablePath());
    EXPECT_TRUE(path.is_absolute()) << path;
    EXPECT_TRUE(fs::is_regular_file(path)) << path;
#ifdef _WIN32
    EXPECT_EQ(path.filename(), "quarn_settings_test.exe");
#else
    EXPECT_EQ(path.filename(), "quarn_settings_test");
#endif
}

TEST_F(ConfigFileTest, FolderWithCapitalsKeepsItsName) {
    const fs::path capitals = folder.Path() / "Clocks";
    fs::create_directory(capitals);
    const std::string upperExe = (capitals / "Quarn").string();

    ConfigRecord record = StartRecord();
    LoadConfig(record, upperExe, told.Tell());
    ASSERT_EQ(told.texts.size(), 1u);
    EXPECT_EQ(ReadFile(capitals / "quarn.cfg"), FreshFile);

    record.TimeZone = 3;
    SaveConfig(record, upperExe);
    ConfigRecord again = StartRecord();
    LoadConfig(again, upperExe, told.Tell());
    EXPECT_EQ(told.texts.size(), 1u);
    EXPECT_EQ(again.TimeZone, 3);
#ifdef _WIN32
    // Names are not case-sensitive here: the folder must still be listed as it was made.
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"Clocks"});
    EXPECT_EQ(NamesIn(capitals), std::vector<std::string>{"quarn.cfg"});
#else
    EXPECT_FALSE(fs::exists(folder.Path() / "clocks"));
#endif
}

#ifndef _WIN32
TEST_F(ConfigFileTest, SaveLeavesNoTemporaryFileAndKeepsPermissions) {
    WriteFile(cfg, FreshFile);
    ASSERT_EQ(::chmod(cfg.c_str(), 0640), 0);
    ConfigRecord record = StartRecord();
    record.TimeZone = 1;
    SaveConfig(record, exe);

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"quarn.cfg"});
    EXPECT_EQ(fs::status(cfg).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(ReadFile(cfg)[20], 1);
}

TEST_F(ConfigFileTest, SaveThroughALinkReplacesItsTarget) {
    const fs::path real = folder.Path() / "real.cfg";
    WriteFile(real, FreshFile);
    fs::create_symlink(real, cfg);
    ConfigRecord record = StartRecord();
    record.TimeZone = 4;
    SaveConfig(record, exe);
    EXPECT_TRUE(fs::is_symlink(cfg));
    EXPECT_EQ(ReadFile(real)[20], 4);
}

TEST_F(ConfigFileTest, FailedSaveKeepsTheOldFile) {
    WriteFile(cfg, UnusualFile());
    // In a child whose files may not grow past 10 bytes, so the write fails for root too.
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{10, 10};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            SaveConfig(StartRecord(), exe);
        } catch (const std::system_error& error) {
            ::_exit(error.code().value() == EFBIG ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: another error";
    EXPECT_EQ(ReadFile(cfg), UnusualFile());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

TEST_F(ConfigFileTest, SaveOverAReadOnlyFileFails) {
    WriteFile(cfg, UnusualFile());
    ASSERT_EQ(::chmod(cfg.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
    // The folder is writable, the file is not: the save must not slip past the mark.
    // Root may write anything, so its child saves as an unprivileged user.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(3);
        }
        try {
            SaveConfig(StartRecord(), exe);
        } catch (const std::system_error& error) {
            ::_exit(error.code().value() == EACCES ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: another error, 3: no user to be";
    EXPECT_EQ(ReadFile(cfg), UnusualFile());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

#else
// The same on Windows: a file's attributes stand for its permissions.

DWORD AttributesOf(const fs::path& path) {
    return ::GetFileAttributesW(path.wstring().c_str());
}

TEST_F(ConfigFileTest, SaveLeavesNoTemporaryFileAndKeepsAttributes) {
    WriteFile(cfg, FreshFile);
    ASSERT_TRUE(::SetFileAttributesW(cfg.wstring().c_str(), FILE_ATTRIBUTE_HIDDEN));
    ConfigRecord record = StartRecord();
    record.TimeZone = 1;
    SaveConfig(record, exe);

    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"quarn.cfg"});
    EXPECT_NE(AttributesOf(cfg) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(ReadFile(cfg)[20], 1);
}

TEST_F(ConfigFileTest, SaveOverAReadOnlyFileFails) {
    WriteFile(cfg, UnusualFile());
    ASSERT_TRUE(::SetFileAttributesW(cfg.wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        SaveConfig(StartRecord(), exe);
        ADD_FAILURE() << "the save slipped past the read-only mark";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ERROR_ACCESS_DENIED) << error.what();
    }
    EXPECT_NE(AttributesOf(cfg) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(ReadFile(cfg), UnusualFile());
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"quarn.cfg"});
    ::SetFileAttributesW(cfg.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
}
#endif

// Failures that also fail for root.

std::error_code CodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::system_error& error) {
        EXPECT_NE(std::string(error.what()).find(SystemText(error.code().value())),
                  std::string::npos)
            << error.what();
        return error.code();
    }
    ADD_FAILURE() << "no I/O error raised";
    return {};
}

TEST_F(ConfigFileTest, LoadThatCannotOpenRaisesWithoutMessageOrSave) {
    fs::create_directory(cfg);  // a folder where the file should be
    ConfigRecord record = StartRecord();
    const auto code = CodeOf([&] { LoadConfig(record, exe, told.Tell()); });
    EXPECT_EQ(code.value(), FolderInTheWay);
    EXPECT_TRUE(told.texts.empty());
    EXPECT_EQ(record, StartRecord());
    EXPECT_TRUE(fs::is_directory(cfg));
}

TEST_F(ConfigFileTest, SaveInAFolderThatCannotExistRaises) {
    const fs::path file = folder.Path() / "plain";
    WriteFile(file, {1});
    const std::string inside = (file / "Quarn").string();
    ConfigRecord record = StartRecord();
    EXPECT_EQ(CodeOf([&] { SaveConfig(record, inside); }).value(), FolderIsAFile);
}

TEST_F(ConfigFileTest, RestoreThatCannotSaveRaisesAfterTheMessage) {
    const fs::path file = folder.Path() / "plain";
    WriteFile(file, {1});
    const std::string inside = (file / "Quarn").string();
    ConfigRecord record;
    record.TimeZone = 5;
    record.Padding = {7, 8, 9};
    EXPECT_EQ(CodeOf([&] { LoadConfig(record, inside, told.Tell()); }).value(), FolderIsAFile);
    EXPECT_EQ(told.texts.size(), 1u);
    EXPECT_EQ(record, Defaults({7, 8, 9}));
}

TEST_F(ConfigFileTest, SaveWithAFolderInTheWayRaisesAndKeepsTheFolder) {
    fs::create_directory(cfg);
    fs::create_directory(cfg / "inside");
    const auto code = CodeOf([&] { SaveConfig(StartRecord(), exe); });
    EXPECT_EQ(code.value(), FolderInTheWay);
    EXPECT_TRUE(fs::is_directory(cfg / "inside"));
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"quarn.cfg"});
}

#ifndef _WIN32
TEST_F(ConfigFileTest, FullDeviceFailsTheWrite) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    fs::create_symlink("/dev/full", cfg);
    ConfigRecord record = StartRecord();
    EXPECT_EQ(CodeOf([&] { SaveConfig(record, exe); }).value(), ENOSPC);

    // Loading reads zeros (a damaged file), tells the user and fails to write the defaults.
    EXPECT_EQ(CodeOf([&] { LoadConfig(record, exe, told.Tell()); }).value(), ENOSPC);
    EXPECT_EQ(told.texts.size(), 1u);
    EXPECT_EQ(record, Defaults());
}
#endif

#ifndef _WIN32
// ---- special files: refused at once, never waited on ----

enum class Special { FifoNoReader, FifoWithReader, Socket };

struct SpecialCase {
    const char* name;
    Special kind;
    bool load;  // LoadConfig, else SaveConfig
};

void PrintTo(const SpecialCase& c, std::ostream* out) {
    *out << c.name;
}

// Makes the special file at path; a reader kept open for FifoWithReader.
class SpecialFile {
public:
    SpecialFile(const fs::path& path, Special kind) {
        if (kind == Special::Socket) {
            fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
            ok_ = fd_ >= 0 && path.string().size() < sizeof address.sun_path &&
                  ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            return;
        }
        ok_ = ::mkfifo(path.c_str(), 0600) == 0;
        if (ok_ && kind == Special::FifoWithReader) {
            fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
            ok_ = fd_ >= 0;
        }
    }
    ~SpecialFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    SpecialFile(const SpecialFile&) = delete;
    SpecialFile& operator=(const SpecialFile&) = delete;
    bool Ok() const { return ok_; }

private:
    int fd_ = -1;
    bool ok_ = false;
};

class SpecialFileTest : public ConfigFileTest, public ::testing::WithParamInterface<SpecialCase> {};

// In a child with a watchdog: a load or save that waits on the pipe is killed, and fails.
TEST_P(SpecialFileTest, RefusedAsNotARegularFileWithoutWaiting) {
    const SpecialCase& c = GetParam();
    SpecialFile special(cfg, c.kind);
    ASSERT_TRUE(special.Ok()) << std::strerror(errno);
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(30);
        ConfigRecord record = StartRecord();
        Told quiet;
        try {
            if (c.load) {
                LoadConfig(record, exe, quiet.Tell());
            } else {
                SaveConfig(record, exe);
            }
        } catch (const FileError& error) {
            const bool named = error.Path() == cfg.string();
            const bool refused = error.code() == MakeErrorCode(FileProblem::NotRegular);
            ::_exit(!named ? 3 : !refused ? 2 : quiet.texts.empty() ? 0 : 4);
        } catch (...) {
            ::_exit(5);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "waited on the special file (signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: no error, 2: another error, 3: path not named, 4: told the user, 5: not a FileError";
    // Neither replaced nor removed.
    const fs::file_type type = fs::symlink_status(cfg).type();
    EXPECT_EQ(type, c.kind == Special::Socket ? fs::file_type::socket : fs::file_type::fifo);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SpecialFileTest,
    ::testing::Values(SpecialCase{"LoadFifo", Special::FifoNoReader, true},
                      SpecialCase{"LoadFifoWithReader", Special::FifoWithReader, true},
                      SpecialCase{"LoadSocket", Special::Socket, true},
                      SpecialCase{"SaveFifo", Special::FifoNoReader, false},
                      SpecialCase{"SaveFifoWithReader", Special::FifoWithReader, false},
                      SpecialCase{"SaveSocket", Special::Socket, false}),
    [](const ::testing::TestParamInfo<SpecialCase>& info) { return info.param.name; });
#endif

#ifndef _WIN32
// A look at the settings reads a file: a device in its place (which the file layer opens, as
// /dev/null is one) is refused, named, and read no further.
TEST_F(ConfigFileTest, ALookAtTheSettingsRefusesADevice) {
    for (const char* device : {"/dev/null", "/dev/zero"}) {
        fs::remove(cfg);
        fs::create_symlink(device, cfg);
        ConfigRecord record = StartRecord();
        try {
            PeekConfig(record, exe);
            ADD_FAILURE() << device << ": no error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Path(), cfg.string()) << device;
            EXPECT_EQ(error.code(), MakeErrorCode(FileProblem::NotRegular)) << device;
        }
    }
    // A file is read.
    fs::remove(cfg);
    SaveConfig(StartRecord(), exe);
    ConfigRecord record = StartRecord();
    EXPECT_EQ(PeekConfig(record, exe), PeekVerdict::Loaded);
}
#endif

TEST(FileErrorText, NotARegularFileReadsSo) {
    EXPECT_EQ(MakeErrorCode(FileProblem::NotRegular).message(), "Not a regular file");
}

TEST_F(ConfigFileTest, AFailureNamesTheFile) {
    fs::create_directory(cfg);
    ConfigRecord record = StartRecord();
    try {
        LoadConfig(record, exe, told.Tell());
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Path(), cfg.string());
        EXPECT_EQ(error.code().value(), FolderInTheWay);
    }
}

#ifndef _WIN32
// ---- temporary files a killed save left behind ----

pid_t GonePid() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST_F(ConfigFileTest, ASuccessfulSaveRemovesOnlyOurLeftovers) {
    const std::string own = std::to_string(::getpid());
    const std::string gone = std::to_string(GonePid());
    const std::vector<std::string> removed = {".quarn.cfg." + own + "-3.tmp",
                                              ".quarn.cfg." + gone + "-0.tmp"};
    const std::vector<std::string> kept = {
        ".quarn.cfg.1-0.tmp",  // pid 1 runs: maybe a save under way
        ".quarn.cfg." + gone + "-0.tmp~",
        ".quarn.cfg." + gone + ".tmp",
        ".quarn.cfg.x" + gone + "-0.tmp",
        ".quarn.cfg." + gone + "-0x.tmp",
        "quarn.cfg." + gone + "-0.tmp",
        ".quarn.now." + gone + "-0.tmp",
        ".quarn.cfg.-0.tmp",
        "other.txt",
    };
    for (const std::string& name : removed) {
        WriteFile(folder.Path() / name, {1, 2});
    }
    for (const std::string& name : kept) {
        WriteFile(folder.Path() / name, {1, 2});
    }
    // A folder by that name is not a file we made, nor is a link.
    const std::string folderLike = ".quarn.cfg." + gone + "-1.tmp";
    fs::create_directory(folder.Path() / folderLike);
    const std::string linkLike = ".quarn.cfg." + gone + "-2.tmp";
    fs::create_symlink("other.txt", folder.Path() / linkLike);

    ConfigRecord record = StartRecord();
    record.TimeZone = 3;
    SaveConfig(record, exe);
    EXPECT_EQ(ReadFile(cfg)[20], 3);
    for (const std::string& name : removed) {
        EXPECT_FALSE(fs::exists(folder.Path() / name)) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_TRUE(fs::exists(folder.Path() / name)) << name;
    }
    EXPECT_TRUE(fs::is_directory(folder.Path() / folderLike));
    EXPECT_TRUE(fs::is_symlink(folder.Path() / linkLike));
}
#endif

}  // namespace
}  // namespace quarn
