#include "settings/quarn_files.h"

#include <fcntl.h>

#include "settings/posix_file.h"

namespace quarn {

void WriteTextLines(const std::string& path, std::initializer_list<std::string_view> lines) {
    posix::File file(path, O_WRONLY | O_CREAT | O_TRUNC, "Cannot create");
    for (std::string_view line : lines) {
        std::string text(line);
        text += "\r\n";
        file.Write(text.data(), text.size());
    }
    file.Close();
}

std::string_view FileNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace quarn
