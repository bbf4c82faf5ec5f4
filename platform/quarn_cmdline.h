#pragma once
// The command line: what the user asked for, read through QCommandLineParser without any
// application object, so that printing and bad input never touch a display.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/quarn_clock.h"
#include "quarn_version.h"

namespace quarn {

inline constexpr const char* Version = QUARN_VERSION;

struct CommandLine {
    enum class Action { Start, Help, Version, Print, Error };
    Action action = Action::Start;
    // The windowed start: begin in the notification area instead of on screen.
    bool minimized = false;
    // For Help and Version the text to print; for Error the one line naming what is wrong.
    QString text;

    // Print: each part not given is taken from the settings file, the machine or the clock.
    std::optional<std::int8_t> zone;
    bool bugCompatible = false;
    std::optional<Moment> date;         // year, month, day
    std::optional<Moment> time;         // hour, minute, second
    std::optional<std::string> format;  // UTF-8
};

// arguments as main() received them, the program name first.
CommandLine ParseCommandLine(const QStringList& arguments);

// What printing needs from outside: where the executable is, the machine's zone, the clock.
struct PrintServices {
    std::string executablePath;
    // Whole hours ahead of UTC now, or ZoneUnset when the machine cannot tell.
    std::int32_t (*machineZone)() = nullptr;
    // The same at a local date and time, for a moment the command line names.
    std::int32_t (*machineZoneAt)(const Moment& local) = nullptr;
    ClockSource clock = nullptr;
};

// The services of the running program: no display, bus or sound server among them.
PrintServices SystemPrintServices();

// Carries out Help, Version, Print and Error, writing to out and err, and returns the exit
// status: 0 done, 1 no zone or a settings file that cannot be read or a failed write, 2 bad
// input.
int RunCommandLine(const CommandLine& command, const PrintServices& services, std::FILE* out,
                   std::FILE* err);

}  // namespace quarn
