// The program and the sandbox service as two processes of their own, through a ride: the client
// killed without warning in the middle of it and started again on the same data directory must
// take the ride up where the server has it, as the same rider, without asking for a second ride.

#include "FaultKinds.h"

#include "support/ChildProcess.h"
#include "support/PlatformTest.h"
#include "support/Programs.h"

#include "platform/foundation/Json.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <thread>

namespace tavo::test {

namespace {

constexpr const char* kToken = "process-rider";

bool startsWith(const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; }

// The sandbox's control interface over HTTP.
class SandboxControl {
public:
    explicit SandboxControl(const std::string& baseUrl)
        : m_client(baseUrl)
    {
    }

    platform::Json rider()
    {
        auto result = m_client.Get(std::string("/sandbox/riders?token=") + kToken);
        return result ? platform::Json::parse(result->body, nullptr, false) : platform::Json();
    }
    void advance() { post(std::string("/sandbox/advance?token=") + kToken); }
    void post(const std::string& pathAndQuery) { m_client.Post(pathAndQuery, "", "text/plain"); }
    // Lets a stalled or held answer go. The sandbox lists a message before its answer starts to
    // wait, so a release sent at once can find nothing yet: for the kinds that wait, it is sent
    // again until it lets one go.
    void release(const std::string& kind)
    {
        const bool waits = kind == "stall" || kind == "hold";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            auto result = m_client.Post("/sandbox/release", "", "text/plain");
            auto answer = result ? platform::Json::parse(result->body, nullptr, false) : platform::Json();
            if (!waits || (answer.is_object() && answer.value("released", 0) > 0)
                || std::chrono::steady_clock::now() > deadline)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    std::size_t countOf(const std::string& messageType)
    {
        auto types = messageTypes();
        return static_cast<std::size_t>(std::count(types.begin(), types.end(), messageType));
    }

    // The messages the sandbox has received, in order.
    platform::Json messages()
    {
        auto result = m_client.Get("/sandbox/messages");
        auto messages = result ? platform::Json::parse(result->body, nullptr, false) : platform::Json::array();
        return messages.is_array() ? messages : platform::Json::array();
    }
    // The message types the sandbox has received, in order.
    std::vector<std::string> messageTypes()
    {
        std::vector<std::string> types;
        for (const auto& message : messages())
            types.push_back(message.value("messageType", ""));
        return types;
    }
    // The token every message after the first `from` carried.
    std::set<std::string> tokensSince(std::size_t from)
    {
        std::set<std::string> tokens;
        auto received = messages();
        for (std::size_t i = from; i < received.size(); ++i)
            tokens.insert(received[i].value("token", "<none>"));
        return tokens;
    }
    // The body of the first ping after the first `from` messages; none when there is none.
    std::optional<platform::Json> firstPingSince(std::size_t from)
    {
        auto received = messages();
        for (std::size_t i = from; i < received.size(); ++i) {
            if (received[i].value("messageType", "") == "PingClient")
                return received[i].value("body", platform::Json::object());
        }
        return std::nullopt;
    }

private:
    httplib::Client m_client;
};

} // namespace

class ProgramRideTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The program keeps the token in a file of its data directory, never in the keyring of
        // whoever runs the tests.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        startSandbox({});
        m_control = std::make_unique<SandboxControl>(m_url);
    }

    // A sandbox service of its own with the rider, on `port` (a free one when none).
    void startSandbox(const std::optional<std::string>& port)
    {
        std::vector<std::string> arguments { TAVO_SANDBOX_PROGRAM, "--rider", kToken };
        if (port) {
            arguments.push_back("--port");
            arguments.push_back(*port);
        }
        m_sandbox = std::make_unique<ChildProcess>(arguments);
        auto listening = m_sandbox->waitForLine([](const std::string& line) { return startsWith(line, "listening on "); });
        ASSERT_TRUE(listening);
        m_url = listening->substr(std::string("listening on ").size());
    }

