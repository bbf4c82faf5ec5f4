#pragma once
// Starting with the desktop: on Linux the freedesktop autostart entry, one file that desktops
// read at login (linux/autostart_linux.cpp); on Windows a value named Quarn under the user's Run
// key (windows/autostart_windows.cpp). Its presence is the setting; quarn.cfg knows nothing of
// it. Failures raise FileError naming the file, or the value as
// HKEY_CURRENT_USER\<key>\<value name>.

#include <string>
#include <string_view>

namespace quarn {

// $XDG_CONFIG_HOME/autostart/<app id>.desktop (~/.config/autostart/... when XDG_CONFIG_HOME is
// unset or not absolute); on Windows
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run\Quarn.
std::string AutostartFile();

// Linux: the desktop entry.

// One argument of a desktop entry's Exec line, written so that the desktop reads back exactly
// argument: quoted when it holds a reserved character, '%' doubled, then escaped as a string.
std::string ExecArgument(std::string_view argument);

// The entry that starts the executable at that path into the notification area.
std::string AutostartEntry(std::string_view executablePath);

// Whether the entry at file starts the executable at executablePath: this copy of Quarn. A
// missing or unreadable entry, or one for another copy, is off for this one. With no path, on
// Linux, whether something is at file at all (a link is followed); on Windows the running
// executable is meant, whatever the case of its letters or its slashes.
bool AutostartOn(const std::string& file, std::string_view executablePath = {});

// Linux: the program a desktop entry's Exec line starts (through env or not), as a path; empty
// when it has none.
std::string AutostartProgram(std::string_view entry);

// Writes the entry for executablePath to file, making its folders (on), or removes file (off).
// The write replaces the file in one step. A failure raises FileError naming file; so does an
// executable's path that is not UTF-8, which no desktop entry can hold. On Windows the value is
// the executable's path quoted, then --minimized.
void SetAutostart(const std::string& file, bool on, std::string_view executablePath);

}  // namespace quarn
