#include "settings/whole_file.h"

#include <fcntl.h>

#include <algorithm>
#include <optional>
#include <system_error>

#include "settings/quarn_files.h"

namespace quarn {

posix::File FileCalls::Open(const std::string& path, int flags, std::string_view what) {
    return posix::File(path, flags, what);
}

void FileCalls::CopyAccess(posix::File& file, const std::string& model) {
    file.CopyAccessOf(model);
}

void FileCalls::Write(posix::File& file, std::span<const std::uint8_t> bytes) {
    file.Write(bytes.data(), bytes.size());
}

void FileCalls::Sync(posix::File& file) {
    file.Sync();
}

void FileCalls::Close(posix::File& file) {
    file.Close();
}

void FileCalls::Replace(const std::string& from, const std::string& to, std::string_view what) {
    posix::Replace(from, to, what);
}

void FileCalls::SyncFolder(const std::string& folder, std::string_view what) {
    posix::SyncFolder(folder, what);
}

namespace {

// Writes the file in place: used where nothing can be renamed over the name (a device, a
// directory, a folder we may not create files in), so those fail with the system's own error.
void WriteInPlace(const std::string& name, std::span<const std::uint8_t> bytes, FileCalls& calls) {
    posix::File file = calls.Open(name, O_WRONLY | O_CREAT | O_TRUNC, "Cannot create");
    calls.Write(file, bytes);
    calls.Close(file);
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
    for (const std::string& name : posix::RegularFilesIn(std::string(folder))) {
        long pid = 0;
        if (LeftoverPid(name, base, pid) &&
            (pid == posix::ProcessId() || !posix::ProcessRunning(pid))) {
            posix::Remove(std::string(folder) + name);
        }
    }
}

// Writes a temporary file beside target, syncs it and renames it over target, then syncs the
// folder: a failed save never leaves a truncated file behind, and a crash after it finds the new
// file whole. Returns false when no temporary file can be made there.
bool ReplaceByRename(const std::string& target, bool exists, std::span<const std::uint8_t> bytes,
                     FileCalls& calls) {
    const auto [folder, base] = SplitPath(target);

    std::optional<posix::File> file;
    std::string temp;
    for (int attempt = 0; !file; ++attempt) {
        temp = std::string(folder).append(".").append(base).append(".") +
               std::to_string(posix::ProcessId()) + "-" + std::to_string(attempt) + ".tmp";
        try {
            file.emplace(calls.Open(temp, O_WRONLY | O_CREAT | O_EXCL, "Cannot create"));
        } catch (const std::system_error& error) {
            if (error.code() != std::errc::file_exists || attempt == 9) {
                return false;
            }
        }
    }
    try {
        if (exists) {
            calls.CopyAccess(*file, target);
        }
        calls.Write(*file, bytes);
        calls.Sync(*file);
        calls.Close(*file);
        calls.Replace(temp, target, "Cannot replace");
    } catch (...) {
        file.reset();
        posix::Remove(temp);
        throw;
    }
    calls.SyncFolder(folder.empty() ? std::string(".") : std::string(folder), "Cannot write");
    RemoveLeftovers(folder, base);
    return true;
}

}  // namespace

void SaveWholeFile(const std::string& name, std::span<const std::uint8_t> bytes) {
    FileCalls system;
    SaveWholeFile(name, bytes, system);
}

void SaveWholeFile(const std::string& name, std::span<const std::uint8_t> bytes, FileCalls& calls) {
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
        posix::File check = calls.Open(target, O_WRONLY, "Cannot create");
        calls.Close(check);
    }
    if (renameable && ReplaceByRename(target, exists, bytes, calls)) {
        return;
    }
    WriteInPlace(name, bytes, calls);
}

}  // namespace quarn
