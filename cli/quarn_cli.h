#pragma once
// The command line: what the user asked for, read with getopt_long and carried out without Qt.
// Only the windowed start loads Qt, from a library of its own.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/stream_wake.h"
#include "engine/quarn_clock.h"

namespace quarn {

struct CommandLine {
    enum class Action { Start, Help, Version, Print, Follow, Calendar, Error };
    Action action = Action::Start;
    // The windowed start: begin in the notification area instead of on screen.
    bool minimized = false;
    // For Error the one line naming what is wrong.
    std::string error;

    // Each part not given is taken from the settings file, the machine or the clock.
    std::optional<std::int8_t> zone;
    bool bugCompatible = false;
    std::optional<Moment> date;         // year, month, day
    std::optional<Moment> time;         // hour, minute, second
    std::optional<std::string> format;  // bytes as given
    // Print and Follow: one JSON object per line, as status bars read it.
    bool json = false;
    // Calendar: the season (0..4) and the YOLD; today's when not given.
    std::optional<int> season;
    std::optional<int> yold;
};

// argv as main() received it, the program name first; argv itself is left as it is.
CommandLine ParseCommandLine(int argc, const char* const argv[]);

// The machine's zone: whole hours ahead of UTC, or ZoneUnset and why there is none.
struct MachineZone {
    std::int32_t zone = 0;
    std::string why;
};

// What the command line needs from outside: where the executable is, the machine's zone, the
// clock. Tests give their own.
struct PrintServices {
    std::string executablePath;
    MachineZone (*machineZone)() = nullptr;
    // The same at a local date and time, for a moment the command line names.
    MachineZone (*machineZoneAt)(const Moment& local) = nullptr;
    ClockSource clock = nullptr;
    // The stream's sleep until its text may change, watching outputFd's reader.
    std::unique_ptr<StreamWake> (*streamWake)(int outputFd) = nullptr;
};

// The running program's: no display, bus or sound server among them.
PrintServices SystemPrintServices();

// The machine's zone by the rule the window uses, without Qt. why names the cause when the
// system's zone is unknown (a TZ that names no zone, a dangling /etc/localtime).
MachineZone SystemMachineZone();
MachineZone SystemMachineZoneAt(const Moment& local);

// Carries out every action but Start, writing to out and err, and returns the exit status: 0
// done, 1 a failure (no zone, a settings file that cannot be read, a failed write), 2 bad
// input.
int RunCommandLine(const CommandLine& command, const PrintServices& services, std::FILE* out,
                   std::FILE* err);

// The windowed start: becomes the window's program (Linux) or runs the window (Windows).
int StartWindow(int argc, char* argv[], bool minimized);

}  // namespace quarn
