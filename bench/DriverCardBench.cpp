// One animated frame of the driver card's picture strip turning between the photo and the vehicle
// picture, drawn by a kept renderer, against a full redraw of the same screen: the waiting screen
// with a map-like ground, streets, vehicle markers, a title bar and the card. Only the strip's
// region should be drawn again.

#include "BenchSupport.h"

#include "rider/Models/RQDriver.h"
#include "rider/Models/RQVehicle.h"
#include "rider/Models/RQVehicleType.h"
#include "rider/Models/RQImage.h"
#include "rider/Trip/RQDriverView.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/foundation/Json.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

#include <chrono>
#include <memory>

namespace {

using namespace platform;

// The ellipse for the shoulders spans y 62 to 102 on a 76-point picture, so only its top 14 points
// show.
std::shared_ptr<Image> face()
{
    return Image::draw({ 76, 76 }, 2, [](Context& context) {
        context.fillRect({ 0, 0, 76, 76 }, Color::rgb(0.93, 0.80, 0.62));
        context.fill(Path::ellipse({ 8, 62, 60, 40 }), Color::rgb(0.20, 0.36, 0.58));
        context.fill(Path::circle({ 38, 34 }, 18), Color::rgb(0.80, 0.60, 0.45));
    });
}

// The cabin (y 10 to 26) overlaps the body (y 22 to 38) by four points, so the two read as one
// shape. The wheels are drawn last, centred on the body's lower edge.
std::shared_ptr<Image> car()
{
    return Image::draw({ 84, 50 }, 2, [](Context& context) {
        context.fill(Path::roundedRect({ 4, 22, 76, 16 }, 5), Color::rgb(0.72, 0.12, 0.16));
        context.fill(Path::roundedRect({ 20, 10, 42, 16 }, 6), Color::rgb(0.72, 0.12, 0.16));
        context.fill(Path::circle({ 20, 38 }, 7), Color::rgb(0.12, 0.12, 0.12));
        context.fill(Path::circle({ 64, 38 }, 7), Color::rgb(0.12, 0.12, 0.12));
    });
}

struct WaitingScreen {
    std::shared_ptr<Window> window;
    std::shared_ptr<rider::RQDriverView> card;
};

// Builds the screen from back to front, since later subviews cover earlier ones: ground, streets,
// markers, bar, card. The frames are fixed numbers for a 375x667 screen, so the caller sets that
// size first.
WaitingScreen makeScreen()
{
    WaitingScreen screen;
    screen.window = Window::create();
    screen.window->setBackgroundColor(Color::rgb(0.91, 0.90, 0.87));
    // Streets and blocks.
    for (int i = 0; i < 12; ++i) {
        auto street = View::create({ 0, 90.0 + i * 48, 375, 10 });
        street->setBackgroundColor(Color::white());
        screen.window->addSubview(street);
        // Avenues start under the 64-point bar and reach the bottom edge (64 + 603 = 667). The
        // last begins at x = 20 + 11 * 31 = 361 and ends at 369, still on screen.
        auto avenue = View::create({ 20.0 + i * 31, 64, 8, 603 });
        avenue->setBackgroundColor(Color::rgb(0.98, 0.95, 0.80));
        screen.window->addSubview(avenue);
    }
    // Vehicle markers with a shadow.
    for (int i = 0; i < 10; ++i) {
        // The remainders scatter the markers without random numbers, so every run draws the same
        // picture. For i = 5, x is 30 + 335 % 320 = 45 and y is 200 + 565 % 420 = 345.
        auto marker = View::create({ 30.0 + (i * 67) % 320, 200.0 + (i * 113) % 420, 18, 18 });
        marker->setBackgroundColor(Color::rgb(0.15, 0.15, 0.18));
        // Half of the 18-point side, which makes the square a circle.
        marker->layer()->setCornerRadius(9);
        marker->layer()->setShadowOpacity(0.3);
        marker->layer()->setShadowRadius(2);
        screen.window->addSubview(marker);
    }
    auto bar = View::create({ 0, 0, 375, 64 });
    bar->setBackgroundColor(Color::white());
    auto title = Label::create({ 0, 28, 375, 24 });
    title->setText("YOUR DRIVER IS ON THE WAY");
    title->setFont(rider::RQFont::narrowMedium15());
    title->setTextAlignment(TextAlignment::Center);
    bar->addSubview(title);
    screen.window->addSubview(bar);

    screen.card = rider::RQDriverView::create({ 0, 64, 375, 0 });
    rider::RQDriverViewPictureLoaders loaders;
    // The loaders ignore what they are asked for and deliver a drawn picture before returning, so
    // no download or wait enters the benchmark. They are set before updateWithDriver so that loads
    // started by that call come here.
    loaders.loadPhoto = [](const std::string&, rider::RQDriverViewPictureLoaders::Delivery deliver) { deliver(face(), {}); };
    loaders.loadVehiclePicture = [](const rider::RQVehicle&, rider::RQDriverViewPictureLoaders::Delivery deliver) { deliver(car(), {}); };
    loaders.loadProductIcon = [](std::int64_t, rider::RQDriverViewPictureLoaders::Delivery deliver) { deliver(car(), {}); };
    screen.card->setPictureLoaders(loaders);
    auto driver = std::make_shared<rider::RQDriver>();
    driver->setName("Ann");
    driver->setRating(platform::Json(4.9));
    driver->setPictureURL("https://pictures.test/ann.png");
    auto vehicle = std::make_shared<rider::RQVehicle>();
    auto type = std::make_shared<rider::RQVehicleType>();
    type->setMake("Toyota");
    type->setModel("Prius");
    vehicle->setType(type);
    vehicle->setLicensePlate("ab123");
    vehicle->setVehicleViewID(8);
    auto picture = std::make_shared<rider::RQImage>();
    picture->setURL("https://pictures.test/car.png");
    vehicle->setPictureImages(rider::RQVehicle::Images { picture });
    screen.card->updateWithDriver(driver, vehicle, false, false);
    screen.window->addSubview(screen.card);
    screen.window->makeKeyAndVisible();
    return screen;
}

void BM_DriverCardStripFrame(benchmark::State& state)
{
    Screen::main().setSize(Screen::kSize375x667);
    Screen::main().setScale(2);
    auto screen = makeScreen();
    Renderer renderer;
    renderer.renderFrame(); // The screen as it stands, with its caches warm.

    // The strip turns to the vehicle picture and back for ever, as taps on it make it do.
    AnimationOptions options;
    // Without repeating, the movement would end after one pass and later frames would time a strip
    // at rest.
    options.repeat = true;
    options.autoreverse = true;
    auto strip = screen.card->picturesScrollView();
    Animation::animate(std::chrono::milliseconds(500), std::chrono::seconds(0), options,
        [&] { strip->setContentOffset({ 0, 0 }); });

    auto ours = [&] { benchmark::DoNotOptimize(renderer.renderFrame()); };
    // The anchor is the same renderer on the same screen, with everything marked for redrawing
    // first. The ratio therefore shows what drawing only the changed region saves.
    auto fullRedraw = [&] {
        renderer.invalidate();
        benchmark::DoNotOptimize(renderer.renderFrame());
    };
    for (auto _ : state)
        ours();
    // Read before reportRatio, while the last frame drawn is still one of the strip's; the count
    // covers the latest frame only.
    state.counters["layers_drawn"] = static_cast<double>(renderer.layersDrawnInLastFrame());
    // The target is a time, so the label judges ours_ns alone: 3 ms meets it whatever the ratio.
    // Each side draws five rounds of 20 frames, the full redraws first.
    tavo::bench::reportRatio(state, ours, fullRedraw, 20, tavo::bench::Target::timeAtMost(std::chrono::milliseconds(4)));
    // reportRatio ends on strip frames, so one more full redraw is needed before its layer count
    // can be read.
    fullRedraw();
    state.counters["layers_drawn_full"] = static_cast<double>(renderer.layersDrawnInLastFrame());
}
BENCHMARK(BM_DriverCardStripFrame)->Unit(benchmark::kMillisecond);

} // namespace
