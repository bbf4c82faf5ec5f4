// Where Quarn keeps its files on Windows: beside quarn.exe when that folder can be written (a
// portable copy), else in %APPDATA%\Quarn, made when missing.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "settings/config.h"
#include "settings/quarn_files.h"
#include "tests/support/file_fixture.h"

namespace quarn {
namespace {

using test::FreshFile;
using test::ReadText;

// INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so a missing path would
// pass for a folder without the first comparison.
bool IsFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A fresh folder under the system's temporary folder, and %APPDATA% pointed into it.
class WindowsFolder : public ::testing::Test {
protected:
    // CreateDirectoryA makes one level at a time, so the root comes first. The Quarn folder below
    // AppData() is left out on purpose: the fallback test expects the code to make it.
    void SetUp() override {
        char temp[MAX_PATH] = {};
        ASSERT_NE(::GetTempPathA(MAX_PATH, temp), 0u);
        root_ = std::string(temp) + "quarn-folder-" + std::to_string(::GetCurrentProcessId()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(::CreateDirectoryA(root_.c_str(), nullptr)) << root_;
        ASSERT_TRUE(::CreateDirectoryA(Program().c_str(), nullptr));
        const char* appData = std::getenv("APPDATA");
        // Copied before the variable changes, since the pointer from getenv may not outlive the
        // _putenv_s below.
        savedAppData_ = appData != nullptr ? appData : "";
        ASSERT_TRUE(::CreateDirectoryA(AppData().c_str(), nullptr));
        _putenv_s("APPDATA", AppData().c_str());
    }
    // RemoveDirectoryA takes only empty folders, hence files first and then folders from the
    // inside out. Calls for things a test never made fail without effect.
    void TearDown() override {
        _putenv_s("APPDATA", savedAppData_.c_str());
        for (const std::string& file :
             {Program() + "\\quarn.cfg", AppData() + "\\Quarn\\quarn.cfg"}) {
            ::DeleteFileA(file.c_str());
        }
        ::RemoveDirectoryA((AppData() + "\\Quarn").c_str());
        ::RemoveDirectoryA(AppData().c_str());
        ::RemoveDirectoryA(Program().c_str());
        ::RemoveDirectoryA(root_.c_str());
    }
    std::string Program() const { return root_ + "\\Quarn 5"; }
    std::string AppData() const { return root_ + "\\Roaming"; }

private:
    std::string root_;
    std::string savedAppData_;
};

TEST_F(WindowsFolder, WritableFolderKeepsTheFilesBesideQuarnExe) {
    const std::string exe = Program() + "\\quarn.exe";
    // The folder comes back with its trailing backslash, ready for a file name to be appended.
    EXPECT_EQ(QuarnFolder(exe), Program() + "\\");
    ConfigRecord record{};
    SetDefaults(record);
    LoadConfig(record, exe, [](std::string_view) {});
    EXPECT_EQ(ReadText(Program() + "\\quarn.cfg"), FreshFile);
    // With a writable program folder, the fallback must not even be created.
    EXPECT_FALSE(IsFolder(AppData() + "\\Quarn"));
}

// Wine shows Linux's /sys as Z:\sys, a folder nobody may write in, root included.
TEST_F(WindowsFolder, FolderThatRefusesSendsTheFilesToAppData) {
    const std::string refusing = "Z:\\sys\\";
    // Without such a folder, as on a machine with no Z: drive, the test is skipped rather than
    // failed.
    if (!IsFolder(refusing)) {
        GTEST_SKIP() << "no folder that refuses writes here";
    }
    const std::string exe = refusing + "quarn.exe";
    EXPECT_EQ(QuarnFolder(exe), AppData() + "\\Quarn\\");
    // Checked before LoadConfig runs, which shows that QuarnFolder itself makes the folder.
    EXPECT_TRUE(IsFolder(AppData() + "\\Quarn"));
    ConfigRecord record{};
    SetDefaults(record);
    LoadConfig(record, exe, [](std::string_view) {});
    EXPECT_EQ(ReadText(AppData() + "\\Quarn\\quarn.cfg"), FreshFile);
}

}  // namespace
}  // namespace quarn
