// Cost of one engine call, as the once-a-second display and the converter make it.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/quarn_clock.h"
#include "engine/quarn_date.h"
#include "engine/quarn_quarn.h"

namespace quarn {
namespace {

// Dates and times spread over the year and the day, so no single branch is always taken.
constexpr std::size_t Samples = 64;

std::array<Moment, Samples> MakeSamples() {
    std::array<Moment, Samples> samples{};
    for (std::size_t i = 0; i < Samples; ++i) {
        Moment& m = samples[i];
        m.year = static_cast<std::uint16_t>(2020 + i % 5);
        m.month = static_cast<std::uint16_t>(1 + i % 12);
        m.day = static_cast<std::uint16_t>(1 + (i * 7) % 28);
        m.hour = static_cast<std::uint16_t>((i * 5) % 24);
        m.minute = static_cast<std::uint16_t>((i * 13) % 60);
        m.second = static_cast<std::uint16_t>((i * 17) % 60);
    }
    samples[5].month = 2;  // St. Tib's Day among them
    samples[5].day = 29;
    return samples;
}

const std::array<Moment, Samples> SampleMoments = MakeSamples();

void BM_ConvertDate(benchmark::State& state) {
    const bool bugCompatible = state.range(0) != 0;
    DiscordianDate result;
    std::size_t i = 0;
    for (auto _ : state) {
        result = ConvertDate(SampleMoments[i++ % Samples], bugCompatible);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ConvertDate)->Arg(0)->Arg(1);

void BM_ComputeErisianTime(benchmark::State& state) {
    ErisianTime result;
    std::size_t i = 0;
    for (auto _ : state) {
        const Moment& moment = SampleMoments[i % Samples];
        const auto zone = static_cast<std::int8_t>(static_cast<int>(i % 25) - 12);
        ++i;
        result = ComputeErisianTime(moment, zone, 1);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ComputeErisianTime);

void BM_FormatErisianTime(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        const Moment& moment = SampleMoments[i % Samples];
        const auto zone = static_cast<std::int8_t>(static_cast<int>(i % 25) - 12);
        ++i;
        auto text = FormatErisianTime(moment, zone, 1);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_FormatErisianTime);

// For scale: one read of the system's local clock, which the display adds to each tick.
void BM_SystemClock(benchmark::State& state) {
    for (auto _ : state) {
        Moment m = SystemClock();
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_SystemClock);

}  // namespace
}  // namespace quarn

BENCHMARK_MAIN();
