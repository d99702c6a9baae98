/*
 * Drives the network monitoring singleton through recording doubles and checks which events reach
 * its uploader and which log lines it keeps. The fixture fills three hooks: one turns a set of
 * values into an event object, one makes the uploader queue and one makes the log. A registered
 * event passes through the event hook and on to the queue, where the test reads its values back.
 * In the other direction, the queue hook receives a log handler, which tests call to play the
 * uploader. Hooks, configuration and base URL are shared state, so SetUp fills them before a test
 * first asks for the singleton.
 */
#include "rider/Networking/RQNetworkMonitoring.h"

#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/Networking/RQBaseURL.h"
#include "support/PlatformTest.h"

#include "platform/foundation/SharedInstances.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::test {
namespace {

using rider::RQNetworkEventValues;
using rider::RQNetworkMonitoring;

class MonitoringAppConfig final : public rider::RQAppConfig { };

// The event the application's class would make: it only carries the values.
class RecordedEvent final : public platform::Object {
public:
    explicit RecordedEvent(RQNetworkEventValues values)
        : values(std::move(values))
    {
    }
    RQNetworkEventValues values;
};

class RecordingEventQueue final : public RQNetworkMonitoring::EventQueue {
public:
    void enqueueEvent(std::shared_ptr<platform::Object> event) override
    {
        // The cast is unchecked. It holds because the fixture's event hook returns a
        // RecordedEvent; an event of another type arriving here would be undefined behaviour.
        events.push_back(std::static_pointer_cast<RecordedEvent>(event)->values);
    }
    std::vector<RQNetworkEventValues> events;
};

class RecordingLog final : public RQNetworkMonitoring::Log {
public:
    void addLog(const std::string& text) override
    {
        if (!text.empty())
            lines.push_back(text);
    }
    std::optional<std::vector<std::string>> logs() const override
    {
        // No lines reads as nullopt rather than as an empty list, and the tests compare with
        // nullopt accordingly.
        if (lines.empty())
            return std::nullopt;
        return lines;
    }
    std::vector<std::string> lines;
};

class RQNetworkMonitoringTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        config = std::make_shared<MonitoringAppConfig>();
        config->setEnableNetworkMonitoring(true);
        // The provider reads the fixture's pointer at each call, so a test can flip a setting on
        // config and have the next registration see it.
        rider::RQAppConfig::setSharedInstanceProvider([this] { return config; });
        rider::RQDeveloper::hooks().signedInRiderIsAdmin = [] { return true; };
        rider::RQBaseURL::sharedInstance()->setBaseURL("https://dispatch.example:443");

        auto& hooks = RQNetworkMonitoring::hooks();
        // The counter lets a test tell that no event object was made at all, which an empty queue
        // alone would not show.
        hooks.networkDataEventClass = [this](const RQNetworkEventValues& values) {
            ++eventsMade;
            return std::make_shared<RecordedEvent>(values);
        };
        hooks.makeEventQueue
            = [this](const std::string& path, RQNetworkMonitoring::LogMessageHandler logMessage) {
                  queuePaths.push_back(path);
                  // Kept so that a test can speak as the uploader later. It stays empty until
                  // monitoring asks for its queue.
                  queueLogMessage = std::move(logMessage);
                  return queue;
              };
        hooks.makeLog = [this] {
            ++logsMade;
            return log;
        };
    }

    std::shared_ptr<MonitoringAppConfig> config;
    std::shared_ptr<RecordingEventQueue> queue = std::make_shared<RecordingEventQueue>();
    std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>();
    int eventsMade { 0 };
    int logsMade { 0 };
    std::vector<std::string> queuePaths;
    RQNetworkMonitoring::LogMessageHandler queueLogMessage;
};

TEST_F(RQNetworkMonitoringTest, RegistersADispatchEventAsAPostToTheDispatchBaseURL)
{
    RQNetworkMonitoring::sharedInstance()->registerDispatchEventWithMessageType(
        "PingClient", std::nullopt, 200, rider::kRQNetworkResponseTypeResponse, 84);

    ASSERT_EQ(queue->events.size(), 1u);
    // The caller gave neither the leading 2, the base URL nor the path "/": the dispatch variant
    // adds them. The 1 is the response type passed as kRQNetworkResponseTypeResponse, and 84 is
    // the last argument unchanged.
    EXPECT_EQ(queue->events[0],
        (RQNetworkEventValues {
            2, "https://dispatch.example:443", "/", "PingClient", std::nullopt, 200, 1, 84 }));
    EXPECT_EQ(queuePaths, std::vector<std::string> { "event/monitoring/" });
}

