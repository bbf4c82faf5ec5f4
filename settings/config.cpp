/*
 * Turns a settings record into a small binary file and back, and decides whether such a file can
 * be used. The bytes are a length byte, the header text and a 12-byte record, 28 in total.
 * LoadConfig and PeekConfig both pass their open file to ReadConfig, but they treat a bad result
 * differently: loading puts defaults in place and writes them out, while peeking only reports it.
 * Saving encodes the whole file in memory before SaveWholeFile gets it.
 */
#include "settings/config.h"

#include <fcntl.h>

#include <algorithm>
#include <memory>
#include <system_error>

#include "settings/posix_file.h"
#include "settings/whole_file.h"

namespace quarn {

namespace {

constexpr std::uint8_t HeaderLength = ConfigHeader.size();  // 15
// The header buffer holds the length byte and at most this many characters.
constexpr std::size_t HeaderCapacity = 20;
constexpr std::string_view ConfigExtension = ".cfg";

// The length tests come first, so the comparison runs only when all 15 characters have arrived and
// never looks at the unfilled rest of the buffer.
bool HeaderMatches(std::uint8_t length, const std::uint8_t* chars, std::size_t arrived) {
    return length == HeaderLength && arrived == HeaderLength &&
           std::equal(ConfigHeader.begin(), ConfigHeader.end(), chars,
                      [](char expected, std::uint8_t got) {
                          return static_cast<std::uint8_t>(expected) == got;
                      });
}

}  // namespace

std::string ConfigFileName(std::string_view executablePath, FolderUse use) {
    return FileBesideExecutable(executablePath, ConfigExtension, use);
}

// Shifts fix the byte order as little-endian on any machine: a magic of 0x01020304 would be stored
// as 04 03 02 01. A negative TimeZone is stored in two's complement, so -5 becomes 251, and
// DecodeRecord's cast turns it back into -5. Both functions must keep the same byte positions.
RecordBytes EncodeRecord(const ConfigRecord& record) {
    const auto magic = static_cast<std::uint32_t>(record.Magic);
    return RecordBytes{
        static_cast<std::uint8_t>(magic),
        static_cast<std::uint8_t>(magic >> 8),
        static_cast<std::uint8_t>(magic >> 16),
        static_cast<std::uint8_t>(magic >> 24),
        static_cast<std::uint8_t>(record.TimeZone),
        record.BugCompatible,
        record.ZoneFromMachine,
        record.Reserved,
        record.Flavor,
        record.Padding[0],
        record.Padding[1],
        record.Padding[2],
    };
}

ConfigRecord DecodeRecord(const RecordBytes& bytes) {
    ConfigRecord record;
    const std::uint32_t magic = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                                std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
    record.Magic = static_cast<std::int32_t>(magic);
    record.TimeZone = static_cast<std::int8_t>(bytes[4]);
    record.BugCompatible = bytes[5];
    record.ZoneFromMachine = bytes[6];
    record.Reserved = bytes[7];
    record.Flavor = bytes[8];
    record.Padding = {bytes[9], bytes[10], bytes[11]};
    return record;
}

ConfigFileBytes EncodeConfigFile(const ConfigRecord& record) {
    ConfigFileBytes bytes{};
    bytes[0] = HeaderLength;
    std::copy(ConfigHeader.begin(), ConfigHeader.end(), bytes.begin() + 1);
    const RecordBytes recordBytes = EncodeRecord(record);
    std::copy(recordBytes.begin(), recordBytes.end(), bytes.begin() + 1 + HeaderLength);
    return bytes;
}

// Padding is not set here and keeps the bytes the record already had.
void SetDefaults(ConfigRecord& record) {
    record.Magic = ConfigMagic;
    record.TimeZone = ZoneUnset;
    record.BugCompatible = 0;
    record.ZoneFromMachine = 0;
    record.Reserved = 0;
    record.Flavor = SupportedFlavor;
}

// A bad header returns before record is touched. Once the header matches, record takes whatever
// bytes arrived, even if the verdict is then Damaged.
LoadVerdict ReadConfig(ConfigRecord& record, const ReadBytes& read) {
    const auto readFully = [&read](std::uint8_t* buffer, std::size_t n) {
        std::size_t total = 0;
        while (total < n) {
            // One read may deliver less than was asked, say 5 of 12 bytes, so the loop asks for
            // the other 7; zero means the end.
            const std::size_t got = read(buffer + total, n - total);
            if (got == 0) {
                break;
            }
            // Capped so that the total never exceeds n, because callers use it as a count of bytes
            // in their buffer.
            total += std::min(got, n - total);
        }
        return total;
    };

    std::uint8_t length = 0;
    if (readFully(&length, 1) != 1) {
        return LoadVerdict::Damaged;
    }
    std::array<std::uint8_t, HeaderCapacity> header{};
    // Tested before the read, which would otherwise write past the 20-byte buffer. Lengths of 16
    // to 20 fit and are read, then fail in HeaderMatches.
    if (length > HeaderCapacity) {
        return LoadVerdict::Damaged;
    }
    const std::size_t arrived = readFully(header.data(), length);
    if (!HeaderMatches(length, header.data(), arrived)) {
        return LoadVerdict::Damaged;
    }

    // The length byte and 15 characters: the record starts right here, at offset 16.
    RecordBytes fromFile{};
    const std::size_t got = readFully(fromFile.data(), fromFile.size());
    // The caller's values lie underneath: if only 5 bytes arrive, Magic and TimeZone come from the
    // file and the other fields stay as they were.
    RecordBytes bytes = EncodeRecord(record);
    std::copy_n(fromFile.begin(), got, bytes.begin());
    record = DecodeRecord(bytes);

    if (got < ConfigRecordSize || record.Magic != ConfigMagic) {
        return LoadVerdict::Damaged;
    }
    return LoadVerdict::Loaded;
}

void LoadConfig(ConfigRecord& record, std::string_view executablePath, const TellUser& tell) {
    const std::string name = ConfigFileName(executablePath);
    // Cannot tell whether a file is there: restoring could overwrite a good one, so that raises.
    if (posix::KindAt(name, "Cannot open") == posix::Kind::Missing) {
        RestoreConfig(record, executablePath, tell);
        return;
    }

    // Opened for reading and writing: a file we may not write fails here, before any change.
    posix::File file(name, O_RDWR, "Cannot open");
    const LoadVerdict verdict = ReadConfig(
        record, [&file](std::uint8_t* buffer, std::size_t n) { return file.Read(buffer, n); });
    // Closed before RestoreConfig writes to the same name.
    file.Close();
    if (verdict == LoadVerdict::Damaged) {
        RestoreConfig(record, executablePath, tell);
    }
}

PeekVerdict PeekConfig(ConfigRecord& record, std::string_view executablePath) {
    // Only a look: no folder is made for it.
    const std::string name = ConfigFileName(executablePath, FolderUse::Read);
    std::unique_ptr<posix::File> file;
    try {
        file = std::make_unique<posix::File>(name, O_RDONLY, "Cannot open");
    } catch (const std::system_error& error) {
        // Either error means no file can exist at that path; others, such as denied access, go on
        // to the caller.
        if (error.code() == std::errc::no_such_file_or_directory ||
            error.code() == std::errc::not_a_directory) {
            return PeekVerdict::Missing;
        }
        throw;
    }
    // The file layer lets character devices pass; what a look at the settings reads is a file.
    if (file->IsDevice()) {
        posix::Fail("Cannot open", name, MakeErrorCode(FileProblem::NotRegular));
    }
    // Read into a copy, so a damaged file leaves the caller's record unchanged.
    ConfigRecord read = record;
    const LoadVerdict verdict = ReadConfig(
        read, [&file](std::uint8_t* buffer, std::size_t n) { return file->Read(buffer, n); });
    file->Close();
    if (verdict == LoadVerdict::Damaged) {
        return PeekVerdict::Damaged;
    }
    record = read;
    return PeekVerdict::Loaded;
}

void SaveConfig(const ConfigRecord& record, std::string_view executablePath) {
    SaveWholeFile(ConfigFileName(executablePath), EncodeConfigFile(record));
}

// The user is told before anything changes, and an empty tell is skipped. The defaults are in
// record before the save, so they remain there if saving throws.
void RestoreConfig(ConfigRecord& record, std::string_view executablePath, const TellUser& tell) {
    if (tell) {
        tell(RestoreMessage);
    }
    SetDefaults(record);
    SaveConfig(record, executablePath);
}

}  // namespace quarn
