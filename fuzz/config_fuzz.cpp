// Any bytes on disk, loaded as Quarn loads its settings at start: the record that results, the
// message and the file left behind are worked out here from the file's layout alone, with
// defaults and offsets written out as literals, never taken from the code under test.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/config.h"
#include "tests/support/settings_bytes.h"

namespace {

using Bytes = std::array<std::uint8_t, 12>;

// The record's bytes after the defaults, with padding the harness chose: magic 23555, zone 127
// (unset), both switches off, reserved 0, flavor 1.
constexpr Bytes Defaults{0x03, 0x5C, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x01, 0x11, 0x22, 0x33};
constexpr std::array<std::uint8_t, 16> Header{0x0F, 'Q', 'u', 'a', 'r', 'n', ':', '5',
                                              '.',  '2', '3', '-', 'd', '-', '4', '2'};

void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

quarn::ConfigRecord Start() {
    quarn::ConfigRecord record;
    record.Magic = 23555;
    record.TimeZone = 127;
    record.BugCompatible = 0;
    record.ZoneFromMachine = 0;
    record.Reserved = 0;
    record.Flavor = 1;
    record.Padding = {0x11, 0x22, 0x33};
    return record;
}

// The record compared field by field with bytes in the file's layout (little-endian magic).
void RequireRecord(const quarn::ConfigRecord& record, const Bytes& b) {
    const std::uint32_t magic = b[0] | b[1] << 8 | b[2] << 16 | std::uint32_t{b[3]} << 24;
    Require(static_cast<std::uint32_t>(record.Magic) == magic);
    Require(record.TimeZone == static_cast<std::int8_t>(b[4]));
    Require(record.BugCompatible == b[5]);
    Require(record.ZoneFromMachine == b[6]);
    Require(record.Reserved == b[7]);
    Require(record.Flavor == b[8]);
    Require(record.Padding[0] == b[9] && record.Padding[1] == b[10] && record.Padding[2] == b[11]);
}

struct Expected {
    bool loads = false;
    Bytes record{};  // after the load, before any restore
};

// The header is the length byte 15 and "Quarn:5.23-d-42"; the record follows at offset 16 and
// overlays the start values as far as the file holds it; magic 23555 and 12 bytes load.
Expected Oracle(std::span<const std::uint8_t> bytes) {
    Expected e;
    e.record = Defaults;
    const bool header =
        bytes.size() >= 16 && std::equal(Header.begin(), Header.end(), bytes.begin());
    if (!header) {
        return e;
    }
    const std::size_t held = std::min<std::size_t>(bytes.size() - 16, 12);
    std::copy_n(bytes.begin() + 16, held, e.record.begin());
    e.loads = held == 12 && e.record[0] == 0x03 && e.record[1] == 0x5C && e.record[2] == 0 &&
              e.record[3] == 0;
    return e;
}

// A damaged file is replaced by the defaults, keeping the padding that the read left.
Bytes Restored(const Bytes& read) {
    Bytes b = Defaults;
    std::copy(read.begin() + 9, read.end(), b.begin() + 9);
    return b;
}

// Quarn writes its settings under a lower-cased path, so the folder's name has no capitals.
// Made and removed for every input: the fuzzer may end without running exit handlers.
std::string Folder() {
    static const std::string folder =
        std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/quarn-config-fuzz-" +
        std::to_string(::getpid());
    return folder;
}

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Require(fd >= 0);
    Require(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::vector<std::uint8_t> text(64);
    const int fd = ::open(path.c_str(), O_RDONLY);
    Require(fd >= 0);
    const ssize_t n = ::read(fd, text.data(), text.size());
    ::close(fd);
    Require(n >= 0);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const Expected expected = Oracle(bytes);

    // The decoder over bytes in memory.
    quarn::ConfigRecord whole = Start();
    const quarn::LoadVerdict verdict = quarn::test::ParseConfig(whole, bytes);
    Require((verdict == quarn::LoadVerdict::Loaded) == expected.loads);
    RequireRecord(whole, expected.record);

    // The same bytes arriving in short pieces give the same answer, and no more is read than
    // the length byte, 20 header characters and the record.
    if (size > 0) {
        const std::size_t piece = data[0] % 7 + 1;
        std::size_t offset = 0;
        quarn::ConfigRecord pieces = Start();
        const quarn::LoadVerdict pieceVerdict =
            quarn::ReadConfig(pieces, [&](std::uint8_t* buffer, std::size_t n) {
                const std::size_t count = std::min({n, piece, size - offset});
                std::memcpy(buffer, data + offset, count);
                offset += count;
                return count;
            });
        Require(pieceVerdict == verdict);
        RequireRecord(pieces, expected.record);
        Require(offset <= 1 + 20 + 12);
    }

    // The whole start: the file on disk, the message, the record and the file left behind.
    const std::string exe = Folder() + "/quarn";
    const std::string cfg = Folder() + "/quarn.cfg";
    Require(::mkdir(Folder().c_str(), 0700) == 0);
    WriteFile(cfg, bytes);
    quarn::ConfigRecord loaded = Start();
    int told = 0;
    quarn::LoadConfig(loaded, exe, [&](std::string_view text) {
        Require(text ==
                "Configuration file is missing or fnordful.\rRestoring defaults... This time.");
        ++told;
    });
    const std::vector<std::uint8_t> after = ReadFile(cfg);
    if (expected.loads) {
        Require(told == 0);
        RequireRecord(loaded, expected.record);
        Require(after.size() == size && std::equal(after.begin(), after.end(), bytes.begin()));
    } else {
        Require(told == 1);
        const Bytes restored = Restored(expected.record);
        RequireRecord(loaded, restored);
        Require(after.size() == 28);
        Require(std::equal(Header.begin(), Header.end(), after.begin()));
        Require(std::equal(restored.begin(), restored.end(), after.begin() + 16));
    }
    Require(::unlink(cfg.c_str()) == 0 && ::rmdir(Folder().c_str()) == 0);
    return 0;
}
