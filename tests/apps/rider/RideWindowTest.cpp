// The whole ride in the program's real X window (a private Xvfb server) against the sandbox
// service as its own process: the ride commands on the program's standard input tap the window's
// screens as the rider would (--commands), the test moves the ride on through the sandbox's
// control, and a picture of the window is written at each step for review: into the build folder
// ("ride-window"), and with TAVO_UPDATE_SNAPSHOTS=1 into tests/apps/rider/snapshots/ride-window.

#include "RideSteps.h"
#include "SandboxProcess.h"
#include "XvfbServer.h"

#include "support/ChildProcess.h"
#include "support/PlatformTest.h"
#include "support/Programs.h"
#include "support/SourceDir.h"

#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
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

    std::optional<std::string> expectLine(const std::string& prefix, std::chrono::seconds limit = std::chrono::seconds(40))
    {
        return m_program->waitForLine([&](const std::string& line) { return line.starts_with(prefix); }, limit);
    }
    // Lets the window run a while on the real clock: panels slide, the map's tiles arrive.
    static void settle(std::chrono::milliseconds time = std::chrono::milliseconds(800)) { std::this_thread::sleep_for(time); }

    // Sends a rider command until the window takes it ("tapped ..." or "typed ..."), trying again
    // while it says "not done": a busy machine may still be sliding the screen in. False when it
    // is not taken within `limit`.
    bool act(const std::string& command, const std::string& done, std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!m_program->writeLine(command))
                return false;
            auto outcome = m_program->waitForLine([&](const std::string& line) {
                return line.starts_with(done) || line.starts_with("not done");
            });
            if (!outcome)
                return false;
            if (outcome->starts_with(done)) {
                settle();
                return true;
            }
            settle(std::chrono::milliseconds(200));
        }
        return false;
    }
    // Taps the view once it is on the screen.
    bool tap(const std::string& view, std::chrono::seconds limit = std::chrono::seconds(40))
    {
        return act("tap " + view, "tapped ", limit);
    }
    // Types into the focused field once there is one.
    bool type(const std::string& text) { return act("type " + text, "typed ", std::chrono::seconds(40)); }

    // The window's next frame as the step's picture.
    void snapshot(const std::string& name)
    {
        settle();
        const auto path = m_shots / (name + ".png");
        ASSERT_TRUE(m_program->writeLine("snapshot " + path.string()));
        ASSERT_TRUE(expectLine("snapshot " + path.string())) << name;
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
    ASSERT_TRUE(expectLine("status Looking", std::chrono::seconds(30))) << ::testing::PrintToString(m_program->lines());
    settle(std::chrono::milliseconds(2000)); // The map's tiles.
    snapshot("01-looking");

    ASSERT_TRUE(tap("vehicle button for car type with id 3"));
    snapshot("02-product");
    ASSERT_TRUE(tap("set pickup location button"));
    snapshot("03-confirming");

    ASSERT_TRUE(tap("fare estimate button"));
    ASSERT_TRUE(type(kRideDestinationSearch));
    ASSERT_TRUE(tap(kRideDestinationName));
    settle(std::chrono::milliseconds(1500)); // The estimate.
    snapshot("04-destination-fare-estimate");
    ASSERT_TRUE(tap("fare quote close button"));

    ASSERT_TRUE(tap("confirm.request"));
    ASSERT_TRUE(expectLine("state change from Looking to Dispatching"));
    snapshot("05-dispatching");
    ASSERT_TRUE(m_program->writeLine("cancel"));
    ASSERT_TRUE(expectLine("answered PickupCanceledClient: OK")) << ::testing::PrintToString(m_program->lines());
    settle(std::chrono::milliseconds(2000)); // The overlay fades.
    snapshot("06-cancelled");

    ASSERT_TRUE(m_program->writeLine("request"));
    ASSERT_TRUE(expectLine("answered Pickup: OK")) << ::testing::PrintToString(m_program->lines());
    control(std::string("/sandbox/advance?token=") + kWindowToken + "&to=ACCEPTED");
    ASSERT_TRUE(expectLine("state change from Dispatching to WaitingForPickup"));
    settle(std::chrono::milliseconds(2500)); // The driver card rises, the pictures arrive.
    snapshot("07-accepted");
    control(std::string("/sandbox/advance?token=") + kWindowToken + "&to=ARRIVED");
    settle(std::chrono::milliseconds(2500)); // Two pings.
    snapshot("08-arrived");
    control(std::string("/sandbox/advance?token=") + kWindowToken + "&to=ON_TRIP");
    ASSERT_TRUE(expectLine("state change from WaitingForPickup to OnTrip"));
    settle(std::chrono::milliseconds(1500));
    snapshot("09-on-trip");

    ASSERT_TRUE(tap("driverCard.tripActions"));
    snapshot("10-trip-actions");
    ASSERT_TRUE(tap("tripActions.shareYourRide"));
    settle(std::chrono::milliseconds(1500)); // The service shares the ride; the text with its link.
    snapshot("11-share-text");
    ASSERT_TRUE(tap("messageCompose.cancel"));
    settle(std::chrono::milliseconds(1500));

    ASSERT_TRUE(tap("address overlay destination"));
    ASSERT_TRUE(type("Union"));
    ASSERT_TRUE(tap("Union Square"));
    ASSERT_TRUE(tap("OK")); // "Change destination?"
    settle(std::chrono::milliseconds(2500)); // The service takes it; the new route.
    snapshot("12-new-destination");

    ASSERT_TRUE(tap("driverCard.tripActions"));
    ASSERT_TRUE(tap("tripActions.changePayment"));
    snapshot("13-trip-payment");
    ASSERT_TRUE(tap("cardList.profile.1")) << ::testing::PrintToString(m_program->lines());
    // The organisation asks for an expense memo unless the trip has one already.
    tap("expenseMemo.save", std::chrono::seconds(2));
    settle(std::chrono::milliseconds(1500)); // The service's answer.
    ASSERT_TRUE(tap("tripPayment.close"));

    control(std::string("/sandbox/advance?token=") + kWindowToken + "&to=RATING");
    ASSERT_TRUE(expectLine("presented RQReceiptViewController")) << ::testing::PrintToString(m_program->lines());
    settle(std::chrono::milliseconds(2000));
    snapshot("14-receipt");
    ASSERT_TRUE(m_program->writeLine("rate 5"));
    ASSERT_TRUE(expectLine("answered RatingDriver: OK")) << ::testing::PrintToString(m_program->lines());
    settle(std::chrono::milliseconds(1500));
    snapshot("15-rated");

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

    // For review, beside the build's other outputs, and where asked in the tree.
    std::vector<std::filesystem::path> folders { std::filesystem::current_path() / "ride-window" };
    if (std::getenv("TAVO_UPDATE_SNAPSHOTS"))
        folders.push_back(std::filesystem::path(TAVO_SOURCE_DIR) / "tests/apps/rider/snapshots/ride-window");
    for (const auto& folder : folders) {
        std::filesystem::create_directories(folder);
        for (const auto& shot : m_written)
            std::filesystem::copy_file(shot, folder / shot.filename(), std::filesystem::copy_options::overwrite_existing);
    }
}

} // namespace
} // namespace tavo::test
