// Quarn: a desktop clock showing the Discordian date and the Erisian time. The command line
// runs without Qt; only the windowed start loads it.

#include <cstdio>

#include "cli/quarn_cli.h"

int main(int argc, char* argv[]) {
    const quarn::CommandLine command = quarn::ParseCommandLine(argc, argv);
    if (command.action != quarn::CommandLine::Action::Start)
        return quarn::RunCommandLine(command, quarn::SystemPrintServices(), stdout, stderr);
    return quarn::StartWindow(argc, argv, command.minimized);
}
