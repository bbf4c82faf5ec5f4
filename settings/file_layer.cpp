// The part of the file layer that is the same on every system: failures as FileError, and
// reads and writes carried on until every byte has moved.

#include "settings/posix_file.h"

namespace quarn::posix {

void Fail(std::string_view what, const std::string& path, int error) {
    Fail(what, path, std::error_code(error, SystemErrors()));
}

void Fail(std::string_view what, const std::string& path, std::error_code code) {
    throw FileError(code, what, path);
}

std::size_t File::Read(std::uint8_t* buffer, std::size_t n) {
    std::size_t total = 0;
    while (total < n) {
        const std::size_t got = ReadSome(buffer + total, n - total);
        if (got == 0) {
            break;
        }
        total += got;
    }
    return total;
}

void File::Write(const void* data, std::size_t n) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // A short count is followed by another write, which reports the system's reason.
    for (std::size_t total = 0; total < n;) {
        total += WriteSome(bytes + total, n - total);
    }
}

}  // namespace quarn::posix
