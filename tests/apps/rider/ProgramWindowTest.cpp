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

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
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

// The program in a window of `server` against its own sandbox, on the data directory "data" of
// the new `directory`, writing each root screen to "shots" there, with `arguments`; its exit status.
std::optional<int> runInWindow(const XvfbServer& server, const std::filesystem::path& directory,
    const std::vector<std::string>& arguments)
{
    std::filesystem::remove_all(directory);
    // Without a session bus, so that the token is kept in the data directory only.
    std::vector<std::string> command { "/usr/bin/env", "-u", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY=" + server.display(),
        "SDL_VIDEODRIVER=x11", TAVO_RIDER_PROGRAM, "--data-dir", (directory / "data").string(), "--root-snapshots",
        (directory / "shots").string() };
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildProcess program(command);
    return program.wait(std::chrono::seconds(240));
}

TEST(ProgramWindowTest, OpensAtTheSplashAndShowsTheRequestScreenAfterTheFirstPing)
{
    auto server = XvfbServer::start();
    if (!server)
        GTEST_SKIP() << "Xvfb is not installed";
    auto directory = std::filesystem::temp_directory_path() / ("tavo-program-window-" + std::to_string(::getpid()));
    auto shots = directory / "shots";
    ASSERT_EQ(runInWindow(*server, directory, { "--token", "window-rider", "--frames", "240" }), 0);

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

// A new data directory holds no token: the window shows the welcome screen, with its video, its
// logo and the choices, and never the request screen.
TEST(ProgramWindowTest, ANewDataDirectoryOpensAtTheWelcomeScreen)
{
    auto server = XvfbServer::start();
    if (!server)
        GTEST_SKIP() << "Xvfb is not installed";
    auto directory = std::filesystem::temp_directory_path() / ("tavo-program-welcome-" + std::to_string(::getpid()));
    auto shots = directory / "shots";
    const auto last = directory / "last.png";
    ASSERT_EQ(runInWindow(*server, directory, { "--frames", "600", "--snapshot", last.string() }), 0);

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(shots))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    ASSERT_FALSE(names.empty());
    EXPECT_TRUE(names.back().ends_with("-welcome.png")) << testing::PrintToString(names);
    EXPECT_TRUE(std::ranges::none_of(names, [](const std::string& name) { return name.ends_with("-panel.png"); }))
        << testing::PrintToString(names);
    // Settled, at the last frame: the video's frame lights the upper screen, where the bare
    // background is near black.
    auto welcome = platform::Image::fromFile(last);
    ASSERT_TRUE(welcome);
    double light = 0;
    int samples = 0;
    for (int x = 0; x < welcome->pixelWidth(); x += 4, ++samples)
        light += welcome->pixelColor(x, welcome->pixelHeight() / 10).b;
    EXPECT_GT(light / samples, 0.15);

    auto review = std::filesystem::current_path() / "program-window";
    std::filesystem::create_directories(review);
    std::filesystem::copy_file(shots / names.back(), review / "welcome-intro.png", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(last, review / "welcome.png", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(directory);
}

} // namespace
} // namespace tavo::test
