// The whole ride with the program and the sandbox service as processes of their own, over real
// HTTP: the program's script taps through every step of the ride (RideSteps.h), the sandbox moving
// the ride on by itself, and the bodies the sandbox received (its message log) are those of the
// rider's taps; the same ride through a fault at one of its messages; and the program killed
// without warning at each step of a ride and started again on the same data directory, which
// shows the screen of the ride as the service has it after its first ping, as the same rider,
// without a second ride request.

#include "RideSteps.h"
#include "SandboxProcess.h"

#include "support/ChildProcess.h"
#include "support/PlatformTest.h"
#include "support/Programs.h"
#include "support/SourceDir.h"

#include "platform/foundation/Json.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace tavo::test {
namespace {

constexpr const char* kToken = "whole-ride-rider";
constexpr const char* kDeviceLocation = "37.7749,-122.4194";

class WholeRideProgramTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The program keeps the token in a file of its data directory, never in the keyring of
        // whoever runs the tests.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        auto sandbox = SandboxProcess::start(kToken);
        ASSERT_TRUE(sandbox);
        m_sandbox = std::move(sandbox->process);
        m_url = sandbox->url;
        m_control = std::make_unique<httplib::Client>(m_url);
    }

    platform::Json control(const std::string& pathAndQuery, bool post = true)
    {
        auto result = post ? m_control->Post(pathAndQuery, "", "text/plain") : m_control->Get(pathAndQuery);
        return result ? platform::Json::parse(result->body, nullptr, false) : platform::Json();
    }
    platform::Json rider() { return control(std::string("/sandbox/riders?token=") + kToken, false); }
    // The message log: type, token, path, body and headers of each message, in order.
    platform::Json messages() { return control("/sandbox/messages", false); }
    std::vector<platform::Json> bodiesOf(const std::string& type)
    {
        std::vector<platform::Json> bodies;
        for (const auto& message : messages()) {
            if (message.value("messageType", "") == type)
                bodies.push_back(message["body"]);
        }
        return bodies;
    }

    std::vector<std::string> programArguments(const std::vector<std::string>& extra, bool withToken)
    {
        std::vector<std::string> arguments { TAVO_RIDER_PROGRAM, "--headless", "--server", m_url, "--data-dir",
            (dataDir() / "rider").string(), "--location", kDeviceLocation };
        if (withToken) {
            arguments.push_back("--token");
            arguments.push_back(kToken);
        }
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    }

    // The whole ride by the program's script; its lines.
    std::vector<std::string> rideByScript()
    {
        EXPECT_TRUE(control(std::string("/sandbox/auto?pings=") + std::to_string(kRideAutoAdvancePings)).value("ok", false));
        EXPECT_TRUE(control(std::string("/sandbox/organisation-profile?token=") + kToken + "&name=" + kRideOrganisation)
                        .value("ok", false));
        const auto script = dataDir() / "ride.script";
        std::ofstream(script) << wholeRideScript();
        ChildProcess program(programArguments({ "--script", script.string() }, true));
        EXPECT_EQ(program.wait(std::chrono::seconds(240)), 0) << ::testing::PrintToString(program.lines());
        return program.lines();
    }

    std::unique_ptr<ChildProcess> m_sandbox;
    std::string m_url;
    std::unique_ptr<httplib::Client> m_control;
};

// The README's example is the ride the tests take: its steps are the table's.
TEST_F(WholeRideProgramTest, TheExampleScriptIsTheWholeRide)
{
    const auto steps = [](std::istream&& text) {
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) {
            if (!line.empty() && !line.starts_with("#"))
                lines.push_back(line);
        }
        return lines;
    };
    EXPECT_EQ(steps(std::ifstream(std::string(TAVO_SOURCE_DIR) + "/apps/rider/examples/whole-ride.script")),
        steps(std::istringstream(wholeRideScript())));
}

