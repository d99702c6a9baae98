/*
 * Checks the analytics log: its time stamps, its limit of 64 lines and the heartbeat lines that a
 * timer adds once a second. The heartbeat number is shared by the logs of the process, so the
 * fixture sets it back before each test. The tests advance the clock themselves, which makes the
 * number of heartbeats predictable.
 */
#include "support/PlatformTest.h"

#include "rider/Analytics/RQAnalyticsLogs.h"

#include <gmock/gmock.h>

using namespace tavo::test;
using namespace rider;
using ::testing::EndsWith;

namespace {

class RQAnalyticsLogsTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        RQAnalyticsLogs::resetHeartbeatCounterForTesting();
    }
};

TEST_F(RQAnalyticsLogsTest, LinesAreStampedAndEmptyTextsIgnored)
{
    // Midnight UTC of 1 August 2020, far enough from New Year that the stamp shows 2020 in any
    // time zone.
    clock().setSecondsSince1970(1596240000);
    auto logs = RQAnalyticsLogs::create();
    EXPECT_EQ(logs->logs(), std::nullopt);
    logs->addLog("");
    EXPECT_EQ(logs->logs(), std::nullopt);
    logs->addLog("request 0x1 successful 200");
    auto lines = logs->logs();
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 1u);
    const auto& line = lines->front();
    EXPECT_THAT(line, EndsWith(": request 0x1 successful 200"));
    EXPECT_NE(line.find("2020"), std::string::npos) << line;
}

TEST_F(RQAnalyticsLogsTest, KeepsTheLast64LinesHeartbeatsIncluded)
{
    auto logs = RQAnalyticsLogs::create();
    // 70 lines: every tenth a message, the others heartbeats a second apart.
    std::vector<std::string> written;
    unsigned long heartbeat = 0;
    for (int line = 1; line <= 70; ++line) {
        if (line % 10 == 0) {
            written.push_back("message " + std::to_string(line));
            logs->addLog(written.back());
        } else {
            written.push_back("heartbeat " + std::to_string(heartbeat++));
            clock().advance(1s);
        }
    }
    auto lines = logs->logs().value();
    // 70 lines written and 64 kept means that the first six are gone, so lines[0] is written[6],
    // "heartbeat 6".
    ASSERT_EQ(lines.size(), 64u);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_THAT(lines[i], EndsWith(": " + written[i + 6])) << i;
}

TEST_F(RQAnalyticsLogsTest, HeartbeatCountIsSharedByTheLogsOfTheRunAndStopsWithTheLog)
{
    auto first = RQAnalyticsLogs::create();
    clock().advance(2s);
    auto second = RQAnalyticsLogs::create();
    clock().advance(1s);
    EXPECT_THAT(first->logs().value(), ::testing::ElementsAre(EndsWith(": heartbeat 0"), EndsWith(": heartbeat 1"), EndsWith(": heartbeat 2")));
    auto secondLines = second->logs().value();
    ASSERT_EQ(secondLines.size(), 1u);
    EXPECT_THAT(secondLines[0], EndsWith(": heartbeat 3")); // Timers due together fire in order of creation.

    // With its timer still running, first would fire before second and take number 4, leaving 5
    // for second.
    first.reset();
    clock().advance(1s);
    EXPECT_THAT(second->logs().value().back(), EndsWith(": heartbeat 4"));
}

} // namespace
