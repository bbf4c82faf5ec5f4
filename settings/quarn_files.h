#pragma once
// Quarn's files and where they live. Every file Quarn writes (quarn.cfg, quarn.now, the
// converter's *.sav) is named here, so the folder is decided in one place.
// Small text files: lines ending in CR LF, every step checked.

#include <initializer_list>
#include <string>
#include <string_view>

namespace quarn {

// A path cut at its last '/' (on Windows also '\'): the folder keeps that slash (empty when
// there is none).
struct PathParts {
    std::string_view folder;
    std::string_view name;
};
PathParts SplitPath(std::string_view path);

// The file name without its folder.
std::string_view FileNameOf(std::string_view path);

// Whether the folder a file is looked for in is made when missing: not for a file only read.
enum class FolderUse { Write, Read };

// The folder Quarn's files are written to, with its trailing '/' (empty for the current
// folder): the executable's folder as it is when the user may write there (a portable copy, a
// build tree, a per-user install), else UserConfigFolder(), made here when missing for Write.
std::string QuarnFolder(std::string_view executablePath, FolderUse use = FolderUse::Write);

// $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute (the XDG rule); no trailing '/'.
std::string ConfigHome();

// $XDG_CONFIG_HOME/quarn/ (~/.config/quarn/ when unset), with its trailing '/'; on Windows
// %APPDATA%\Quarn\.
std::string UserConfigFolder();

// Creates the folders of path up to its last '/' that are missing, private to the user. A
// failure is left to the file operation that follows, which names the file and the reason.
void MakeFolders(const std::string& path);

// How the status bar names a file Quarn wrote: the name alone beside the executable, else the
// full path with ~ for the home folder.
std::string ShownPath(std::string_view executablePath, std::string_view path);

// fileName (no folder) in that folder; the converter's results are named so.
std::string QuarnFile(std::string_view executablePath, std::string_view fileName,
                      FolderUse use = FolderUse::Write);

// The executable's file name with its extension replaced (or appended) and lower-cased
// (ASCII only), in that folder: quarn.cfg and quarn.now. Loading and saving name this same file.
std::string FileBesideExecutable(std::string_view executablePath, std::string_view extension,
                                 FolderUse use = FolderUse::Write);

// Creates or truncates path and writes each line followed by CR LF. The first failing step
// raises std::system_error with errno; a file created before the failure may stay behind.
void WriteTextLines(const std::string& path, std::initializer_list<std::string_view> lines);

}  // namespace quarn
