#include "settings/config.h"

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "settings/posix_file.h"

namespace quarn {

namespace {

constexpr std::uint8_t HeaderLength = ConfigHeader.size();  // 15
// The header buffer holds the length byte and at most this many characters.
constexpr std::size_t HeaderCapacity = 20;
constexpr std::string_view ConfigExtension = ".cfg";

bool HeaderMatches(std::uint8_t length, const std::uint8_t* chars, std::size_t arrived) {
    return length == HeaderLength && arrived == HeaderLength &&
           std::equal(ConfigHeader.begin(), ConfigHeader.end(), chars,
                      [](char expected, std::uint8_t got) {
                          return static_cast<std::uint8_t>(expected) == got;
                      });
}

// Writes the file in place: used where nothing can be renamed over the name (a device, a
// directory, a folder we may not create files in), so those fail with the system's own error.
void WriteInPlace(const std::string& name, std::span<const std::uint8_t> bytes) {
    posix::File file(name, O_WRONLY | O_CREAT | O_TRUNC, "Cannot create");
    file.Write(bytes.data(), bytes.size());
    file.Close();
}

// The pid in ".<base>.<pid>-<n>.tmp", the name ReplaceByRename gives its temporary file.
bool LeftoverPid(std::string_view name, std::string_view base, long& pid) {
    constexpr std::string_view Suffix = ".tmp";
    if (name.size() < base.size() + 2 + Suffix.size() || name.front() != '.' ||
        name.substr(1, base.size()) != base || name[1 + base.size()] != '.' ||
        !name.ends_with(Suffix)) {
        return false;
    }
    const std::string_view middle =
        name.substr(base.size() + 2, name.size() - base.size() - 2 - Suffix.size());
    const std::size_t dash = middle.find('-');
    const auto digits = [](std::string_view text) {
        return !text.empty() && text.size() <= 10 &&
               std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (dash == std::string_view::npos || !digits(middle.substr(0, dash)) ||
        !digits(middle.substr(dash + 1))) {
        return false;
    }
    pid = std::stol(std::string(middle.substr(0, dash)));
    return true;
}

// A save killed between writing its temporary file and the rename leaves that file behind.
// Ours, by their exact name, go: this process's and those of processes that are gone.
void RemoveLeftovers(std::string_view folder, std::string_view base) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path dir = folder.empty() ? fs::path(".") : fs::path(std::string(folder));
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        long pid = 0;
        if (!LeftoverPid(it->path().filename().string(), base, pid) ||
            (pid != posix::ProcessId() && posix::ProcessRunning(pid))) {
            continue;
        }
        std::error_code ignored;
        if (it->symlink_status(ignored).type() == fs::file_type::regular) {
            fs::remove(it->path(), ignored);
        }
    }
}

// Writes a temporary file beside target and renames it over target, so a failed save never
// leaves a truncated file behind. Returns false when no temporary file can be made there.
bool ReplaceByRename(const std::string& target, bool exists, std::span<const std::uint8_t> bytes) {
    const auto [folder, base] = SplitPath(target);

    std::unique_ptr<posix::File> file;
    std::string temp;
    for (int attempt = 0; !file; ++attempt) {
        temp = std::string(folder).append(".").append(base).append(".") +
               std::to_string(posix::ProcessId()) + "-" + std::to_string(attempt) + ".tmp";
        try {
            file =
                std::make_unique<posix::File>(temp, O_WRONLY | O_CREAT | O_EXCL, "Cannot create");
        } catch (const std::system_error& error) {
            if (error.code() != std::errc::file_exists || attempt == 9) {
                return false;
            }
        }
    }
    try {
        if (exists) {
            file->CopyAccessOf(target);
        }
        file->Write(bytes.data(), bytes.size());
        file->Sync();
        file->Close();
        posix::Replace(temp, target, "Cannot replace");
    } catch (...) {
        file.reset();
        posix::Remove(temp);
        throw;
    }
    RemoveLeftovers(folder, base);
    return true;
}

}  // namespace

std::string ConfigFileName(std::string_view executablePath, FolderUse use) {
    return FileBesideExecutable(executablePath, ConfigExtension, use);
}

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

void SetDefaults(ConfigRecord& record) {
    record.Magic = ConfigMagic;
    record.TimeZone = ZoneUnset;
    record.BugCompatible = 0;
    record.ZoneFromMachine = 0;
    record.Reserved = 0;
    record.Flavor = 1;
}

LoadVerdict ReadConfig(ConfigRecord& record, const ReadBytes& read) {
    const auto readFully = [&read](std::uint8_t* buffer, std::size_t n) {
        std::size_t total = 0;
        while (total < n) {
            const std::size_t got = read(buffer + total, n - total);
            if (got == 0) {
                break;
            }
            total += std::min(got, n - total);
        }
        return total;
    };

    std::uint8_t length = 0;
    if (readFully(&length, 1) != 1) {
        return LoadVerdict::Damaged;
    }
    std::array<std::uint8_t, HeaderCapacity> header{};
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
    RecordBytes bytes = EncodeRecord(record);
    std::copy_n(fromFile.begin(), got, bytes.begin());
    record = DecodeRecord(bytes);

    if (got < ConfigRecordSize || record.Magic != ConfigMagic) {
        return LoadVerdict::Damaged;
    }
    return LoadVerdict::Loaded;
}

LoadVerdict ParseConfig(ConfigRecord& record, std::span<const std::uint8_t> bytes) {
    std::size_t offset = 0;
    return ReadConfig(record, [&](std::uint8_t* buffer, std::size_t n) {
        const std::size_t count = std::min(n, bytes.size() - offset);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count, buffer);
        offset += count;
        return count;
    });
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
        if (error.code() == std::errc::no_such_file_or_directory ||
            error.code() == std::errc::not_a_directory) {
            return PeekVerdict::Missing;
        }
        throw;
    }
    // The file layer lets character devices pass; what a look at the settings reads is a file.
    std::error_code ignored;
    if (std::filesystem::is_character_file(name, ignored)) {
        posix::Fail("Cannot open", name, MakeErrorCode(FileProblem::NotRegular));
    }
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

void SaveWholeFile(const std::string& name, std::span<const std::uint8_t> bytes) {
    // A link is followed: the file it names is replaced, the link stays.
    const std::string target = posix::LinkTarget(name);
    bool renameable = !target.empty();
    posix::Kind kind = posix::Kind::Missing;
    if (renameable) {
        try {
            kind = posix::KindAt(target, "Cannot create");
        } catch (const std::system_error&) {
            renameable = false;  // writing in place reports it
        }
    }
    const bool exists = kind != posix::Kind::Missing;
    if (exists && kind != posix::Kind::Regular) {
        renameable = false;
    }
    if (renameable && exists) {
        // A rename would replace a file we may not write: fail as writing it in place does.
        posix::File(target, O_WRONLY, "Cannot create").Close();
    }
    if (renameable && ReplaceByRename(target, exists, bytes)) {
        return;
    }
    WriteInPlace(name, bytes);
}

void RestoreConfig(ConfigRecord& record, std::string_view executablePath, const TellUser& tell) {
    if (tell) {
        tell(RestoreMessage);
    }
    SetDefaults(record);
    SaveConfig(record, executablePath);
}

}  // namespace quarn
