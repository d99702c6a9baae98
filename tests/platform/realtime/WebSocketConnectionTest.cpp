/*
 * Opens a real WebSocket connection to a local server and checks that frames sent from several
 * threads arrive complete and in order. The server's callback collects the texts under a mutex,
 * and the test's thread waits on a condition variable until the expected number is there. Each
 * text carries its sender, its index and a filling of known length, from which the test rebuilds
 * what must have arrived.
 */
#include "platform/realtime/WebSocketConnection.h"
#include "platform/realtime/WebSocketServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What a server heard, waited for from the test's thread.
struct Heard {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> texts;
    bool opened { false };

    void add(std::string text)
    {
        {
            std::lock_guard lock(mutex);
            texts.push_back(std::move(text));
        }
        changed.notify_all();
    }
    // The count is checked under the lock before any waiting, so texts that arrived earlier are
    // not missed. Returns false if the count is not reached within 10 s.
    bool waitForCount(std::size_t count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return texts.size() >= count; });
    }
};

TEST(WebSocketConnectionTest, FramesFromSeveralThreadsArriveWholeAndInEachThreadsOrder)
{
    // Frames queued before the opening, and from four threads at once while the connection's own
    // thread writes, each arrive whole, each thread's in the order it sent them.
    Heard heard;
    auto server = platform::WebSocketServer::start({ .opened = {}, .textReceived = [&](auto, std::string text) { heard.add(std::move(text)); }, .closed = {} });
    auto endpoint = platform::webSocketEndpointForURL("ws://127.0.0.1:" + std::to_string(server->port()) + "/");
    ASSERT_TRUE(endpoint);
    std::mutex closedMutex;
    std::vector<int> closeCodes;
    auto connection = platform::WebSocketConnection::open(*endpoint, { .opened = {}, .textReceived = {}, .binaryReceived = {},
        .closed = [&](int code, std::string) {
            std::lock_guard lock(closedMutex);
            closeCodes.push_back(code);
        } });
    // Sent without waiting for the opening, so these two must be kept and go out ahead of
    // everything else.
    connection->sendText("early-0");
    connection->sendText("early-1");
    ASSERT_TRUE(heard.waitForCount(2));

    constexpr int kThreads = 4;
    constexpr int kFramesEach = 300;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&, t] {
            // The filling runs from 0 to 96 * 40 = 3840 bytes, which covers both short frames and
            // those needing the longer length field. Index 100, for example, gives 100 % 97 = 3
            // and so 120 bytes.
            for (int i = 0; i < kFramesEach; ++i)
                connection->sendText(std::to_string(t) + ":" + std::to_string(i) + ":" + std::string(static_cast<std::size_t>(i % 97) * 40, 'x'));
        });
    for (auto& sender : senders)
        sender.join();
    ASSERT_TRUE(heard.waitForCount(2 + kThreads * kFramesEach));

    std::lock_guard lock(heard.mutex);
    EXPECT_EQ(heard.texts[0], "early-0");
    EXPECT_EQ(heard.texts[1], "early-1");
    std::map<int, int> nextOfThread;
    for (std::size_t n = 2; n < heard.texts.size(); ++n) {
        const std::string& text = heard.texts[n];
        const auto first = text.find(':');
        const auto second = text.find(':', first + 1);
        ASSERT_NE(second, std::string::npos) << text;
        const int thread = std::stoi(text.substr(0, first));
        const int index = std::stoi(text.substr(first + 1, second - first - 1));
        // A map entry starts at 0, so each thread's first index must be 0 and every later one
        // exactly one higher. Threads may interleave freely, but a lost, repeated or swapped frame
        // fails here.
        EXPECT_EQ(index, nextOfThread[thread]++) << "thread " << thread;
        EXPECT_EQ(text.size() - second - 1, static_cast<std::size_t>(index % 97) * 40);
    }
    std::lock_guard closedLock(closedMutex);
    EXPECT_TRUE(closeCodes.empty());
}

} // namespace
