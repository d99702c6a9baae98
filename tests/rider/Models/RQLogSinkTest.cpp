/*
 * Checks where model log lines go: to the request logs through the sink installed at start-up, to
 * a sink set later, or nowhere when it is null.
 */
#include "support/PlatformTest.h"

#include "rider/Models/RQLogSink.h"
#include "rider/Networking/RQLogs.h"

#include <string>
#include <vector>

using namespace tavo::test;
using namespace rider;

namespace {

// Global because recordLine is a free function and cannot reach the fixture. TearDown empties it
// for the next test.
std::vector<std::string> g_lines;

void recordLine(std::string_view line)
{
    g_lines.emplace_back(line);
}

class RQLogSinkTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        m_installed = RQSetLogLineSink(nullptr); // The request logs' own, put back at once.
        RQSetLogLineSink(m_installed);
    }
    void TearDown() override
    {
        RQSetLogLineSink(m_installed);
        g_lines.clear();
        PlatformTest::TearDown();
    }

    RQLogLineSink m_installed { nullptr };
};

TEST_F(RQLogSinkTest, ModelLinesReachTheRequestLogsOnceTheyAreLinkedIn)
{
    RQLogLine("Unable to migrate ID");
    EXPECT_NE(RQLogs::shortLogs().find(": Unable to migrate ID\n"), std::string::npos);
}

TEST_F(RQLogSinkTest, LinesGoToTheSinkSetLastAndNowhereWithoutOne)
{
    RQSetLogLineSink(&recordLine);
    RQLogLine("first");
    RQSetLogLineSink(nullptr);
    RQLogLine("dropped");

    EXPECT_EQ(g_lines, std::vector<std::string> { "first" });
    EXPECT_EQ(RQLogs::logs(), "");
    // Each call returns the sink it replaces, here the null set above.
    EXPECT_EQ(RQSetLogLineSink(m_installed), nullptr);
}

} // namespace