TEST_F(RQNetworkMonitoringTest, RegistersANetworkEventWithAllEightValues)
{
    auto monitoring = RQNetworkMonitoring::sharedInstance();
    monitoring->registerNetworkEventWithMethod(1, "api.example", "/rt/config", std::nullopt, "/rt/config",
        503, rider::kRQNetworkResponseTypeTimeout, std::nullopt);
    monitoring->registerNetworkEventWithMethod(2, "api.example", "/", "Pickup", std::nullopt, 0,
        rider::kRQNetworkResponseTypeNoService, std::nullopt);

    ASSERT_EQ(queue->events.size(), 2u);
    // Here the values go through as given, absent ones staying nullopt. The timeout type is
    // recorded as 2 and, in the second event, no service as 3 with status 0.
    EXPECT_EQ(queue->events[0],
        (RQNetworkEventValues {
            1, "api.example", "/rt/config", std::nullopt, "/rt/config", 503, 2, std::nullopt }));
    EXPECT_EQ(queue->events[1],
        (RQNetworkEventValues { 2, "api.example", "/", "Pickup", std::nullopt, 0, 3, std::nullopt }));
    // One uploader serves every event.
    EXPECT_EQ(queuePaths.size(), 1u);
}

TEST_F(RQNetworkMonitoringTest, RecordsNothingUnlessMonitoringIsOnAndTheApplicationMakesEvents)
{
    struct Case {
        const char* name;
        bool monitoringOn;
        bool eventClass;
    };
    // The order matters: the second case clears the event hook and nothing restores it. Run first,
    // it would leave the monitoring-off case with two reasons to record nothing.
    for (auto c : { Case { "monitoring off", false, true }, Case { "no event class", true, false } }) {
        SCOPED_TRACE(c.name);
        config->setEnableNetworkMonitoring(c.monitoringOn);
        if (!c.eventClass)
            RQNetworkMonitoring::hooks().networkDataEventClass = nullptr;
        RQNetworkMonitoring::sharedInstance()->registerDispatchEventWithMessageType(
            "PingClient", std::nullopt, 200, rider::kRQNetworkResponseTypeResponse, 10);

        EXPECT_TRUE(queue->events.empty());
        EXPECT_TRUE(queuePaths.empty()); // Not even the uploader was made.
        EXPECT_EQ(eventsMade, 0);
    }
}

TEST_F(RQNetworkMonitoringTest, TheRiderApplicationSuppliesNoEventClass)
{
    // The application's hooks as none has filled them: asked, they say so in the log.
    platform::SharedInstances::destroy<RQNetworkMonitoring::Hooks>();
    // Both hooks are asked for further down while unfilled, so the reports they log have to be
    // announced beforehand.
    expectUnsetSeam("RQNetworkMonitoring.makeEventQueue");
    expectUnsetSeam("RQNetworkMonitoring.makeLog");
    EXPECT_FALSE(rider::RQNetworkDataEventClass());
    // Nothing is recorded, and the configuration is not even needed.
    rider::RQAppConfig::setSharedInstanceProvider(nullptr);
    RQNetworkMonitoring::sharedInstance()->registerDispatchEventWithMessageType(
        "PingClient", std::nullopt, 200, rider::kRQNetworkResponseTypeResponse, 10);
    EXPECT_FALSE(RQNetworkMonitoring::sharedInstance()->eventQueue());
}

TEST_F(RQNetworkMonitoringTest, KeepsTheUploadersLogLinesOnlyWhileNetworkLoggingIsOn)
{
    auto monitoring = RQNetworkMonitoring::sharedInstance();
    // Asking for the queue is what makes the uploader and fills queueLogMessage; calling the
    // handler before this would throw std::bad_function_call.
    ASSERT_TRUE(monitoring->eventQueue());
    ASSERT_TRUE(queueLogMessage);

    queueLogMessage("flushed 3 events");
    EXPECT_EQ(monitoring->logs(), std::nullopt);
    EXPECT_EQ(logsMade, 0); // The log is made only for a line that is kept.

    rider::RQSharedDeveloperRider()->setEnableNetworkLogging(true);
    queueLogMessage("flushed 2 events");
    queueLogMessage("upload failed: 503");
    EXPECT_EQ(monitoring->logs(), (std::vector<std::string> { "flushed 2 events", "upload failed: 503" }));
    EXPECT_EQ(logsMade, 1);

    rider::RQSharedDeveloperRider()->setEnableNetworkLogging(false);
    queueLogMessage("flushed 1 event");
    // Switching logging off stops new lines but keeps the old: the two kept earlier are still
    // readable and the third is dropped.
    EXPECT_EQ(monitoring->logs()->size(), 2u);
}

TEST_F(RQNetworkMonitoringTest, TheUploaderHoldsTheMonitoringWeakly)
{
    rider::RQSharedDeveloperRider()->setEnableNetworkLogging(true);
    ASSERT_TRUE(RQNetworkMonitoring::sharedInstance()->eventQueue());
    // The handler taken by the uploader outlives the singleton here, so the next call runs after
    // its target has gone.
    RQNetworkMonitoring::destroySharedInstance();

    queueLogMessage("late line"); // Reaches nobody, harms nothing.
    EXPECT_TRUE(log->lines.empty());
    // This asks a newly made singleton, which starts without the line that came too late.
    EXPECT_EQ(RQNetworkMonitoring::sharedInstance()->logs(), std::nullopt);
}

} // namespace
} // namespace tavo::test
