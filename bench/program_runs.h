#pragma once
// The programs a bench starts in turn, from "RUNS :: PROGRAM ARGS... :: PROGRAM ARGS...", each
// call with its standard output to /dev/null. Taking them in turn spreads the machine's other
// load evenly over all of them.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace quarn::bench {

struct Program {
    std::vector<char*> argv;  // ends with nullptr
    std::string label;
};

struct ProgramRuns {
    int runs = 0;
    std::vector<Program> programs;
};

// The runs and the programs from the command line; the usage on stderr when they are missing.
inline std::optional<ProgramRuns> ReadProgramRuns(int argc, char* argv[]) {
    if (argc < 4 || std::strcmp(argv[2], "::") != 0) {
        std::fprintf(stderr, "usage: %s RUNS :: PROGRAM ARGS... [:: PROGRAM ARGS...]\n", argv[0]);
        return std::nullopt;
    }
    ProgramRuns result;
    result.runs = std::atoi(argv[1]);
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "::") == 0) {
            result.programs.emplace_back();
            continue;
        }
        Program& program = result.programs.back();
        program.argv.push_back(argv[i]);
        program.label += (program.label.empty() ? "" : " ") + std::string(argv[i]);
    }
    for (Program& program : result.programs)
        program.argv.push_back(nullptr);
    return result;
}

// One call: its wall time from spawn to exit and the kernel's account of it.
struct Call {
    double wallMs = 0;
    rusage usage{};
};

// Calls every program runs times, the order turned each run so that no program always follows
// the same one, and hands each call to took(program's index, call). False, with a message, at
// the first call that cannot start or does not exit with 0.
template <typename Took>
bool CallInTurn(const ProgramRuns& runs, Took took) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const std::size_t count = runs.programs.size();
    bool ok = true;
    for (int run = 0; ok && run < runs.runs; ++run) {
        for (std::size_t k = 0; ok && k < count; ++k) {
            const std::size_t index = (k + static_cast<std::size_t>(run)) % count;
            const Program& program = runs.programs[index];
            Call call;
            const auto start = std::chrono::steady_clock::now();
            pid_t pid = 0;
            int status = 0;
            if (posix_spawn(&pid, program.argv[0], &actions, nullptr, program.argv.data(),
                            environ) != 0 ||
                wait4(pid, &status, 0, &call.usage) != pid || !WIFEXITED(status) ||
                WEXITSTATUS(status) != 0) {
                std::fprintf(stderr, "%s failed\n", program.label.c_str());
                ok = false;
                break;
            }
            call.wallMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            took(index, call);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return ok;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace quarn::bench
