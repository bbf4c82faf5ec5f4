// The Windows form of the system's file calls: the Win32 file API on UTF-8 paths.

#include <fcntl.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "settings/posix_file.h"
#include "settings/windows/wide_text.h"

namespace quarn::posix {

namespace {

// GetLastError() codes worded by FormatMessageW, in UTF-8; compared with std::errc as the C++
// library's own system category compares them.
class WindowsErrors final : public std::error_category {
public:
    const char* name() const noexcept override { return "windows"; }

    std::string message(int code) const override {
        return SystemText(static_cast<unsigned long>(code));
    }

    std::error_condition default_error_condition(int code) const noexcept override {
        return std::system_category().default_error_condition(code);
    }
};

bool Missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// A file cannot be made because a folder on its way is missing: the first missing folder.
bool MissingFolder(const std::string& path, std::string& folder) {
    std::string missing;
    std::string::size_type slash = path.find_last_of("/\\");
    while (slash != std::string::npos && slash > 0) {
        const std::string parent = path.substr(0, slash);
        if (::GetFileAttributesW(Widen(parent).c_str()) != INVALID_FILE_ATTRIBUTES) {
            if (missing.empty()) {
                return false;
            }
            folder = missing;
            return true;
        }
        missing = parent;
        slash = parent.find_last_of("/\\");
    }
    return false;
}

}  // namespace

int LastError() {
    return static_cast<int>(::GetLastError());
}

const std::error_category& SystemErrors() {
    static const WindowsErrors category;
    return category;
}

bool ProcessRunning(long pid) {
    if (pid <= 0) {
        return false;
    }
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) {
        // One we may not open is there all the same.
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    }
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
}

File::File(const std::string& path, int flags, std::string_view what)
    : path_(path), handle_(INVALID_HANDLE_VALUE) {
    DWORD access = GENERIC_READ;
    if ((flags & O_WRONLY) != 0) {
        access = GENERIC_WRITE;
    } else if ((flags & O_RDWR) != 0) {
        access = GENERIC_READ | GENERIC_WRITE;
    }
    DWORD disposition = OPEN_EXISTING;
    if ((flags & O_CREAT) != 0) {
        disposition = (flags & O_EXCL) != 0    ? CREATE_NEW
                      : (flags & O_TRUNC) != 0 ? CREATE_ALWAYS
                                               : OPEN_ALWAYS;
    } else if ((flags & O_TRUNC) != 0) {
        disposition = TRUNCATE_EXISTING;
    }
    // Shared as a POSIX file is: others may read, write, rename or replace it meanwhile.
    handle_ = ::CreateFileW(Widen(path).c_str(), access,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // "Path not found" for the file would hide which folder could not be found.
        std::string folder;
        if (error == ERROR_PATH_NOT_FOUND && (flags & O_CREAT) != 0 &&
            MissingFolder(path, folder)) {
            Fail(what, folder, static_cast<int>(error));
        }
        Fail(what, path_, static_cast<int>(error));
    }
    // A named pipe could make a read or write wait for ever; the console and NUL pass.
    if (::GetFileType(handle_) == FILE_TYPE_PIPE) {
        ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
        Fail(what, path_, MakeErrorCode(FileProblem::NotRegular));
    }
}

File::File(File&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}

File::~File() {
    if (handle_ != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle_);
    }
}

std::size_t File::ReadSome(std::uint8_t* buffer, std::size_t n) {
    DWORD got = 0;
    if (!::ReadFile(handle_, buffer, static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30)), &got,
                    nullptr)) {
        Fail("Cannot read", path_, LastError());
    }
    return got;
}

std::size_t File::WriteSome(const std::uint8_t* data, std::size_t n) {
    DWORD put = 0;
    if (!::WriteFile(handle_, data, static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30)), &put,
                     nullptr)) {
        Fail("Cannot write", path_, LastError());
    }
    if (put == 0) {
        Fail("Cannot write", path_, ERROR_DISK_FULL);
    }
    return put;
}

void File::Sync() {
    if (!::FlushFileBuffers(handle_)) {
        Fail("Cannot write", path_, LastError());
    }
}

