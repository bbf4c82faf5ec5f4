// What one call of each given program costs: CPU time (user and system), peak resident memory
// and the shared libraries mapped when it ends. The programs run in turn, RUNS times each, with
// standard output to /dev/null, so that the machine's other load falls on all of them alike.
// Usage: quarn_call_cost RUNS :: PROGRAM ARGS... :: PROGRAM ARGS... ...

#include <fcntl.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Program {
    std::vector<char*> argv;
    std::string label;
    std::vector<double> cpuMs;
    std::vector<long> rssKib;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One run: CPU milliseconds and peak resident KiB, from the kernel's account of the child.
bool RunOnce(Program& program) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed =
        posix_spawn(&pid, program.argv[0], &actions, nullptr, program.argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    const double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    program.cpuMs.push_back(cpu);
    program.rssKib.push_back(usage.ru_maxrss);
    return true;
}

struct AtExit {
    std::set<std::string> libraries;
    long peakKib = 0;  // VmHWM: the program's own peak, whatever ran before its exec
};

// The shared objects mapped and the peak resident memory when the program ends: stopped at its
// exit, its map and status read.
AtExit Inspect(const Program& program) {
    AtExit result;
    std::set<std::string>& found = result.libraries;
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execve(program.argv[0], program.argv.data(), environ);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);  // stopped at exec
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
            for (std::string line; std::getline(maps, line);) {
                const std::size_t path = line.find('/');
                const std::string name = path == std::string::npos ? "" : line.substr(path);
                if (name.find(".so") != std::string::npos)
                    found.insert(name);
                else if (line.find("[vdso]") != std::string::npos)
                    found.insert("[vdso]");
            }
            std::ifstream status("/proc/" + std::to_string(pid) + "/status");
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("VmHWM:", 0) == 0)
                    result.peakKib = std::atol(line.c_str() + 6);
            }
        }
        const int signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    }
    return result;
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
            if (!programs.empty())
                programs.back().argv.push_back(nullptr);
            programs.emplace_back();
            continue;
        }
        Program& program = programs.back();
        program.argv.push_back(argv[i]);
        program.label += (program.label.empty() ? "" : " ") + std::string(argv[i]);
    }
    programs.back().argv.push_back(nullptr);

    for (int run = 0; run < runs; ++run) {
        for (Program& program : programs) {
            if (!RunOnce(program)) {
                std::fprintf(stderr, "%s failed\n", program.label.c_str());
                return 1;
            }
        }
    }
    // ru_maxrss counts the spawning process's memory too when it is larger (a spawn shares it
    // until the exec): an upper bound; VmHWM at the exit is the program's own.
    std::printf(
        "cpu_ms_median  cpu_ms_mean  peak_rss_kib  maxrss_kib  libraries  program (%d "
        "calls each)\n",
        runs);
    for (const Program& program : programs) {
        double sum = 0;
        for (const double ms : program.cpuMs)
            sum += ms;
        const long rss = *std::max_element(program.rssKib.begin(), program.rssKib.end());
        const AtExit exit = Inspect(program);
        std::printf("%13.3f  %11.3f  %12ld  %10ld  %9zu  %s\n", Median(program.cpuMs),
                    sum / static_cast<double>(program.cpuMs.size()), exit.peakKib, rss,
                    exit.libraries.size(), program.label.c_str());
        for (const std::string& library : exit.libraries)
            std::printf("%66s%s\n", "", library.c_str());
    }
    return 0;
}
