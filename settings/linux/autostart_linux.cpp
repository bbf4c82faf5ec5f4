// Linux: the freedesktop autostart entry, read by the desktop at login.

#include "settings/autostart.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

#include "settings/config.h"
#include "settings/file_error.h"
#include "settings/posix_file.h"
#include "settings/quarn_files.h"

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
    entry += "Exec=" + ExecArgument(executablePath) + " --minimized\n";
    // The desktop skips the entry once that program is gone.
    entry += "TryExec=" + EscapeValue(executablePath) + "\n";
    entry += "Icon=" QUARN_APP_ID
             "\n"
             "Terminal=false\n"
             "X-GNOME-Autostart-enabled=true\n";
    return entry;
}

bool AutostartOn(const std::string& file, std::string_view executablePath) {
    // Any entry there starts Quarn: the desktop reads only this one file.
    static_cast<void>(executablePath);
    try {
        return posix::KindAt(file, "Cannot open") != posix::Kind::Missing;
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
