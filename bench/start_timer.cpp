// Starts each given program many times, in turn, and reports the wall time from spawn to exit.
// Usage: quarn_start_timer RUNS :: PROGRAM ARGS... :: PROGRAM ARGS... ...
// Taking the programs in turn spreads the machine's other load evenly over all of them.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Program {
    std::vector<char*> argv;
    std::vector<double> ms;
    std::string label;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 4 || std::strcmp(argv[2], "::") != 0) {
        std::fprintf(stderr, "usage: %s RUNS :: PROGRAM ARGS... [:: PROGRAM ARGS...]\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<Program> programs;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "::") == 0) {
            programs.emplace_back();
            continue;
        }
        Program& p = programs.back();
        p.argv.push_back(argv[i]);
        p.label += (p.label.empty() ? "" : " ") + std::string(argv[i]);
    }
    for (Program& p : programs)
        p.argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (int run = 0; run < runs; ++run) {
        for (std::size_t k = 0; k < programs.size(); ++k) {
            // The order turns each run, so no program always follows the same one.
            Program& p = programs[(k + static_cast<std::size_t>(run)) % programs.size()];
            const auto start = std::chrono::steady_clock::now();
            pid_t pid = 0;
            if (posix_spawn(&pid, p.argv[0], &actions, nullptr, p.argv.data(), environ) != 0) {
                std::perror(p.argv[0]);
                return 1;
            }
            int status = 0;
            waitpid(pid, &status, 0);
            const auto end = std::chrono::steady_clock::now();
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::fprintf(stderr, "%s failed\n", p.label.c_str());
                return 1;
            }
            p.ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
    }
    for (const Program& p : programs) {
        std::printf("%10.3f %10.3f  %s\n", Median(p.ms),
                    *std::min_element(p.ms.begin(), p.ms.end()), p.label.c_str());
    }
    return 0;
}
