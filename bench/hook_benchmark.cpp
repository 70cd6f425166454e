// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Nanoseconds per hook call, the doubles' own bookkeeping included.
#include <benchmark/benchmark.h>

#include "bench/scenarios.h"

namespace
{

// The doubles log every call; the log is emptied every so many calls, outside the timing.
constexpr int CALLS_PER_FORGET = 256;

void hookCall(benchmark::State &state, const bench::Scenario *scenario)
{
    bench::prepare(*scenario);
    int calls = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::call(*scenario));
        if (++calls % CALLS_PER_FORGET == 0) {
            state.PauseTiming();
            bench::forget();
            state.ResumeTiming();
        }
    }
    bench::forget();
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 0; i < bench::SCENARIO_COUNT; ++i)
        benchmark::RegisterBenchmark(bench::SCENARIOS[i].name, hookCall, &bench::SCENARIOS[i]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
