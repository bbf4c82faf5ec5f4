#pragma once
// The settings record and its 28-byte file, quarn.cfg (named in settings/quarn_files.h).

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "settings/quarn_files.h"
#include "settings/quarn_zone.h"

namespace quarn {

inline constexpr std::int32_t ConfigMagic = 23555;
// The file's signature: it names the file's layout, not the program's version, and stays as it
// is when the version changes, so that every Quarn reads every other's file.
inline constexpr std::string_view ConfigHeader = "Quarn:5.23-d-42";
inline constexpr std::size_t ConfigRecordSize = 12;
inline constexpr std::size_t ConfigFileSize = 28;

// Field order is the file order; bytes go through EncodeRecord/DecodeRecord, never memcpy.
struct ConfigRecord {
    std::int32_t Magic = 0;
    std::int8_t TimeZone = 0;
    std::uint8_t BugCompatible = 0;
    std::uint8_t ZoneFromMachine = 0;
    std::uint8_t Reserved = 0;
    std::uint8_t Flavor = 0;
    std::array<std::uint8_t, 3> Padding{};

    friend bool operator==(const ConfigRecord&, const ConfigRecord&) = default;
};

using RecordBytes = std::array<std::uint8_t, ConfigRecordSize>;
RecordBytes EncodeRecord(const ConfigRecord& record);
ConfigRecord DecodeRecord(const RecordBytes& bytes);

// The message of RestoreConfig, shown before the defaults are written.
inline constexpr std::string_view RestoreMessage =
    "Configuration file is missing or fnordful.\rRestoring defaults... This time.";

// How the settings functions tell the user something (a plain OK box in the program).
using TellUser = std::function<void(std::string_view text)>;

// The 28 bytes of the file: the length byte, the header, the record as it stands.
using ConfigFileBytes = std::array<std::uint8_t, ConfigFileSize>;
ConfigFileBytes EncodeConfigFile(const ConfigRecord& record);

// What a load makes of the bytes on disk.
enum class LoadVerdict { Loaded, Damaged };

// Reads up to n bytes into buffer and returns how many arrived; 0 at the end. May throw.
using ReadBytes = std::function<std::size_t(std::uint8_t* buffer, std::size_t n)>;

// The header check and the record read of LoadConfig over any byte source. Reads at most 20
// header characters; record bytes that arrive overlay the record even when the file is damaged.
LoadVerdict ReadConfig(ConfigRecord& record, const ReadBytes& read);

// All file failures raise std::system_error carrying errno and end the operation at that step.
void SetDefaults(ConfigRecord& record);
void LoadConfig(ConfigRecord& record, std::string_view executablePath, const TellUser& tell);
void SaveConfig(const ConfigRecord& record, std::string_view executablePath);
void RestoreConfig(ConfigRecord& record, std::string_view executablePath, const TellUser& tell);

// The file LoadConfig loads and SaveConfig writes.
std::string ConfigFileName(std::string_view executablePath, FolderUse use = FolderUse::Write);

// What a look at the file without touching it found.
enum class PeekVerdict { Missing, Damaged, Loaded };

// Reads the file LoadConfig would load, and only reads: nothing is created, repaired or
// written. A file that is there but cannot be read, or is no regular file, raises
// std::system_error naming it. record is filled only when the verdict is Loaded.
PeekVerdict PeekConfig(ConfigRecord& record, std::string_view executablePath);

}  // namespace quarn
