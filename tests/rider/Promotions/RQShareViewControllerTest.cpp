// The share screen as a rider uses it, with the share controller behind its buttons: each channel
// as the desktop has it (mail and texts through the desktop's handlers, the social networks'
// sheets missing), the "Share" events, the flashes, the copy menu, and a rider without a code.

#include "ShareScreensFixture.h"

#include "rider/Networking/RQLogs.h"
#include "sandbox/DispatchService.h"
#include "rider/Promotions/RQShareController.h"
#include "rider/Promotions/RQShareViewController.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/DeviceCapabilities.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/MessageComposeViewController.h"
#include "platform/ui/Pasteboard.h"

namespace tavo::test {
namespace {

using platform::Json;

// Two separate records are read here. The fixture's events list holds the loading view and the
// flashes as plain strings and can be cleared between steps; shareEvents() holds the recorded
// shares, which keep adding up during a test and need waitForShareEvents() before they are read.
// Most checks follow one path: open the screen, tap a channel, settle, then finish the composer or
// the alert before the next tap.
class RQShareViewControllerTest : public ShareScreensFixture {
protected:
    std::shared_ptr<rider::RQShareViewController> openShareScreen()
    {
        auto screen = rider::RQShareViewController::create();
        push(screen);
        return screen;
    }
    // A view that is not on screen gives a text naming its identifier instead of a null pointer to
    // follow, so a failed comparison says which view was absent.
    std::string readOnScreen(std::string_view identifier)
    {
        auto view = platform::Accessibility::findOnScreen(identifier);
        return view ? read(*view) : "(not on screen: " + std::string(identifier) + ")";
    }
};

TEST_F(RQShareViewControllerTest, ShowsTheFourChannelsOutsideChinaEvenlyAcrossTheScreen)
{
    for (const auto size : kPictureSizes) {
        SCOPED_TRACE(size.width);
        useScreen(size);
        openShareScreen();
        const char* channels[] = { "share.facebook", "share.twitter", "share.text", "share.email" };
        // The four buttons share what is left after a 28-point margin on both sides. On a
        // 375-point screen that is 319 / 4 = 79.75 points each, so the second button starts at
        // 107.75 and the last one ends at 347. Nothing is rounded to whole points.
        const double width = (size.width - 56) / 4;
        for (int i = 0; i < 4; ++i) {
            auto button = platform::Accessibility::findOnScreen(channels[i]);
            ASSERT_TRUE(button) << channels[i];
            // A button's frame is relative to its own parent, so the bounds are converted to the
            // window before they are compared with the screen's width.
            const auto frame = button->convertRect(button->bounds(), window.get());
            EXPECT_DOUBLE_EQ(frame.minX(), 28 + i * width) << channels[i];
            EXPECT_DOUBLE_EQ(frame.width(), width) << channels[i];
        }
        EXPECT_EQ(readOnScreen("share.copyPromo"), "Share your code ANNA42 and your friends get $5 off their first ride.");
    }
}

TEST_F(RQShareViewControllerTest, EachChannelRecordsItsShareAndEndsAsTheDesktopCan)
{
    // A case has either an alert or an opened link, and the empty string stands for the one that
    // is absent. The test body branches on the alert alone.
    struct Case {
        const char* button;
        const char* share;        // The event's own parameters.
        const char* alert;        // The alert shown, or "".
        const char* opened;       // The link the desktop was handed, or "".
    };
    const Case cases[] = {
        // The network's application is not on the desktop and neither is its sheet.
        { "share.facebook", R"({"method":"facebook","reason":"native","url":"https://tavo.example/r/ANNA42"})",
            "ERROR|Sharing is not supported on this device.|OK", "" },
        { "share.twitter", R"({"method":"twitter","reason":"native"})", "ERROR|Sharing is not supported on this device.|OK", "" },
        { "share.text", R"({"method":"sms","reason":"native","showAddressBookUI":false})", "",
            "sms:?body=Use%20my%20code%20ANNA42%20to%20get%20%245%20off%20your%20first%20ride%3A%20https%3A%2F%2Ftavo.example%2Fr%2FANNA42" },
        { "share.email", R"({"method":"email","reason":"native"})", "",
            "mailto:?subject=%245%20off%20your%20first%20ride&body=Use%20my%20code%20ANNA42%20to%20get%20%245%20off%20your%20first%20ride%3A%20https%3A%2F%2Ftavo.example%2Fr%2FANNA42" },
    };
    openShareScreen();
    std::size_t shares = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The loading events are compared as a whole list below, so what the previous channel left
        // has to go. The opened links are not cleared; their count is remembered instead, and
        // exactly one more is expected, which also catches a link opened twice.
        events.clear();
        const auto openedBefore = openedURLs().size();
        ASSERT_TRUE(tap(c.button));
        settle();
        if (*c.alert) {
            std::string shown;
            // With no alert the loop runs over an empty list, so the comparison fails with an
            // empty text instead of calling front() on nothing. The conditional yields a list of
            // its own, which the loop keeps alive. The parts are joined with a bar, as in
            // "ERROR|Sharing is not supported on this device.|OK".
            for (const auto& text : alerts().empty() ? std::vector<std::string>() : alerts().front())
                shown += (shown.empty() ? "" : "|") + text;
            EXPECT_EQ(shown, c.alert);
            dismissAlerts();
        } else {
            EXPECT_EQ(events, (std::vector<std::string> { "loading Loading", "hide loading" }))
                << "the loading view goes once the composer shows its screen";
            // Wrapping the name in a string_view makes this a comparison of characters; two bare C
            // strings would be compared by address.
            const char* send = std::string_view(c.button) == "share.email" ? platform::MailComposeViewController::kSendIdentifier
                                                                           : platform::MessageComposeViewController::kSendIdentifier;
            ASSERT_TRUE(tap(send));
            settle();
            ASSERT_EQ(openedURLs().size(), openedBefore + 1);
            EXPECT_EQ(openedURLs().back(), c.opened);
            EXPECT_EQ(events.back(), "flash Success 1");
            EXPECT_FALSE(platform::Accessibility::findOnScreen(send)) << "the composer went";
        }
        // The expected number grows with each case because clearing events leaves the recorded
        // shares alone. The newest share is the last one, so back() belongs to the button just
        // tapped.
        ASSERT_TRUE(waitForShareEvents(++shares));
        EXPECT_EQ(shareEvents().back(), Json::parse(c.share));
    }
}

TEST_F(RQShareViewControllerTest, ComposersThatFailOrAreCancelledSayWhatBecameOfTheMessage)
{
    openShareScreen();
    // Nothing on the desktop takes the links: a failure flash and a log line each.
    opens = false;
    ASSERT_TRUE(tap("share.email"));
    settle();
    ASSERT_TRUE(tap(platform::MailComposeViewController::kSendIdentifier));
    settle();
    // The flash's text and the number after it both differ from a sent message, which gives "flash
    // Success 1".
    EXPECT_EQ(events.back(), "flash Failed 2");
    ASSERT_TRUE(tap("share.text"));
    settle();
    ASSERT_TRUE(tap(platform::MessageComposeViewController::kSendIdentifier));
    settle();
    EXPECT_EQ(events.back(), "flash Failed 2");
    // The log is read after both failures as one text and searched for each line. The mail line
    // carries the reason for the failure, while the text message line is matched without one.
    const auto log = rider::RQLogs::logs();
    EXPECT_NE(log.find("Sending mail failed with error: No mail program took the message"), std::string::npos);
    EXPECT_NE(log.find("Sending text message failed"), std::string::npos);

    // Cancelled: the composer goes, nothing is flashed.
    for (const char* cancel : { platform::MailComposeViewController::kCancelIdentifier, platform::MessageComposeViewController::kCancelIdentifier }) {
        SCOPED_TRACE(cancel);
        // A flash after cancelling would be a third entry, so the comparison below needs a list
        // that starts empty.
        events.clear();
        // The loop holds the cancel buttons' identifiers, and the prefix "mail" decides which
        // channel opens the composer that goes with it.
        ASSERT_TRUE(tap(std::string_view(cancel).starts_with("mail") ? "share.email" : "share.text"));
        settle();
        ASSERT_TRUE(tap(cancel));
        settle();
        EXPECT_EQ(events, (std::vector<std::string> { "loading Loading", "hide loading" }));
        EXPECT_FALSE(platform::Accessibility::findOnScreen(cancel));
    }
}

TEST_F(RQShareViewControllerTest, ADeviceWithoutMailOrTextsSaysSoAfterRecordingTheShare)
{
    // Both abilities are switched off before the screen opens, so that the screen and its share
    // controller meet a device without them from the start.
    platform::DeviceCapabilities::setCanSendMail(false);
    platform::DeviceCapabilities::setCanSendText(false);
    openShareScreen();
    ASSERT_TRUE(tap("share.email"));
    settle();
    EXPECT_EQ(alerts(), (std::vector<std::vector<std::string>> { { "EMAIL IS NOT SET UP ON THIS DEVICE.", "OK" } }));
    dismissAlerts();
    ASSERT_TRUE(tap("share.text"));
    settle();
    EXPECT_EQ(alerts(), (std::vector<std::vector<std::string>> { { "TEXT MESSAGES ARE NOT AVAILABLE ON THIS DEVICE.", "OK" } }));
    dismissAlerts();
    EXPECT_TRUE(events.empty()) << "no loading view without a composer";
    // Both shares are recorded although no composer appeared: a share stands for the rider's
    // choice of channel and not for a message sent.
    ASSERT_TRUE(waitForShareEvents(2));
}

TEST_F(RQShareViewControllerTest, ARiderWithoutACodeKeepsThePromotionAndLinkInPlace)
{
    rider::RQSharedRider()->setReferralCode(std::nullopt);
    openShareScreen();
    // A missing code becomes an empty text in the sentence, which leaves two spaces after "code".
    // The link in the message below still ends in ANNA42, so it does not depend on the rider's
    // code being present.
    EXPECT_EQ(readOnScreen("share.copyPromo"), "Share your code  and your friends get $5 off their first ride.");
    ASSERT_TRUE(tap("share.text"));
    settle();
    EXPECT_EQ(readOnScreen(platform::MessageComposeViewController::kBodyIdentifier),
        "Use my code  to get $5 off your first ride: https://tavo.example/r/ANNA42");
    // The composer is closed so that the share screen's description can be tapped next.
    ASSERT_TRUE(tap(platform::MessageComposeViewController::kCancelIdentifier));
    settle();
    // Copying copies nothing.
    ASSERT_TRUE(tap("share.copyPromo"));
    ASSERT_TRUE(tap("Copy promo code"));
    // The pasteboard must hold no string at all, which is different from holding an empty one.
    EXPECT_EQ(platform::Pasteboard::general().string(), std::nullopt);
}

TEST_F(RQShareViewControllerTest, TheDescriptionOffersOneCopyItemThatCopiesTheCode)
{
    auto screen = openShareScreen();
    ASSERT_TRUE(tap("share.copyPromo"));
    // This refers to the one shared menu, so later calls to isMenuVisible() see its current state
    // and no fresh lookup is needed.
    auto& menu = platform::MenuController::shared();
    ASSERT_TRUE(menu.isMenuVisible());
    ASSERT_EQ(menu.menuItems().size(), 1u);
    EXPECT_EQ(read(*platform::Accessibility::findOnScreen("menu.item.0")), "Copy promo code");
    ASSERT_TRUE(tap("menu.item.0"));
    EXPECT_EQ(platform::Pasteboard::general().string(), kShareCode);
    EXPECT_FALSE(menu.isMenuVisible());

    // A channel button hides the menu first.
    ASSERT_TRUE(tap("share.copyPromo"));
    ASSERT_TRUE(menu.isMenuVisible());
    // No settle() comes between this tap and the check, so the menu has to be hidden within the
    // tap itself. Twitter ends in an alert on the desktop, which is dismissed to finish the test.
    ASSERT_TRUE(tap("share.twitter"));
    EXPECT_FALSE(menu.isMenuVisible());
    dismissAlerts();
}

TEST_F(RQShareViewControllerTest, FriendsPickedFromTheAddressBookAreInvitedAndTexted)
{
    auto screen = openShareScreen();
    // The channel's button records "showAddressBookUI":false, so the test calls the share
    // controller directly to take the path through the address book.
    screen->shareController()->sendTextWithMessage("Ride with me", rider::RQShareReason::MobileMessage, true, false);
    settle();
    ASSERT_TRUE(pickerOptions);
    EXPECT_EQ(pickerOptions->title, "Contacts");
    EXPECT_EQ(readOnScreen("picker.done"), "Next");
    EXPECT_TRUE(events.empty()) << "no loading view while the rider picks";

    ASSERT_TRUE(tap("picker.done"));
    settle();
    // Three numbers come from the two contacts counted in the invitation below, so a contact can
    // bring more than one number into the message.
    EXPECT_EQ(readOnScreen(platform::MessageComposeViewController::kRecipientsIdentifier), "+15550101, +15550102, +15550103");
    EXPECT_EQ(readOnScreen(platform::MessageComposeViewController::kBodyIdentifier), "Ride with me");
    // The invitation goes to the sandbox service on its own, so the test runs until it arrives
    // instead of expecting it right after the picker closes. It is sent before the text message
    // is, and with the server told not to send an invite itself.
    ASSERT_TRUE(runUntilAdvancing([&] { return sandbox.service().accountInvitations().size() == 1; }));
    const auto invitation = sandbox.service().accountInvitations().front();
    EXPECT_EQ(invitation["contacts"].size(), 2u);
    EXPECT_EQ(invitation["serverShouldSendInvite"], false);
    ASSERT_TRUE(waitForShareEvents(1));
    EXPECT_EQ(shareEvents().back(), Json::parse(R"({"method":"sms","reason":"mobile-message","showAddressBookUI":true})"));
    ASSERT_TRUE(tap(platform::MessageComposeViewController::kSendIdentifier));
    settle();
    EXPECT_EQ(events.back(), "flash Success 1");

    // A cancelled picker closes and invites nobody.
    screen->shareController()->sendTextWithMessage("Ride with me", rider::RQShareReason::MobileMessage, true, false);
    settle();
    ASSERT_TRUE(tap("picker.cancel"));
    settle();
    EXPECT_FALSE(platform::Accessibility::findOnScreen("picker.cancel"));
    // The count is still 1 from the first half of the test, so the cancelled picker added no
    // invitation.
    EXPECT_EQ(sandbox.service().accountInvitations().size(), 1u);
}

} // namespace
} // namespace tavo::test
