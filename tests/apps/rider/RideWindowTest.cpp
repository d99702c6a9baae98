// The whole ride in the program's real X window (a private Xvfb server) against the sandbox
// service as its own process: the ride commands on the program's standard input tap the window's
// screens as the rider would (--commands), the test moves the ride on through the sandbox's
// control, and a picture of the window is written at each step for review: into the build folder
// ("ride-window"), and with TAVO_UPDATE_SNAPSHOTS=1 into tests/apps/rider/snapshots/ride-window.

#include "SandboxProcess.h"
#include "WindowRide.h"
#include "ReviewPictures.h"
#include "XvfbServer.h"

#include "support/ChildProcess.h"
#include "support/PlatformTest.h"
#include "support/Programs.h"
#include "support/SourceDir.h"

#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"

#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

constexpr const char* kWindowToken = "window-rider";

class RideWindowTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        m_server = XvfbServer::start();
        if (!m_server)
            GTEST_SKIP() << "Xvfb is not installed";
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        auto sandbox = SandboxProcess::start(kWindowToken);
        ASSERT_TRUE(sandbox);
        m_sandbox = std::move(sandbox->process);
        m_url = sandbox->url;
        m_control = std::make_unique<httplib::Client>(m_url);
        // Pings a second apart, so that the ride moves on quickly on the real clock.
        control("/sandbox/ping-interval?ms=1000");
        control(std::string("/sandbox/organisation-profile?token=") + kWindowToken + "&name=" + kRideOrganisation);
    }

    platform::Json control(const std::string& pathAndQuery)
    {
        auto result = m_control->Post(pathAndQuery, "", "text/plain");
        return result ? platform::Json::parse(result->body, nullptr, false) : platform::Json();
    }

    // The window's next frame as the step's picture.
    void snapshot(const std::string& name)
    {
        const auto path = m_shots / (name + ".png");
        ASSERT_TRUE(m_program->writeLine("snapshot " + path.string()));
        ASSERT_TRUE(m_program->waitForLine([&](const std::string& line) { return line.starts_with("snapshot " + path.string()); }))
            << name;
        auto image = platform::Image::fromFile(path);
        ASSERT_TRUE(image) << name;
        // Drawn at the window's own pixel density: a pixel per point on a plain X display.
        EXPECT_EQ(image->pixelWidth(), 375) << name;
        m_written.push_back(path);
    }

    std::unique_ptr<XvfbServer> m_server;
    std::unique_ptr<ChildProcess> m_sandbox;
    std::string m_url;
    std::unique_ptr<httplib::Client> m_control;
    std::unique_ptr<ChildProcess> m_program;
    std::filesystem::path m_shots;
    std::vector<std::filesystem::path> m_written;
};

TEST_F(RideWindowTest, TheWholeRideInTheWindowWithAPictureOfEachStep)
{
    m_shots = dataDir() / "shots";
    std::filesystem::create_directories(m_shots);
    m_program = std::make_unique<ChildProcess>(std::vector<std::string> { "/usr/bin/env", "DISPLAY=" + m_server->display(),
        "SDL_VIDEODRIVER=x11", TAVO_RIDER_PROGRAM, "--commands", "--server", m_url, "--token", kWindowToken, "--data-dir",
        (dataDir() / "rider").string(), "--location", "37.7749,-122.4194", "--tiles", m_url + "/tiles/{z}/{x}/{y}.png",
        "--routing", m_url });
    WindowRide ride(*m_program,
        { .advanceTo = [&](const char* state) { control(std::string("/sandbox/advance?token=") + kWindowToken + "&to=" + state); },
            .step = [&](const std::string& name) { snapshot(name); } });
    const auto failed = ride.take();
    ASSERT_EQ(failed, std::nullopt) << ::testing::PrintToString(m_program->lines());

    m_program->kill(SIGTERM);
    EXPECT_EQ(m_program->wait(), 0);
    // The window's taps reached the service: the share and both destinations.
    std::vector<std::string> sent;
    if (auto result = m_control->Get("/sandbox/messages"); result && result->status == 200) {
        for (const auto& message : platform::Json::parse(result->body, nullptr, false)) {
            const auto type = message.is_object() ? message.value("messageType", "") : "";
            if (type == "ShareYoRide" || type == "SetDestination")
                sent.push_back(type);
        }
    }
    EXPECT_EQ(sent, (std::vector<std::string> { "SetDestination", "ShareYoRide", "SetDestination" }));

    keepPicturesForReview(m_written, "ride-window");
}

} // namespace
} // namespace tavo::test
