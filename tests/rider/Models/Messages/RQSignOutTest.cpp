/*
 * Checks that signing a rider out leaves nothing of them behind, in memory or in the keychain. The
 * fixture's ping() pushes one server answer into the shared rider, trip, session, fare split and
 * messages, and RQClearSignedInRider() then has to undo it. The tests work on process-wide
 * singletons, so the fixture's set-up must run before the first of them is touched. One test
 * starts from a parsed answer, the other from a token that was merely stored in the keychain.
 */
#include "rider/Models/Messages/RQSignOut.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/NotificationCenter.h"
#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/Messages/RQMessages.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQSession.h"
#include "rider/Models/RQTripRider.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using namespace rider;

class RQSignOutTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        RQInstallRiderApplicationHooks();
        // Keeps the latest value handed to the hook. A ping fills it and the sign-out must call
        // the hook again with none, so the final check can tell a cleared value from a hook that
        // was not called.
        RQApplicationHooks::shared().setCachedMessagesDictionary
            = [this](const std::optional<Json>& eTags) { handedETags = eTags; };
    }

    // One answer of a rider on a trip with a fare split, a session and a message.
    static void ping()
    {
        const Json answer = Json::parse(R"({
            "client": {"uuid": "r-1", "token": "tok-1", "status": "OnTrip", "email": "ada@example.com",
                       "paymentProfiles": [{"uuid": "p1", "cardType": "Visa"}]},
            "trip": {"id": "t1", "fareString": "$9", "driver": {"name": "Dee"}},
            "session": {"sessionHash": "h-1"},
            "fareSplit": {"clients": [{"uuid": "r-1", "isSelf": true, "status": "Accepted"}]},
            "city": {"messages": [{"id": "m1", "eTag": "e1", "modules": [{"content": ["<p>Hi</p>"]}]}]}
        })");
        // The five updates run inside one bulk pair. Begin and end must stay balanced, because the
        // state they change outlives this function.
        RQModel::beginBulkUpdates();
        RQPersonWithCredentials::sharedInstance()->updateWithPingResponse(platform::jsonFind(answer, "client"));
        RQTripRider::sharedInstance()->updateWithPingResponse(platform::jsonFind(answer, "trip"));
        RQSession::sharedInstance()->updateWithPingResponse(platform::jsonFind(answer, "session"));
        RQFareSplit::sharedInstance()->updateWithPingResponse(platform::jsonFind(answer, "fareSplit"));
        // Messages take the whole answer, while the other models take their own part of it: their
        // list sits deeper, under "city".
        RQMessages::sharedInstance()->updateWithFullPingResponse(&answer);
        RQModel::endBulkUpdates();
    }

    std::optional<Json> handedETags;
};

TEST_F(RQSignOutTest, ForgetsTheRiderAndEverythingParsedForThem)
{
    ping();
    // Holding this pointer keeps the old rider alive past the sign-out. Its fields can then be
    // read as cleared, and a new rider cannot happen to reuse its address, which the later
    // EXPECT_NE relies on.
    auto before = RQSharedRider();
    ASSERT_EQ(before->token(), "tok-1");
    ASSERT_TRUE(RQTripRider::sharedInstance()->driver());
    ASSERT_TRUE(RQSession::sharedInstance()->sessionHash());
    ASSERT_TRUE(RQFareSplit::sharedInstance()->clients());
    ASSERT_TRUE(RQMessages::sharedInstance()->messageForID("m1"));

    int riderChanges = 0;
    {
        // The block keeps the token just until the sign-out returns. The lambda also checks order:
        // the trip and the messages must already be empty when the rider's notification arrives.
        auto token = platform::NotificationCenter::defaultCenter().addObserver(kRiderPropChangedNotification, nullptr,
            [&](const platform::Notification&) {
                ++riderChanges;
                // Heard once everything is cleared.
                EXPECT_EQ(RQTripRider::sharedInstance()->driver(), nullptr);
                EXPECT_EQ(RQMessages::sharedInstance()->messageForID("m1"), nullptr);
            });
        ASSERT_TRUE(handedETags);
        RQClearSignedInRider();
    }

    EXPECT_EQ(riderChanges, 1);
    EXPECT_EQ(before->token(), std::nullopt);
    EXPECT_EQ(before->paymentProfiles(), std::nullopt);
    EXPECT_EQ(platform::Keychain::shared().copy(kPersonKeychainService, kPersonKeychainAccount).data, std::nullopt);
    auto trip = RQTripRider::sharedInstance();
    EXPECT_EQ(trip->tripId(), "");
    EXPECT_EQ(trip->driver(), nullptr);
    EXPECT_EQ(trip->fareString(), std::nullopt);
    EXPECT_EQ(RQSession::sharedInstance()->sessionHash(), std::nullopt);
    EXPECT_FALSE(RQFareSplit::sharedInstance()->clients());
    EXPECT_EQ(RQMessages::sharedInstance()->messageForID("m1"), nullptr);
    EXPECT_EQ(handedETags, std::nullopt) << "the service no longer hears of the messages' tags";

    // The next rider is a new one, with no token and no account.
    EXPECT_EQ(RQPersonWithCredentials::existingSharedInstance(), nullptr);
    auto next = RQSharedRider();
    EXPECT_NE(next, before);
    EXPECT_EQ(next->token(), std::nullopt);
    EXPECT_EQ(next->registrationStatus(), kRQRegistrationStatusNone);
}

TEST_F(RQSignOutTest, ClearsATokenStoredByAnEarlierRun)
{
    // No ping runs here, so the token exists in the keychain alone. Sign-out has to remove it
    // there, or the RQSharedRider() call below could pick it up again.
    ASSERT_EQ(platform::Keychain::shared().add(kPersonKeychainService, kPersonKeychainAccount, "tok-old"),
        platform::kKeychainSuccess);
    RQClearSignedInRider();
    EXPECT_EQ(platform::Keychain::shared().copy(kPersonKeychainService, kPersonKeychainAccount).data, std::nullopt);
    EXPECT_EQ(RQSharedRider()->token(), std::nullopt);
}

} // namespace
} // namespace tavo::test
