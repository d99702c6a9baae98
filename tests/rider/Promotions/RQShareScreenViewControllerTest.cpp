// The invitation screen, its list of social networks, the give-free-rides banner and the account
// menu's footer as a rider sees and uses them, with review pictures at both phone sizes.

#include "ShareScreensFixture.h"

#include "rider/Promotions/RQAccountMenuFooterView.h"
#include "rider/Promotions/RQFreeRidesViewController.h"
#include "rider/Promotions/RQGiveFreeRidesBanner.h"
#include "rider/Promotions/RQShareScreenView.h"
#include "rider/Promotions/RQShareScreenViewController.h"
#include "rider/Promotions/RQShareSocialMediaViewController.h"
#include "rider/Promotions/RQShareViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQCollectionViewCell.h"
#include "rider/UI/RQColor.h"

#include "platform/graphics/AttributedString.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Finger.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Renderer.h"

#include <cstdio>

namespace tavo::test {
namespace {

using platform::Json;

// The tests drive real screens through the fixture's window and navigation stack: they push a
// controller, tap views by accessibility identifier or by reference, call settle(), and then read
// back labels, alerts, opened links and recorded shares. The layout test for the share view is the
// exception, since it builds the view by itself with no window.
class RQShareScreenViewControllerTest : public ShareScreensFixture {
protected:
    // Settles first so that the picture shows the finished state and not a transition. The file
    // name takes its size from the main screen, so useScreen() has to come before this call: on a
    // 375 by 667 screen "invitation" becomes "invitation_375x667.png". The %g format writes whole
    // sizes without a decimal point.
    void snapshot(const std::string& name)
    {
        settle();
        const auto size = platform::Screen::main().size();
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "_%gx%g.png", size.width, size.height);
        expectLooksLike(*platform::Renderer::renderView(*window), snapshotsBeside(__FILE__), name + suffix);
    }
    // The invitation screen as the rider meets it: inside the free-rides screen, below its bar.
    std::shared_ptr<rider::RQShareScreenViewController> openInvitationScreen()
    {
        auto screen = rider::RQFreeRidesViewController::create();
        push(screen);
        // What comes back is the embedded child, while the controller on the navigation stack is
        // its parent. A test that compares the top of the stack has to hold the free-rides screen
        // itself, as the last rider test below does.
        return screen->shareScreenViewController();
    }
};

TEST_F(RQShareScreenViewControllerTest, TheDetailsUnderlineOnlyTheBracketedWordsAndOpenTheTerms)
{
    auto screen = openInvitationScreen();
    const auto& details = *screen->shareView()->topContainer()->detailsLabel();
    EXPECT_EQ(read(details), "Send your friends a free ride worth $5. Learn more");
    ASSERT_TRUE(details.attributedText());
    const auto& runs = details.attributedText()->runs();
    // The brackets that mark the link in the source text are gone from what is read, and the text
    // falls into two runs: the plain sentence with its trailing space, then "Learn more". This is
    // an ASSERT because both runs are indexed below.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_FALSE(runs[0].attributes.underline);
    EXPECT_EQ(runs[1].text, "Learn more");
    EXPECT_TRUE(runs[1].attributes.underline);
    EXPECT_EQ(runs[1].attributes.color, rider::RQColor::tavoAccentBlue100());
    EXPECT_EQ(read(*screen->shareView()->bottomContainer()->promoCodeLabel()), kShareCode);

    ASSERT_TRUE(tap(details));
    settle();
    // An alert is read as a list of its texts followed by its button titles. This one has a single
    // text before "OK", so the blank line before TERMS APPLY is part of the message and does not
    // separate a title from a body.
    EXPECT_EQ(alerts(), (std::vector<std::vector<std::string>> { { "Give your friends $5 off their first ride.\n\nTERMS APPLY", "OK" } }));
    tapAlertButton("ok");
    EXPECT_TRUE(alerts().empty());
}

TEST_F(RQShareScreenViewControllerTest, TheInviteButtonsSendTheInvitationAndTheLinkListsTheNetworks)
{
    openInvitationScreen();
    ASSERT_TRUE(tap("shareScreen.emailInvite"));
    settle();
    ASSERT_TRUE(tap(platform::MailComposeViewController::kSendIdentifier));
    settle();
    // Calling back() on an empty list is undefined, so the test stops here if the composer handed
    // over no link.
    ASSERT_FALSE(openedURLs().empty());
    // The link is percent-encoded: %24 is the dollar sign and %20 a space, which makes the subject
    // "$5 off your first ride". The check stops after the code; the share screen's own tests
    // compare the whole body.
    EXPECT_TRUE(openedURLs().back().starts_with("mailto:?subject=%245%20off%20your%20first%20ride&body=Use%20my%20code%20ANNA42"));
    ASSERT_TRUE(tap("shareScreen.textInvite"));
    settle();
    ASSERT_TRUE(tap(platform::MessageComposeViewController::kSendIdentifier));
    settle();
    EXPECT_TRUE(openedURLs().back().starts_with("sms:?body=Use%20my%20code%20ANNA42"));

    // Without both Weibo sheets the list holds the two networks; each row shares.
    ASSERT_TRUE(tap("shareScreen.socialMedia"));
    settle();
    // The cast gives null when some other controller is on top, so the ASSERT below also proves
    // that the tap opened the list of networks.
    auto list = std::dynamic_pointer_cast<rider::RQShareSocialMediaViewController>(navigation->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->collectionView()->collectionView()->numberOfItemsInSection(0), 2);
    // The first pair is spelled out because the loop's element type is deduced from it; the second
    // pair of braces is then converted to that type. Both members are C strings, and comparing
    // them with the std::string from read() compares the characters.
    for (const auto& [row, text] : { std::pair { "shareSocial.facebook", "Facebook" }, { "shareSocial.twitter", "Twitter" } }) {
        auto cell = std::dynamic_pointer_cast<rider::RQCollectionViewCell>(platform::Accessibility::findOnScreen(row));
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(read(*cell->textLabel()), text);
    }
    ASSERT_TRUE(tap("shareSocial.twitter"));
    settle();
    EXPECT_EQ(alerts(), (std::vector<std::vector<std::string>> { { "ERROR", "Sharing is not supported on this device.", "OK" } }));
    dismissAlerts();
    // Three shares were made, by mail, text and Twitter, and they are expected in the order of the
    // taps. They may arrive after the taps have returned, so the list is indexed after this wait
    // has succeeded.
    ASSERT_TRUE(waitForShareEvents(3));
    const auto shares = shareEvents();
    EXPECT_EQ(shares[0], Json::parse(R"({"method":"email","reason":"native"})"));
    EXPECT_EQ(shares[1], Json::parse(R"({"method":"sms","reason":"native","showAddressBookUI":false})"));
    EXPECT_EQ(shares[2], Json::parse(R"({"method":"twitter","reason":"native"})"));
    ASSERT_TRUE(tap("shareSocial.back"));
    settle();
    // The list was the third controller on the stack. Index 1 is the free-rides screen pushed at
    // the start, so the two sides are equal once the list has been popped and nothing else with
    // it.
    EXPECT_EQ(navigation->topViewController(), navigation->viewControllers().at(1));
}

TEST_F(RQShareScreenViewControllerTest, TheViewSpreadsOnATallScreenAndDropsThePictureOnAShortOne)
{
    struct Case {
        double height;
        double top;        // Where the top half ends up.
        double bottomGap;  // The bottom half's distance from the bottom.
        bool picture;
    };
    // The short view halves both margins: 70 points above become 35, and 50 below become 25. It
    // also gives up the picture.
    const Case cases[] = { { 667, 70, 50, true }, { 360, 35, 25, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        auto view = rider::RQShareScreenView::create({ 0, 0, 375, c.height });
        // The view is in no window here, so the test asks for layout itself. The top half needs a
        // call of its own further down before the positions of its subviews are read.
        view->layoutIfNeeded();
        ASSERT_TRUE(view->hasAdjustedLayout());
        auto& top = *view->topContainer();
        top.layoutIfNeeded();
        EXPECT_EQ(top.frame().minY(), c.top);
        EXPECT_EQ(c.height - view->bottomContainer()->frame().maxY(), c.bottomGap);
        EXPECT_EQ(!top.envelopeImageView()->isHidden(), c.picture);
        if (!c.picture) {
            EXPECT_EQ(top.getFreeRidesLabel()->frame().minY(), 0) << "the headline takes the picture's place";
        }
        EXPECT_LE(top.frame().maxY(), view->bottomContainer()->frame().minY()) << "the halves no longer overlap";
        // Adjusted once for good: a later layout keeps the halves where they are.
        const auto before = top.frame();
        // The view grows by 200 points, from 667 to 867 and from 360 to 560. A layout that
        // adjusted again would work from the new height; the top half must stay at 70 and 35.
        view->setFrame({ 0, 0, 375, c.height + 200 });
        view->layoutIfNeeded();
        EXPECT_EQ(top.frame().minY(), before.minY());
    }
}

// Implements both delegate interfaces so that one class serves the banner test and the footer
// test. It counts calls instead of setting a flag, so a tap reported twice shows up as 2.
class RecordingBannerDelegate final : public platform::Object,
                                      public rider::RQGiveFreeRidesBannerDelegate,
                                      public rider::RQAccountMenuFooterViewDelegate {
public:
    void didTapGiveFreeRidesBanner(rider::RQGiveFreeRidesBanner&) override { ++bannerTaps; }
    void accountMenuFooterViewDidClickGetMoreButton(rider::RQAccountMenuFooterView&) override { ++getMoreTaps; }
    int bannerTaps { 0 };
    int getMoreTaps { 0 };
};

TEST_F(RQShareScreenViewControllerTest, TheBannerLightsUpWhilePressedAndReportsOneTap)
{
    push(std::make_shared<platform::ViewController>());
    auto delegate = std::make_shared<RecordingBannerDelegate>();
    auto banner = rider::RQGiveFreeRidesBanner::create();
    banner->setDelegate(delegate);
    // The banner's own preferred height is 45 points, but the frame set next is 65 points tall, so
    // the rest of the test runs on a banner larger than it asks to be.
    EXPECT_EQ(banner->intrinsicContentSize().height, 45);
    banner->setFrame({ 0, 200, window->bounds().width(), 65 });
    navigation->topViewController()->view()->addSubview(banner);
    settle();
    EXPECT_EQ(read(*banner->control()), "GIVE FRIENDS FREE RIDES, SEND INVITES");
    const auto& control = *banner->control();
    // Both colours start empty and are filled in by the callback while the finger is down. If the
    // callback did not run they would stay empty, and the comparisons below would fail.
    std::optional<platform::Color> pressed;
    std::optional<platform::Color> badgePressed;
    // The wanted result of Finger::tap is false here, the reverse of the fixture's tap(), which
    // the other tests expect to be true.
    ASSERT_FALSE(platform::Finger::tap(control, [&] {
        pressed = control.backgroundColor();
        badgePressed = control.inviteTextContainer()->backgroundColor();
    }));
    EXPECT_EQ(pressed, rider::RQColor::tavoGrey20());
    EXPECT_EQ(badgePressed, rider::RQColor::tavoAccentBlue120());
    // Read straight after the tap with no settle() in between, so the control has to be white
    // again by the time the finger has lifted.
    EXPECT_EQ(control.backgroundColor(), platform::Color::white());
    EXPECT_EQ(delegate->bannerTaps, 1);
}

TEST_F(RQShareScreenViewControllerTest, TheFooterCountsTheFreeRidesAndKeepsItsButtonBesideTheText)
{
    struct Case {
        long count;
        double width;
        const char* text;
        bool cutBack;
    };
    // A count of 1 has its own wording without a number; 0 takes the plural just as 2 does. The
    // fourth case is narrow enough that text and button do not fit between the margins.
    const Case cases[] = {
        { 1, 320, "YOU HAVE A FREE RIDE", false },
        { 0, 320, "YOU HAVE 0 FREE RIDES", false },
        { 2, 320, "YOU HAVE 2 FREE RIDES", false },
        { 12, 200, "YOU HAVE 12 FREE RIDES", true },
    };
    push(std::make_shared<platform::ViewController>());
    auto delegate = std::make_shared<RecordingBannerDelegate>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        auto footer = rider::RQAccountMenuFooterView::create({ 0, 300, c.width, rider::RQAccountMenuFooterView::accountMenuFooterViewHeight() }, c.count);
        footer->setDelegate(delegate);
        navigation->topViewController()->view()->addSubview(footer);
        settle();
        // The accessibility label carries the full sentence in the narrow case too. The visible
        // text is compared further down for the footers that are not cut back.
        EXPECT_EQ(footer->accessibilityLabel(), c.text);
        const auto label = footer->textLabel()->frame();
        const auto button = footer->button()->frame();
        EXPECT_DOUBLE_EQ(button.minX(), label.maxX() + 12);
        // At 200 points wide the label starts at 40 and the button ends at 160. That leaves 120
        // points for both, of which 12 are the gap, so label and button share 108.
        if (c.cutBack) {
            EXPECT_DOUBLE_EQ(label.minX(), 40);
            EXPECT_DOUBLE_EQ(button.maxX(), c.width - 40);
        } else {
            // Centring means equal space on the left of the label and on the right of the button;
            // half a point of difference is accepted.
            EXPECT_NEAR(label.minX(), c.width - button.maxX(), 0.5) << "centred together";
            EXPECT_EQ(read(*footer->textLabel()), c.text);
        }
        ASSERT_TRUE(tap(*footer->button()));
        // The next footer goes to the same place in the same host view, so this one has to leave
        // first.
        footer->removeFromSuperview();
    }
    // One delegate is shared by the four cases, so the total of 4 stands for one report from each
    // footer.
    EXPECT_EQ(delegate->getMoreTaps, 4);
}

// The second free-rides screen holds the invitation screen below its own title bar, whose back
// button returns to the screen below.
TEST_F(RQShareScreenViewControllerTest, TheSecondFreeRidesScreenShowsTheInvitationBelowItsBarAndGoesBack)
{
    auto screen = rider::RQFreeRidesViewController::create();
    push(screen);
    settle();
    EXPECT_EQ(read(*screen->titleBar()->titleLabel()), "FREE RIDES");
    const auto& invitation = screen->shareScreenViewController();
    ASSERT_TRUE(invitation);
    EXPECT_EQ(invitation->parentViewController(), screen);
    const auto frame = invitation->view()->frame();
    // The invitation's view begins where the bar ends and reaches the bottom edge. Its own bar is
    // hidden, and the share view fills it from the top, so no room is kept for a second bar.
    EXPECT_EQ(frame.y(), rider::RQTitleBar::height());
    EXPECT_EQ(frame.maxY(), screen->view()->bounds().height());
    EXPECT_TRUE(invitation->titleBar()->isHidden()) << "the free rides bar is the only one";
    EXPECT_EQ(invitation->shareView()->frame(), invitation->view()->bounds());
    EXPECT_EQ(read(*invitation->shareView()->bottomContainer()->promoCodeLabel()), kShareCode);
    ASSERT_TRUE(tap("shareScreen.emailInvite")) << "the embedded screen is the rider's to use";
    settle();
    // Sending finishes with the composer, so that the tap on the back button below reaches the
    // free-rides screen.
    ASSERT_TRUE(tap(platform::MailComposeViewController::kSendIdentifier));
    settle();

    ASSERT_TRUE(tap("freeRides.back"));
    settle();
    EXPECT_NE(navigation->topViewController(), screen);
}

TEST_F(RQShareScreenViewControllerTest, ReviewPictures)
{
    for (const auto size : kPictureSizes) {
        SCOPED_TRACE(size.width);
        // The size is set before anything is pushed, so that the screens are laid out for it and
        // snapshot() puts it in the file name. Without it both passes would write the same names.
        useScreen(size);
        push(rider::RQShareViewController::create());
        ASSERT_TRUE(tap("share.copyPromo"));
        snapshot("share_copy_menu");
        // The copy menu belongs to a shared controller and not to the share screen, so it is
        // hidden by hand before the next picture is taken.
        platform::MenuController::shared().setMenuVisible(false, false);

        openInvitationScreen();
        snapshot("invitation");
        ASSERT_TRUE(tap("shareScreen.socialMedia"));
        snapshot("invitation_social_networks");

        push(std::make_shared<platform::ViewController>());
        auto host = navigation->topViewController()->view();
        host->setBackgroundColor(rider::RQColor::tavoGrey20());
        auto banner = rider::RQGiveFreeRidesBanner::create({ 0, 100, size.width, 65 });
        host->addSubview(banner);
        auto strip = platform::View::create();
        strip->setFrame({ 0, 300, size.width, rider::RQAccountMenuFooterView::accountMenuFooterViewHeight() });
        strip->setBackgroundColor(rider::RQColor::tavoBlack100());
        host->addSubview(strip);
        // The footer sits inside the strip, so its frame starts at 0, 0 there and it appears 300
        // points down the screen. A count of 3 puts the plural wording in the picture.
        strip->addSubview(rider::RQAccountMenuFooterView::create({ 0, 0, size.width, rider::RQAccountMenuFooterView::accountMenuFooterViewHeight() }, 3));
        snapshot("banner_and_footer");
    }
}

} // namespace
} // namespace tavo::test
