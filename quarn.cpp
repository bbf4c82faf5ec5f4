// Quarn: a desktop clock showing the Discordian date and the Erisian time. The command line
// runs without Qt; only the windowed start loads it.

#include <cstdio>

#include "cli/quarn_cli.h"
#include "platform/quarn_console.h"

int main(int argc, char* argv[]) {
    const quarn::CommandLine command = quarn::ParseCommandLine(argc, argv);
    if (command.action != quarn::CommandLine::Action::Start) {
        const quarn::ConsoleStreams streams = quarn::ReachConsole();
        return quarn::RunCommandLine(command, quarn::SystemPrintServices(), streams.out,
                                     streams.err);
    }
    return quarn::StartWindow(argc, argv, command.minimized);
}
