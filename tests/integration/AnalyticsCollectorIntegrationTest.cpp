/*
 * Sends analytics events through the rider's queues to the sandbox's collectors and reads back the
 * batches that arrived, by path. The tests share one order: enqueue or register events, run the
 * pending work, move the test clock on by five seconds, then wait for a batch. Rider events go
 * through a queue made in the test, while monitoring events go through the shared monitoring
 * instance, which depends on what has been installed and enabled beforehand.
 */
#include "RiderIntegrationFixture.h"

#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQDataEventQueue.h"
#include "rider/Analytics/RQInstallNetworkMonitoring.h"
#include "rider/Analytics/RQNetworkDataEvent.h"
#include "rider/Developer/RQDeveloper.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Networking/RQNetworkMonitoring.h"

#include <gmock/gmock.h>

using namespace tavo::test;
using platform::Json;
using ::testing::Contains;
using ::testing::StartsWith;

namespace {

class AnalyticsCollectorIntegrationTest : public RiderIntegrationFixture { };

TEST_F(AnalyticsCollectorIntegrationTest, RiderTapsGoToTheUserCollectorInOneBatch)
{
    auto queue = rider::RQDataEventQueue::create(rider::kRQDataEventQueueUserPath);
    queue->enqueueEvent(rider::RQAnalyticsEventComponents::tapEventWithName("request_button"));
    queue->enqueueEvent(rider::RQAnalyticsEventComponents::tapEventWithName("cancel_button"));
    // Both taps are queued before the clock moves, which is why one batch of two events is
    // expected rather than two batches of one.
    runPending();
    clock().advance(5s);
    ASSERT_TRUE(sandbox.waitForEventBatches(1, "/event/user/"));

    auto batches = sandbox.eventBatches("/event/user/");
    // Asserted rather than expected, because batches[0] would read past the end of an empty list.
    ASSERT_EQ(batches.size(), 1u);
    const auto& events = batches[0].events;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["name"], "request_button");
    EXPECT_EQ(events[1]["name"], "cancel_button");
    EXPECT_EQ(events[0]["type"], "tap");
    EXPECT_EQ(events[0]["app_name"], "rider_app"); // The program installs the rider's components.
    EXPECT_TRUE(events[0]["rider_app"].contains("version"));
    // The same run must leave the other collector empty, which shows that the queue's path decides
    // where its events go.
    EXPECT_TRUE(sandbox.eventBatches("/event/monitoring/").empty());
}

TEST_F(AnalyticsCollectorIntegrationTest, TheProgramInstallsTheMonitoringUploaderButMakesNoNetworkEvents)
{
    // The rider application has no network event class of its own, so nothing is ever recorded,
    // while an uploader for the monitoring collector stands ready.
    EXPECT_FALSE(rider::RQNetworkDataEventClass());
    auto uploader = rider::RQNetworkMonitoring::sharedInstance()->eventQueue();
    ASSERT_TRUE(uploader);
    // The probe is put into the queue by hand, since without an event class the monitoring has
    // nothing to make one from. Its arrival shows that the uploader works on its own.
    uploader->enqueueEvent(std::make_shared<rider::RQDataEvent>(Json { { "name", "probe" } }));
    runPending();
    clock().advance(5s);
    ASSERT_TRUE(sandbox.waitForEventBatches(1, "/event/monitoring/"));
    EXPECT_EQ(sandbox.eventBatches("/event/monitoring/")[0].events[0]["name"], "probe");
}

TEST_F(AnalyticsCollectorIntegrationTest, AnApplicationWithNetworkEventsUploadsThemToTheMonitoringCollector)
{
    // The installed function turns the recorded values into an event. The "client" given here is
    // what the uploaded event must show as its app_name below.
    rider::RQInstallNetworkMonitoring([](const rider::RQNetworkEventValues& values) {
        return std::make_shared<rider::RQNetworkDataEvent>(values, "client", Json::object());
    });
    // The configuration flag, the administrator answer and the developer's logging switch are all
    // set before the event is registered.
    rider::RQSharedAppConfigRider()->setEnableNetworkMonitoring(true);
    rider::RQDeveloper::hooks().signedInRiderIsAdmin = [] { return true; };
    rider::RQSharedDeveloperRider()->setEnableNetworkLogging(true);

    auto monitoring = rider::RQNetworkMonitoring::sharedInstance();
    // No HTTP method is passed here, yet the uploaded event is expected to say POST.
    monitoring->registerDispatchEventWithMessageType("PingClient", std::nullopt, 200, rider::kRQNetworkResponseTypeResponse, 84);
    runPending();
    clock().advance(5s);
    ASSERT_TRUE(sandbox.waitForEventBatches(1, "/event/monitoring/"));

    // Taken as a copy, so the events do not depend on how long the returned list of batches lives.
    const auto events = sandbox.eventBatches("/event/monitoring/")[0].events;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["message_type"], "PingClient");
    EXPECT_EQ(events[0]["method"], "POST");
    EXPECT_EQ(events[0]["app_name"], "client");
    EXPECT_TRUE(events[0].contains("device"));

    // The uploader's lines land in the monitoring's analytics log.
    ASSERT_TRUE(runUntil([&] {
        // The collector can hold the batch before the client has handled the reply, so the success
        // line is waited for. A log that does not exist yet counts as not done, and the wait goes
        // on.
        auto lines = monitoring->logs();
        return lines && std::any_of(lines->begin(), lines->end(), [](const auto& line) { return line.find(" successful 200") != std::string::npos; });
    }));
    // Only the end of the line is compared, so the text in front of it may vary.
    EXPECT_THAT(monitoring->logs().value(), Contains(::testing::EndsWith(": begin events background task")));
}

} // namespace
