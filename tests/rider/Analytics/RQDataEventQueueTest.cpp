/*
 * Drives the event queue from enqueueing to upload against a local HTTP server, under a clock the
 * tests move by hand. An enqueued event reaches the queue through the main thread, waits there
 * with the rest of its batch, and leaves in one POST when the timer fires. Tests watch three
 * places: the queue's own pending count, timer and background task, the lines logged to the
 * delegate, and the requests the server received. Network replies arrive in real time, so a test
 * has to wait for a request or a log line before it relies on the result.
 */
#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"

#include "platform/foundation/Application.h"
#include "rider/Analytics/RQDataEvent.h"
#include "rider/Analytics/RQDataEventQueue.h"
#include "rider/Developer/RQDeveloper.h"
#include "rider/Networking/RQBaseURL.h"

#include <gmock/gmock.h>

#include <regex>
#include <thread>

using namespace tavo::test;
using namespace rider;
using platform::Json;
using ::testing::ElementsAre;
using ::testing::StartsWith;

namespace {

// Keeps the messages in the order they arrive, so tests can index them or take the last one as the
// latest outcome.
class RecordingQueueDelegate final : public RQDataEventQueueDelegate {
public:
    void eventQueueLogMessage(RQDataEventQueue&, const std::string& message) override { lines.push_back(message); }
    std::vector<std::string> lines;
};

class RQDataEventQueueTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        RQBaseURL::setBuildBaseURL(server.baseUrl());
        server.setDefault(LocalHttpServer::Answer::json(200, R"({"status":"ok"})"));
        queue = RQDataEventQueue::create(kRQDataEventQueueUserPath);
        queue->setDelegate(delegate);
    }
    void TearDown() override
    {
        // The fixture lets go of its queue while the base URL still points at the local server,
        // and only then restores the production address.
        queue.reset();
        RQBaseURL::setBuildBaseURL(RQBaseURL::kProductionBaseURL);
        PlatformTest::TearDown();
    }

    // Enqueues an event named `name` and lets the main queue take it.
    void enqueue(const std::string& name)
    {
        // enqueueEvent only hands the event over; without runPending() the pending count and the
        // timer would not show it yet.
        queue->enqueueEvent(std::make_shared<RQDataEvent>(Json { { "name", name } }));
        runPending();
    }
    // The names of the events of each batch the collector received.
    std::vector<std::vector<std::string>> batches() const
    {
        std::vector<std::vector<std::string>> names;
        for (const auto& request : server.requests()) {
            EXPECT_EQ(request.method, "POST");
            EXPECT_EQ(request.path, "/event/user/");
            // The reference points into names and would dangle after the next emplace_back, so
            // each request takes a fresh one.
            auto& batch = names.emplace_back();
            const auto body = Json::parse(request.body);
            for (const auto& packet : body.at("events"))
                batch.push_back(packet.at("name").get<std::string>());
        }
        return names;
    }
    bool waitForLine(const std::string& prefix)
    {
        // Matches by prefix because request lines continue with a hexadecimal address that differs
        // between runs. "request 0x" finds only outcome lines, since the earlier line reads
        // "request operation enqueued: 0x...".
        return runUntil([&] {
            return std::any_of(delegate->lines.begin(), delegate->lines.end(), [&](const auto& line) { return line.starts_with(prefix); });
        });
    }

    LocalHttpServer server;
    std::shared_ptr<RecordingQueueDelegate> delegate { std::make_shared<RecordingQueueDelegate>() };
    std::shared_ptr<RQDataEventQueue> queue;
};

TEST_F(RQDataEventQueueTest, TheFirstEventOfABatchFixesItsFlush)
{
    // The events arrive at 0, 1, 2 and 4 s. At 4.999 s all four are still pending, and at 5 s they
    // leave together. If each event restarted the timer, the flush would not come until 9 s.
    enqueue("a");
    clock().advance(1s);
    enqueue("b");
    clock().advance(1s);
    enqueue("c");
    clock().advance(2s);
    enqueue("d");
    clock().advance(999ms);
    EXPECT_EQ(queue->pendingEventCountForTesting(), 4u);
    clock().advance(1ms); // 5 s after the first event.
    EXPECT_EQ(queue->pendingEventCountForTesting(), 0u);
    ASSERT_TRUE(server.waitForRequestCount("/event/user/", 1));
    // Waits until the first upload has finished before the clock moves on to the second batch.
    ASSERT_TRUE(waitForLine("request 0x"));

    clock().advance(1s); // 6 s: a new batch.
    enqueue("e");
    // The new batch began at 6 s, so at 10.999 s the server must still have seen just one request.
    clock().advance(4999ms);
    EXPECT_EQ(server.requestCount("/event/user/"), 1u);
    clock().advance(1ms); // 11 s.
    ASSERT_TRUE(server.waitForRequestCount("/event/user/", 2));
    EXPECT_EQ(batches(), (std::vector<std::vector<std::string>> { { "a", "b", "c", "d" }, { "e" } }));
}

