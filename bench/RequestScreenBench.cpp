// The request screen while the rider looks for a ride, in the application composed as the program
// composes it (window, root container, panel and request screen), drawn by a host's renderer:
//
// - "ping to pixels": one ping answer of the sandbox applied as the ping controller applies it
//   (parse, every model, the change notifications, the root container's and the screen's
//   reactions), then the host's frame (layout and the redraw of what changed), against the bare
//   parse of the same bytes in the same run; target within 3x. Rounds alternate the answers of
//   consecutive pings, in which the vehicles have moved on.
// - the screen idle (no ping, nothing moving, the pickup callout's spinner stopped): no frame is
//   drawn at all, however long it waits.
// - the screen with only the pickup callout's spinner turning (the ring, or the tracer once an ETA
//   shows): each frame redraws the spinner's own small square, never the screen.
//
// Counters: frames drawn, the share of the frames that drew, and the share of the screen's pixels
// a drawn frame redrew on average.
//
// The animated frame of the same screen is measured in LookingScreenAnimationBench, a program of
// its own (see LookingScreen.h).

#include "LookingScreen.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Renderer.h"
#include "rider/UI/RQSpinnerView.h"

#include <benchmark/benchmark.h>

namespace {

using platform::Json;
using tavo::bench::FrameCount;
using tavo::bench::LookingScreen;

void BM_PingToPixels(benchmark::State& state)
{
    LookingScreen screen(3, 2, LookingScreen::Pictures::Served);
    std::size_t round = 0;
    FrameCount count;
    auto ours = [&] {
        screen.apply(++round);
        auto frame = screen.renderer().renderFrame();
        count.add(screen.renderer(), frame);
        benchmark::DoNotOptimize(frame);
    };
    std::size_t anchorRound = 0;
    auto anchor = [&] { benchmark::DoNotOptimize(Json::parse(screen.answers()[++anchorRound % 2])); };
    for (auto _ : state)
        ours();
    tavo::bench::countInstructionsWhenAsked(ours, anchor, 20);
    state.counters["answer_bytes"] = static_cast<double>(screen.answers().front().size());
    count.report(state);
    tavo::bench::reportRatio(state, ours, anchor, 50, tavo::bench::Target::ratioAtMost(3));
}

// What an idle frame costs the host: looking whether anything changed, and drawing nothing.
void BM_LookingScreenIdleFrame(benchmark::State& state)
{
    LookingScreen screen(20, 1);
    screen.calloutSpinner().stopAnimating();
    screen.frame();
    FrameCount count;
    for (auto _ : state)
        count.add(screen.renderer(), screen.frame());
    if (count.drawn > 0)
        state.SkipWithError("the idle screen drew a frame");
    count.report(state);
    state.SetLabel("target: no frame drawn");
}
BENCHMARK(BM_LookingScreenIdleFrame)->Unit(benchmark::kMicrosecond);

// The callout's spinner turning alone: a frame redraws its square, a sliver of the screen.
void BM_LookingScreenSpinnerFrame(benchmark::State& state)
{
    // The spinner's 30 by 30 points turned (their box at 45 degrees is 43 by 43), with points to
    // spare, of the 375 by 667 screen.
    constexpr double kSpinnerShare = 46.0 * 46.0 / (375.0 * 667.0);
    LookingScreen screen(20, 1);
    screen.calloutSpinner().startAnimating();
    screen.frame();
    FrameCount count;
    for (auto _ : state)
        count.add(screen.renderer(), screen.frame());
    count.report(state);
    if (count.drawn < count.frames)
        state.SkipWithError("the spinner did not turn in every frame");
    else if (count.full > 0 || count.pixels / static_cast<double>(count.drawn) > kSpinnerShare)
        state.SkipWithError("a spinner frame redrew more than the spinner");
    state.SetLabel("target: the spinner's square alone");
}
BENCHMARK(BM_LookingScreenSpinnerFrame)->Unit(benchmark::kMicrosecond);

// Last: its screen loads the answers' pictures, which stay in the shared state of the process,
// where a screen composed after it would meet them; the screens above are measured without.
BENCHMARK(BM_PingToPixels)->Unit(benchmark::kMicrosecond);

} // namespace
