// The windowed start on Windows: the window is part of the executable.

#include "cli/quarn_cli.h"
#include "quarn_window.h"

namespace quarn {

int StartWindow(int argc, char* argv[], bool minimized) {
    return RunQuarnWindow(argc, argv, minimized, nullptr);
}

}  // namespace quarn
