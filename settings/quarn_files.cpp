/*
 * Decides where Quarn's files live and how their paths are shown. QuarnFile and
 * FileBesideExecutable both go through QuarnFolder, which prefers the executable's own folder and
 * falls back to the user's configuration folder. Folders from SplitPath and UserConfigFolder end
 * in a separator, so names are appended directly.
 */
#include "settings/quarn_files.h"

#include <fcntl.h>

#include <cstdlib>

#include "settings/posix_file.h"

namespace quarn {

PathParts SplitPath(std::string_view path) {
    // The separator stays with the folder: /opt/q/quarn gives /opt/q/ and quarn. Both parts are
    // views into path and last no longer than its text.
    const std::size_t slash = path.find_last_of(posix::PathSeparators);
    if (slash == std::string_view::npos) {
        return {{}, path};
    }
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string_view FileNameOf(std::string_view path) {
    return SplitPath(path).name;
}

std::string ConfigHome() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return config;
    }
    return posix::HomeFolder() + "/.config";
}

void MakeFolders(const std::string& path) {
    posix::MakeFolders(path);
}

std::string UserConfigFolder() {
    return posix::UserConfigFolder();
}

namespace {

// /usr holds the system's packages, read-only to programs at run time (FHS): an installed
// Quarn started by root keeps its files with the user's, as for anyone else.
bool SystemsFolder(std::string_view folder) {
    // The slash in the prefix keeps a folder such as /usrlocal/ from matching.
    return folder == "/usr" || folder.starts_with("/usr/");
}

}  // namespace

std::string QuarnFolder(std::string_view executablePath, FolderUse use) {
    std::string beside(SplitPath(executablePath).folder);
    if (!SystemsFolder(beside) && !posix::FolderRefusesWrites(beside)) {
        return beside;
    }
    std::string folder = UserConfigFolder();
    // Other uses only look, so they leave no new folders behind.
    if (use == FolderUse::Write) {
        posix::MakeFolders(folder);
    }
    return folder;
}

std::string ShownPath(std::string_view executablePath, std::string_view path) {
    const PathParts parts = SplitPath(path);
    if (parts.folder == SplitPath(executablePath).folder) {
        return std::string(parts.name);
    }
    const std::string home = posix::HomeFolder();
    // The character after the home folder must be a slash: with /home/u, /home/u/a.cfg becomes
    // ~/a.cfg while /home/user/a.cfg stays whole.
    if (!home.empty() && home != "/" && path.size() > home.size() &&
        path.substr(0, home.size()) == home && path[home.size()] == '/') {
        return "~" + std::string(path.substr(home.size()));
    }
    return std::string(path);
}

std::string QuarnFile(std::string_view executablePath, std::string_view fileName, FolderUse use) {
    return QuarnFolder(executablePath, use).append(fileName);
}

std::string FileBesideExecutable(std::string_view executablePath, std::string_view extension,
                                 FolderUse use) {
    std::string name(FileNameOf(executablePath));
    // The last extension is replaced and the result lowered, the new extension included: Quarn.EXE
    // with cfg gives quarn.cfg.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    if (!extension.empty() && extension.front() != '.') {
        name += '.';
    }
    name += extension;
    // Only the file name: the folders must stay as they are on a case-sensitive file system.
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return QuarnFile(executablePath, name, use);
}

void WriteTextLines(const std::string& path, std::initializer_list<std::string_view> lines) {
    posix::File file(path, O_WRONLY | O_CREAT | O_TRUNC, "Cannot create");
    for (std::string_view line : lines) {
        std::string text(line);
        text += "\r\n";
        file.Write(text.data(), text.size());
    }
    // Closed explicitly because the destructor would hide a failure reported only at close.
    file.Close();
}

}  // namespace quarn
