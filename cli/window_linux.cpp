// The windowed start on Linux: the window's library, loaded only now, so that every other use
// of the command line runs without Qt.

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "cli/quarn_cli.h"
#include "quarn_window.h"
#include "settings/posix_file.h"
#include "settings/quarn_files.h"

namespace quarn {

int StartWindow(int argc, char* argv[], bool minimized) {
    const std::string folder(SplitPath(posix::ExecutablePath()).folder);
    // Beside the executable (a portable copy, the build tree), else where an install puts it
    // from the executable's folder, else the build tree's through the run path.
    std::string path = folder + QuarnWindowLibrary;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        path = folder + QUARN_WINDOW_FROM_BINDIR;
        if (::stat(path.c_str(), &info) != 0)
            path = QuarnWindowLibrary;
    }
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "quarn: cannot load the window: %s\n", ::dlerror());
        return 1;
    }
    using Run = int (*)(int, char**, int);
    const auto run = reinterpret_cast<Run>(::dlsym(library, "quarn_run_window"));
    if (run == nullptr) {
        std::fprintf(stderr, "quarn: cannot start the window: %s\n", ::dlerror());
        return 1;
    }
    return run(argc, argv, minimized ? 1 : 0);
}

}  // namespace quarn
