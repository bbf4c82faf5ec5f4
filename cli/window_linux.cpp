// The windowed start on Linux: quarn becomes the window's program, so that every other use of
// the command line runs without Qt.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/quarn_cli.h"
#include "quarn_window.h"
#include "settings/posix_file.h"
#include "settings/quarn_files.h"

namespace quarn {

int StartWindow(int, char* argv[], bool) {
    const std::string self = posix::ExecutablePath();
    const std::string folder(SplitPath(self).folder);
    // Beside quarn (a portable copy, the build tree), else where an install puts it.
    const std::string beside = folder + QuarnWindowProgram;
    const std::string installed = folder + QUARN_WINDOW_FROM_BINDIR;
    const std::string& path = ::access(beside.c_str(), F_OK) == 0 ? beside : installed;
    ::setenv(QuarnProgramVariable, self.c_str(), 1);
    ::execv(path.c_str(), argv);
    const int error = errno;
    ::unsetenv(QuarnProgramVariable);
    if (error == ENOENT && &path == &installed)
        std::fprintf(stderr, "quarn: cannot start the window: neither %s nor %s is there\n",
                     beside.c_str(), installed.c_str());
    else
        std::fprintf(stderr, "quarn: cannot start the window: %s: %s\n", path.c_str(),
                     std::strerror(error));
    return 1;
}

}  // namespace quarn
