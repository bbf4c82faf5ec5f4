// Linux: the freedesktop autostart entry, read by the desktop at login.

#include "settings/autostart.h"

#include <fcntl.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

#include "settings/file_error.h"
#include "settings/posix_file.h"
#include "settings/quarn_files.h"
#include "settings/whole_file.h"

namespace quarn {

namespace {

// The desktop entry format's reserved characters: an argument holding one is quoted.
constexpr std::string_view Reserved = " \t\n\"'\\><~|&;$*?#()`";

// The string escapes every value of a desktop entry takes.
std::string EscapeValue(std::string_view value) {
    std::string out;
    for (const char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Desktop entries are UTF-8: a path in another encoding cannot be named in one.
bool ValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// A value's string escapes undone.
std::string UnescapeValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                out += value[i];
        }
    }
    return out;
}

// The words of an Exec value as the desktop reads them, field codes left out.
std::vector<std::string> ExecWords(std::string_view exec) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == '"') {
            inWord = true;
            for (++i; i < exec.size() && exec[i] != '"'; ++i) {
                if (exec[i] == '\\' && i + 1 < exec.size())
                    ++i;
                word += exec[i];
            }
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            word += c;
        }
    }
    if (inWord)
        words.push_back(word);
    for (std::string& w : words) {
        std::string plain;
        for (std::size_t i = 0; i < w.size(); ++i) {
            plain += w[i];
            if (w[i] == '%' && i + 1 < w.size() && w[i + 1] == '%')
                ++i;
        }
        w = plain;
    }
    return words;
}

}  // namespace

std::string AutostartFile() {
    return ConfigHome() + "/autostart/" QUARN_APP_ID ".desktop";
}

std::string ExecArgument(std::string_view argument) {
    std::string word;
    const bool quoted = argument.empty() || argument.find_first_of(Reserved) != argument.npos;
    if (quoted) {
        word += '"';
    }
    for (const char c : argument) {
        if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            word += '\\';
        }
        // A lone '%' would start a field code.
        if (c == '%') {
            word += '%';
        }
        word += c;
    }
    if (quoted) {
        word += '"';
    }
    return EscapeValue(word);
}

std::string AutostartEntry(std::string_view executablePath) {
    std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Quarn\n"
        "Comment=Today's Discordian date and the Erisian time in the notification area\n";
    // GLib looks for the program as written, "%%" and all, before it expands field codes: a
    // path with a '%' is handed to env, which GLib finds.
    const bool percent = executablePath.find('%') != std::string_view::npos;
    entry += "Exec=" + std::string(percent ? "env " : "") + ExecArgument(executablePath) +
             " --minimized\n";
    // The desktop skips the entry once that program is gone.
    entry += "TryExec=" + EscapeValue(executablePath) + "\n";
    entry += "Icon=" QUARN_APP_ID
             "\n"
             "Terminal=false\n"
             "X-GNOME-Autostart-enabled=true\n";
    return entry;
}

std::string AutostartProgram(std::string_view entry) {
    bool inEntry = false;
    std::size_t start = 0;
    while (start < entry.size()) {
        std::size_t end = entry.find('\n', start);
        if (end == std::string_view::npos)
            end = entry.size();
        const std::string_view line = entry.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.substr(0, 5) != "Exec=")
            continue;
        std::vector<std::string> words = ExecWords(UnescapeValue(line.substr(5)));
        if (!words.empty() && words.front() == "env" && words.size() > 1)
            words.erase(words.begin());
        return words.empty() ? std::string() : words.front();
    }
    return {};
}

bool AutostartOn(const std::string& file, std::string_view executablePath) {
    try {
        if (executablePath.empty())
            return posix::KindAt(file, "Cannot open") != posix::Kind::Missing;
        if (posix::KindAt(file, "Cannot open") != posix::Kind::Regular)
            return false;
        posix::File in(file, O_RDONLY, "Cannot open");
        // An entry is a few hundred bytes; more is no entry of Quarn's.
        std::vector<std::uint8_t> bytes(65536);
        const std::size_t size = in.Read(bytes.data(), bytes.size());
        return AutostartProgram(std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                                 size)) == executablePath;
    } catch (const std::system_error&) {
        return false;
    }
}

void SetAutostart(const std::string& file, bool on, std::string_view executablePath) {
    if (on) {
        if (!ValidUtf8(executablePath)) {
            throw FileError(std::make_error_code(std::errc::illegal_byte_sequence), "Cannot create",
                            file);
        }
        MakeFolders(file);
        const std::string entry = AutostartEntry(executablePath);
        SaveWholeFile(file,
                      std::span(reinterpret_cast<const std::uint8_t*>(entry.data()), entry.size()));
        return;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    // A folder in the entry's place is not Quarn's to remove, even an empty one.
    if (fs::symlink_status(file, error).type() == fs::file_type::directory) {
        throw FileError(std::make_error_code(std::errc::is_a_directory), "Cannot remove", file);
    }
    // Nothing there (or a file where a folder should be) is what off asks for.
    if (!fs::remove(file, error) && error && error != std::errc::no_such_file_or_directory &&
        error != std::errc::not_a_directory) {
        throw FileError(error, "Cannot remove", file);
    }
}

}  // namespace quarn
