// The sandbox's rewards updates on a card's "rewardInfo", and its Alipay accounts held inactive
// for a few pings.

#include "sandbox/RewardsService.h"

#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

namespace tavo::sandbox {
namespace {

using platform::Json;

// The last digits choose what the card may do: in the cases below "0005" yields eligibility "BE"
// and "0017" yields "E". Nothing is enrolled or enabled yet.
Json rewardsCard(const std::string& uuid, const std::string& lastDigits)
{
    return { { "uuid", uuid }, { "cardType", "American Express" }, { "cardNumber", lastDigits },
        { "rewardInfo", newAmexRewardInfo(lastDigits) } };
}

// Wraps the reward data in the message a client would send; the profile is found by its uuid.
Json update(const std::string& uuid, Json rewardData)
{
    return { { "messageType", "PaymentRewardUpdate" }, { "paymentProfileId", uuid }, { "rewardData", std::move(rewardData) } };
}

TEST(RewardsServiceTest, UpdatesChangeTheCardsRewardsOrAreRefused)
{
    struct Case {
        const char* name;
        const char* card; // "burn" (may spend points) or "earn"
        // The updates are applied in order to the same card, so a later one can depend on an
        // earlier one, as using points depends on enrolling.
        std::vector<Json> rewardData;
        bool refusedLast;
        // The complete object expected at the end. A null "enrolled" means no answer yet, which
        // differs from the false that skipping leaves behind.
        Json rewardInfo;
    } cases[] = {
        { "enrol", "burn", { { { "type", "amex_reward" }, { "enroll", true } } }, false,
            { { "eligibleFor", "BE" }, { "enrolled", true }, { "enabled", false } } },
        { "skip", "burn", { { { "type", "amex_reward" }, { "enroll", false } } }, false,
            { { "eligibleFor", "BE" }, { "enrolled", false }, { "enabled", false } } },
        { "enrol then use points", "burn",
            { { { "type", "amex_reward" }, { "enroll", true } }, { { "type", "amex_reward" }, { "enable", true } } }, false,
            { { "eligibleFor", "BE" }, { "enrolled", true }, { "enabled", true } } },
        { "points before enrolling", "burn", { { { "type", "amex_reward" }, { "enable", true } } }, true,
            { { "eligibleFor", "BE" }, { "enrolled", nullptr }, { "enabled", false } } },
        { "points on an earn-only card", "earn",
            { { { "type", "amex_reward" }, { "enroll", true } }, { { "type", "amex_reward" }, { "enable", true } } }, true,
            { { "eligibleFor", "E" }, { "enrolled", true }, { "enabled", false } } },
        { "another programme", "burn", { { { "type", "miles" }, { "enroll", true } } }, true,
            { { "eligibleFor", "BE" }, { "enrolled", nullptr }, { "enabled", false } } },
        { "no flag", "burn", { { { "type", "amex_reward" } } }, true,
            { { "eligibleFor", "BE" }, { "enrolled", nullptr }, { "enabled", false } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rider rider;
        rider.paymentProfiles.push_back(rewardsCard("amex-1", std::string(c.card) == "earn" ? "0017" : "0005"));
        std::optional<std::string> refusal;
        // Each pass overwrites the refusal, so only the outcome of the last update is kept. On the
        // earn-only card enrolling is accepted and enabling is refused, which leaves "enrolled"
        // true and "enabled" false.
        for (const auto& data : c.rewardData)
            refusal = applyRewardUpdate(rider, update("amex-1", data));
        // A refusal carries its reason as text, and an accepted update returns nothing; the reason
        // is printed when the outcome is not the expected one.
        EXPECT_EQ(refusal.has_value(), c.refusedLast) << refusal.value_or("");
        EXPECT_EQ(rider.paymentProfiles[0]["rewardInfo"], c.rewardInfo);
    }
}

TEST(RewardsServiceTest, AnUnknownProfileOrOneWithoutRewardsIsRefused)
{
    Rider rider;
    rider.paymentProfiles.push_back({ { "uuid", "visa-1" }, { "cardType", "Visa" } });
    // The profile exists but has no "rewardInfo"; in the next line not even the profile exists.
    // Both are refused.
    EXPECT_TRUE(applyRewardUpdate(rider, update("visa-1", { { "type", "amex_reward" }, { "enroll", true } })));
    EXPECT_TRUE(applyRewardUpdate(rider, update("nobody", { { "type", "amex_reward" }, { "enroll", true } })));
    // A refused update must not create the rewards entry on a card that had none.
    EXPECT_FALSE(rider.paymentProfiles[0].contains("rewardInfo"));
}

TEST(RewardsServiceTest, AnAlipayAccountBecomesActiveOnTheThirdPing)
{
    Rider rider;
    holdAlipayProfileInactive(rider, { { "uuid", "alipay-1" }, { "cardType", "Alipay" } });
    // Runs one ping fewer than the limit: with a limit of three, pings 1 and 2 leave the account
    // inactive, and the call after the loop is the third.
    for (int ping = 1; ping < kAlipayPingsUntilVerified; ++ping) {
        advanceAlipayVerification(rider);
        EXPECT_EQ(rider.inactivePaymentProfiles.size(), 1u) << "ping " << ping;
        EXPECT_TRUE(rider.paymentProfiles.empty());
    }
    advanceAlipayVerification(rider);
    EXPECT_TRUE(rider.inactivePaymentProfiles.empty());
    ASSERT_EQ(rider.paymentProfiles.size(), 1u);
    EXPECT_EQ(rider.paymentProfiles[0]["uuid"], "alipay-1");
    // The countdown entry goes together with the move, so later pings find nothing left to count
    // for this account.
    EXPECT_TRUE(rider.alipayPingsUntilVerified.empty());
}

} // namespace
} // namespace tavo::sandbox
