// The program in a real X window (a private Xvfb server) against its own sandbox service, with a
// signed-in sandbox rider: the window opens at the splash screen and switches to the panel with
// the request screen once the sandbox has answered: its map shows the sandbox's tiles. The screens
// it shows are written as PNGs for review.

#include "support/PlatformTest.h"
#include "support/ChildProcess.h"
#include "support/Programs.h"

#include "XvfbServer.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

// A colour the sandbox paints its tiles with.
bool isTileColour(const platform::Color& colour)
{
    for (std::uint32_t hex : { 0xEFEBE3u, 0xE0DCD4u, 0xC8E6C0u, 0xAAD3EFu }) {
        const auto tile = platform::Color::fromHex(hex);
        if (std::abs(colour.r - tile.r) < 0.02 && std::abs(colour.g - tile.g) < 0.02 && std::abs(colour.b - tile.b) < 0.02)
            return true;
    }
    return false;
}

TEST(ProgramWindowTest, OpensAtTheSplashAndShowsTheRequestScreenAfterTheFirstPing)
{
    auto server = XvfbServer::start();
    if (!server)
        GTEST_SKIP() << "Xvfb is not installed";
    auto directory = std::filesystem::temp_directory_path() / ("tavo-program-window-" + std::to_string(::getpid()));
    std::filesystem::remove_all(directory);
    auto shots = directory / "shots";
    ChildProcess program({ "/usr/bin/env", "DISPLAY=" + server->display(), "SDL_VIDEODRIVER=x11", TAVO_RIDER_PROGRAM,
        "--data-dir", (directory / "data").string(), "--frames", "240", "--root-snapshots", shots.string() });
    ASSERT_EQ(program.wait(std::chrono::seconds(60)), 0);

    auto splash = platform::Image::fromFile(shots / "01-splash.png");
    auto panel = platform::Image::fromFile(shots / "02-panel.png");
    ASSERT_TRUE(splash) << "the window did not open at the splash";
    ASSERT_TRUE(panel) << "the window did not switch to the panel";
    EXPECT_EQ(splash->size(), panel->size());
    EXPECT_NE(splash->pngData(), panel->pngData());
    // The request screen's map, drawn with the sandbox's tiles (land, houses, parks and ponds).
    int tilePixels = 0;
    int samples = 0;
    for (int y = 0; y < panel->pixelHeight(); y += 4) {
        for (int x = 0; x < panel->pixelWidth(); x += 4) {
            ++samples;
            tilePixels += isTileColour(panel->pixelColor(x, y));
        }
    }
    EXPECT_GT(tilePixels, samples / 5) << "the map shows no tiles";

    // Copies for review, next to the build's other outputs.
    auto review = std::filesystem::current_path() / "program-window";
    std::filesystem::create_directories(review);
    for (const char* name : { "01-splash.png", "02-panel.png" })
        std::filesystem::copy_file(shots / name, review / name, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(directory);
}

} // namespace
} // namespace tavo::test
