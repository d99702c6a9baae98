// The request screen while the rider looks for a ride, in the application composed as the program
// composes it: an animated frame with 20 vehicles of the chosen product moving, their pictures
// drawn. Only the changed regions are redrawn, under 4 ms; against a full redraw of the same frame.
// A program of its own, so that its screen is the first with pictures (see LookingScreen.h).
//
// Counters: frames drawn, the share of the frames that drew, and the share of the screen's pixels
// a drawn frame redrew on average.

#include "LookingScreen.h"

#include "platform/ui/Renderer.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using tavo::bench::FrameCount;
using tavo::bench::LookingScreen;

void BM_LookingScreenAnimatedFrame(benchmark::State& state)
{
    LookingScreen screen(20, 1, LookingScreen::Pictures::Served);
    screen.startPinging();
    // The first answer comes at once, and its new cars can move the camera, which redraws the map
    // whole: that move runs out untimed.
    for (int i = 0; i < 60; ++i)
        screen.frame();
    FrameCount count;
    auto ours = [&] {
        auto frame = screen.frame();
        count.add(screen.renderer(), frame);
        benchmark::DoNotOptimize(frame);
    };
    auto anchor = [&] {
        screen.renderer().invalidate();
        benchmark::DoNotOptimize(screen.frame());
    };
    for (auto _ : state)
        ours();
    if (count.full > 0)
        state.SkipWithError("an animated frame redrew the whole screen");
    count.report(state);
    tavo::bench::countInstructionsWhenAsked(ours, anchor, 20);
    tavo::bench::reportRatio(state, ours, anchor, 20, tavo::bench::Target::timeAtMost(std::chrono::milliseconds(4)));
}

BENCHMARK(BM_LookingScreenAnimatedFrame)->Unit(benchmark::kMillisecond);

} // namespace
