#pragma once
// The system's own words for the file failures the widget tests provoke, as a box shows them:
// POSIX's texts, or the texts Windows gives its error codes (without their line break).

#include <QString>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quarn::test {

#ifdef _WIN32
inline QString WindowsText(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString words = QString::fromWCharArray(text, static_cast<qsizetype>(length));
    ::LocalFree(text);
    return words.trimmed();
}
#endif

// A folder where a file is opened.
inline QString FolderInTheWayText() {
#ifdef _WIN32
    return WindowsText(ERROR_ACCESS_DENIED);
#else
    return QStringLiteral("Is a directory");
#endif
}

// A file in a folder that does not exist.
inline QString MissingFolderText() {
#ifdef _WIN32
    return WindowsText(ERROR_PATH_NOT_FOUND);
#else
    return QStringLiteral("No such file or directory");
#endif
}

}  // namespace quarn::test
