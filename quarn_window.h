#pragma once
// The windowed start: the window and its message loop. On Windows it is part of quarn.exe; on
// Linux it is a program of its own, quarn-window, which quarn becomes (exec) for the windowed
// start, so that the command line loads no Qt and the window carries no second C++ library.

namespace quarn {

// Runs the window; returns the exit status. program is Quarn's own path (where its settings
// live, what its autostart entry starts), or null for this executable's.
int RunQuarnWindow(int argc, char** argv, bool minimized, const char* program);

// The window's program on Linux, beside quarn or in lib/quarn/.
inline constexpr const char* QuarnWindowProgram = "quarn-window";

// How quarn tells its window program its own path.
inline constexpr const char* QuarnProgramVariable = "QUARN_PROGRAM";

}  // namespace quarn
