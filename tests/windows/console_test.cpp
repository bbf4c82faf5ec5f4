// quarn.exe is a window program, which Windows starts without standard streams unless they were
// redirected. Started from a console without them, its command line writes to that console;
// redirected to a file or a pipe, it writes there and not to the console; its exit status is
// the command line's own either way. QUARN_EXE names the quarn.exe to run.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The same moment everywhere: the date line and the time line, in text mode.
const std::vector<std::wstring> PrintArgs = {L"--print",  L"--date", L"2024-01-05", L"--time",
                                             L"08:47:35", L"--zone", L"1"};
const std::string PrintLines =
    " Setting Orange, day 5 of Chaos, YOLD: 3190 (confuse) \r\n 6:04:02 (1)\r\n";
// On the console, which keeps no blank at the end of a row.
const std::string PrintRows =
    " Setting Orange, day 5 of Chaos, YOLD: 3190 (confuse)\r\n 6:04:02 (1)\r\n";
const std::string VersionText =
    "quarn (Quarn) 5.23\r\n"
    "Copyright (C) 2026 The Quarn developers.\r\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\r\n"
    "This is free software: you are free to change and redistribute it.\r\n"
    "There is NO WARRANTY, to the extent permitted by law.\r\n";
const std::string UsageError =
    "quarn: unrecognized option '--fnord'\r\nTry 'quarn --help' for more information.\r\n";

// Where a stream of quarn.exe goes: nowhere (as Windows starts a window program), a pipe the
// test reads, or a file.
enum class Stream { None, Pipe, File };

struct ConsoleCase {
    const char* name;
    std::vector<std::wstring> args;
    Stream stream;  // both standard output and standard error
    DWORD status;
    std::string out;      // in the pipe or the file of standard output
    std::string err;      // in the pipe or the file of standard error
    std::string console;  // on the console, each row's trailing blanks dropped
};

void PrintTo(const ConsoleCase& c, std::ostream* os) {
    *os << c.name;
}

std::wstring Quoted(const std::wstring& word) {
    return L"\"" + word + L"\"";
}

std::string ReadAll(HANDLE handle) {
    std::string text;
    char buffer[512];
    DWORD got = 0;
    while (::ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        text.append(buffer, got);
    }
    return text;
}

// A pipe or a file quarn.exe inherits as one stream, and what it wrote there.
class Sink {
public:
    Sink(Stream stream, const std::wstring& file) : stream_(stream), file_(file) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        if (stream == Stream::Pipe) {
            ok_ = ::CreatePipe(&read_, &write_, &inherit, 1 << 16) != FALSE;
            // Only quarn.exe's end is inherited.
            ok_ = ok_ && ::SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0) != FALSE;
        } else if (stream == Stream::File) {
            write_ = ::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            ok_ = write_ != INVALID_HANDLE_VALUE;
        }
    }
    ~Sink() {
        Close(read_);
        Close(write_);
        if (stream_ == Stream::File) {
            ::DeleteFileW(file_.c_str());
        }
    }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    bool Ok() const { return ok_; }
    // What quarn.exe gets: null for no stream at all.
    HANDLE Given() const { return stream_ == Stream::None ? nullptr : write_; }

    // Once quarn.exe has ended (a pipe: once its end is closed here).
    std::string Text() {
        Close(write_);
        if (stream_ == Stream::Pipe) {
            return ReadAll(read_);
        }
        if (stream_ == Stream::File) {
            const HANDLE file = ::CreateFileW(file_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, 0, nullptr);
            const std::string text = ReadAll(file);
            ::CloseHandle(file);
            return text;
        }
        return {};
    }

private:
    static void Close(HANDLE& handle) {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
        }
        handle = nullptr;
    }

    Stream stream_;
    std::wstring file_;
    bool ok_ = true;
    HANDLE read_ = nullptr;
    HANDLE write_ = nullptr;
};

// A console of the test's own, as a command prompt's window, emptied before each case.
class ConsoleStart : public ::testing::TestWithParam<ConsoleCase> {
protected:
    static void SetUpTestSuite() {
        ::FreeConsole();
        ASSERT_TRUE(::AllocConsole()) << "AllocConsole: " << ::GetLastError();
    }
    static void TearDownTestSuite() { ::FreeConsole(); }