    std::unique_ptr<ChildProcess> startClient(bool withToken)
    {
        std::vector<std::string> arguments { TAVO_RIDER_PROGRAM, "--headless", "--server", m_url, "--data-dir",
            dataDir().string() };
        if (withToken) {
            arguments.push_back("--token");
            arguments.push_back(kToken);
        }
        return std::make_unique<ChildProcess>(arguments);
    }

    // Waits for the client's line that begins with `prefix`; the ping comes every 4 seconds.
    static std::optional<std::string> expectLine(ChildProcess& client, const std::string& prefix)
    {
        return client.waitForLine([&](const std::string& line) { return startsWith(line, prefix); }, 20s);
    }

    std::unique_ptr<ChildProcess> m_sandbox;
    std::string m_url;
    std::unique_ptr<SandboxControl> m_control;
};

TEST_F(ProgramRideTest, AClientKilledMidRideResumesAsTheSameRiderWithoutASecondRequest)
{
    auto client = startClient(true);
    ASSERT_TRUE(expectLine(*client, "status Looking"));
    ASSERT_TRUE(client->writeLine("request"));
    ASSERT_TRUE(expectLine(*client, "state change from Looking to Dispatching"));
    ASSERT_TRUE(expectLine(*client, "answered Pickup: OK"));

    m_control->advance(); // The driver accepts.
    ASSERT_TRUE(expectLine(*client, "state change from Dispatching to WaitingForPickup"));

    client->kill(SIGKILL);
    EXPECT_EQ(client->wait(), -SIGKILL);
    std::size_t sentBeforeRestart = m_control->messageTypes().size();

    // Started again without being told the token: it has kept it.
    client = startClient(false);
    auto resumed = expectLine(*client, "status ");
    ASSERT_TRUE(resumed);
    EXPECT_EQ(*resumed, "status WaitingForPickup") << "the first ping after the restart shows the ride";

    m_control->advance(); // The driver arrives: no change of the rider's status.
    m_control->advance(); // The trip starts.
    ASSERT_TRUE(expectLine(*client, "state change from WaitingForPickup to OnTrip"));
    m_control->advance(); // The trip ends: a receipt to rate.
    ASSERT_TRUE(expectLine(*client, "state change from OnTrip to Looking"));
    ASSERT_TRUE(client->writeLine("rate 5"));
    ASSERT_TRUE(expectLine(*client, "answered RatingDriver: OK")) << ::testing::PrintToString(client->lines());

    auto rider = m_control->rider();
    EXPECT_EQ(rider.value("state", ""), "LOOKING");
    EXPECT_EQ(rider.value("ridesCreated", -1), 1);
    auto types = m_control->messageTypes();
    EXPECT_EQ(std::count(types.begin(), types.end(), "Pickup"), 1) << "no second ride request, before or after";
    EXPECT_EQ(m_control->tokensSince(sentBeforeRestart), std::set<std::string> { kToken })
        << "every message after the restart carries the same token";

    // Told to end, it ends cleanly.
    client->kill(SIGTERM);
    EXPECT_EQ(client->wait(), 0);
}

// Typed commands on standard input find what the screen shows by then: nothing else lays the
// screen out without a display, and the place search's results are rows only once it is.
TEST_F(ProgramRideTest, APlaceTypedIntoTheSearchCanBePickedByCommand)
{
    auto client = startClient(true);
    ASSERT_TRUE(expectLine(*client, "status Looking"));
    // The command until it is done: the screen may still be coming up, or the answer on its way,
    // and a rider looks again.
    auto done = [&](const std::string& command, const std::string& outcome) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            EXPECT_TRUE(client->writeLine(command));
            auto line = client->waitForLine(
                [&](const std::string& line) { return line == outcome || line.starts_with("not done"); });
            if (line && *line == outcome)
                return true;
            std::this_thread::sleep_for(250ms);
        }
        return false;
    };
    ASSERT_TRUE(done("tap set pickup location button", "tapped \"set pickup location button\""))
        << ::testing::PrintToString(client->lines());
    ASSERT_TRUE(done("tap fare estimate button", "tapped \"fare estimate button\""))
        << ::testing::PrintToString(client->lines());
    ASSERT_TRUE(done("type Ferry", "typed \"Ferry\"")) << ::testing::PrintToString(client->lines());
    EXPECT_TRUE(done("tap Ferry Building", "tapped \"Ferry Building\"")) << ::testing::PrintToString(client->lines());
    client->kill(SIGTERM);
    EXPECT_EQ(client->wait(), 0);
}