TEST_F(WholeRideProgramTest, AScriptTakesTheWholeRideAndTheServiceReceivesTheRidersTaps)
{
    const auto lines = rideByScript();
    // What a person would have seen, in order.
    const std::vector<std::string> seen { "status Looking", "screen RQPanelNavigationViewController",
        "presented RQFareQuoteFlowViewController", "dismissed RQFareQuoteFlowViewController",
        "state change from Looking to Dispatching", "state change from Dispatching to Looking",
        "state change from Looking to Dispatching", "state change from Dispatching to WaitingForPickup",
        "state change from WaitingForPickup to OnTrip", "presented RQTripPaymentViewController",
        "state change from OnTrip to Looking", "presented RQReceiptViewController" };
    auto at = lines.begin();
    for (const auto& line : seen) {
        at = std::find(at, lines.end(), line);
        ASSERT_NE(at, lines.end()) << line << " in " << ::testing::PrintToString(lines);
    }

    // The rider's taps as the service received them, in order.
    std::vector<std::string> commands;
    std::set<std::string> tokens;
    for (const auto& message : messages()) {
        tokens.insert(message.value("token", "<none>"));
        if (message.value("messageType", "") != "PingClient")
            commands.push_back(message.value("messageType", ""));
    }
    EXPECT_EQ(commands,
        (std::vector<std::string> { "SetDestination", "Pickup", "PickupCanceledClient", "Pickup", "ShareYoRide",
            "SetDestination", "SetUseCredits", "SelectPaymentProfile", "RatingDriver" }));
    EXPECT_EQ(tokens, std::set<std::string> { kToken });

    const auto estimate = bodiesOf("SetDestination").at(0);
    EXPECT_EQ(estimate.value("performFareEstimate", false), true);
    ASSERT_TRUE(estimate["destination"].is_object());
    for (const auto& request : bodiesOf("Pickup")) {
        EXPECT_EQ(request.value("vehicleViewId", 0), kRideProductId);
        EXPECT_EQ(request["destination"], estimate["destination"]);
        EXPECT_EQ(request.value("paymentProfileId", ""), request["extraPaymentData"].value("paymentProfileId", ""));
    }
    EXPECT_TRUE(bodiesOf("SelectPaymentProfile").at(0).value("paymentProfileId", "").starts_with("org-"));
    const auto rating = bodiesOf("RatingDriver").at(0);
    EXPECT_EQ(rating.value("rating", 0), 5);
    EXPECT_FALSE(rating.value("tripId", "").empty());

    const auto summary = rider();
    EXPECT_EQ(summary.value("state", ""), "LOOKING");
    EXPECT_EQ(summary.value("ridesCreated", -1), 2) << "one ride for each request";
}

// A fault at one message of the ride, played by the sandbox process: the script's ride still goes
// through to the rating, with one ride for each request.
struct ProcessFault {
    const char* type;
    const char* kind;
};

class WholeRideProgramFaultTest : public WholeRideProgramTest, public ::testing::WithParamInterface<ProcessFault> { };

TEST_P(WholeRideProgramFaultTest, TheRideGoesThroughWithOneRidePerRequest)
{
    const auto [type, kind] = GetParam();
    ASSERT_TRUE(control(std::string("/sandbox/fault?type=") + type + "&kind=" + kind).value("ok", false));
    const auto lines = rideByScript();
    EXPECT_NE(std::ranges::find(lines, "presented RQReceiptViewController"), lines.end()) << ::testing::PrintToString(lines);
    const auto summary = rider();
    EXPECT_EQ(summary.value("state", ""), "LOOKING");
    EXPECT_EQ(summary.value("ridesCreated", -1), 2);
}

INSTANTIATE_TEST_SUITE_P(Faults, WholeRideProgramFaultTest,
    ::testing::Values(ProcessFault { "Pickup", "reset" }, ProcessFault { "SetDestination", "503" },
        ProcessFault { "SelectPaymentProfile", "refuse" }, ProcessFault { "RatingDriver", "truncate" }),
    [](const ::testing::TestParamInfo<ProcessFault>& info) {
        return std::string(info.param.type) + "_" + (std::isdigit(info.param.kind[0]) ? "http" : "") + info.param.kind;
    });

// Killed at a step of the ride and started again on the same data directory: the first status
// is the service's, the screen is the one of that state (the step's own command finds what it
// taps), every message carries the same token, and no second ride is asked for.
struct KillStep {
    const char* name;
    const char* sandboxState; // Where the service moves the ride before the kill; none: the request's.
    const char* status;       // The rider's status the service has then.
    const char* command;      // A command that finds its control only on that state's screen.
    const char* outcome;
};

class WholeRideKillTest : public WholeRideProgramTest, public ::testing::WithParamInterface<KillStep> {
protected:
    std::unique_ptr<ChildProcess> start(bool withToken)
    {
        return std::make_unique<ChildProcess>(programArguments({}, withToken));
    }
    static std::optional<std::string> expectLine(ChildProcess& program, const std::string& prefix)
    {
        return program.waitForLine([&](const std::string& line) { return line.starts_with(prefix); }, std::chrono::seconds(20));
    }
    std::size_t countOf(const std::string& type)
    {
        const auto all = messages();
        return static_cast<std::size_t>(std::ranges::count_if(all, [&](const platform::Json& m) { return m.value("messageType", "") == type; }));
    }
};

