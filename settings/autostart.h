#pragma once
// Starting with the desktop: the freedesktop autostart entry, one file that desktops read at
// login. The file's presence is the setting; quarn.cfg knows nothing of it.

#include <string>
#include <string_view>

namespace quarn {

// $XDG_CONFIG_HOME/autostart/<app id>.desktop (~/.config/autostart/... when XDG_CONFIG_HOME is
// unset or not absolute).
std::string AutostartFile();

// One argument of a desktop entry's Exec line, written so that the desktop reads back exactly
// argument: quoted when it holds a reserved character, '%' doubled, then escaped as a string.
std::string ExecArgument(std::string_view argument);

// The entry that starts the executable at that path into the notification area.
std::string AutostartEntry(std::string_view executablePath);

// Whether something is at file (a link is followed); a failure to look counts as nothing.
bool AutostartOn(const std::string& file);

// Writes the entry for executablePath to file, making its folders (on), or removes file (off).
// The write replaces the file in one step. A failure raises FileError naming file; so does an
// executable's path that is not UTF-8, which no desktop entry can hold.
void SetAutostart(const std::string& file, bool on, std::string_view executablePath);

}  // namespace quarn
