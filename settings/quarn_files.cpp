#include "settings/quarn_files.h"

#include <fcntl.h>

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

std::string QuarnFolder(std::string_view executablePath) {
    return std::string(SplitPath(executablePath).folder);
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
