#pragma once

// Every benchmark reports its cost as a ratio against an anchor (the bare library doing the same
// work), both measured in the same run, since absolute times differ from machine to machine.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cstdint>

namespace tavo::bench {

// Nanoseconds per call of `body`, the median of five rounds of `iterations` calls.
template <class F>
double nanosecondsPerCall(F&& body, std::int64_t iterations)
{
    double rounds[5];
    for (double& r : rounds) {
        auto start = std::chrono::steady_clock::now();
        for (std::int64_t i = 0; i < iterations; ++i)
            body();
        r = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / double(iterations);
    }
    std::sort(std::begin(rounds), std::end(rounds));
    return rounds[2];
}

// Measures `ours` and `anchor` side by side and sets the counters "anchor_ns" and
// "ratio_vs_anchor" (ours divided by anchor: 1.2 means 20% slower than the bare library).
template <class Ours, class Anchor>
void reportRatio(benchmark::State& state, Ours&& ours, Anchor&& anchor, std::int64_t iterations)
{
    double anchorNs = nanosecondsPerCall(anchor, iterations);
    double oursNs = nanosecondsPerCall(ours, iterations);
    state.counters["anchor_ns"] = anchorNs;
    state.counters["ours_ns"] = oursNs;
    state.counters["ratio_vs_anchor"] = oursNs / anchorNs;
}

} // namespace tavo::bench
