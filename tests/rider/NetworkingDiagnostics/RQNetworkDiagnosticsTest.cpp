// The network diagnostics: a ping test's results, its failures and its 5-second time-out on the
// manual clock with a scripted ping utility; a whole run of the fourteen tests in order with its
// report and alerts; and echo requests to this machine (127.0.0.1) through the real utility.

#include "rider/NetworkingDiagnostics/RQNetworkTestController.h"
#include "rider/NetworkingDiagnostics/RQPingTest.h"
#include "rider/Networking/RQLogs.h"

#include "support/PlatformTest.h"

#include "platform/icmp/IcmpPinger.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <unistd.h>

namespace tavo::test {
namespace {

using platform::IcmpPinger;
using rider::RQNetworkTestController;
using rider::RQPingTest;

// A ping utility the test drives: it records what it is asked and reports what the test says.
class ScriptedPinger final : public IcmpPinger {
public:
    explicit ScriptedPinger(const std::string& host)
        : IcmpPinger(host)
    {
    }
    // Only counts. The delegate hears nothing until the test calls reportStart() or fail(), which
    // lets a test act in the time between.
    void start() override { ++starts; }
    void sendPing() override
    {
        // The number moves on before the delegate is told, so lastSequence() is already right
        // inside that call.
        const auto sequence = nextSequence++;
        if (auto d = delegate().lock())
            d->icmpPingerDidSendPacket(*this, sequence);
    }
    // Only records the stop. Replies can still be delivered afterwards, which the test of a late
    // reply relies on.
    void stop() override { stopped = true; }

    void reportStart()
    {
        if (auto d = delegate().lock())
            d->icmpPingerDidStart(*this, hostName());
    }
    void reply(std::uint16_t sequence)
    {
        if (auto d = delegate().lock())
            d->icmpPingerDidReceiveReply(*this, sequence);
    }
    void fail(const platform::Error& error)
    {
        if (auto d = delegate().lock())
            d->icmpPingerDidFail(*this, error);
    }
    // The last request sent, as the utility numbered it.
    std::uint16_t lastSequence() const { return static_cast<std::uint16_t>(nextSequence - 1); }

    int starts { 0 };
    bool stopped { false };
    std::uint16_t nextSequence { 0 };
};

class RecordingTestDelegate final : public rider::RQNetworkTestDelegate {
public:
    // Each call adds one name, so names.size() counts how often a test reported its end, whichever
    // of the two pointers was set. Both values are copied into the lists.
    void networkTest(rider::RQNetworkTest& test, const platform::Json* results, const platform::Error* error) override
    {
        names.push_back(test.name());
        // The parameter hides the member of the same name, hence this->.
        if (results)
            this->results.push_back(*results);
        if (error)
            errors.push_back(*error);
    }
    std::vector<std::string> names;
    std::vector<platform::Json> results;
    std::vector<platform::Error> errors;
};

class RecordingControllerDelegate final : public rider::RQNetworkTestControllerDelegate {
public:
    void networkTestsDidFinishWithController(RQNetworkTestController&) override { ++finished; }
    int finished { 0 };
};

class RQNetworkDiagnosticsTest : public PlatformTest {
protected:
    // Has to run before a test is started, since a utility made earlier would not come from this
    // factory. The pingers vector keeps them in order of creation and shares ownership, so a test
    // can still question a utility after the code under test has let go of it.
    void useScriptedPingers()
    {
        IcmpPinger::setFactoryForTesting([this](const std::string& host) {
            auto pinger = std::make_shared<ScriptedPinger>(host);
            pingers.push_back(pinger);
            return std::static_pointer_cast<IcmpPinger>(pinger);
        });
    }
    // The alerts on screen, as "title|message".
    static std::vector<std::string> alertTexts()
    {
        std::vector<std::string> texts;
        // Panels that are not alerts are skipped and the order of panels() is kept. The test of a
        // whole run reads the last entry as the report.
        for (const auto& panel : platform::AlertWindow::panels())
            if (auto alert = std::dynamic_pointer_cast<platform::AlertView>(panel))
                texts.push_back(alert->title() + "|" + alert->message());
        return texts;
    }

    // Finds the text anywhere in the whole log, so a part of a line is enough.
    static bool requestLogsSay(const std::string& line) { return rider::RQLogs::logs().find(line) != std::string::npos; }

