// One settings file for both systems: the file Quarn writes on Linux and the one it writes on
// Windows are the same 28 bytes, and each system loads the other's. The folder named by
// QUARN_EXCHANGE holds linux/quarn.cfg and windows/quarn.cfg; the test runs in three steps
// (Linux writes, Windows reads Linux's and writes its own, Linux reads Windows' and compares).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/config.h"
#include "tests/support/file_fixture.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ReadFile;

#ifdef _WIN32
constexpr const char* Own = "windows";
constexpr const char* Other = "linux";
constexpr const char* Executable = "QUARN.EXE";
#else
constexpr const char* Own = "linux";
constexpr const char* Other = "windows";
constexpr const char* Executable = "Quarn";
#endif

// Zone -5, both switches on, padding that is not zero: every byte of the record shows.
const Bytes SampleFile = {0x0F, 0x51, 0x75, 0x61, 0x72, 0x6E, 0x3A, 0x35, 0x2E, 0x32,
                          0x33, 0x2D, 0x64, 0x2D, 0x34, 0x32, 0x03, 0x5C, 0x00, 0x00,
                          0xFB, 0x01, 0x01, 0x00, 0x01, 0xAA, 0xBB, 0xCC};

ConfigRecord Sample() {
    return {.Magic = 23555,
            .TimeZone = -5,
            .BugCompatible = 1,
            .ZoneFromMachine = 1,
            .Reserved = 0,
            .Flavor = 1,
            .Padding = {0xAA, 0xBB, 0xCC}};
}

fs::path Exchange() {
    const char* folder = std::getenv("QUARN_EXCHANGE");
    return folder != nullptr ? fs::path(folder) : fs::path();
}

TEST(Exchange, WriteOwn) {
    const fs::path exchange = Exchange();
    if (exchange.empty()) {
        GTEST_SKIP() << "QUARN_EXCHANGE names no folder";
    }
    // Nothing of an earlier run may stand in for this one's files.
    fs::remove_all(exchange / Own);
#ifndef _WIN32
    fs::remove_all(exchange / Other);
#endif
    fs::create_directories(exchange / Own);
    SaveConfig(Sample(), (exchange / Own / Executable).string());
    EXPECT_EQ(ReadFile(exchange / Own / "quarn.cfg"), SampleFile);
}

TEST(Exchange, ReadOther) {
    const fs::path exchange = Exchange();
    if (exchange.empty()) {
        GTEST_SKIP() << "QUARN_EXCHANGE names no folder";
    }
    const fs::path theirs = exchange / Other / "quarn.cfg";
    ASSERT_TRUE(fs::is_regular_file(theirs)) << theirs << " was not written";
    EXPECT_EQ(ReadFile(theirs), ReadFile(exchange / Own / "quarn.cfg"));

    ConfigRecord record;
    SetDefaults(record);
    std::vector<std::string> told;
    LoadConfig(record, (exchange / Other / Executable).string(),
               [&told](std::string_view text) { told.emplace_back(text); });
    EXPECT_TRUE(told.empty()) << "the other system's file was taken for damaged";
    EXPECT_EQ(record, Sample());
    EXPECT_EQ(ReadFile(theirs), SampleFile);
}

}  // namespace
}  // namespace quarn
