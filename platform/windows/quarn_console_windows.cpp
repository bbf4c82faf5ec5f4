// Windows: quarn.exe is a window program, which Windows starts without standard streams unless
// they were redirected, so that a command line in a console would show nothing. A stream that
// leads nowhere is opened on the console of the process that started Quarn.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "platform/quarn_console.h"

namespace quarn {

namespace {

// A file, a pipe or a console: something a redirection or the parent gave.
bool Given(DWORD stream) {
    const HANDLE handle = ::GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The console's screen as a text-mode stream, or the standard one when that fails. A new
// stream, as the C library may refuse to reopen one that never had a file.
std::FILE* OnConsole(DWORD stream, std::FILE* standard) {
    const HANDLE screen =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE)
        return standard;
    const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(screen), _O_TEXT);
    if (fd < 0) {
        ::CloseHandle(screen);
        return standard;
    }
    std::FILE* const file = ::_fdopen(fd, "w");
    if (file == nullptr) {
        ::_close(fd);
        return standard;
    }
    ::SetStdHandle(stream, screen);
    return file;
}

}  // namespace

ConsoleStreams ReachConsole() {
    ConsoleStreams streams{stdout, stderr};
    const bool out = Given(STD_OUTPUT_HANDLE);
    const bool err = Given(STD_ERROR_HANDLE);
    if (out && err)
        return streams;
    // Already attached to one (ERROR_ACCESS_DENIED) serves as well; started from Explorer
    // there is none, and the text goes nowhere as before.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED)
        return streams;
    if (!out)
        streams.out = OnConsole(STD_OUTPUT_HANDLE, stdout);
    if (!err)
        streams.err = OnConsole(STD_ERROR_HANDLE, stderr);
    return streams;
}

}  // namespace quarn
