// Any bytes on disk either load as a record or are found damaged; nothing is read outside
// the input, and a loaded record writes back as the same 28 bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "settings/config.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

quarn::ConfigRecord Start() {
    quarn::ConfigRecord record;
    quarn::SetDefaults(record);
    record.Padding = {0x11, 0x22, 0x33};
    return record;
}

bool HeaderMatches(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 16 || bytes[0] != quarn::ConfigHeader.size()) {
        return false;
    }
    return std::memcmp(bytes.data() + 1, quarn::ConfigHeader.data(), 15) == 0;
}

void CheckVerdict(std::span<const std::uint8_t> bytes, const quarn::ConfigRecord& record,
                  quarn::LoadVerdict verdict) {
    const quarn::RecordBytes start = quarn::EncodeRecord(Start());
    const quarn::RecordBytes now = quarn::EncodeRecord(record);
    const bool header = HeaderMatches(bytes);
    // Record bytes the input holds overlay the record; the others stay as they were.
    const std::size_t held = header ? std::min<std::size_t>(bytes.size() - 16, 12) : 0;
    for (std::size_t i = 0; i < now.size(); ++i) {
        Require(now[i] == (i < held ? bytes[16 + i] : start[i]));
    }
    const bool loads = header && held == 12 && record.Magic == quarn::ConfigMagic;
    Require((verdict == quarn::LoadVerdict::Loaded) == loads);
    if (loads) {
        const quarn::ConfigFileBytes file = quarn::EncodeConfigFile(record);
        Require(std::equal(file.begin(), file.end(), bytes.begin()));
    }
    Require(quarn::DecodeRecord(now) == record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);

    quarn::ConfigRecord whole = Start();
    CheckVerdict(bytes, whole, quarn::ParseConfig(whole, bytes));

    // The same bytes arriving in short pieces give the same answer.
    if (size > 0) {
        const std::size_t piece = data[0] % 7 + 1;
        std::size_t offset = 0;
        quarn::ConfigRecord pieces = Start();
        const quarn::LoadVerdict verdict =
            quarn::ReadConfig(pieces, [&](std::uint8_t* buffer, std::size_t n) {
                const std::size_t count = std::min({n, piece, size - offset});
                std::memcpy(buffer, data + offset, count);
                offset += count;
                return count;
            });
        CheckVerdict(bytes, pieces, verdict);
        Require(pieces == whole);
        // Never more than the length byte, 20 header characters and the record.
        Require(offset <= 1 + 20 + 12);
    }
    return 0;
}
