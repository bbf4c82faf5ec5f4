// Starts each given program many times, in turn, and reports the wall time from spawn to exit.
// Usage: quarn_start_timer RUNS :: PROGRAM ARGS... :: PROGRAM ARGS... ...

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/program_runs.h"

using namespace quarn::bench;

int main(int argc, char* argv[]) {
    const std::optional<ProgramRuns> runs = ReadProgramRuns(argc, argv);
    if (!runs)
        return 2;
    std::vector<std::vector<double>> ms(runs->programs.size());
    if (!CallInTurn(*runs, [&ms](std::size_t index, const Call& call) {
            ms[index].push_back(call.wallMs);
        })) {
        return 1;
    }
    for (std::size_t i = 0; i < ms.size(); ++i) {
        std::printf("%10.3f %10.3f  %s\n", Median(ms[i]),
                    *std::min_element(ms[i].begin(), ms[i].end()), runs->programs[i].label.c_str());
    }
    return 0;
}
