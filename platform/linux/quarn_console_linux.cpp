// Linux: a program started from a terminal writes to it already.

#include "platform/quarn_console.h"

namespace quarn {

ConsoleStreams ReachConsole() {
    return {stdout, stderr};
}

}  // namespace quarn
