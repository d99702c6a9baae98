/*
 * Builds trip balances from parsed JSON and checks the values read, the JSON written back and the
 * lines logged on failure. The fixture swaps the models' log sink for one that fills a static
 * list, so a test can tell a quiet refusal from a logged one: a null pointer gives no balance and
 * no line, a value of the wrong kind gives no balance and one line.
 */
#include "rider/Models/Promotions/RQTripBalance.h"

#include "platform/foundation/Json.h"
#include "rider/Models/RQLogSink.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQTripBalance;

std::vector<std::string>& loggedModelLines()
{
    // The sink lambda captures nothing and so cannot reach the fixture; a function-local static
    // holds its lines, which SetUp must clear because they outlive a test.
    static std::vector<std::string> lines;
    return lines;
}

class RQTripBalanceTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        loggedModelLines().clear();
        m_previousSink = rider::RQSetLogLineSink([](std::string_view line) { loggedModelLines().emplace_back(line); });
    }
    void TearDown() override
    {
        // Without this the list would go on collecting lines after the test.
        rider::RQSetLogLineSink(m_previousSink);
        PlatformTest::TearDown();
    }

private:
    rider::RQLogLineSink m_previousSink { nullptr };
};

TEST_F(RQTripBalanceTest, ReadsEveryKeyAndWritesThemBack)
{
    const Json json = Json::parse(R"({"label": "Free rides", "detail": "2 left", "amount": "20.00", "currency": "USD",
        "startsAt": "2026-01-01 00:00:00+0000", "endsAt": "2026-02-01 00:00:00+0000", "count": 2})");
    auto balance = RQTripBalance::modelWithJSONDictionary(&json);
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->label(), "Free rides");
    EXPECT_EQ(balance->detail(), "2 left");
    EXPECT_EQ(balance->amount(), "20.00");
    EXPECT_EQ(balance->currency(), "USD");
    EXPECT_EQ(balance->startsAt(), "2026-01-01 00:00:00+0000");
    EXPECT_EQ(balance->endsAt(), "2026-02-01 00:00:00+0000");
    EXPECT_EQ(balance->trips(), 2);
    EXPECT_EQ(balance->JSONDictionary(), json);
    EXPECT_EQ(RQTripBalance::JSONKeyPathsByPropertyKey().at("trips"), "count");
    EXPECT_TRUE(loggedModelLines().empty());
}

TEST_F(RQTripBalanceTest, MissingAndNullValuesAreNone)
{
    const Json json = Json::parse(R"({"label": null, "count": null})");
    auto balance = RQTripBalance::modelWithJSONDictionary(&json);
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->label(), std::nullopt);
    EXPECT_EQ(balance->endsAt(), std::nullopt);
    // An absent or null count reads as 0 rather than none, unlike the text values.
    EXPECT_EQ(balance->trips(), 0);
    EXPECT_EQ(RQTripBalance::modelWithJSONDictionary(nullptr), nullptr);
    EXPECT_TRUE(loggedModelLines().empty());
}

TEST_F(RQTripBalanceTest, AValueOfAnotherKindGivesNoBalanceAndALogLine)
{
    // The first two texts are no objects at all; the others hold one mistyped value, and "2" is
    // not converted to a number.
    const char* cases[] = { R"([])", R"("text")", R"({"label": 3})", R"({"endsAt": {}})", R"({"count": "2"})" };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        loggedModelLines().clear();
        const Json json = Json::parse(text);
        EXPECT_EQ(RQTripBalance::modelWithJSONDictionary(&json), nullptr);
        ASSERT_EQ(loggedModelLines().size(), 1u);
        EXPECT_TRUE(loggedModelLines()[0].starts_with("Error instantiating [RQTripBalance] model: ["));
    }
}

} // namespace
} // namespace tavo::test
