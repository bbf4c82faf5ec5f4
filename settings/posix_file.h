#pragma once
// A file descriptor whose every step is checked: a failure raises FileError with errno and the
// path. Only regular files and character devices are opened; nothing here ever blocks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/file_error.h"

namespace quarn::posix {

[[noreturn]] void Fail(std::string_view what, const std::string& path, int error);
[[noreturn]] void Fail(std::string_view what, const std::string& path, std::error_code code);

// Whether a process with this id may still be running (one we may not signal counts).
bool ProcessRunning(long pid);
long ProcessId();

class File {
public:
    // open(2) without blocking; a failure raises "<what> <path>". A pipe, socket or block
    // device is refused with FileProblem::NotRegular: reading it could wait for ever, writing
    // it could wait or harm. Character devices pass, so /dev/null and /dev/full behave as such.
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

    int Descriptor() const { return fd_; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace quarn::posix
