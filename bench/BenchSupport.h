#pragma once

// Every benchmark reports its cost as a ratio against an anchor (the bare library doing the same
// work), both measured in the same run, since absolute times differ from machine to machine. The
// target the design sets for the path is reported on the same line, with whether this run met it.

#include "platform/foundation/Paths.h"

#include <benchmark/benchmark.h>
#include <stdlib.h> // mkdtemp
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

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

// The value at fraction `at` (0 to 1) of `values`, sorted.
inline double quantile(std::vector<double> values, double at)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(at * static_cast<double>(values.size() - 1) + 0.5)];
}

// Clocks for interleaved blocks, in nanoseconds: the wall clock, for paths that mostly wait, and
// the processor time of the calling thread, which a busy machine's other processes do not count.
inline double wallNanoseconds()
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
inline double threadNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// Times N sides in `blocks` blocks taken in turn, the sides of each block in a rotating order so
// that neither the machine's load nor its drift over the run favours one side, each side making
// `callsPerBlock` calls timed by `clock`. Returns, per side, the nanoseconds per call of each block,
// block by block, so that each side's block can be compared with the others' blocks beside it.
template <std::size_t N>
std::array<std::vector<double>, N> timeInterleavedBlocks(
    int blocks, int callsPerBlock, double (*clock)(), const std::array<std::function<void()>, N>& sides)
{
    std::array<std::vector<double>, N> perCall;
    for (int block = 0; block < blocks; ++block) {
        for (std::size_t turn = 0; turn < N; ++turn) {
            const std::size_t side = (static_cast<std::size_t>(block) + turn) % N;
            const double start = clock();
            for (int i = 0; i < callsPerBlock; ++i)
                sides[side]();
            perCall[side].push_back((clock() - start) / callsPerBlock);
        }
    }
    return perCall;
}

// The ratios of `ours` to `anchor`, block by block.
inline std::vector<double> blockRatios(const std::vector<double>& ours, const std::vector<double>& anchor)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size() && i < anchor.size(); ++i)
        ratios.push_back(ours[i] / anchor[i]);
    return ratios;
}

// What a path must achieve: at most a ratio against its anchor, at most a time per call of ours
// (where the design sets an absolute bound), or nothing measurable (`note` says what is asked).
struct Target {
    enum class Kind { Ratio, Time, None };
    Kind kind { Kind::None };
    double limit { 0 }; // The ratio, or nanoseconds.
    const char* note { "none set" };

    static constexpr Target ratioAtMost(double ratio) { return { Kind::Ratio, ratio, nullptr }; }
    static constexpr Target timeAtMost(std::chrono::nanoseconds time)
    {
        return { Kind::Time, static_cast<double>(time.count()), nullptr };
    }
    static constexpr Target none(const char* note = "none set") { return { Kind::None, 0, note }; }
};

// The label beside the counters: the target and whether `oursNs` / `ratio` met it.
inline std::string describeTarget(const Target& target, double oursNs, double ratio)
{
    char text[128];
    switch (target.kind) {
    case Target::Kind::Ratio:
        std::snprintf(text, sizeof text, "target: ratio <= %.2f (%s)", target.limit,
            ratio <= target.limit ? "met" : "MISSED");
        break;
    case Target::Kind::Time:
        std::snprintf(text, sizeof text, "target: ours <= %.3g ms (%s)", target.limit / 1e6,
            oursNs <= target.limit ? "met" : "MISSED");
        break;
    case Target::Kind::None:
        std::snprintf(text, sizeof text, "target: %s", target.note);
        break;
    }
    return text;
}

// Measures `ours` and `anchor` side by side and sets the counters "anchor_ns", "ours_ns" and
// "ratio_vs_anchor" (ours divided by anchor: 1.2 means 20% slower than the bare library), the
// counter "target_ratio" or "target_ns" where the target is one, and the target as the label.
template <class Ours, class Anchor>
void reportRatio(
    benchmark::State& state, Ours&& ours, Anchor&& anchor, std::int64_t iterations, const Target& target)
{
    double anchorNs = nanosecondsPerCall(anchor, iterations);
    double oursNs = nanosecondsPerCall(ours, iterations);
    double ratio = oursNs / anchorNs;
    state.counters["anchor_ns"] = anchorNs;
    state.counters["ours_ns"] = oursNs;
    state.counters["ratio_vs_anchor"] = ratio;
    if (target.kind == Target::Kind::Ratio)
        state.counters["target_ratio"] = target.limit;
    if (target.kind == Target::Kind::Time)
        state.counters["target_ns"] = target.limit;
    state.SetLabel(describeTarget(target, oursNs, ratio));
}

// Instruction counts, which stay put where times wander with the machine's load. Under
//   valgrind --tool=callgrind --instr-atstart=no <benchmark> --benchmark_min_time=0
// with TAVO_CALLGRIND_PHASE=ours (or anchor), counts `rounds` calls of that side only; without the
// variable does nothing. The library calls a benchmark again and again while it settles the number
// of iterations, and each call counts its rounds anew: without --benchmark_min_time=0 the total
// holds as many sets of rounds as the timing happened to need, on each side its own number.
template <class Ours, class Anchor>
void countInstructionsWhenAsked(Ours&& ours, Anchor&& anchor, int rounds)
{
    const char* phase = std::getenv("TAVO_CALLGRIND_PHASE");
    if (!phase)
        return;
    const bool countOurs = std::string(phase) == "ours";
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < rounds; ++i)
        countOurs ? ours() : anchor();
    CALLGRIND_STOP_INSTRUMENTATION;
}

// The program's files go to a folder of their own, removed at the end.
class TemporaryDataDirectory {
public:
    TemporaryDataDirectory()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tavo-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            throw std::runtime_error("no temporary directory");
        m_path = tmpl;
        platform::setDataDirectory(m_path);
    }
    ~TemporaryDataDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

private:
    std::filesystem::path m_path;
};

} // namespace tavo::bench
