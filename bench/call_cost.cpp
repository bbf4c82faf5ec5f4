// What one call of each given program costs: CPU time (user and system), peak resident memory
// and the shared libraries mapped when it ends. The programs run in turn, RUNS times each, with
// standard output to /dev/null, so that the machine's other load falls on all of them alike.
// Usage: quarn_call_cost RUNS :: PROGRAM ARGS... :: PROGRAM ARGS... ...

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bench/program_runs.h"

namespace {

using namespace quarn::bench;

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
    const std::optional<ProgramRuns> runs = ReadProgramRuns(argc, argv);
    if (!runs)
        return 2;
    const std::size_t count = runs->programs.size();
    std::vector<std::vector<double>> cpuMs(count);
    std::vector<long> rssKib(count, 0);
    if (!CallInTurn(*runs, [&](std::size_t index, const Call& call) {
            const rusage& usage = call.usage;
            cpuMs[index].push_back((usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0);
            rssKib[index] = std::max(rssKib[index], usage.ru_maxrss);
        })) {
        return 1;
    }
    // ru_maxrss counts the spawning process's memory too when it is larger (a spawn shares it
    // until the exec): an upper bound; VmHWM at the exit is the program's own.
    std::printf(
        "cpu_ms_median  cpu_ms_mean  peak_rss_kib  maxrss_kib  libraries  program (%d "
        "calls each)\n",
        runs->runs);
    for (std::size_t i = 0; i < count; ++i) {
        const Program& program = runs->programs[i];
        double sum = 0;
        for (const double ms : cpuMs[i])
            sum += ms;
        const AtExit exit = Inspect(program);
        std::printf("%13.3f  %11.3f  %12ld  %10ld  %9zu  %s\n", Median(cpuMs[i]),
                    sum / static_cast<double>(cpuMs[i].size()), exit.peakKib, rssKib[i],
                    exit.libraries.size(), program.label.c_str());
        for (const std::string& library : exit.libraries)
            std::printf("%66s%s\n", "", library.c_str());
    }
    return 0;
}
