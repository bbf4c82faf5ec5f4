// Starting with the desktop on Windows: the value under the user's Run key that starts this
// quarn.exe, quoted, with --minimized; the box shows whether the value starts this copy.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "settings/autostart.h"
#include "settings/file_error.h"

namespace quarn {
namespace {

// A Run key of the test's own, removed with everything in it at the end.
class RunKey : public ::testing::Test {
protected:
    // Runs after a failed assertion too, and removes the key itself along with its subkeys. A test
    // that wrote nothing has no key to delete; that error is ignored.
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, Key().c_str()); }

    // The process id keeps two runs at the same time apart. Tests within one process share the
    // key, so each relies on TearDown having emptied it.
    static std::wstring Key() {
        return L"Software\\QuarnTest-" + std::to_wstring(::GetCurrentProcessId());
    }
    // The same place as Key() in the one-string form that AutostartFile() returns: root key, path,
    // then the value's name after the last backslash. It must change together with Key(), or
    // Value() and Put() would look elsewhere than the code under test.
    static std::string Where() {
        return "HKEY_CURRENT_USER\\Software\\QuarnTest-" + std::to_string(::GetCurrentProcessId()) +
               "\\Run\\Quarn";
    }
    // The value as the registry holds it; "(none)" when there is none.
    static std::wstring Value() {
        wchar_t data[1024] = {};
        DWORD bytes = sizeof data;
        const std::wstring key = Key() + L"\\Run";
        // A missing key, a missing value, a type other than REG_SZ and text too long for the
        // buffer all fail here, so each reads as "(none)".
        if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"Quarn", RRF_RT_REG_SZ, nullptr, data,
                           &bytes) != ERROR_SUCCESS) {
            return L"(none)";
        }
        return data;
    }
    // Writes the value without SetAutostart, so that AutostartOn can be tried on text Quarn would
    // not write itself. The size is in bytes and counts the terminating null: an empty command
    // stores 2 bytes. A failed ASSERT_EQ leaves only this function, not the calling test.
    static void Put(const std::wstring& command) {
        HKEY key = nullptr;
        const std::wstring path = Key() + L"\\Run";
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                    nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ::RegSetValueExW(key, L"Quarn", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                         static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(key);
    }
};

TEST_F(RunKey, TheUsersRunKeyValueNamedQuarn) {
    EXPECT_EQ(AutostartFile(),
              "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Quarn");
}

TEST_F(RunKey, OnWritesThisCopyQuotedWithMinimizedOffRemovesIt) {
    // The spaces in this path are what make the quotes in the expected value matter.
    const std::string exe = "C:\\Program Files\\Quarn 5\\quarn.exe";
    EXPECT_FALSE(AutostartOn(Where(), exe));
    SetAutostart(Where(), true, exe);
    EXPECT_EQ(Value(), L"\"C:\\Program Files\\Quarn 5\\quarn.exe\" --minimized");
    EXPECT_TRUE(AutostartOn(Where(), exe));
    SetAutostart(Where(), false, exe);
    EXPECT_EQ(Value(), L"(none)");
    EXPECT_FALSE(AutostartOn(Where(), exe));
    // Off with nothing there is what off asks for.
    EXPECT_NO_THROW(SetAutostart(Where(), false, exe));
}

struct StartsCase {
    const char* name;
    const wchar_t* value;  // what the Run key holds
    bool startsThisCopy;   // for C:\Tools\Quarn\quarn.exe
};

void PrintTo(const StartsCase& c, std::ostream* os) {
    *os << c.name;
}

// RunKey already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RunValue : public RunKey, public ::testing::WithParamInterface<StartsCase> {};

TEST_P(RunValue, StartsThisCopyOrNot) {
    Put(GetParam().value);
    EXPECT_EQ(AutostartOn(Where(), "C:\\Tools\\Quarn\\quarn.exe"), GetParam().startsThisCopy);
}

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation. "AnotherProgramInTheFolder" begins with this copy's whole path, so a mere prefix
// comparison would fail it.
INSTANTIATE_TEST_SUITE_P(
    Autostart, RunValue,
    ::testing::Values(
        StartsCase{"AsQuarnWritesIt", L"\"C:\\Tools\\Quarn\\quarn.exe\" --minimized", true},
        StartsCase{"Unquoted", L"C:\\Tools\\Quarn\\quarn.exe --minimized", true},
        StartsCase{"OtherCase", L"\"c:\\tools\\QUARN\\Quarn.EXE\" --minimized", true},
        StartsCase{"ForwardSlashes", L"\"C:/Tools/Quarn/quarn.exe\" --minimized", true},
        StartsCase{"WithoutMinimized", L"\"C:\\Tools\\Quarn\\quarn.exe\"", true},
        StartsCase{"AnotherCopy", L"\"D:\\Quarn\\quarn.exe\" --minimized", false},
        StartsCase{"AnotherProgramInTheFolder", L"\"C:\\Tools\\Quarn\\quarn.exe.bak\"", false},
        StartsCase{"Empty", L"", false}),
    [](const ::testing::TestParamInfo<StartsCase>& info) { return info.param.name; });

TEST_F(RunKey, OnReplacesAValueForAnotherCopy) {
    Put(L"\"D:\\Quarn\\quarn.exe\" --minimized");
    SetAutostart(Where(), true, "C:\\Tools\\Quarn\\quarn.exe");
    EXPECT_EQ(Value(), L"\"C:\\Tools\\Quarn\\quarn.exe\" --minimized");
}

TEST_F(RunKey, APlaceOutsideTheUsersKeysIsRefusedNamed) {
    const std::string where = "HKEY_LOCAL_MACHINE\\Software\\Quarn\\Run\\Quarn";
    try {
        SetAutostart(where, true, "C:\\quarn.exe");
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Path(), where);
    }
    // Asking about such a place answers false, where setting it throws.
    EXPECT_FALSE(AutostartOn(where, "C:\\quarn.exe"));
}

}  // namespace
}  // namespace quarn