// Every fault the sandbox can play, once at the ping and once at the ride request, against the
// program as its own process: it never dies of one (a reset socket, a truncated or trickled body,
// a redirection), and within two pings after the fault it is in step with the service again,
// with one ride only. One fault kind a case, so that the kinds spread over the test processes.
class ProgramFaultTest : public ProgramRideTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(ProgramFaultTest, LeavesTheProgramRunningAndInStep)
{
    const std::string kind = GetParam();
    m_control->post("/sandbox/ping-interval?ms=1000");
    auto client = startClient(true);
    ASSERT_TRUE(expectLine(*client, "status Looking"));

    // Waits until `count` more messages of `type` than `before` have reached the sandbox.
    auto waitForMore = [&](const std::string& type, std::size_t before, std::size_t count) {
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (m_control->countOf(type) < before + count) {
            if (std::chrono::steady_clock::now() > deadline || client->wait(100ms))
                return false;
        }
        return true;
    };

    {
        SCOPED_TRACE("at the ping");
        std::size_t pings = m_control->countOf("PingClient");
        m_control->post("/sandbox/fault?type=PingClient&kind=" + kind);
        ASSERT_TRUE(waitForMore("PingClient", pings, 1));
        m_control->release(kind);
        ASSERT_TRUE(waitForMore("PingClient", pings, 2)) << "the ping goes on after the fault";
        EXPECT_FALSE(client->wait(0ms)) << "still running";
    }

