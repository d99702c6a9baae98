// The product panel of the request screen over a request-like screen (a map of streets and blocks
// with vehicles and the address bar), drawn by a host's kept renderer at 375x667, scale 2, while
// the panel springs open from the slider to the fare comparison and back: one animated frame
// redraws only the panel that moves; target under 4 ms, against a full redraw of the same screen
// in the same run.
//
// The clock is the manual one, advanced by one frame (60 Hz) before each frame is drawn.

#include "BenchSupport.h"
#include "RequestBackdrop.h"

#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Request/RQProductViewConfigurer.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <memory>

namespace {

using namespace platform;

constexpr auto kPanelFrame = std::chrono::microseconds(16667);

const char* const kPanelBenchCity = R"({
    "vehicleViewsOrder": [8, 11, 9, 3, 12],
    "vehicleViews": {
        "8": {"id": 8, "description": "tavoX", "capacity": 4, "allowFareEstimate": true, "fare": {"minimum": "$5.00"}},
        "11": {"id": 11, "description": "POOL", "capacity": 2, "fare": {"minimum": "$3.50"}},
        "9": {"id": 9, "description": "tavoXL", "capacity": 6, "fare": {"minimum": "$7.50"}},
        "3": {"id": 3, "description": "BLACK", "capacity": 4, "fare": {"minimum": "$15.00"}},
        "12": {"id": 12, "description": "SUV", "capacity": 6, "fare": {"minimum": "$25.00"}}
    }
})";

struct PanelScreen {
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> screen;
    std::shared_ptr<rider::RQProductViewConfigurer> panel;
};

PanelScreen makePanelScreen(ManualClock& clock)
{
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
    platform::Screen::main().setScale(2);
    rider::RQInstallRiderApplicationHooks();
    rider::RQAppConfig::setSharedInstanceProvider([] { return rider::RQAppConfigRider::sharedInstance(); });
    const auto city = Json::parse(kPanelBenchCity);
    rider::RQSharedCityRider()->updateWithPingResponse(&city);

    PanelScreen s;
    s.window = Window::create();
    s.screen = std::make_shared<ViewController>();
    auto root = s.screen->view();
    root->setFrame(s.window->bounds());
    tavo::bench::addRequestBackdrop(*root);
    s.window->addSubview(root);
    s.window->makeKeyAndVisible();

    s.panel = rider::RQProductViewConfigurer::create(s.screen, 1);
    s.panel->updateBottomPanelForVehicleViewsChanged();
    s.panel->setEtaDictionary({ { "8", 3 }, { "11", 5 }, { "9", 4 }, { "3", 6 }, { "12", 8 } });
    clock.advance(std::chrono::seconds(2));
    RunLoop::main().runPending();
    return s;
}

void BM_ProductPanelSnapFrame(benchmark::State& state)
{
    auto& clock = Clock::useManualForTesting();
    auto s = makePanelScreen(clock);
    Renderer renderer;
    renderer.renderFrame();
    // The spring takes a second: it starts again, the other way, each time it has ended, so every
    // frame measured is one of a moving panel.
    auto elapsed = std::chrono::microseconds(0);
    bool open = false;
    std::size_t damagedPixels = 0;
    auto frame = [&] {
        if (elapsed == std::chrono::microseconds(0) || elapsed > std::chrono::milliseconds(900)) {
            clock.advance(std::chrono::milliseconds(200));
            RunLoop::main().runPending();
            renderer.renderFrame();
            open = !open;
            s.panel->setProductViewState(open ? rider::RQRequestScreenProductPanel::kStateAllModules
                                              : rider::RQRequestScreenProductPanel::kStateSelection,
                true);
            elapsed = std::chrono::microseconds(0);
        }
        clock.advance(kPanelFrame);
        elapsed += kPanelFrame;
        damagedPixels = tavo::bench::drawFrameCountingDamage(renderer);
    };
    tavo::bench::measureAgainstFullRedraw(state, renderer, frame, tavo::bench::Target::timeAtMost(std::chrono::milliseconds(4)));
    state.counters["damaged_px"] = static_cast<double>(damagedPixels);
    s.panel.reset();
    s.window.reset();
    s.screen.reset();
    RunLoop::main().resetForTesting();
    SharedInstances::resetAll();
    Clock::useRealClock();
}
BENCHMARK(BM_ProductPanelSnapFrame)->Unit(benchmark::kMillisecond);

} // namespace
