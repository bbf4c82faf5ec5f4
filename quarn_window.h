#pragma once
// The windowed start, the one entry of the window's library.

#if defined(_WIN32)
#define QUARN_WINDOW_EXPORT
#else
#define QUARN_WINDOW_EXPORT __attribute__((visibility("default")))
#endif

// The window and its message loop; returns the exit status.
extern "C" QUARN_WINDOW_EXPORT int quarn_run_window(int argc, char** argv, int minimized);

// The library's file name, for the command line to find it.
inline constexpr const char* QuarnWindowLibrary = "quarn-window.so";