    // A fault at the request, then a request without one: each ends in step with the service.
    for (const bool faulty : { true, false }) {
        SCOPED_TRACE(faulty ? "at the request" : "at the next request");
        std::size_t requests = m_control->countOf("Pickup");
        int rides = m_control->rider().value("ridesCreated", -1);
        if (faulty)
            m_control->post("/sandbox/fault?type=Pickup&kind=" + kind);
        ASSERT_TRUE(client->writeLine("request"));
        ASSERT_TRUE(waitForMore("Pickup", requests, 1)) << ::testing::PrintToString(std::vector<std::string>(
            client->lines().end() - std::min<std::ptrdiff_t>(12, client->lines().size()), client->lines().end()));
        if (faulty)
            m_control->release(kind);
        auto outcome = client->waitForLine(
            [](const std::string& line) { return startsWith(line, "answered Pickup") || startsWith(line, "failed Pickup"); },
            20s);
        ASSERT_TRUE(outcome);
        // In step within two pings: the status the service has, whatever became of the answer.
        std::size_t pings = m_control->countOf("PingClient");
        ASSERT_TRUE(waitForMore("PingClient", pings, 2));
        ASSERT_TRUE(client->writeLine("status"));
        auto status = client->waitForLine([](const std::string& line) { return startsWith(line, "status "); });
        ASSERT_TRUE(status);
        auto state = m_control->rider().value("state", "");
        EXPECT_EQ(*status, state == "LOOKING" ? "status Looking" : "status Dispatching") << *outcome;
        EXPECT_LE(m_control->rider().value("ridesCreated", -1), rides + 1) << "one ride for one request";
        if (!faulty) {
            EXPECT_EQ(state, "DISPATCHING") << "the request after the fault reaches the service";
        }
        if (state != "LOOKING") {
            ASSERT_TRUE(client->writeLine("cancel"));
            ASSERT_TRUE(expectLine(*client, "answered PickupCanceledClient"));
            // The dispatching overlay leaves the screen before the next request, as a rider sees it go.
            const std::size_t pingsAfterCancel = m_control->countOf("PingClient");
            ASSERT_TRUE(waitForMore("PingClient", pingsAfterCancel, 2));
        }
        // A refusal leaves its alert up, as the rider would close it.
        ASSERT_TRUE(client->writeLine("dismiss"));
        ASSERT_TRUE(client->waitForLine([](const std::string& line) { return startsWith(line, "dismissed "); }));
    }
    EXPECT_FALSE(client->wait(0ms));
    client->kill(SIGTERM);
    EXPECT_EQ(client->wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, ProgramFaultTest, ::testing::ValuesIn(kFaultKinds), faultCaseName);

// A script drives the program's request screen against the sandbox as a process of its own: the
// output shows the screens as a person sees them, then what the script read on the screen: the
// callout before and after it picked another product, and the pickup's address.
TEST_F(ProgramRideTest, AScriptDrivesTheRequestScreenAgainstTheSandboxProcess)
{
    const auto script = dataDir() / "request.script";
    std::ofstream(script) << R"(screen 375x667
wait-status Looking 30s
wait "set pickup location button" 30s
advance 2s
read "set pickup location button"
tap "vehicle button for car type with id 3"
advance 2s
read "set pickup location button"
read "address overlay pickup"
)";
    ChildProcess client({ TAVO_RIDER_PROGRAM, "--headless", "--script", script.string(), "--server", m_url,
        "--token", kToken, "--data-dir", (dataDir() / "rider").string() });
    ASSERT_EQ(client.wait(std::chrono::seconds(240)), 0);
    const auto& lines = client.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "screen RQSplashViewController");
    const auto looking = std::ranges::find(lines, "status Looking");
    const auto panel = std::ranges::find(lines, "screen RQPanelNavigationViewController");
    EXPECT_TRUE(looking < panel && panel != lines.end()) << testing::PrintToString(lines);
    std::vector<std::string> reads;
    std::ranges::copy_if(
        lines, std::back_inserter(reads), [](const std::string& line) { return startsWith(line, "read "); });
    ASSERT_EQ(reads.size(), 3u) << testing::PrintToString(lines);
    const std::string callout = "read \"set pickup location button\": ";
    EXPECT_TRUE(startsWith(reads[0], callout)) << reads[0];
    EXPECT_TRUE(startsWith(reads[1], callout)) << reads[1];
    EXPECT_NE(reads[0], reads[1]) << "BLACK's cars are farther away than tavoX's";
    EXPECT_TRUE(startsWith(reads[2], "read \"address overlay pickup\": ")) << reads[2];
    EXPECT_EQ(m_control->rider().value("state", ""), "LOOKING");
}

// The first start on a new data directory makes the device's install id; the first ping carries
// it and the token. Killed as soon as that ping is answered, the client has both on disk: started
// again without the token, it pings as the same rider on the same device.
TEST_F(ProgramRideTest, AClientKilledAtItsFirstPingHasKeptTheTokenAndInstallIdItSent)
{
    auto client = startClient(true);
    ASSERT_TRUE(expectLine(*client, "status Looking"));
    client->kill(SIGKILL);
    EXPECT_EQ(client->wait(), -SIGKILL);
    auto first = m_control->firstPingSince(0);
    ASSERT_TRUE(first);
    const auto installId = (*first)["deviceIds"].value("tavoId", "");
    EXPECT_FALSE(installId.empty()) << first->dump();
    EXPECT_EQ(first->value("token", ""), kToken);
    std::size_t sentBeforeRestart = m_control->messageTypes().size();

    client = startClient(false);
    ASSERT_TRUE(expectLine(*client, "status Looking"));
    auto again = m_control->firstPingSince(sentBeforeRestart);
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)["deviceIds"].value("tavoId", ""), installId);
    EXPECT_EQ(again->value("token", ""), kToken);
    client->kill(SIGTERM);
    EXPECT_EQ(client->wait(), 0);
}

