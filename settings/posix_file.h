#pragma once
// A file descriptor whose every step is checked: a failure raises std::system_error with errno.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn::posix {

[[noreturn]] void Fail(std::string_view what, const std::string& path, int error);

class File {
public:
    // open(2); a failure raises "<what> <path>".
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
