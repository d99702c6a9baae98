/*
 * Checks that push settings written through one shared object land in the user defaults under
 * fixed keys, and that a fresh object reads them back from there. The fixture counts token
 * notifications and keeps the last sender, so the tests can tell a write that took effect from one
 * that was ignored. The settings are reached either directly or through a seam of function
 * objects, whose functions are empty until the services are installed. Further tests cover the
 * alert bit and the error given for push registration.
 */
#include "rider/App/RQNotificationServices.h"
#include "rider/App/RQPushNotifications.h"
#include "rider/Networking/RQPushNotificationsSeam.h"

#include "support/PlatformTest.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

using rider::RQPushNotifications;

class RQPushNotificationsTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The callback captures the fixture and writes to its members, so it must not run after
        // the test has ended.
        m_observer = platform::NotificationCenter::defaultCenter().addObserver(
            rider::kRQPushTokenChangedNotification, nullptr, [this](const platform::Notification& n) {
                ++tokenChanges;
                lastSender = n.sender();
            });
    }

    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }
    static std::shared_ptr<RQPushNotifications> push() { return RQPushNotifications::sharedInstance(); }

    int tokenChanges { 0 };
    std::shared_ptr<platform::Object> lastSender;

private:
    // Declared last, so it is destroyed first, while the counter and sender that the callback
    // writes to are still alive.
    platform::ObserverToken m_observer;
};

TEST_F(RQPushNotificationsTest, EachPropertyIsWrittenUnderItsKeyAndReadBackByANewInstance)
{
    // The byte 0xff cannot occur in UTF-8 text, so this token survives only if it is handled as
    // raw bytes.
    push()->setPushToken(std::string("\x01\x02\xff", 3));
    push()->setLastKnownEnabledRemoteNotificationTypes(platform::kRemoteNotificationTypeAlert | platform::kRemoteNotificationTypeSound);
    push()->setRegistrationForRemoteNotificationsAttempted(true);
    push()->setPushRegistrationPending(true);

    EXPECT_EQ(defaults().dataForKey("PushToken"), std::string("\x01\x02\xff", 3));
    EXPECT_EQ(defaults().integerForKey("LastKnownEnabledRemoteNotificationTypes"), 6);
    // The stored key says User where the property says Remote; changing the string would orphan
    // values already saved under it.
    EXPECT_TRUE(defaults().boolForKey("RegistrationForUserNotificationsAttempted"));
    EXPECT_TRUE(defaults().boolForKey("PushRegistrationPending"));

    // Dropping the instance makes the next push() build a new one, so the values below have to
    // come from the defaults and not from memory.
    RQPushNotifications::destroySharedInstance();
    EXPECT_EQ(push()->pushToken(), std::string("\x01\x02\xff", 3));
    EXPECT_EQ(push()->lastKnownEnabledRemoteNotificationTypes(), 6U);
    EXPECT_TRUE(push()->registrationForRemoteNotificationsAttempted());
    EXPECT_TRUE(push()->pushRegistrationPending());

    push()->setPushRegistrationPending(false);
    push()->setLastKnownEnabledRemoteNotificationTypes(std::nullopt);
    EXPECT_FALSE(defaults().boolForKey("PushRegistrationPending"));
    // Asking for the object itself distinguishes a removed entry from a stored 0.
    EXPECT_FALSE(defaults().objectForKey("LastKnownEnabledRemoteNotificationTypes"));
}

TEST_F(RQPushNotificationsTest, AnEqualTokenIsIgnoredButNoneOverNoneRemovesAndPostsAgain)
{
    push()->setPushToken(std::string("abc"));
    EXPECT_EQ(tokenChanges, 1);
    EXPECT_EQ(lastSender, push());

    // Another write would show: the stored value is overwritten behind the instance's back.
    defaults().setString("other", "PushToken");
    push()->setPushToken(std::string("abc"));
    EXPECT_EQ(tokenChanges, 1);
    EXPECT_EQ(defaults().stringForKey("PushToken"), "other");

    push()->setPushToken(std::nullopt);
    EXPECT_EQ(tokenChanges, 2);
    EXPECT_FALSE(defaults().objectForKey("PushToken"));

    // The instance already holds no token, yet setting none again still clears this entry and
    // posts, taking the count from 2 to 3.
    defaults().setString("stale", "PushToken");
    push()->setPushToken(std::nullopt);
    EXPECT_EQ(tokenChanges, 3);
    EXPECT_FALSE(defaults().objectForKey("PushToken"));
}

TEST_F(RQPushNotificationsTest, AlertsAreEnabledOnlyWithTheAlertBit)
{
    auto& application = platform::Application::shared();
    for (const auto& [types, enabled] : std::vector<std::pair<platform::RemoteNotificationTypes, bool>> {
             { platform::kRemoteNotificationTypeNone, false },
             { platform::kRemoteNotificationTypeBadge | platform::kRemoteNotificationTypeSound, false },
             { platform::kRemoteNotificationTypeAlert, true },
             { platform::kRemoteNotificationTypeAlert | platform::kRemoteNotificationTypeBadge, true },
         }) {
        // The shared instance is asked again after each change, so its answer has to follow the
        // application's current types and not the first ones it saw.
        application.setEnabledRemoteNotificationTypes(types);
        EXPECT_EQ(push()->alertPushNotificationsEnabled(), enabled) << types;
    }
}

TEST_F(RQPushNotificationsTest, TheSeamReachesTheStoreOnceInstalled)
{
    auto& seam = rider::RQPushNotificationsSeam::shared();
    EXPECT_FALSE(seam.pushToken);
    rider::RQInstallNotificationServices(nullptr);

    EXPECT_FALSE(seam.registrationForRemoteNotificationsAttempted());
    push()->setRegistrationForRemoteNotificationsAttempted(true);
    EXPECT_TRUE(seam.registrationForRemoteNotificationsAttempted());

    // A write through the seam takes the same path as a direct one: the store holds the token and
    // a single change is posted.
    seam.setPushToken(std::string("token"));
    EXPECT_EQ(push()->pushToken(), "token");
    EXPECT_EQ(seam.pushToken(), "token");
    EXPECT_EQ(tokenChanges, 1);

    seam.setLastKnownEnabledRemoteNotificationTypes(platform::kRemoteNotificationTypeBadge);
    EXPECT_EQ(seam.lastKnownEnabledRemoteNotificationTypes(), platform::kRemoteNotificationTypeBadge);
}

TEST_F(RQPushNotificationsTest, RegistrationFailsWithAReasonAndLeavesNoToken)
{
    const auto error = rider::RQRemotePushRegistrationError();
    EXPECT_FALSE(error.domain.empty());
    EXPECT_NE(error.localizedDescription.find("no push notification service"), std::string::npos);
    // Recording an attempt must neither produce a token nor count as a token change.
    push()->setRegistrationForRemoteNotificationsAttempted(true);
    EXPECT_FALSE(push()->pushToken());
    EXPECT_EQ(tokenChanges, 0);
}

} // namespace
