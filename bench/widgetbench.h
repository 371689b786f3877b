#pragma once

// What the offscreen benchmarks of widgets share: each step timed alone, and their main.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <vector>

namespace orv::bench {

// Runs `step` once for each iteration of `state`, each run timed alone, and gives its median
// and 95th percentile as the counters p50_ms and p95_ms: a user meets the slow keys, which a
// mean hides.
template <class Step> void timeEachStep(benchmark::State& state, Step step) {
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["p50_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
}

// The main of a benchmark of widgets: on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise, so that the widgets' own work is timed, not an X server's.
inline int runWidgetBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace orv::bench