    std::vector<std::shared_ptr<ScriptedPinger>> pingers;
    std::shared_ptr<RecordingTestDelegate> recorder = std::make_shared<RecordingTestDelegate>();
};

TEST_F(RQNetworkDiagnosticsTest, AHostThatAnswersAllThreeGivesTheMeanReplyTimeAndNoLoss)
{
    useScriptedPingers();
    auto test = RQPingTest::create("host.example", recorder, "NT01");
    test->start();
    ASSERT_EQ(pingers.size(), 1u);
    auto& pinger = *pingers.front();
    // The first request goes out on this report, so one is already counted when the loop begins.
    pinger.reportStart();
    // Replies after 40, 60 and 80 ms, each next request 1 second after the previous reply.
    for (int ms : { 40, 60, 80 }) {
        // The formula turns the delay into the expected count: 40 / 20 - 1 = 1, then 60 gives 2
        // and 80 gives 3.
        ASSERT_EQ(test->pingsSent(), static_cast<std::uint32_t>(ms / 20 - 1));
        clock().advance(std::chrono::milliseconds(ms));
        pinger.reply(pinger.lastSequence());
        // The pause after the third reply must not bring a fourth request, as the count of 3 below
        // confirms. The last reply comes 2180 ms after the start, well within the time-out.
        clock().advance(RQPingTest::kPingWaitTime);
        runPending();
    }
    ASSERT_EQ(recorder->results.size(), 1u);
    EXPECT_TRUE(recorder->errors.empty());
    // (40 + 60 + 80) / 3 = 60. The pauses between requests do not count towards the latency.
    EXPECT_NEAR(recorder->results[0]["avgLatency"].get<double>(), 60.0, 1e-9);
    EXPECT_DOUBLE_EQ(recorder->results[0]["packetLoss"].get<double>(), 0.0);
    EXPECT_EQ(test->pingsSent(), 3u);
    EXPECT_FALSE(test->isPinging());
    EXPECT_TRUE(pinger.stopped);
    EXPECT_TRUE(requestLogsSay("Finished ping test on host: host.example with average latency: 60.00ms, packet loss: 0.00%"))
        << rider::RQLogs::logs();
}

TEST_F(RQNetworkDiagnosticsTest, ASilentSecondRequestEndsWithTheTimeoutFiveSecondsAfterTheStart)
{
    useScriptedPingers();
    auto test = RQPingTest::create("host.example", recorder, "NT03");
    test->start();
    auto& pinger = *pingers.front();
    pinger.reportStart();
    clock().advance(std::chrono::milliseconds(500));
    pinger.reply(pinger.lastSequence());
    // 500 + 4490 = 4990 ms, 10 ms short of the limit. The second request went out at about 1500 ms
    // and has had no reply.
    clock().advance(std::chrono::milliseconds(4490));
    runPending();
    EXPECT_EQ(test->pingsSent(), 2u);
    EXPECT_TRUE(recorder->errors.empty()) << "not before 5 seconds";
    // Reaches 5000 ms from the start. The reply at 500 ms did not extend the limit; if it had, no
    // error would be due yet.
    clock().advance(std::chrono::milliseconds(10));
    runPending();
    ASSERT_EQ(recorder->errors.size(), 1u);
    EXPECT_EQ(recorder->errors[0], RQPingTest::timeoutError());
    EXPECT_EQ(recorder->errors[0].domain, "tavo");
    EXPECT_EQ(recorder->errors[0].code, 0);
    EXPECT_EQ(recorder->errors[0].localizedDescription, "Timeout");
    // The one reply that did arrive is not reported as a partial result.
    EXPECT_TRUE(recorder->results.empty());

    // A reply that arrives after the end changes nothing.
    pinger.reply(pinger.lastSequence());
    // Long enough for both a pause and another full time-out, so a timer left running would show
    // up as a second report.
    clock().advance(std::chrono::seconds(10));
    runPending();
    EXPECT_EQ(recorder->names.size(), 1u);
}

TEST_F(RQNetworkDiagnosticsTest, StartingATestThatRunsDoesNothingAndRepeatedRepliesCountOnce)
{
    useScriptedPingers();
    auto test = RQPingTest::create("host.example", recorder, "NT02");
    test->start();
    // The utility has not reported its start yet, so the test already counts as running while it
    // waits for that.
    test->start();
    ASSERT_EQ(pingers.size(), 1u) << "one utility";
    auto& pinger = *pingers.front();
    EXPECT_EQ(pinger.starts, 1);
    pinger.reportStart();
    // The same reply three times (a duplicating network): one answer, one next request.
    for (int i = 0; i < 3; ++i)
        pinger.reply(pinger.lastSequence());
    // The next request waits for this pause, so lastSequence() named the same request in all three
    // rounds above. Counting every copy would have made pingsReceived() 3.
    clock().advance(RQPingTest::kPingWaitTime);
    runPending();
    EXPECT_EQ(test->pingsSent(), 2u);
    EXPECT_EQ(test->pingsReceived(), 1u);
    EXPECT_TRUE(recorder->names.empty());
}

TEST_F(RQNetworkDiagnosticsTest, AFailureOfTheUtilityEndsTheTestWithItsError)
{
    useScriptedPingers();
    auto test = RQPingTest::create("no-such-host.invalid", recorder, "NT08");
    test->start();
    const platform::Error dns { platform::kIcmpHostErrorDomain, -2, "The host could not be resolved", {} };
    pingers.front()->fail(dns);
    // The utility fails before it reports a start, so no request was sent. The error reaches the
    // delegate within fail() itself, without running pending work.
    ASSERT_EQ(recorder->errors.size(), 1u);
    EXPECT_EQ(recorder->errors[0], dns);
    EXPECT_FALSE(test->isPinging());
    // The time-out no longer fires.
    clock().advance(std::chrono::seconds(6));
    // Six seconds is past the 5-second limit, so a time-out still armed would have added a second
    // name.
    runPending();
    EXPECT_EQ(recorder->names.size(), 1u);
    EXPECT_TRUE(requestLogsSay("Failed to ping host: no-such-host.invalid"));
}

TEST_F(RQNetworkDiagnosticsTest, TheReportListsEachTestOnItsOwnLineInNameOrder)
{
    // Filled out of order on purpose of the check: std::map sorts by key, and the lower-case nt10
    // comes after the upper-case names.
    std::map<std::string, RQNetworkTestController::Outcome> outcomes;
    outcomes.emplace("nt10", platform::Json { { "avgLatency", 12.345 }, { "packetLoss", 0.0 } });
    outcomes.emplace("NT02", RQPingTest::timeoutError());
    // An error of the host domain is printed as "DNS error" in place of its own description. The
    // time-out keeps its description, and the POSIX error below leaves the text after its code
    // empty.
    outcomes.emplace("NT01", platform::Error { platform::kIcmpHostErrorDomain, 8, "nodename nor servname", {} });
    outcomes.emplace("NT03", platform::Error { "NSPOSIXErrorDomain", 1, "Operation not permitted", {} });
    EXPECT_EQ(RQNetworkTestController::_printResultsFromDisctionary(outcomes),
        "NT01: 8 : DNS error\n"
        "NT02: 0 : Timeout\n"
        "NT03: 1 : \n"
        "nt10: AL: 12.35 PL: 0.00\n");
}

TEST_F(RQNetworkDiagnosticsTest, ARunPingsTheFourteenTargetsInOrderOneAtATimeAndReportsAtTheEnd)
{
    useScriptedPingers();
    auto controller = RQNetworkTestController::sharedInstance();
    auto delegate = std::make_shared<RecordingControllerDelegate>();
    controller->setDelegate(delegate);
    controller->runTests();
    // The running alert has an empty title, so its text begins with the separator.
    EXPECT_EQ(alertTexts(), (std::vector<std::string> { std::string("|") + RQNetworkTestController::kRunningMessage }));

    std::vector<std::string> pinged;
    for (std::size_t i = 0; i < 14; ++i) {
        ASSERT_EQ(pingers.size(), i + 1) << "the tests never overlap";
        // Refers to the utility and not to its slot in the vector. It stays valid when the end of
        // this test makes the controller create the next one and the vector grows.
        auto& pinger = *pingers.back();
        pinged.push_back(pinger.hostName());
        // Every second target fails, beginning with NT02, so the run has to carry on after errors
        // as well as after results.
        if (i % 2 == 1) {
            // The loop goes straight on without running pending work, so the next utility must
            // already exist when fail() returns.
            pinger.fail({ platform::kIcmpHostErrorDomain, 2, "unknown", {} });
            continue;
        }
        pinger.reportStart();
        for (int reply = 0; reply < 3; ++reply) {
            // Three replies of 25 ms each give the mean of 25.00 in the expected report.
            clock().advance(std::chrono::milliseconds(25));
            pinger.reply(pinger.lastSequence());
            clock().advance(RQPingTest::kPingWaitTime);
            runPending();
        }
    }
    std::vector<std::string> expected;
    for (const auto& [name, host] : RQNetworkTestController::defaultTargets())
        expected.push_back(host);
    EXPECT_EQ(pinged, expected);
    EXPECT_EQ(delegate->finished, 1);

    std::string report;
    for (int n = 1; n <= 14; ++n) {
        char line[64];
        // n is the loop index above plus one, so odd numbers are the targets that answered and
        // even ones those that failed with code 2.
        std::snprintf(line, sizeof line, n % 2 == 1 ? "NT%02d: AL: 25.00 PL: 0.00\n" : "NT%02d: 2 : DNS error\n", n);
        report += line;
    }
    const auto alerts = alertTexts();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back(), std::string(RQNetworkTestController::kResultsTitle) + "|" + report);
    EXPECT_TRUE(requestLogsSay("Network tests started"));
    EXPECT_TRUE(requestLogsSay("Finished network tests"));
}

TEST_F(RQNetworkDiagnosticsTest, TheDefaultTargetsAreTheFourteenInTheirKinds)
{
    const auto targets = RQNetworkTestController::defaultTargets();
    ASSERT_EQ(targets.size(), 14u);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        char name[32];
        // Positions start at 0 and names at 1: index 0 is NT01 and index 13 is NT14.
        std::snprintf(name, sizeof name, "NT%02zu", i + 1);
        EXPECT_EQ(targets[i].first, name);
    }
    // NT04 to NT07 are dotted addresses; NT08 to NT14 the test hosts 01 to 07 in order.
    for (std::size_t i = 3; i < 7; ++i)
        EXPECT_EQ(std::ranges::count(targets[i].second, '.'), 3) << targets[i].second;
    for (std::size_t i = 7; i < 14; ++i) {
        char number[32];
        // Index 7 gives "01" and index 13 gives "07". The number may stand anywhere in the host
        // name.
        std::snprintf(number, sizeof number, "%02zu", i - 6);
        EXPECT_NE(targets[i].second.find(number), std::string::npos) << targets[i].second;
    }
}

