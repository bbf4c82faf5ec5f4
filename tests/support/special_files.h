#pragma once
// Files that are no plain files, for the rows that put one where Quarn expects a plain file,
// and a file's identity, which a rename over it changes. Named pipes in the file system and
// links to /dev's devices exist on POSIX systems only.

#include <QFile>
#include <QString>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace quarn::test {

#ifdef _WIN32
inline constexpr bool HasSpecialFiles = false;
#else
inline constexpr bool HasSpecialFiles = true;
#endif

// A named pipe at path; false where it cannot be made.
inline bool MakeFifo(const QString& path) {
#ifdef _WIN32
    Q_UNUSED(path);
    return false;
#else
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#endif
}

// The file's number on its volume (the inode), or nothing when it cannot be read.
inline std::optional<quint64> FileIdentity(const QString& path) {
#ifdef _WIN32
    HANDLE file =
        ::CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = ::GetFileInformationByHandle(file, &info) != 0;
    ::CloseHandle(file);
    if (!read)
        return std::nullopt;
    return (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
#else
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return quint64(info.st_ino);
#endif
}

}  // namespace quarn::test
