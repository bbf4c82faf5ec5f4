// Windows: starting with the desktop is a value under the user's Run key, named "Quarn", that
// starts quarn.exe with --minimized. The value's presence is the setting; quarn.cfg knows
// nothing of it.

#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <string>
#include <system_error>

#include "settings/autostart.h"
#include "settings/file_error.h"
#include "settings/posix_file.h"
#include "settings/windows/wide_text.h"

namespace quarn {

namespace {

constexpr std::string_view UserRoot = "HKEY_CURRENT_USER\\";

// where: HKEY_CURRENT_USER\<key>\<value name>.
struct RunPlace {
    // The path below HKEY_CURRENT_USER, without the root: the registry calls take the root as a
    // handle.
    std::wstring key;
    std::wstring value;
};

// Cuts at the last backslash: HKEY_CURRENT_USER\Software\Run\Quarn gives the key Software\Run and
// the value Quarn. operation only words the error.
RunPlace PlaceOf(const std::string& where, std::string_view operation) {
    const std::size_t last = where.rfind('\\');
    // UserRoot is 18 characters with its backslash at index 17, so a last backslash below 18 is
    // the root's own and no key is named: HKEY_CURRENT_USER\Quarn is refused.
    if (where.compare(0, UserRoot.size(), UserRoot) != 0 || last == std::string::npos ||
        last < UserRoot.size()) {
        throw FileError(std::make_error_code(std::errc::invalid_argument), operation, where);
    }
    return {Widen(std::string_view(where).substr(UserRoot.size(), last - UserRoot.size())),
            Widen(std::string_view(where).substr(last + 1))};
}

// Registry calls return their error code rather than leave it to GetLastError(), so the status
// itself is paired with the category that words it.
std::error_code RegistryError(LSTATUS status) {
    return {static_cast<int>(status), posix::SystemErrors()};
}

// The program a command line starts: its first word, quoted or not.
std::wstring ProgramOf(std::wstring_view command) {
    const std::size_t start = command.find_first_not_of(L" \t");
    if (start == std::wstring_view::npos) {
        return {};
    }
    command.remove_prefix(start);
    if (command.front() == L'"') {
        const std::size_t end = command.find(L'"', 1);
        // The text between the quotes: in "C:\q.exe" --minimized the closing quote is at 9, so 8
        // characters are taken. With no closing quote, the rest of the command is.
        return std::wstring(command.substr(1, end == std::wstring_view::npos ? end : end - 1));
    }
    return std::wstring(command.substr(0, command.find_first_of(L" \t")));
}

// Windows paths compare without case and take either slash.
std::wstring Folded(std::wstring path) {
    for (wchar_t& c : path) {
        c = c == L'/' ? L'\\' : static_cast<wchar_t>(std::towlower(c));
    }
    return path;
}

// The command Quarn writes: the executable quoted (a path may hold spaces), in the tray.
std::wstring RunCommand(std::string_view executablePath) {
    // The quotes also let ProgramOf find the whole path again when AutostartOn reads the command
    // back.
    return L"\"" + Widen(executablePath) + L"\" --minimized";
}

}  // namespace

std::string AutostartFile() {
    return std::string(UserRoot) + "Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Quarn";
}

// On only when the value starts this very executable: an entry for a copy in another folder reads
// as off, and so does a value that is missing or not text.
bool AutostartOn(const std::string& file, std::string_view executablePath) {
    try {
        const RunPlace place = PlaceOf(file, "Cannot open");
        DWORD bytes = 0;
        // Without a buffer the call only reports the size in bytes. RRF_NOEXPAND leaves a %NAME%
        // in the text as it stands.
        if (::RegGetValueW(HKEY_CURRENT_USER, place.key.c_str(), place.value.c_str(),
                           RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, nullptr,
                           &bytes) != ERROR_SUCCESS) {
            return false;
        }
        std::wstring command(bytes / sizeof(wchar_t) + 1, L'\0');
        // bytes goes in as the buffer's capacity and comes out as the size read, so it is set anew
        // before the second call.
        bytes = static_cast<DWORD>(command.size() * sizeof(wchar_t));
        if (::RegGetValueW(HKEY_CURRENT_USER, place.key.c_str(), place.value.c_str(),
                           RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr,
                           command.data(), &bytes) != ERROR_SUCCESS) {
            return false;
        }
        // Drops the closing null and the spare room, which would otherwise count as characters in
        // the comparison.
        command.resize(wcsnlen(command.c_str(), command.size()));
        const std::string self =
            executablePath.empty() ? posix::ExecutablePath() : std::string(executablePath);
        // Without the empty check, an unknown executable path would match a blank command.
        return !self.empty() && Folded(ProgramOf(command)) == Folded(Widen(self));
    } catch (const std::system_error&) {
        return false;
    }
}

void SetAutostart(const std::string& file, bool on, std::string_view executablePath) {
    const RunPlace place = PlaceOf(file, on ? "Cannot create" : "Cannot remove");
    if (!on) {
        const LSTATUS status =
            ::RegDeleteKeyValueW(HKEY_CURRENT_USER, place.key.c_str(), place.value.c_str());
        // Nothing there is what off asks for.
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND &&
            status != ERROR_PATH_NOT_FOUND) {
            throw FileError(RegistryError(status), "Cannot remove", file);
        }
        return;
    }
    HKEY key = nullptr;
    // Opens the key, or creates it when missing, with no more than the right to set values.
    LSTATUS status = ::RegCreateKeyExW(HKEY_CURRENT_USER, place.key.c_str(), 0, nullptr, 0,
                                       KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        throw FileError(RegistryError(status), "Cannot create", file);
    }
    const std::wstring command = RunCommand(executablePath);
    // The size is in bytes and includes the closing null: 10 characters give (10 + 1) * 2 = 22.
    status = ::RegSetValueExW(key, place.value.c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(command.c_str()),
                              static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    // Checked only after the key is closed, so that throwing leaves no handle open.
    if (status != ERROR_SUCCESS) {
        throw FileError(RegistryError(status), "Cannot create", file);
    }
}

}  // namespace quarn