    void SetUp() override {
        screen_ =
            ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(screen_, INVALID_HANDLE_VALUE) << "CONOUT$: " << ::GetLastError();
        CONSOLE_SCREEN_BUFFER_INFO info{};
        ASSERT_TRUE(::GetConsoleScreenBufferInfo(screen_, &info));
        size_ = info.dwSize;
        DWORD written = 0;
        ::FillConsoleOutputCharacterW(screen_, L' ', static_cast<DWORD>(size_.X * size_.Y), {0, 0},
                                      &written);
        ::SetConsoleCursorPosition(screen_, {0, 0});
    }
    void TearDown() override { ::CloseHandle(screen_); }

    // The console's rows up to the last that holds text, each ending in CR LF.
    std::string ConsoleText() const {
        std::string text;
        std::string blank;
        for (SHORT row = 0; row < size_.Y; ++row) {
            std::wstring line(static_cast<std::size_t>(size_.X), L' ');
            DWORD got = 0;
            ::ReadConsoleOutputCharacterW(screen_, line.data(), static_cast<DWORD>(line.size()),
                                          {0, row}, &got);
            line.resize(got);
            line.erase(line.find_last_not_of(L' ') + 1);
            if (line.empty()) {
                blank += "\r\n";
                continue;
            }
            text += blank + std::string(line.begin(), line.end()) + "\r\n";
            blank.clear();
        }
        return text;
    }

    HANDLE screen_ = INVALID_HANDLE_VALUE;
    COORD size_{};
};

TEST_P(ConsoleStart, TextReachesItsPlace) {
    const ConsoleCase& c = GetParam();
    const char* exe = std::getenv("QUARN_EXE");
    ASSERT_NE(exe, nullptr) << "QUARN_EXE names the quarn.exe to run";
    const std::wstring program(exe, exe + std::char_traits<char>::length(exe));
    const std::wstring stem = L"quarn-console-" + std::to_wstring(::GetCurrentProcessId());
    Sink out(c.stream, stem + L".out");
    Sink err(c.stream, stem + L".err");
    ASSERT_TRUE(out.Ok() && err.Ok()) << ::GetLastError();

    std::wstring command = Quoted(program);
    for (const std::wstring& arg : c.args) {
        command += L" " + arg;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out.Given();
    startup.hStdError = err.Given();
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                 nullptr, nullptr, &startup, &process))
        << "CreateProcessW: " << ::GetLastError();
    ::CloseHandle(process.hThread);
    const DWORD waited = ::WaitForSingleObject(process.hProcess, 60000);
    DWORD status = STILL_ACTIVE;
    ::GetExitCodeProcess(process.hProcess, &status);
    if (waited != WAIT_OBJECT_0) {
        ::TerminateProcess(process.hProcess, 99);
    }
    ::CloseHandle(process.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "quarn.exe did not end within a minute";

    EXPECT_EQ(status, c.status);
    EXPECT_EQ(out.Text(), c.out);
    EXPECT_EQ(err.Text(), c.err);
    EXPECT_EQ(ConsoleText(), c.console);
}

INSTANTIATE_TEST_SUITE_P(
    QuarnExe, ConsoleStart,
    ::testing::Values(
        // As a command prompt starts it: the text on the console.
        ConsoleCase{"PrintToConsole", PrintArgs, Stream::None, 0, "", "", PrintRows},
        ConsoleCase{"FormatToConsole",
                    {L"--date", L"2023-07-10", L"+%A"},
                    Stream::None,
                    0,
                    "",
                    "",
                    "Sweetmorn\r\n"},
        ConsoleCase{"VersionToConsole", {L"--version"}, Stream::None, 0, "", "", VersionText},
        ConsoleCase{"UsageErrorToConsole", {L"--fnord"}, Stream::None, 2, "", "", UsageError},
        // Redirected: there and not on the console.
        ConsoleCase{"PrintToPipe", PrintArgs, Stream::Pipe, 0, PrintLines, "", ""},
        ConsoleCase{"PrintToFile", PrintArgs, Stream::File, 0, PrintLines, "", ""},
        ConsoleCase{"VersionToPipe", {L"--version"}, Stream::Pipe, 0, VersionText, "", ""},
        ConsoleCase{"UsageErrorToPipe", {L"--fnord"}, Stream::Pipe, 2, "", UsageError, ""},
        ConsoleCase{"UsageErrorToFile", {L"--fnord"}, Stream::File, 2, "", UsageError, ""}),
    [](const ::testing::TestParamInfo<ConsoleCase>& info) { return info.param.name; });

}  // namespace
