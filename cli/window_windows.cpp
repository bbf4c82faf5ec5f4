// The windowed start on Windows: the window is part of the executable.

#include "cli/quarn_cli.h"
#include "quarn_window.h"

namespace quarn {

int StartWindow(int argc, char* argv[], bool minimized) {
    return quarn_run_window(argc, argv, minimized ? 1 : 0);
}

}  // namespace quarn
