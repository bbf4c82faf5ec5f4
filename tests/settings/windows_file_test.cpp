// The Windows form of the file layer where it differs from POSIX: a named pipe is refused
// without waiting, the console's NUL device passes, and a process is known by its id.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <system_error>

#include "settings/file_error.h"
#include "settings/posix_file.h"

namespace quarn {
namespace {

// A named pipe with one instance waiting for a client, so that an open reaches it at once.
class NamedPipe {
public:
    NamedPipe()
        : path_(R"(\\.\pipe\quarn-test-)" + std::to_string(::GetCurrentProcessId()) + "-" +
                std::to_string(++made_)) {
        const std::wstring wide(path_.begin(), path_.end());
        handle_ = ::CreateNamedPipeW(wide.c_str(), PIPE_ACCESS_DUPLEX,
                                     PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_NOWAIT,
                                     PIPE_UNLIMITED_INSTANCES, 512, 512, 0, nullptr);
    }
    ~NamedPipe() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
        }
    }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool Ok() const { return handle_ != INVALID_HANDLE_VALUE; }
    const std::string& Path() const { return path_; }

private:
    static inline int made_ = 0;
    std::string path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

struct PipeCase {
    const char* name;
    int flags;
};

void PrintTo(const PipeCase& c, std::ostream* os) {
    *os << c.name;
}

class PipeRefused : public ::testing::TestWithParam<PipeCase> {};

// Opened for reading or writing, a pipe is refused as no regular file, naming the path: a read
// could wait for ever for a writer that never comes.
TEST_P(PipeRefused, AsNotARegularFile) {
    NamedPipe pipe;
    ASSERT_TRUE(pipe.Ok()) << "CreateNamedPipeW: " << ::GetLastError();
    try {
        posix::File file(pipe.Path(), GetParam().flags, "Cannot open");
        ADD_FAILURE() << "the pipe was opened";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), MakeErrorCode(FileProblem::NotRegular));
        EXPECT_EQ(error.Path(), pipe.Path());
        EXPECT_EQ(std::string(error.what()), "Cannot open " + pipe.Path() + ": Not a regular file");
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, PipeRefused,
                         ::testing::Values(PipeCase{"Read", O_RDONLY}, PipeCase{"Write", O_WRONLY},
                                           PipeCase{"CreateTruncate",
                                                    O_WRONLY | O_CREAT | O_TRUNC}),
                         [](const auto& info) { return std::string(info.param.name); });

// The NUL device is a character device, as /dev/null is: it opens, takes writes and reads empty.
TEST(WindowsFile, NulDevicePasses) {
    posix::File writer("NUL", O_WRONLY, "Cannot create");
    writer.Write("fnord", 5);
    writer.Close();
    posix::File reader("NUL", O_RDONLY, "Cannot open");
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(reader.Read(buffer, sizeof buffer), 0u);
    reader.Close();
}

// A file that cannot be made because folders on its way are missing names the first missing
// folder, whichever slashes the path has; a missing file to read names itself.
TEST(WindowsFile, MissingFolderIsNamed) {
    wchar_t temp[MAX_PATH] = {};
    ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
    std::string base;
    for (const wchar_t* c = temp; *c != 0; ++c) {
        base += static_cast<char>(*c);
    }
    base += "quarn-missing-" + std::to_string(::GetCurrentProcessId());
    const struct {
        std::string path;
        int flags;
        std::string named;
    } rows[] = {
        {base + R"(\gone\deeper\quarn.now)", O_WRONLY | O_CREAT, base},
        {base + "/gone/quarn.now", O_WRONLY | O_CREAT | O_TRUNC, base},
        {base + R"(\quarn.cfg)", O_RDONLY, base + R"(\quarn.cfg)"},
    };
    for (const auto& row : rows) {
        try {
            posix::File file(row.path, row.flags, "Cannot create");
            ADD_FAILURE() << row.path << " opened";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Path(), row.named) << row.path;
        }
    }
}

// A process of the test's own, started from this program: suspended, it is there; once ended
// (its handle still held, so that its id cannot go to another process meanwhile) it is not.
class ChildProcess {
public:
    explicit ChildProcess(DWORD creation) {
        std::wstring exe(MAX_PATH, L'\0');
        exe.resize(::GetModuleFileNameW(nullptr, exe.data(), MAX_PATH));
        // Runs no test and says nothing.
        std::wstring command = L"\"" + exe + L"\" --gtest_filter=-*";
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        null_ =
            ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          &inherit, OPEN_EXISTING, 0, nullptr);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = startup.hStdOutput = startup.hStdError = null_;
        ok_ = ::CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, creation,
                               nullptr, nullptr, &startup, &info_) != FALSE;
    }
    ~ChildProcess() {
        if (ok_) {
            ::TerminateProcess(info_.hProcess, 1);
            ::WaitForSingleObject(info_.hProcess, INFINITE);
            ::CloseHandle(info_.hThread);
            ::CloseHandle(info_.hProcess);
        }
        ::CloseHandle(null_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Ok() const { return ok_; }
    long Id() const { return static_cast<long>(info_.dwProcessId); }
    HANDLE Handle() const { return info_.hProcess; }

private:
    HANDLE null_ = INVALID_HANDLE_VALUE;
    PROCESS_INFORMATION info_{};
    bool ok_ = false;
};

TEST(WindowsProcess, OwnIdRuns) {
    EXPECT_EQ(posix::ProcessId(), static_cast<long>(::GetCurrentProcessId()));
    EXPECT_TRUE(posix::ProcessRunning(posix::ProcessId()));
}

TEST(WindowsProcess, NoIdIsNoProcess) {
    EXPECT_FALSE(posix::ProcessRunning(0));
    EXPECT_FALSE(posix::ProcessRunning(-4));
}

TEST(WindowsProcess, AChildRunsUntilItIsKilled) {
    ChildProcess child(CREATE_SUSPENDED);
    ASSERT_TRUE(child.Ok()) << "CreateProcessW: " << ::GetLastError();
    EXPECT_NE(child.Id(), posix::ProcessId());
    EXPECT_TRUE(posix::ProcessRunning(child.Id()));
    ASSERT_TRUE(::TerminateProcess(child.Handle(), 3));
    ASSERT_EQ(::WaitForSingleObject(child.Handle(), INFINITE), WAIT_OBJECT_0);
    EXPECT_FALSE(posix::ProcessRunning(child.Id()));
}

TEST(WindowsProcess, AChildThatEndedByItselfIsGone) {
    ChildProcess child(0);
    ASSERT_TRUE(child.Ok()) << "CreateProcessW: " << ::GetLastError();
    ASSERT_EQ(::WaitForSingleObject(child.Handle(), INFINITE), WAIT_OBJECT_0);
    DWORD status = STILL_ACTIVE;
    ASSERT_TRUE(::GetExitCodeProcess(child.Handle(), &status));
    EXPECT_EQ(status, 0u) << "the child ran no test and ended well";
    EXPECT_FALSE(posix::ProcessRunning(child.Id()));
}

}  // namespace
}  // namespace quarn
