// The program in a real X window (a private Xvfb server) against its own sandbox service, with a
// signed-in sandbox rider: the window opens at the splash screen and switches to the panel once
// the sandbox has answered. The screens it shows are written as PNGs for review.

#include "support/PlatformTest.h"
#include "support/ChildProcess.h"

#include "XvfbServer.h"

#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

TEST(ProgramWindowTest, OpensAtTheSplashAndSwitchesToThePanel)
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

    // Copies for review, next to the build's other outputs.
    auto review = std::filesystem::current_path() / "program-window";
    std::filesystem::create_directories(review);
    for (const char* name : { "01-splash.png", "02-panel.png" })
        std::filesystem::copy_file(shots / name, review / name, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(directory);
}

} // namespace
} // namespace tavo::test
