/*
 * Checks how a record name is found in two asynchronous steps: the account status is requested
 * first, and the name only once the account is available. A scripted container keeps each
 * completion until the test calls it, and an answer takes effect when runPending drains the main
 * queue. The outcome is read both from the utility and from the networking seam, while an observer
 * counts the change notifications. An identity change starts the search again from the status.
 */
#include "rider/App/RQCloudKitUtility.h"
#include "rider/Networking/RQCloudKitUtilitySeam.h"

#include "support/PlatformTest.h"

#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using rider::RQCloudKitUtility;

// A container that answers when the test says, as the system's does, off the main queue's turn.
struct ScriptedContainer {
    // Completions are kept in order of arrival and are not removed, so an index names one
    // particular request.
    std::vector<std::function<void(std::int64_t)>> statusRequests;
    std::vector<std::function<void(std::optional<std::string>)>> recordRequests;

    rider::RQCloudKitContainer container()
    {
        // Both callbacks point back at this object, so it must stay in place while the container
        // is in use.
        return { [this](auto completion) { statusRequests.push_back(std::move(completion)); },
            [this](auto completion) { recordRequests.push_back(std::move(completion)); } };
    }
};

class RQCloudKitUtilityTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        m_observer = platform::NotificationCenter::defaultCenter().addObserver(
            rider::kRQCloudKitIDDidChangeNotification, nullptr, [this](const platform::Notification&) { ++idChanges; });
    }

    static void identityChanged()
    {
        platform::NotificationCenter::defaultCenter().post(rider::kRQUbiquityIdentityDidChangeNotification);
    }

    int idChanges { 0 };

private:
    platform::ObserverToken m_observer;
};

TEST_F(RQCloudKitUtilityTest, TheDesktopHasNoAccountSoTheRecordNameStaysNone)
{
    auto utility = RQCloudKitUtility::sharedInstance();
    EXPECT_EQ(utility, RQCloudKitUtility::sharedInstance());
    runPending();
    EXPECT_EQ(utility->accountStatus(), rider::kRQCloudKitAccountStatusNoAccount);
    EXPECT_FALSE(utility->cloudKitID());
    EXPECT_FALSE(rider::RQCloudKitUtilitySeam::shared().cloudKitID());
    // Going from no name to no name is not a change, so nothing is posted.
    EXPECT_EQ(idChanges, 0);
}

TEST_F(RQCloudKitUtilityTest, AnAvailableAccountResolvesTheRecordNameAndAnIdentityChangeResolvesAgain)
{
    ScriptedContainer system;
    // Has to come before the shared instance is fetched, which sends its first status request
    // straight away.
    RQCloudKitUtility::setDefaultContainer(system.container());
    auto utility = RQCloudKitUtility::sharedInstance();
    ASSERT_EQ(system.statusRequests.size(), 1U);

    // The answer is taken on the main queue.
    system.statusRequests[0](rider::kRQCloudKitAccountStatusAvailable);
    EXPECT_EQ(utility->accountStatus(), rider::kRQCloudKitAccountStatusCouldNotDetermine);
    runPending();
    EXPECT_EQ(utility->accountStatus(), rider::kRQCloudKitAccountStatusAvailable);
    ASSERT_EQ(system.recordRequests.size(), 1U);
    system.recordRequests[0](std::string("_abc123"));
    runPending();
    EXPECT_EQ(utility->cloudKitID(), "_abc123");
    EXPECT_EQ(rider::RQCloudKitUtilitySeam::shared().cloudKitID(), "_abc123");
    EXPECT_EQ(idChanges, 1);

    // The rider signs out of the account: the name goes.
    identityChanged();
    ASSERT_EQ(system.statusRequests.size(), 2U);
    system.statusRequests[1](rider::kRQCloudKitAccountStatusNoAccount);
    runPending();
    EXPECT_FALSE(utility->cloudKitID());
    EXPECT_FALSE(rider::RQCloudKitUtilitySeam::shared().cloudKitID());
    EXPECT_EQ(idChanges, 2);

    // Available again, but the record request fails.
    identityChanged();
    // This is the third status request but only the second record request, since the sign-out in
    // between never asked for a name.
    system.statusRequests[2](rider::kRQCloudKitAccountStatusAvailable);
    runPending();
    system.recordRequests[1](std::nullopt);
    runPending();
    EXPECT_FALSE(utility->cloudKitID());
}

TEST_F(RQCloudKitUtilityTest, AnAnswerArrivingAfterTheUtilityIsGoneIsDropped)
{
    ScriptedContainer system;
    // Built directly instead of through sharedInstance, so that the reset below drops the last
    // reference.
    auto utility = std::make_shared<RQCloudKitUtility>(system.container());
    utility->start();
    utility.reset();
    system.statusRequests[0](rider::kRQCloudKitAccountStatusAvailable);
    runPending();
    EXPECT_TRUE(system.recordRequests.empty());
    // The observation has gone with the utility, so an identity change makes no further request.
    identityChanged();
    EXPECT_EQ(system.statusRequests.size(), 1U);
}

} // namespace
