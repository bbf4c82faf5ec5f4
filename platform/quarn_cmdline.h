#pragma once
// The command line: what the user asked for, read through QCommandLineParser without any
// application object, so nothing here touches a display.

#include <QString>
#include <QStringList>

namespace quarn {

inline constexpr const char* Version = "5.23-d-42";

struct CommandLine {
    enum class Action { Start, Help, Version, Error };
    Action action = Action::Start;
    // The windowed start: begin in the notification area instead of on screen.
    bool minimized = false;
    // The text to print for Help and Version; for Error, the one line naming what is wrong.
    QString text;
};

// arguments as main() received them, the program name first.
CommandLine ParseCommandLine(const QStringList& arguments);

// Prints what a non-windowed command line asks for and returns the exit status.
int RunCommandLine(const CommandLine& command);

}  // namespace quarn
