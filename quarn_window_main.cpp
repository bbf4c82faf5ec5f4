// Quarn's window on Linux, a program of its own: quarn becomes it (exec) for the windowed start.

#include <sys/prctl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/quarn_cli.h"
#include "quarn_window.h"

int main(int argc, char* argv[]) {
    // Quarn's path, from quarn; not handed on to the programs Quarn starts.
    std::string program;
    if (const char* given = std::getenv(quarn::QuarnProgramVariable))
        program = given;
    ::unsetenv(quarn::QuarnProgramVariable);
    // ps, top and pkill know the process by the name it was started as.
    ::prctl(PR_SET_NAME, "quarn", 0, 0, 0);

    const quarn::CommandLine command = quarn::ParseCommandLine(argc, argv);
    if (command.action != quarn::CommandLine::Action::Start)
        return quarn::RunCommandLine(command, quarn::SystemPrintServices(), stdout, stderr);
    return quarn::RunQuarnWindow(argc, argv, command.minimized,
                                 program.empty() ? nullptr : program.c_str());
}