TEST_F(RQDataEventQueueTest, LogsTheBatchAndReleasesTheBackgroundTimeOnceDelivered)
{
    enqueue("a");
    enqueue("b");
    EXPECT_TRUE(queue->hasBackgroundTaskForTesting());
    clock().advance(5s);
    ASSERT_TRUE(waitForLine("request 0x"));
    // The result is ignored on purpose: the expectation below reports a timeout. The wait is
    // needed because the task may end slightly after the outcome line is logged.
    runUntil([&] { return !queue->hasBackgroundTaskForTesting(); });
    EXPECT_FALSE(queue->hasBackgroundTaskForTesting());

    const auto& lines = delegate->lines;
    // One line for the background task although two events came in, one for each event, one for
    // the queued request and one for its outcome.
    ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "begin events background task");
    EXPECT_THAT(lines[1], StartsWith("preparing to transfer event {"));
    EXPECT_NE(lines[1].find(R"("name": "a")"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(R"("name": "b")"), std::string::npos) << lines[2];
    std::smatch enqueued;
    // The captured address must appear again in the last line, which ties the outcome to this very
    // request.
    ASSERT_TRUE(std::regex_match(lines[3], enqueued, std::regex("request operation enqueued: (0x[0-9a-f]+)")));
    EXPECT_EQ(lines[4], "request " + enqueued[1].str() + " successful 200");
}

TEST_F(RQDataEventQueueTest, AFailedUploadIsLoggedAndTheNextEventStartsANewBatch)
{
    server.script("POST", "/event/user/", LocalHttpServer::Answer::json(500, R"({"error":"down"})"));
    enqueue("lost");
    clock().advance(5s);
    ASSERT_TRUE(waitForLine("request 0x"));
    runUntil([&] { return !queue->hasBackgroundTaskForTesting(); });
    EXPECT_FALSE(queue->hasBackgroundTaskForTesting());
    EXPECT_FALSE(queue->isEventTimerRunningForTesting());
    // The middle of the line is left open; the status and the response body are what must be
    // logged.
    EXPECT_TRUE(std::regex_match(delegate->lines.back(), std::regex(R"(request 0x[0-9a-f]+ failed 500 .* with response: \{"error":"down"\})")))
        << delegate->lines.back();

    enqueue("next");
    EXPECT_TRUE(queue->isEventTimerRunningForTesting());
    clock().advance(5s);
    ASSERT_TRUE(server.waitForRequestCount("/event/user/", 2));
    // The last batch holds "next" alone, so the events of a failed upload are not sent again.
    EXPECT_EQ(batches().back(), std::vector<std::string> { "next" });
}

TEST_F(RQDataEventQueueTest, BackgroundTimeRunningOutDropsThePendingEventsAndCancelsTheUpload)
{
    // A reply delayed by 60 s keeps the upload in flight when the background time ends at 10 s.
    server.script("POST", "/event/user/", LocalHttpServer::Answer::json(200, "{}").after(60s));
    enqueue("slow");
    platform::Application::shared().enterBackground();
    clock().advance(5s);
    ASSERT_TRUE(server.waitForRequestCount("/event/user/", 1));
    clock().advance(1s);
    // Enqueued at 6 s, this event would be flushed at 11 s, one second after the background time
    // ends, so it is still pending when the time runs out.
    enqueue("dropped");
    clock().advance(4s); // 10 s in the background.

    EXPECT_THAT(delegate->lines, ::testing::Contains("end events background task"));
    EXPECT_EQ(queue->pendingEventCountForTesting(), 0u);
    EXPECT_FALSE(queue->isEventTimerRunningForTesting());
    EXPECT_FALSE(queue->hasBackgroundTaskForTesting());
    ASSERT_TRUE(waitForLine("request 0x"));
    EXPECT_THAT(delegate->lines.back(), ::testing::Not(::testing::HasSubstr("successful")));

    // Well past the 11 s at which the dropped event would have gone out; the count stays at one,
    // the upload that was cancelled.
    clock().advance(30s);
    runPending();
    EXPECT_EQ(server.requestCount("/event/user/"), 1u);
}

TEST_F(RQDataEventQueueTest, NoEventIsIgnored)
{
    queue->enqueueEvent(nullptr);
    runPending();
    EXPECT_FALSE(queue->isEventTimerRunningForTesting());
    EXPECT_FALSE(queue->hasBackgroundTaskForTesting());
    EXPECT_TRUE(delegate->lines.empty());
    EXPECT_EQ(platform::Application::shared().backgroundTaskCountForTesting(), 0u);
}

TEST_F(RQDataEventQueueTest, EnqueueingFromAnotherThreadHandsTheEventToTheMainThread)
{
    std::thread worker([&] { queue->enqueueEvent(std::make_shared<RQDataEvent>(Json { { "name", "w" } })); });
    // Joining first ensures the event has been handed over before the main queue is run.
    worker.join();
    runPending();
    EXPECT_EQ(queue->pendingEventCountForTesting(), 1u);
    EXPECT_TRUE(queue->isEventTimerRunningForTesting());
}

TEST_F(RQDataEventQueueTest, BatchesGoToTheChosenTestServer)
{
    LocalHttpServer testServer;
    testServer.setDefault(LocalHttpServer::Answer::json(200, "{}"));
    RQDeveloper::hooks().signedInRiderIsAdmin = [] { return true; };
    // Replaced by a no-op so that choosing a server cannot end the test process.
    RQDeveloper::hooks().exitApplication = [](int) {};
    // The queue already exists at this point, so the choice has to reach queues created before it.
    RQDeveloper::sharedInstance()->setTestServer(testServer.baseUrl());

    enqueue("a");
    clock().advance(5s);
    ASSERT_TRUE(testServer.waitForRequestCount("/event/user/", 1));
    EXPECT_EQ(server.requestCount("/event/user/"), 0u);
}

} // namespace