TEST_F(RQNetworkDiagnosticsTest, EchoRequestsToThisMachineAnswerOrSayWhyTheyCannotGo)
{
    // The real utility, to 127.0.0.1 only. Where the system allows neither an ICMP datagram
    // socket nor a raw one, each test ends with the socket's error instead.
    auto probe = platform::openIcmpSocket();
    const bool echoAllowed = std::holds_alternative<platform::IcmpSocket>(probe);
    // The probe only answers whether a socket can be opened, so its descriptor is closed before
    // the run.
    if (echoAllowed)
        close(std::get<platform::IcmpSocket>(probe).fd);
    auto controller = RQNetworkTestController::sharedInstance();
    controller->setTargets({ { "NT01", "127.0.0.1" }, { "NT02", "localhost" } });
    controller->runTests();
    // Each reply is awaited in real time; the clock then moves the pause on.
    for (int step = 0; step < 20 && controller->networkTestResults().size() < 2; ++step) {
        // Tests run one after another, so the number of finished ones is also the index of the one
        // now running.
        const auto before = controller->networkTestResults().size();
        const auto& test = std::static_pointer_cast<RQPingTest>(controller->networkTests()->tests()[before]);
        const auto received = test->pingsReceived();
        // Ends on a new reply or on the end of the test, whichever comes first. Its return value
        // is not checked; a run that stalls uses up the 20 steps and fails the size assertion
        // after the loop.
        runUntil([&] { return test->pingsReceived() > received || controller->networkTestResults().size() > before; }, 5s);
        // Three replies to a test move the clock by 3 seconds in all, which stays below its
        // 5-second time-out. Two tests therefore need about six of the 20 steps.
        clock().advance(RQPingTest::kPingWaitTime);
        runPending();
    }
    ASSERT_EQ(controller->networkTestResults().size(), 2u);
    for (const auto& [name, outcome] : controller->networkTestResults()) {
        SCOPED_TRACE(name);
        if (echoAllowed) {
            ASSERT_TRUE(std::holds_alternative<platform::Json>(outcome));
            EXPECT_DOUBLE_EQ(std::get<platform::Json>(outcome)["packetLoss"].get<double>(), 0.0);
        } else {
            ASSERT_TRUE(std::holds_alternative<platform::Error>(outcome));
            // The domain tells a refused socket apart from a host that could not be resolved.
            EXPECT_EQ(std::get<platform::Error>(outcome).domain, platform::kIcmpSocketErrorDomain);
        }
    }
}

} // namespace
} // namespace tavo::test
