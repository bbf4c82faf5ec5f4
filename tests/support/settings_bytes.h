#pragma once
// A settings file held in memory, read as Quarn reads one from disk (ReadConfig), for the tests
// and the fuzzer. Quarn itself reads the file a piece at a time and stops after the record, so
// that a huge file or a device in its place is never read whole.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "settings/config.h"

namespace quarn::test {

inline LoadVerdict ParseConfig(ConfigRecord& record, std::span<const std::uint8_t> bytes) {
    std::size_t offset = 0;
    return ReadConfig(record, [&](std::uint8_t* buffer, std::size_t n) {
        const std::size_t count = std::min(n, bytes.size() - offset);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count, buffer);
        offset += count;
        return count;
    });
}

}  // namespace quarn::test
