// One animated frame of the map engine: 20 vehicle markers gliding along their streets over a
// route line, redrawn where they moved, against a full redraw of the same scene in the same run.

#include "BenchSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/map/MapView.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace {

using namespace platform;
using namespace platform::map;

// Times one animated frame of a map, redrawn where its markers moved, against the same frame
// redrawn whole. The constructor builds the scene and draws it once; after that each frame is
// advance(), which starts a new glide when one is due and moves the clock on, then renderFrame().
// Both sides share one scene, so its clock and frame counter run on from one to the other.
struct Scene {
    std::shared_ptr<MapView> map;
    std::vector<std::shared_ptr<Marker>> vehicles;
    ManualClock* clock { nullptr };
    int frame { 0 };

    Scene()
    {
        // The clock is manual, so the glides move only by what advance() adds, however long a
        // frame takes to draw.
        clock = &Clock::useManualForTesting();
        Screen::main().setSize(Screen::kSize375x667);
        Screen::main().setScale(2);
        map = MapView::create({ 0, 0, 375, 667 });
        const Coordinate2D centre { 52.52, 13.405 };
        map->camera().moveTo({ centre, 15 });
        const Projection projection = map->projection();
        std::vector<Coordinate2D> route;
        for (int i = 0; i <= 40; ++i)
            route.push_back(projection.coordinateForPoint({ 40 + 7.0 * i, 600 - 13.0 * i - 20 * std::sin(i / 4.0) }));
        auto line = PolylineOverlay::create(Polyline(route));
        line->setSpans({ { LineStyle::solid(Color::fromHex(0x7A7A7A)), 15 },
            { LineStyle::gradient(Color::fromHex(0x7A7A7A), Color::fromHex(0x1FBAD6)), 5 } });
        map->addPolyline(line);
        auto icon = Image::draw({ 24, 24 }, 2, [](Context& context) {
            context.fillRect({ 4, 2, 16, 20 }, Color::fromHex(0x222222));
        });
        for (int i = 0; i < 20; ++i) {
            auto car = Marker::create(projection.coordinateForPoint({ 30.0 + 16 * i, 40.0 + 29 * i }));
            car->setIcon(icon);
            car->setGroundAnchor({ 0.5, 0.5 });
            map->addMarker(car);
            vehicles.push_back(car);
        }
        map->renderFrame();
    }

    // Each vehicle takes a 0.5-s step along its street; the frame shows them 16 ms on.
    void advance()
    {
        // Thirty frames of 16.667 ms make 500.01 ms, so a 500 ms glide has run out before the next
        // one starts.
        if (frame % 30 == 0) {
            const Projection projection = map->projection();
            // Frames 0 to 29 take the first car from (30, 40) to (42, 46) and frames 30 to 59
            // bring it back, so the cars stay in view however many iterations run.
            const double dx = (frame / 30) % 2 == 0 ? 12 : -12;
            for (auto& car : vehicles) {
                const Point at = projection.pointForCoordinate(car->position());
                car->animatePosition(projection.coordinateForPoint({ at.x + dx, at.y + dx / 2 }),
                    std::chrono::milliseconds(500), TimingFunction::linear());
            }
        }
        ++frame;
        clock->advance(std::chrono::microseconds(16667));
    }
};

void BM_MapAnimatedFrame(benchmark::State& state)
{
    Scene scene;
    auto ours = [&] {
        scene.advance();
        benchmark::DoNotOptimize(scene.map->renderFrame());
    };
    // Takes the same step as ours, so that the two differ only by the invalidate().
    auto anchor = [&] {
        scene.advance();
        scene.map->invalidate();
        benchmark::DoNotOptimize(scene.map->renderFrame());
    };
    for (auto _ : state)
        ours();
    tavo::bench::countInstructionsWhenAsked(ours, anchor, 20);
    tavo::bench::reportRatio(state, ours, anchor, 20, tavo::bench::Target::timeAtMost(std::chrono::milliseconds(4)));
}
BENCHMARK(BM_MapAnimatedFrame)->Unit(benchmark::kMillisecond);

} // namespace
