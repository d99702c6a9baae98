// The sandbox's trip balances: the control endpoint sets a rider's list outright, or the sample
// list with one balance ending soon, refuses what is no list of balances, and goes back to the
// free rides of the credits control; the next ping carries what was set.

#include "sandbox/SandboxFixture.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"

namespace tavo::sandbox::test {

namespace {

using SandboxTripBalancesTest = SandboxFixture;

TEST_F(SandboxTripBalancesTest, TheControlSetsTheListThatTheNextPingCarries)
{
    const std::string rider = "?token=" + std::string(kToken);
    struct Case {
        std::string query;
        std::string body;
        int status;
    };
    const Case cases[] = {
        { rider, R"([{"label": "Spring", "count": 4, "endsAt": "2026-03-01 00:00:00GMT"}])", 200 },
        { "?token=nobody", "[]", 404 },
        { rider, R"({"label": "Spring"})", 400 },
        { rider, R"([{"label": "Spring"}, 3])", 400 },
        { rider, "not json", 400 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query + " " + c.body);
        auto result = m_client->Post("/sandbox/trip-balances" + c.query, c.body, "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
    }
    Json client = send(message("PingClient"))["client"];
    EXPECT_EQ(client["tripBalances"], Json::parse(R"([{"label": "Spring", "count": 4, "endsAt": "2026-03-01 00:00:00GMT"}])"))
        << "only the accepted list";

    // Cleared, the free rides of the credits stand again.
    ASSERT_EQ(m_client->Post("/sandbox/credits" + rider + "&free_rides=2")->status, 200);
    EXPECT_EQ(send(message("PingClient"))["client"]["tripBalances"][0]["count"], 4) << "the set list stays";
    ASSERT_EQ(m_client->Post("/sandbox/trip-balances" + rider + "&clear=1")->status, 200);
    client = send(message("PingClient"))["client"];
    ASSERT_EQ(client["tripBalances"].size(), 1u);
    EXPECT_EQ(client["tripBalances"][0]["label"], "2 free rides");
}

TEST_F(SandboxTripBalancesTest, TheSampleHoldsOneBalanceEndingSoonAndOneEndingInTwoYears)
{
    // The sample is dated from the sandbox's own clock, in whole seconds, at some moment between
    // these two readings.
    const double before = platform::Clock::current().secondsSince1970();
    ASSERT_EQ(m_client->Post("/sandbox/trip-balances?token=" + std::string(kToken) + "&sample=1")->status, 200);
    const Json balances = send(message("PingClient"))["client"]["tripBalances"];
    const double after = platform::Clock::current().secondsSince1970();
    ASSERT_EQ(balances.size(), 2u);
    const platform::DateFormatter dates("yyyy-MM-dd HH:mm:ssZZZZ", "en_US_POSIX", "UTC");
    const double day = 24 * 60 * 60;
    auto endsAt = [&](const Json& balance) { return dates.dateFromString(balance["endsAt"].get<std::string>()).value_or(0); };
    EXPECT_GE(endsAt(balances[0]), before + 10 * day - 1);
    EXPECT_LE(endsAt(balances[0]), after + 10 * day);
    EXPECT_GT(endsAt(balances[1]) - after, 2 * 365 * day);
    EXPECT_EQ(balances[0]["count"], 2);
    EXPECT_EQ(balances[1]["count"], 1);
}

} // namespace

} // namespace tavo::sandbox::test
