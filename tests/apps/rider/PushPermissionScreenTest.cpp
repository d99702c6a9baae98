// The push-permission screens in the application the program runs, against the in-process
// sandbox, as a rider meets them: an existing rider who was never asked sees the explanation rise
// over the looking screen, and continuing closes it with notifications allowed at once (the
// desktop asks nobody); a rider who asks to hear of a lower surge price while alerts are off (the
// employee setting says so) is shown how to turn them back on, and with alerts on is not.

#include "HeadlessApplicationFixture.h"

#include "platform/foundation/Application.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "rider/App/RQPushNotificationAlertReenableView.h"
#include "rider/App/RQPushNotificationModalViewController.h"
#include "rider/App/RQPushNotifications.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/Request/RQSurgeNativeViewController.h"
#include "support/Snapshots.h"
#include "support/SourceDir.h"
#include "support/Taps.h"

#include <algorithm>
#include <filesystem>

namespace tavo::test {
namespace {

constexpr int kPushPermissionSurgingProduct = 12;

std::filesystem::path pushSnapshotFolder()
{
    return std::filesystem::path(TAVO_SOURCE_DIR) / "tests/rider/App/snapshots";
}

class PushPermissionScreenTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        platform::Screen::main().setSize(platform::Screen::kSize375x667);
    }
    // The surge screen of an employee, whose setting says whether alerts are off.
    std::shared_ptr<rider::RQSurgeNativeViewController> openSurgeScreen(bool alertsOff)
    {
        EXPECT_TRUE(sandbox.setEmployee(kToken, true));
        EXPECT_TRUE(sandbox.setSurge(kPushPermissionSurgingProduct, 1.8, 1201, {}));
        launch();
        EXPECT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 1s"), std::nullopt);
        rider::RQSharedDeveloperRider()->setAlertNotificationsTurnedOff(alertsOff);
        EXPECT_EQ(run("tap \"vehicle button for car type with id 12\"\nadvance 2s"), std::nullopt);
        EXPECT_EQ(run("tap \"set pickup location button\"\nadvance 1s"), std::nullopt);
        return std::dynamic_pointer_cast<rider::RQSurgeNativeViewController>(requestScreen()->presentedViewController());
    }
};

TEST_F(PushPermissionScreenTest, ARiderNeverAskedIsToldWhyOverTheLookingScreenAndContinuingAllowsNotificationsAtOnce)
{
    auto push = rider::RQPushNotifications::sharedInstance();
    push->setRegistrationForRemoteNotificationsAttempted(false);
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"pushNotifications.continue\" 15s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    auto modal = screenShowing<rider::RQPushNotificationModalViewController>("pushNotifications.continue");
    ASSERT_TRUE(modal) << "the explanation over the request screen";
    EXPECT_EQ(requestScreen()->displayedModalType(), rider::RQRequestViewController::kModalTypePushNotificationDialog);
    EXPECT_EQ(read(*modal->pushNotificationView()->descriptionLabel()), "Turn on notifications to know when your driver arrives.")
        << "an existing rider's wording";
    expectLooksLike(*platform::Renderer::renderScreen(), pushSnapshotFolder(), "push_explanation_over_request_375x667.png");

    ASSERT_EQ(run("tap \"pushNotifications.continue\"\nadvance 2s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_FALSE(platform::Accessibility::findOnScreen("pushNotifications.continue"));
    EXPECT_EQ(requestScreen()->displayedModalType(), rider::RQRequestViewController::kModalTypeNone);
    EXPECT_TRUE(push->registrationForRemoteNotificationsAttempted());
    // Nobody was asked: the answer came at once, and it was the rider's yes.
    EXPECT_FALSE(push->pushRegistrationPending());
    EXPECT_NE(platform::Application::shared().enabledRemoteNotificationTypes() & platform::kRemoteNotificationTypeAlert, 0u);

    // Asked once, never again.
    ASSERT_EQ(run("advance 12s"), std::nullopt);
    EXPECT_FALSE(platform::Accessibility::findOnScreen("pushNotifications.continue"));
}

TEST_F(PushPermissionScreenTest, AskingForALowerSurgePriceWithAlertsOffShowsHowToTurnThemBackOn)
{
    const auto surge = openSurgeScreen(true);
    ASSERT_TRUE(surge) << "the native surge screen over the request screen";
    ASSERT_EQ(run("tap \"surge.notify\"\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    auto walkthrough = platform::Accessibility::findOnScreen("pushNotifications.walkthrough");
    ASSERT_TRUE(walkthrough) << "the walkthrough in place of the surge offer";
    const auto steps = std::dynamic_pointer_cast<rider::RQPushNotificationAlertReenableView>(walkthrough)->stepLabels();
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(read(*steps.front()), "Open your desktop's Settings");
    EXPECT_EQ(read(*steps.back()), "Allow them on the lock screen");
    expectLooksLike(*platform::Renderer::renderScreen(), pushSnapshotFolder(), "push_walkthrough_on_surge_375x667.png");
    const auto messages = sandbox.messages();
    EXPECT_EQ(std::ranges::count_if(messages, [](const auto& m) { return m.messageType == "OptInNotification"; }), 0)
        << "nothing asked of the service";
}

TEST_F(PushPermissionScreenTest, AskingForALowerSurgePriceWithAlertsOnShowsNoWalkthrough)
{
    const auto surge = openSurgeScreen(false);
    ASSERT_TRUE(surge);
    ASSERT_EQ(run("tap \"surge.notify\"\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_FALSE(platform::Accessibility::findOnScreen("pushNotifications.walkthrough"));
}

} // namespace
} // namespace tavo::test
