#include "settings/quarn_files.h"

#include <fcntl.h>
#ifndef _WIN32
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>

#include "settings/posix_file.h"

namespace quarn {

PathParts SplitPath(std::string_view path) {
#ifdef _WIN32
    // Windows takes either slash.
    const std::size_t slash = path.find_last_of("/\\");
#else
    const std::size_t slash = path.rfind('/');
#endif
    if (slash == std::string_view::npos) {
        return {{}, path};
    }
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string_view FileNameOf(std::string_view path) {
    return SplitPath(path).name;
}

namespace {

// Only a folder that is there and refuses the user sends the files elsewhere; any other
// failure is for the file operation to report, naming the file.
bool FolderRefusesWrites(const std::string& folder) {
#ifdef _WIN32
    // A Windows copy keeps its files beside the executable, as a portable program does.
    static_cast<void>(folder);
    return false;
#else
    const std::string path = folder.empty() ? std::string(".") : folder;
    // The effective user's rights: those every later open of a file there has.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0) {
        return false;
    }
    return errno == EACCES || errno == EROFS || errno == EPERM;
#endif
}

std::string HomeFolder() {
#ifdef _WIN32
    const char* home = std::getenv("USERPROFILE");
    return home != nullptr ? home : "";
#else
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    const passwd* user = ::getpwuid(::geteuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
#endif
}

}  // namespace

std::string ConfigHome() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return config;
    }
    return HomeFolder() + "/.config";
}

void MakeFolders(const std::string& path) {
#ifdef _WIN32
    static_cast<void>(path);
#else
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    }
#endif
}

std::string UserConfigFolder() {
    return ConfigHome() + "/quarn/";
}

std::string QuarnFolder(std::string_view executablePath) {
    std::string beside(SplitPath(executablePath).folder);
    if (!FolderRefusesWrites(beside)) {
        return beside;
    }
    std::string folder = UserConfigFolder();
    MakeFolders(folder);
    return folder;
}

std::string ShownPath(std::string_view executablePath, std::string_view path) {
    const PathParts parts = SplitPath(path);
    if (parts.folder == SplitPath(executablePath).folder) {
        return std::string(parts.name);
    }
    const std::string home = HomeFolder();
    if (!home.empty() && home != "/" && path.size() > home.size() &&
        path.substr(0, home.size()) == home && path[home.size()] == '/') {
        return "~" + std::string(path.substr(home.size()));
    }
    return std::string(path);
}

std::string QuarnFile(std::string_view executablePath, std::string_view fileName) {
    return QuarnFolder(executablePath).append(fileName);
}

std::string FileBesideExecutable(std::string_view executablePath, std::string_view extension) {
    std::string name(FileNameOf(executablePath));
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
    return QuarnFile(executablePath, name);
}

void WriteTextLines(const std::string& path, std::initializer_list<std::string_view> lines) {
    posix::File file(path, O_WRONLY | O_CREAT | O_TRUNC, "Cannot create");
    for (std::string_view line : lines) {
        std::string text(line);
        text += "\r\n";
        file.Write(text.data(), text.size());
    }
    file.Close();
}

}  // namespace quarn
