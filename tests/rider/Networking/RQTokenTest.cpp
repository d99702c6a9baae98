/*
 * Drives the shared token controller by storing a set through setToken or writing straight into
 * the user defaults, moving the manual clock, and checking what the getters return. A getter
 * called more than an hour after the last read removes the stored keys and tells the delegate
 * true, while forceTokenInvalidation tells it false. The delegate only records those flags, so its
 * list shows how often an expiry was told and of which kind. The most recently used email outlives
 * both ways of losing the token.
 */
#include "rider/Networking/RQToken.h"

#include "platform/foundation/UserDefaults.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using rider::RQToken;

class TokenRecordingDelegate final : public rider::RQTokenDelegate {
public:
    void tokenDidExpire(bool fromUserInteraction) override { expiries.push_back(fromUserInteraction); }
    std::vector<bool> expiries;
};

class RQTokenTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        tokens = RQToken::sharedController();
        tokens->setDelegate(delegate);
    }

    std::shared_ptr<RQToken> tokens;
    std::shared_ptr<TokenRecordingDelegate> delegate { std::make_shared<TokenRecordingDelegate>() };
};

TEST_F(RQTokenTest, StoresTheSetAndReadsItBack)
{
    tokens->setToken("abc", "uuid-1", "rider@example.com");

    EXPECT_EQ(tokens->token(), "abc");
    EXPECT_EQ(tokens->userUUID(), "uuid-1");
    EXPECT_EQ(tokens->userEmail(), "rider@example.com");
    EXPECT_EQ(tokens->mostRecentlyUsedUserEmail(), "rider@example.com");
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_EQ(defaults.stringForKey("RQTokenString"), "abc");
    // The manual clock does not move between the store and the reads above, so they share one
    // timestamp and an exact comparison of doubles holds.
    EXPECT_EQ(defaults.doubleForKey("RQTokenLastAccessTimestamp"), clock().secondsSince1970());
    EXPECT_TRUE(delegate->expiries.empty());
}

TEST_F(RQTokenTest, EachReadStartsTheHourAgain)
{
    tokens->setToken("abc", "uuid-1", "rider@example.com");
    // One second inside the hour. The second wait brings the age since setToken to 7198 seconds,
    // so the last read succeeds only because the first one renewed the timestamp.
    clock().advance(3599s);
    EXPECT_EQ(tokens->token(), "abc");
    clock().advance(3599s); // Two hours after storing, but within an hour of the last read.
    EXPECT_EQ(tokens->token(), "abc");
    EXPECT_TRUE(delegate->expiries.empty());
}

TEST_F(RQTokenTest, AnHourWithoutAReadForgetsTheSetButNotTheMostRecentEmail)
{
    tokens->setToken("abc", "uuid-1", "rider@example.com");
    clock().advance(3601s);

    // The first getter called after the hour finds the expiry, and here that is userEmail() rather
    // than token().
    EXPECT_EQ(tokens->userEmail(), std::nullopt);
    EXPECT_EQ(delegate->expiries, std::vector<bool> { true });
    EXPECT_EQ(tokens->token(), std::nullopt);
    EXPECT_EQ(tokens->userUUID(), std::nullopt);
    EXPECT_EQ(tokens->mostRecentlyUsedUserEmail(), "rider@example.com");
    auto stored = platform::UserDefaults::standard().dictionaryRepresentation();
    for (const char* key : { "RQTokenString", "RQTokenUserUUIDString", "RQTokenUserEmailString", "RQTokenLastAccessTimestamp" })
        EXPECT_FALSE(stored.contains(key)) << key;
    // The expiry is told once: later reads find nothing stored.
    EXPECT_EQ(delegate->expiries.size(), 1u);
}

TEST_F(RQTokenTest, ReadingWhenNoTokenWasStoredIsNoExpiry)
{
    EXPECT_EQ(tokens->token(), std::nullopt);
    EXPECT_EQ(tokens->userEmail(), std::nullopt);
    EXPECT_EQ(tokens->mostRecentlyUsedUserEmail(), std::nullopt);
    EXPECT_TRUE(delegate->expiries.empty());
}

TEST_F(RQTokenTest, ATokenWithoutItsLastAccessDateCountsAsExpired)
{
    auto& defaults = platform::UserDefaults::standard();
    // Written past setToken, so no RQTokenLastAccessTimestamp exists and there is no age to
    // compare.
    defaults.setString("abc", "RQTokenString");

    EXPECT_EQ(tokens->token(), std::nullopt);
    EXPECT_EQ(delegate->expiries, std::vector<bool> { true });
    EXPECT_EQ(defaults.stringForKey("RQTokenString"), std::nullopt);
}

TEST_F(RQTokenTest, ForcedInvalidationTellsTheDelegateWithFalse)
{
    tokens->setToken("abc", "uuid-1", "rider@example.com");
    tokens->forceTokenInvalidation();

    EXPECT_EQ(delegate->expiries, std::vector<bool> { false });
    EXPECT_EQ(tokens->token(), std::nullopt);
    EXPECT_EQ(tokens->mostRecentlyUsedUserEmail(), "rider@example.com");
}

TEST_F(RQTokenTest, AReleasedDelegateIsNotCalled)
{
    tokens->setToken("abc", "uuid-1", "rider@example.com");
    // Gives up the fixture's own reference, so the expiry found by the read below has to complete
    // without a recorder to tell.
    delegate.reset();
    clock().advance(3601s);
    EXPECT_EQ(tokens->token(), std::nullopt);
}

} // namespace
} // namespace tavo::test
