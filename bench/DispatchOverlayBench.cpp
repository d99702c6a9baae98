// The dispatching overlay over a request-like screen (a map of streets and blocks with vehicles,
// the address bar and the product strip), drawn by a host's kept renderer at 375x667, scale 2.
//
// - one animated frame while the progress bar sweeps: only the strip that moves is redrawn;
//   target under 4 ms, against a full redraw of the same screen in the same run;
// - one animated frame while the rider holds the cancel button and the grid grows over the
//   screen: the growing circle is redrawn, which reaches the whole screen by the end; reported
//   against the same full redraw, with no target of its own.
//
// The clock is the manual one, advanced by one frame (60 Hz) before each frame is drawn.

#include "BenchSupport.h"
#include "RequestBackdrop.h"

#include "rider/Request/RQDispatchOverlayView.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>

namespace {

using namespace platform;

constexpr auto kFrame = std::chrono::microseconds(16667);

struct Screen {
    std::shared_ptr<Window> window;
    std::shared_ptr<rider::RQDispatchOverlayView> overlay;
};

// A map of blocks and streets, twenty vehicles, the address bar and the product strip, with the
// overlay over them all, as the request screen shows while dispatching.
Screen makeScreen(ManualClock& clock)
{
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
    platform::Screen::main().setScale(2);
    Screen screen;
    screen.window = Window::create();
    tavo::bench::addRequestBackdrop(*screen.window);

    auto strip = View::create({ 0, 587, 375, 80 });
    strip->setBackgroundColor(Color::white());
    for (int i = 0; i < 4; ++i) {
        auto product = Label::create({ 10.0 + i * 90, 50, 80, 20 });
        product->setFont(rider::RQFont::book12());
        product->setTextAlignment(TextAlignment::Center);
        product->setText("PRODUCT " + std::to_string(i + 1));
        strip->addSubview(product);
    }
    screen.window->addSubview(strip);

    screen.overlay = rider::RQDispatchOverlayView::create(screen.window->bounds());
    screen.window->addSubview(screen.overlay);
    screen.window->makeKeyAndVisible();
    screen.overlay->startAnimating();
    clock.advance(kFrame);
    return screen;
}

void BM_DispatchOverlaySweepFrame(benchmark::State& state)
{
    auto& clock = Clock::useManualForTesting();
    auto screen = makeScreen(clock);
    Renderer renderer;
    renderer.renderFrame();
    std::size_t damagedPixels = 0;
    auto frame = [&] {
        clock.advance(kFrame);
        damagedPixels = tavo::bench::drawFrameCountingDamage(renderer);
    };
    tavo::bench::measureAgainstFullRedraw(state, renderer, frame, tavo::bench::Target::timeAtMost(std::chrono::milliseconds(4)));
    state.counters["damaged_px"] = static_cast<double>(damagedPixels);
    screen.window.reset();
    RunLoop::main().resetForTesting();
    Clock::useRealClock();
}
BENCHMARK(BM_DispatchOverlaySweepFrame)->Unit(benchmark::kMillisecond);

void BM_DispatchOverlayHoldFrame(benchmark::State& state)
{
    auto& clock = Clock::useManualForTesting();
    auto screen = makeScreen(clock);
    Renderer renderer;
    renderer.renderFrame();
    const auto button = screen.overlay->cancelButton()->center();
    // The hold starts again each time the grid has covered the screen, so every frame measured
    // is one of a growing grid.
    auto elapsed = std::chrono::microseconds(0);
    auto frame = [&] {
        if (elapsed == std::chrono::microseconds(0) || elapsed > std::chrono::milliseconds(900)) {
            screen.window->sendTouch(0, TouchPhase::Ended, button);
            clock.advance(std::chrono::seconds(1));
            screen.window->sendTouch(0, TouchPhase::Began, button);
            clock.advance(rider::RQCancelHole::kHoldDelay);
            elapsed = std::chrono::milliseconds(150);
        }
        clock.advance(kFrame);
        elapsed += kFrame;
        benchmark::DoNotOptimize(renderer.renderFrame());
    };
    tavo::bench::measureAgainstFullRedraw(state, renderer, frame, tavo::bench::Target::none("the growing grid uncovers the screen"));
    screen.window.reset();
    RunLoop::main().resetForTesting();
    Clock::useRealClock();
}
BENCHMARK(BM_DispatchOverlayHoldFrame)->Unit(benchmark::kMillisecond);

} // namespace
