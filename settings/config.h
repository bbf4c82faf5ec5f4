#pragma once
// The settings record and its 28-byte file beside the executable.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quarn {

inline constexpr std::int32_t ConfigMagic = 23555;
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

// A valid zone is -12..12; anything else (ZoneUnset among them) asks the user for one.
constexpr bool IsValidZone(int zone) { return zone >= -12 && zone <= 12; }

// The executable's folder as it is, the file name with its extension replaced (or appended)
// and lower-cased (ASCII only). Loading and saving name this same file.
std::string FileBesideExecutable(std::string_view executablePath, std::string_view extension);

// The message of RestoreConfig, shown before the defaults are written.
inline constexpr std::string_view RestoreMessage =
    "Configuration file is missing or fnordful.\rRestoring defaults... This time.";

// How the settings functions tell the user something (a plain OK box in the program).
using TellUser = std::function<void(std::string_view text)>;

// All file failures raise std::system_error carrying errno and end the operation at that step.
void SetDefaults(ConfigRecord& record);
void LoadConfig(ConfigRecord& record, std::string_view executablePath, const TellUser& tell);
void SaveConfig(const ConfigRecord& record, std::string_view executablePath);
void RestoreConfig(ConfigRecord& record, std::string_view executablePath, const TellUser& tell);

}  // namespace quarn
