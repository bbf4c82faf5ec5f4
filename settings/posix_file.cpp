/*
 * Wraps a file descriptor so that a failed call raises std::system_error with errno, the operation
 * and the path. Read and Write repeat the system call until every byte has moved, Read also
 * stopping at the end of the file. Close reports errors that the destructor drops, so a writer has
 * to call it to learn of them.
 */
#include "settings/posix_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace quarn::posix {

void Fail(std::string_view what, const std::string& path, int error) {
    throw std::system_error(error, std::generic_category(), std::string(what) + " " + path);
}

File::File(const std::string& path, int flags, std::string_view what) : path_(path) {
    do {
        fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        Fail(what, path_, errno);
    }
}

File::File(File&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

File::~File() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::size_t File::Read(std::uint8_t* buffer, std::size_t n) {
    std::size_t total = 0;
    while (total < n) {
        const ssize_t got = ::read(fd_, buffer + total, n - total);
        if (got < 0) {
            if (errno == EINTR) {
                // A signal interrupted the call before any byte moved, so the same range is asked
                // for again.
                continue;
            }
            Fail("Cannot read", path_, errno);
        }
        if (got == 0) {
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    return total;
}

void File::Write(const void* data, std::size_t n) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t total = 0;
    while (total < n) {
        const ssize_t put = ::write(fd_, bytes + total, n - total);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail("Cannot write", path_, errno);
        }
        // No progress and no errno: without this the loop would never end.
        if (put == 0) {
            Fail("Cannot write", path_, ENOSPC);
        }
        // A short count is followed by another write, which reports the system's reason.
        total += static_cast<std::size_t>(put);
    }
}

void File::Sync() {
    if (::fsync(fd_) != 0) {
        Fail("Cannot write", path_, errno);
    }
}

void File::Close() {
    // Given up first, so the destructor does not close it a second time if Fail throws.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        Fail("Cannot close", path_, errno);
    }
}

}  // namespace quarn::posix
