#pragma once
// A whole file written so that a failure, a crash or a power cut at any step leaves either the
// old file or the new one, never a mix: the general write under the settings file and the
// autostart entry.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "settings/posix_file.h"

namespace quarn {

// The calls a whole-file write makes, one step of the system's each. The system's own by
// default; a test derives from it to record the order of the steps.
class FileCalls {
public:
    virtual ~FileCalls() = default;

    virtual posix::File Open(const std::string& path, int flags, std::string_view what);
    virtual void CopyAccess(posix::File& file, const std::string& model);
    virtual void Write(posix::File& file, std::span<const std::uint8_t> bytes);
    virtual void Sync(posix::File& file);
    virtual void Close(posix::File& file);
    virtual void Replace(const std::string& from, const std::string& to, std::string_view what);
    virtual void SyncFolder(const std::string& folder, std::string_view what);
};

// Writes bytes as the whole file at name: a link is followed, a temporary file beside the
// target is written, synced and renamed over it, and then the folder is synced, so that the
// rename itself is on disk. Where no rename can be done (a device, a folder in the file's place,
// a folder Quarn may not create files in) the file is written in place, failing with the
// system's own reason. Temporary files that a killed save left behind are removed.
void SaveWholeFile(const std::string& name, std::span<const std::uint8_t> bytes);
void SaveWholeFile(const std::string& name, std::span<const std::uint8_t> bytes, FileCalls& calls);

}  // namespace quarn