// The sandbox reset forgets the rider: the service answers the next ping with no status for the
// rider, and the program signs the rider out and forgets the token, also for its next start.
TEST_F(ProgramRideTest, ARiderTheServiceNoLongerKnowsIsSignedOut)
{
    m_control->post("/sandbox/ping-interval?ms=1000");
    auto client = startClient(true);
    ASSERT_TRUE(expectLine(*client, "status Looking"));
    m_control->post("/sandbox/reset");
    ASSERT_TRUE(expectLine(*client, "state change from Looking to Unknown"));
    ASSERT_TRUE(expectLine(*client, "signed out (pingResponseStatusUnknown)"));
    client->kill(SIGTERM);
    EXPECT_EQ(client->wait(), 0);

    // The token is gone from the data directory: the rider starts at the welcome screen.
    client = startClient(false);
    EXPECT_TRUE(expectLine(*client, "screen RQWelcomeVideoViewController"));
}

// A service that cannot be reached shows as one line however many pings fail, and its return as
// one more: a service that drops every connection for three pings (each with its retries), then
// one that is gone and comes back on its port.
TEST_F(ProgramRideTest, SaysOnceThatTheServiceCannotBeReachedAndOnceThatItIsBack)
{
    m_control->post("/sandbox/ping-interval?ms=1000");
    auto client = startClient(true);
    ASSERT_TRUE(expectLine(*client, "status Looking"));
    const std::string unreachable = "cannot reach the service at " + m_url + ": ";

    const std::size_t pings = m_control->countOf("PingClient");
    m_control->post("/sandbox/fault?type=PingClient&kind=refuse&times=12");
    ASSERT_TRUE(expectLine(*client, unreachable));
    ASSERT_TRUE(expectLine(*client, "reached the service again"));
    EXPECT_GE(m_control->countOf("PingClient"), pings + 13) << "three whole pings failed before the answer";

    const std::string port = m_url.substr(m_url.rfind(':') + 1);
    m_sandbox->kill(SIGKILL);
    m_sandbox->wait();
    ASSERT_TRUE(expectLine(*client, unreachable));
    startSandbox(port);
    ASSERT_TRUE(expectLine(*client, "reached the service again"));

    const auto& lines = client->lines();
    EXPECT_EQ(std::ranges::count_if(lines, [&](const std::string& line) { return startsWith(line, unreachable); }), 2);
    EXPECT_EQ(std::ranges::count(lines, std::string("reached the service again")), 2);
    client->kill(SIGTERM);
    EXPECT_EQ(client->wait(), 0);
}

// A service that is gone shows at once as the window's network banner, as a lost network does,
// for the banner's while; and once the service is back on its port the program is answered again
// and takes a ride request through it.
TEST_F(ProgramRideTest, AServiceThatIsGoneShowsTheNetworkBannerAndIsFollowedWhenBack)
{
    m_control->post("/sandbox/ping-interval?ms=1000");
    auto client = startClient(true);
    ASSERT_TRUE(expectLine(*client, "status Looking"));
    ASSERT_TRUE(expectLine(*client, "screen RQPanelNavigationViewController"));
    const std::string banner = "RQErrorView \"No network connection\"";

    const std::string port = m_url.substr(m_url.rfind(':') + 1);
    m_sandbox->kill(SIGKILL);
    m_sandbox->wait();
    ASSERT_TRUE(expectLine(*client, "presented " + banner)) << ::testing::PrintToString(client->lines());
    ASSERT_TRUE(expectLine(*client, "dismissed " + banner)) << "it leaves after its while, service or not";

    startSandbox(port);
    m_control = std::make_unique<SandboxControl>(m_url);
    ASSERT_TRUE(expectLine(*client, "reached the service again"));
    ASSERT_TRUE(client->writeLine("request"));
    ASSERT_TRUE(expectLine(*client, "state change from Looking to Dispatching"));
    EXPECT_EQ(m_control->rider().value("state", ""), "DISPATCHING");
    EXPECT_EQ(std::ranges::count(client->lines(), "presented " + banner), 1) << "one loss, one banner";
    client->kill(SIGTERM);
    EXPECT_EQ(client->wait(), 0);
}

} // namespace tavo::test
