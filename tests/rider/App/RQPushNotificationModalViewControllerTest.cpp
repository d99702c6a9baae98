/*
 * Shows the push notification modal in a window and checks its layout, its analytics impression
 * and what happens on continue. The fixture routes analytics events into a vector and attaches a
 * counting delegate before the modal is shown. A tap on continue takes effect in steps: the
 * permission is asked, and the delegate's count is read, after the pending work has run.
 */
#include "rider/App/RQPushNotificationModalViewController.h"
#include "rider/App/RQPushNotifications.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/UI/RQAnalyticsRiderSeam.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/ui/UITest.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using rider::RQPushNotificationModalViewController;

// This folder's committed snapshots. The compiler may name this file relative to the build tree,
// whose root lies three folders above the test program.
std::filesystem::path pushModalSnapshotFolder()
{
    // A relative path is resolved against the running program, found through the Linux /proc link,
    // and not against the working directory. Normalising then removes the ".." steps.
    std::filesystem::path source(__FILE__);
    if (source.is_relative())
        source = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../../.." / source;
    return source.parent_path().lexically_normal() / "snapshots";
}

// Counts closing and cancelling separately, so a finish reported as a cancel, or reported twice,
// is noticed.
class ClosingDelegate : public rider::RQModalViewControllerDelegate {
public:
    int closes { 0 };
    int cancels { 0 };
    void didCloseModalViewController(rider::RQModalViewController&) override { ++closes; }
    void didCancelModalViewController(rider::RQModalViewController&) override { ++cancels; }
};

class RQPushNotificationModalViewControllerTest : public tavo::test::UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        rider::RQInstallRiderApplicationHooks();
        // The recorder is in place before the modal is shown, since the impression is expected
        // from showing it and would otherwise be missed.
        rider::RQAnalyticsRiderSeam::shared().registerEvent
            = [this](rider::RQAnalyticsEventType, const std::string& name) { impressions.push_back(name); };
        modal = std::make_shared<RQPushNotificationModalViewController>();
        modal->setModalDelegate(delegate);
        window().setRootViewController(modal);
        runPending();
    }

    std::vector<std::string> impressions;
    std::shared_ptr<ClosingDelegate> delegate { std::make_shared<ClosingDelegate>() };
    std::shared_ptr<RQPushNotificationModalViewController> modal;
};

TEST_F(RQPushNotificationModalViewControllerTest, TheExplanationFillsTheScreenBelowTheTitleBar)
{
    EXPECT_EQ(modal->titleBar()->title(), "PUSH NOTIFICATIONS");
    const auto bounds = modal->view()->bounds();
    const double top = rider::RQTitleBar::height();
    ASSERT_TRUE(modal->pushNotificationView());
    // The explanation takes the rest of the height: its top is the bar's height, and that same
    // amount is taken off the bounds.
    EXPECT_EQ(modal->pushNotificationView()->frame(), (platform::Rect { 0, top, bounds.width(), bounds.height() - top }));
    EXPECT_FALSE(modal->pushNotificationView()->isNewUser()) << "an existing rider's wording";
    // Comparing the whole vector checks that showing the modal records this event once and no
    // other.
    EXPECT_EQ(impressions, std::vector<std::string> { "push_notifications" });

    tavo::test::expectLooksLike(*platform::Renderer::renderView(window()), pushModalSnapshotFolder(),
        "push_notification_modal.png");
}

TEST_F(RQPushNotificationModalViewControllerTest, FinishingTheExplanationClosesTheModal)
{
    // The button needs its final frame before a tap can be aimed at it.
    window().layoutIfNeeded();
    ASSERT_TRUE(tavo::test::tap(*modal->pushNotificationView()->continueButton()));
    // Read before the pending work runs: the tap itself must not ask yet.
    EXPECT_FALSE(rider::RQPushNotifications::sharedInstance()->registrationForRemoteNotificationsAttempted());
    runPending();
    EXPECT_EQ(delegate->closes, 1);
    EXPECT_EQ(delegate->cancels, 0);
    // The permission was asked, after the modal began closing: the request screen offers the
    // explanation no more.
    EXPECT_TRUE(rider::RQPushNotifications::sharedInstance()->registrationForRemoteNotificationsAttempted());
    EXPECT_TRUE(rider::RQPushNotifications::sharedInstance()->pushRegistrationPending());
}

} // namespace
