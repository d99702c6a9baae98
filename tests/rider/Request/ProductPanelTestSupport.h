#pragma once

// What the product panel's tests share: plain modules of a chosen height, drags of a finger on a
// window with the manual clock between its steps, and a slider's thumb slid by a finger.

#include "support/Taps.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <chrono>
#include <memory>
#include <vector>

namespace tavo::test {

// A module's view: as wide as it is asked, as high as it was made.
class PanelModuleView final : public platform::View {
public:
    explicit PanelModuleView(double height)
        : View(platform::Rect { 0, 0, 375, height })
        , m_height(height)
    {
        setBackgroundColor(platform::Color::white());
    }
    platform::Size sizeThatFits(platform::Size size) const override { return { size.width, m_height }; }

private:
    double m_height;
};

inline std::shared_ptr<platform::ViewController> panelModule(double height)
{
    auto module = std::make_shared<platform::ViewController>();
    module->setView(std::make_shared<PanelModuleView>(height));
    return module;
}

// A finger put down at `from`, moved by `by` in five even steps 16 ms apart and lifted (or
// cancelled, or left down); `settle` first holds it still long enough for its speed to fall to 0.
inline void dragOnWindow(platform::Window& window, platform::ManualClock& clock, platform::Point from, platform::Point by,
    platform::TouchPhase end = platform::TouchPhase::Ended, bool settle = false)
{
    using namespace std::chrono_literals;
    window.sendTouch(0, platform::TouchPhase::Began, from);
    platform::Point at = from;
    for (int step = 1; step <= 5; ++step) {
        clock.advance(16ms);
        at = { from.x + by.x * step / 5, from.y + by.y * step / 5 };
        window.sendTouch(0, platform::TouchPhase::Moved, at);
    }
    if (settle) {
        clock.advance(400ms);
        window.sendTouch(0, platform::TouchPhase::Moved, at);
    }
    if (end != platform::TouchPhase::Moved)
        window.sendTouch(0, end, at);
}

// The centre of `slider`'s thumb at `value`, in the slider's coordinates.
inline platform::Point thumbCentreAt(const platform::Slider& slider, double value)
{
    const auto bounds = slider.bounds();
    const auto thumb = slider.thumbRectForBounds(bounds, slider.trackRectForBounds(bounds), value);
    return { thumb.midX(), thumb.midY() };
}

// The rider's finger takes `slider`'s thumb where it rests, slides it to where each of `values`
// puts it and lifts it at the last, 16 ms a move.
inline testing::AssertionResult slideThumb(
    const platform::Slider& slider, platform::ManualClock& clock, const std::vector<double>& values)
{
    std::vector<platform::Point> path { thumbCentreAt(slider, slider.value()) };
    for (const double value : values)
        path.push_back(thumbCentreAt(slider, value));
    return drag(slider, path, [&clock] { clock.advance(std::chrono::milliseconds(16)); });
}

} // namespace tavo::test
