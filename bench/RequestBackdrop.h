#pragma once

// What the request screen's benchmarks share: the screen they draw under the view they measure (a
// map of blocks and streets with twenty vehicles, and the address bar, at 375x667), and the
// measure of an animated frame against a full redraw of the same screen.

#include "BenchSupport.h"

#include "rider/UI/RQFont.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"

namespace tavo::bench {

inline void addRequestBackdrop(platform::View& into)
{
    using namespace platform;
    auto map = View::create(into.bounds());
    map->setBackgroundColor(Color::rgb(0.91, 0.90, 0.87));
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < 6; ++column) {
            auto block = View::create({ 6.0 + column * 62, 4.0 + row * 56, 54, 48 });
            block->setBackgroundColor(Color::rgb(0.86, 0.85, 0.80));
            block->layer()->setCornerRadius(3);
            map->addSubview(block);
        }
    }
    for (int i = 0; i < 20; ++i) {
        auto car = ImageView::create(Image::named("map_pin"));
        car->setFrame({ 20.0 + (i * 53) % 330, 90.0 + (i * 97) % 480, 18, 18 });
        map->addSubview(car);
    }
    into.addSubview(map);

    auto address = View::create({ 10, 74, 355, 44 });
    address->setBackgroundColor(Color::white());
    address->layer()->setShadowOpacity(0.3);
    address->layer()->setShadowRadius(2);
    auto pickup = Label::create({ 12, 0, 331, 44 });
    pickup->setFont(rider::RQFont::book16());
    pickup->setText("1455 Market Street");
    address->addSubview(pickup);
    into.addSubview(address);
}

// Draws the next frame of a kept renderer; the number of pixels it drew again.
inline std::size_t drawFrameCountingDamage(platform::Renderer& renderer)
{
    auto drawn = renderer.renderFrame();
    std::size_t damaged = 0;
    for (const auto& r : drawn.damage)
        damaged += static_cast<std::size_t>(r.width() * r.height());
    benchmark::DoNotOptimize(drawn);
    return damaged;
}

// Times `frame` (one animated frame of a kept renderer) and reports it against a full redraw of the
// same screen by the same renderer, with the layers the last frame drew.
template <class Frame>
void measureAgainstFullRedraw(benchmark::State& state, platform::Renderer& renderer, Frame&& frame, const Target& target)
{
    auto full = [&] {
        renderer.invalidate();
        benchmark::DoNotOptimize(renderer.renderFrame());
    };
    for (auto _ : state)
        frame();
    state.counters["layers_drawn"] = static_cast<double>(renderer.layersDrawnInLastFrame());
    reportRatio(state, frame, full, 60, target);
}

} // namespace tavo::bench
