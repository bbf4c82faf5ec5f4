#pragma once
// Where the command line's text goes: the standard streams, or the console that started Quarn.

#include <cstdio>

namespace quarn {

struct ConsoleStreams {
    std::FILE* out;
    std::FILE* err;
};

// For the command-line paths only: the standard output and error, each replaced by the
// console of the process that started Quarn where it leads nowhere and there is one.
ConsoleStreams ReachConsole();

}  // namespace quarn