TEST_P(WholeRideKillTest, AfterARestartTheFirstPingShowsTheRideAsTheServiceHasIt)
{
    const auto step = GetParam();
    // Pings half a second apart, so that a restart is in step at once.
    ASSERT_TRUE(control("/sandbox/ping-interval?ms=500").value("ok", false));
    auto program = start(true);
    ASSERT_TRUE(expectLine(*program, "status Looking"));
    const bool inFlight = std::string(step.name) == "requesting";
    if (inFlight) {
        ASSERT_TRUE(control("/sandbox/fault?type=Pickup&kind=hold").value("ok", false));
    }
    ASSERT_TRUE(program->writeLine("request"));
    if (inFlight) {
        // Killed with the request's answer still on its way.
        ASSERT_TRUE(expectLine(*program, "sent Pickup"));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (countOf("Pickup") == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else {
        ASSERT_TRUE(expectLine(*program, "answered Pickup: OK"));
    }
    if (step.sandboxState) {
        ASSERT_EQ(control(std::string("/sandbox/advance?token=") + kToken + "&to=" + step.sandboxState).value("state", ""),
            step.sandboxState);
        // Seen by the program before it dies: two pings more.
        const auto pings = countOf("PingClient");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (countOf("PingClient") < pings + 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    program->kill(SIGKILL);
    EXPECT_EQ(program->wait(), -SIGKILL);
    control("/sandbox/release?type=Pickup");
    const auto sentBeforeRestart = messages().size();

    // Started again without being told the token: it has kept it.
    program = start(false);
    const auto status = expectLine(*program, "status ");
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, std::string("status ") + step.status) << "the first ping after the restart shows the ride";
    ASSERT_TRUE(expectLine(*program, "screen RQPanelNavigationViewController"));
    if (std::string(step.status) == "Looking" && step.sandboxState) {
        ASSERT_TRUE(expectLine(*program, "presented RQReceiptViewController")) << ::testing::PrintToString(program->lines());
    }
    // The driver card rises a moment after the layout: a command that finds nothing to tap yet
    // says so, and is given again after the next ping.
    std::optional<std::string> outcome;
    for (int attempt = 0; attempt < 5 && !(outcome && outcome->starts_with(step.outcome)); ++attempt) {
        const auto pings = countOf("PingClient");
        ASSERT_TRUE(program->writeLine(step.command));
        outcome = program->waitForLine([&](const std::string& line) {
            return line.starts_with(step.outcome) || line.starts_with("not done") || line.starts_with("nothing to");
        });
        ASSERT_TRUE(outcome) << ::testing::PrintToString(program->lines());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!outcome->starts_with(step.outcome) && countOf("PingClient") == pings && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(outcome->starts_with(step.outcome)) << ::testing::PrintToString(program->lines());

    EXPECT_EQ(countOf("Pickup"), 1u) << "no second ride request, before or after";
    EXPECT_EQ(rider().value("ridesCreated", -1), 1);
    std::set<std::string> tokens;
    const auto all = messages();
    for (std::size_t i = sentBeforeRestart; i < all.size(); ++i)
        tokens.insert(all[i].value("token", "<none>"));
    EXPECT_EQ(tokens, std::set<std::string> { kToken }) << "every message after the restart carries the same token";
    program->kill(SIGTERM);
    EXPECT_EQ(program->wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, WholeRideKillTest,
    ::testing::Values(
        KillStep { "requesting", nullptr, "Dispatching", "cancel", "answered PickupCanceledClient: OK" },
        KillStep { "dispatching", nullptr, "Dispatching", "cancel", "answered PickupCanceledClient: OK" },
        KillStep { "accepted", "ACCEPTED", "WaitingForPickup", "cancel", "answered PickupCanceledClient: OK" },
        KillStep { "arrived", "ARRIVED", "WaitingForPickup", "cancel", "answered PickupCanceledClient: OK" },
        KillStep { "onTrip", "ON_TRIP", "OnTrip", "cancel", "answered PickupCanceledClient: OK" },
        KillStep { "receipt", "RATING", "Looking", "rate 5", "answered RatingDriver: OK" }),
    [](const ::testing::TestParamInfo<KillStep>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavo::test
