/*
 * Tests a full-window overlay that shows a title and a message on a card: its texts, its way in
 * and out, and its layout. The fixture moves a test clock by hand, so an animation can be halted
 * at a chosen point and its state checked there. Showing and hiding each post one accessibility
 * notification once their animation is over, so the list has to be emptied before the part whose
 * notifications a test counts.
 */
#include "rider/UI/RQInfoView.h"

#include "KitWindowTest.h"
#include "support/Snapshots.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

namespace {

using platform::AccessibilityNotification;
using rider::RQInfoView;

class RQInfoViewTest : public tavo::test::KitWindowTest {
protected:
    void SetUp() override
    {
        KitWindowTest::SetUp();
        // Notifications are kept behind static functions, so any left from an earlier test would
        // upset the counts of exactly one below.
        platform::Accessibility::clearPostedNotifications();
    }

    // Shown and done animating in.
    std::shared_ptr<RQInfoView> shown(const std::string& title, const std::string& message)
    {
        auto info = RQInfoView::infoViewWithTitle(title, message);
        info->show();
        // Carries the clock over the whole animation; the layout pass after it brings the frames
        // up to date before a test reads them.
        clock().advance(rider::defaultAnimationSpeed());
        window().layoutIfNeeded();
        return info;
    }
};

TEST_F(RQInfoViewTest, TitleIsShownInCapitalsAndKeptAsGiven)
{
    auto info = RQInfoView::infoViewWithTitle("Surge pricing", "Fares are higher while demand is high.");
    // The overlay already has the size of the window here, although it has not been shown.
    EXPECT_EQ(info->frame(), window().bounds());
    EXPECT_EQ(info->title(), "Surge pricing");
    EXPECT_EQ(info->titleLabel()->text(), "SURGE PRICING");
    EXPECT_EQ(info->messageLabel()->text(), "Fares are higher while demand is high.");

    info->setMessage("Another message");
    EXPECT_EQ(info->message(), "Another message");
    EXPECT_EQ(info->messageLabel()->text(), "Another message");
}

TEST_F(RQInfoViewTest, ShowFadesAndGrowsInThenMovesFocusToTheTitle)
{
    auto info = RQInfoView::infoViewWithTitle("Tolls", "Tolls are added to your fare.");
    EXPECT_EQ(info->superview(), nullptr) << "a created overlay stays off screen until shown";

    info->show();
    EXPECT_EQ(info->superview(), windowPtr());
    // The clock has not moved since show(), so the animation stands at its very start.
    EXPECT_DOUBLE_EQ(info->layer()->presentationLayer()->opacity(), 0);
    clock().advance(rider::defaultAnimationSpeed() / 2);
    EXPECT_TRUE(platform::Accessibility::postedNotifications().empty());

    // With the half above, this makes one and a half animation lengths, which is past the end.
    clock().advance(rider::defaultAnimationSpeed());
    EXPECT_DOUBLE_EQ(info->alpha(), 1);
    EXPECT_TRUE(info->containerView()->transform().isIdentity());
    const auto posted = platform::Accessibility::postedNotifications();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].notification, AccessibilityNotification::ScreenChanged);
    EXPECT_EQ(posted[0].element.lock(), info->titleLabel());
}

TEST_F(RQInfoViewTest, ATapAnywhereHidesTheOverlay)
{
    for (const bool onCard : { false, true }) {
        SCOPED_TRACE(onCard ? "on the card" : "on the backdrop");
        auto info = shown("Tolls", "Tolls are added to your fare.");
        const auto card = info->containerView()->frame();
        // The point (10, 10) is on the backdrop, because the card starts 18 points from the left
        // edge.
        tap(onCard ? card.center() : platform::Point { 10, 10 });
        EXPECT_EQ(info->superview(), windowPtr()) << "fades out first";
        // Drops the notification posted when the overlay finished showing, so that the one counted
        // below comes from hiding.
        platform::Accessibility::clearPostedNotifications();

        clock().advance(rider::defaultAnimationSpeed());
        EXPECT_EQ(info->superview(), nullptr);
        const auto posted = platform::Accessibility::postedNotifications();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].notification, AccessibilityNotification::ScreenChanged);
        EXPECT_EQ(posted[0].element.lock(), nullptr);
    }
}

TEST_F(RQInfoViewTest, CardKeepsItsMarginsAndGrowsAroundALongMessageStayingCentred)
{
    auto shortInfo = shown("Tolls", "Tolls are added to your fare.");
    const auto shortCard = shortInfo->containerView()->frame();
    // Removed at once, without the fade, so that the window snapshot at the end holds just the
    // long overlay.
    shortInfo->removeFromSuperview();
    auto longInfo = shown("Tolls",
        "Tolls, airport fees and other charges on your route are added to your fare after the trip. "
        "You will find each of them on your receipt, with the time and place it was charged.");
    const auto card = longInfo->containerView()->frame();

    for (const auto& frame : { shortCard, card }) {
        EXPECT_DOUBLE_EQ(frame.minX(), 18);
        EXPECT_DOUBLE_EQ(frame.maxX(), window().bounds().width() - 18);
        EXPECT_NEAR(frame.center().y, window().bounds().center().y, 0.5);
    }
    EXPECT_GT(card.height(), shortCard.height());
    const auto& title = *longInfo->titleLabel();
    const auto& message = *longInfo->messageLabel();
    EXPECT_EQ(title.frame().origin, platform::Point(16, 16));
    EXPECT_DOUBLE_EQ(message.frame().minX(), 16);
    // The 32 is the 16 point inset taken on both sides.
    EXPECT_DOUBLE_EQ(message.frame().width(), card.width() - 32);
    EXPECT_DOUBLE_EQ(message.frame().maxY(), card.height() - 16);
    EXPECT_GT(message.frame().height(), 2 * message.font().lineHeight()) << "wraps over several lines";
    ASSERT_TRUE(longInfo->containerView()->layer()->shadowPath().has_value());
    // A shadow path left at the size of a shorter card would fail here.
    EXPECT_EQ(longInfo->containerView()->layer()->shadowPath()->bounds(), longInfo->containerView()->bounds());

    tavo::test::expectLooksLike(*platform::Renderer::renderView(window()), snapshotFolder(), "info_view.png");
}

} // namespace
