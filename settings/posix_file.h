#pragma once
// The system's file calls, every step checked: a failure raises FileError with the system's
// code (errno; GetLastError() on Windows) and the path. Only regular files and character
// devices are opened; nothing here ever blocks. The POSIX form is in linux/posix_file.cpp,
// the Windows form in windows/windows_file.cpp (the build picks one); what both share is in
// file_layer.cpp.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "settings/file_error.h"

namespace quarn::posix {

// The code of the system's last failure (errno, or GetLastError() on Windows) and the
// category that words it (strerror, or FormatMessageW on Windows).
int LastError();
const std::error_category& SystemErrors();

[[noreturn]] void Fail(std::string_view what, const std::string& path, int error);
[[noreturn]] void Fail(std::string_view what, const std::string& path, std::error_code code);

// Whether a process with this id may still be running (one we may not signal counts).
bool ProcessRunning(long pid);
long ProcessId();

class File {
public:
    // open(2) with these O_* flags (CreateFileW on Windows) without blocking; a failure raises
    // "<what> <path>". A pipe, socket or block device is refused with FileProblem::NotRegular:
    // reading it could wait for ever, writing it could wait or harm. Character devices pass,
    // so /dev/null and /dev/full behave as such.
    File(const std::string& path, int flags, std::string_view what);
    File(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File& operator=(File&&) = delete;
    // Closes unchecked: only reached when an error is already on its way.
    ~File();

    // Reads until n bytes arrived or the file ends; returns the count.
    std::size_t Read(std::uint8_t* buffer, std::size_t n);
    // A write that stores fewer bytes than asked is a failure.
    void Write(const void* data, std::size_t n);
    void Sync();
    void Close();

    // Takes the access rights of the file at model (Windows: ReplaceFileW keeps them).
    void CopyAccessOf(const std::string& model);

    // Whether what was opened is a character device (/dev/null; NUL on Windows).
    bool IsDevice() const;

    const std::string& Path() const { return path_; }

private:
    // One call of the system: reads at most n bytes and returns how many arrived (0 at the end);
    // writes at most n bytes and returns how many were stored, never 0. A failure raises.
    std::size_t ReadSome(std::uint8_t* buffer, std::size_t n);
    std::size_t WriteSome(const std::uint8_t* data, std::size_t n);

    std::string path_;
#ifdef _WIN32
    void* handle_;
#else
    int fd_ = -1;
#endif
};

enum class Kind { Missing, Regular, Other };

// What is at path, links followed. Missing also when a folder on the way is a file; any other
// failure raises "<what> <path>".
Kind KindAt(const std::string& path, std::string_view what);

// The file a symbolic link at path leads to; path itself when it is no link; empty when the
// link leads nowhere.
std::string LinkTarget(const std::string& path);

// Puts the file from in the place of to in one step, replacing to when it is there.
void Replace(const std::string& from, const std::string& to, std::string_view what);

// Makes what was renamed in folder last survive a crash; a failure raises "<what> <folder>".
// A file system that cannot sync a folder, or a folder Quarn may not read, counts as done.
void SyncFolder(const std::string& folder, std::string_view what);

// Removes a file unchecked: only used to clean up when an error is already on its way.
void Remove(const std::string& path) noexcept;

// The names of the regular files in folder ("" for the current one), links not followed; none
// when it cannot be read.
std::vector<std::string> RegularFilesIn(const std::string& folder);

// Full path of the running executable, empty when the system cannot tell.
std::string ExecutablePath();

// What ends a folder's name in a path (Windows takes either slash).
extern const char* const PathSeparators;

// The user's home folder; empty when the system cannot tell.
std::string HomeFolder();

// Whether a folder that is there refuses the user's writes (for the effective user, root
// included); any other failure is for the file operation to report, naming the file.
bool FolderRefusesWrites(const std::string& folder);

// Makes the folders on the way to path, each only for the user, unchecked.
void MakeFolders(const std::string& path);

// Where Quarn's files go when the executable's folder refuses writes, with a trailing separator:
// $XDG_CONFIG_HOME/quarn/ (Linux), %APPDATA%\Quarn\ (Windows).
std::string UserConfigFolder();

}  // namespace quarn::posix