bool File::IsDevice() const {
    return ::GetFileType(handle_) == FILE_TYPE_CHAR;
}

void File::CopyAccessOf(const std::string& model) {
    // ReplaceFileW keeps the old file's security; its attributes (hidden, say) are set here,
    // as not every ReplaceFileW keeps them.
    const DWORD attributes = ::GetFileAttributesW(Widen(model).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        Fail("Cannot create", path_, LastError());
    }
    FILE_BASIC_INFO info{};
    info.FileAttributes = attributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                        FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (info.FileAttributes == 0) {
        info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    }
    if (!::SetFileInformationByHandle(handle_, FileBasicInfo, &info, sizeof info)) {
        Fail("Cannot create", path_, LastError());
    }
}

void File::Close() {
    void* const handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
    if (!::CloseHandle(handle)) {
        Fail("Cannot close", path_, LastError());
    }
}

Kind KindAt(const std::string& path, std::string_view what) {
    const DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (Missing(error)) {
            return Kind::Missing;
        }
        Fail(what, path, static_cast<int>(error));
    }
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0 ? Kind::Other
                                                                                  : Kind::Regular;
}

std::string LinkTarget(const std::string& path) {
    // A link on Windows is a reparse point that the calls below follow by themselves.
    return path;
}

void Replace(const std::string& from, const std::string& to, std::string_view what) {
    const std::wstring source = Widen(from);
    const std::wstring target = Widen(to);
    // ReplaceFileW swaps the contents in and keeps the old file's attributes and security;
    // when there is nothing to replace, a move names the new file.
    if (::ReplaceFileW(target.c_str(), source.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                       nullptr, nullptr)) {
        return;
    }
    const DWORD error = ::GetLastError();
    if (!Missing(error)) {
        Fail(what, to, static_cast<int>(error));
    }
    if (!::MoveFileExW(source.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Fail(what, to, LastError());
    }
}

void SyncFolder(const std::string& folder, std::string_view what) {
    // NTFS records the rename in its journal: there is no folder to sync.
    static_cast<void>(folder);
    static_cast<void>(what);
}

void Remove(const std::string& path) noexcept {
    ::DeleteFileW(Widen(path).c_str());
}

std::vector<std::string> RegularFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(Widen(folder + "*").c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    // A link is a reparse point; folders and devices are no files.
    constexpr DWORD NotAFile =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    do {
        if ((found.dwFileAttributes & NotAFile) == 0) {
            names.push_back(Narrow(found.cFileName));
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

long ProcessId() {
    return static_cast<long>(::GetCurrentProcessId());
}

std::string ExecutablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) {
            return {};
        }
        if (n < buffer.size()) {
            buffer.resize(n);
            return Narrow(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

const char* const PathSeparators = "/\\";

std::string HomeFolder() {
    const char* home = std::getenv("USERPROFILE");
    return home != nullptr ? home : "";
}

bool FolderRefusesWrites(const std::string& folder) {
    // Rights on Windows come from access lists, policies and read-only media: a file made and
    // dropped at once is the one sure answer.
    const std::wstring probe = Widen((folder.empty() ? std::string(".\\") : folder) + "quarn-" +
                                     std::to_string(::GetCurrentProcessId()) + ".tmp");
    const HANDLE handle =
        ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return false;
    }
    const DWORD error = ::GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
}

void MakeFolders(const std::string& path) {
    // Past the drive ("C:\") or the root.
    const std::size_t first = path.size() > 2 && path[1] == ':' ? 3 : 1;
    for (std::size_t slash = path.find_first_of(PathSeparators, first); slash != std::string::npos;
         slash = path.find_first_of(PathSeparators, slash + 1)) {
        ::CreateDirectoryW(Widen(path.substr(0, slash)).c_str(), nullptr);
    }
}

std::string UserConfigFolder() {
    const char* appData = std::getenv("APPDATA");
    return (appData != nullptr && appData[0] != '\0' ? std::string(appData) : HomeFolder()) +
           "\\Quarn\\";
}

}  // namespace quarn::posix
