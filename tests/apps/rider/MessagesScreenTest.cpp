// In-app messages over the request screen, in the application the program runs, against the
// in-process sandbox that publishes them in its pings, as the headless host drives it: a message
// comes up over the looking screen, a tap beside it sends it away for good; a message meant for
// the bottom of the screen shows on the map's message button, whose tap opens it; a card's links
// reach the desktop's handlers, the share channels, the service's invitations and the screens
// they open, which close again once the card has left.

#include "HeadlessApplicationFixture.h"

#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/addressbook/MemoryAddressBook.h"
#include "platform/foundation/Application.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/MessageComposeViewController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

#include "rider/Analytics/RQAnalytics.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/Promotions/RQMessagesDrawerViewController.h"
#include "rider/FareSplit/RQFareSplitAddModalViewController.h"
#include "rider/Messages/RQMessageView.h"
#include "rider/UI/RQPageControlView.h"
#include "rider/Models/Messages/RQMessage.h"
#include "rider/Models/Messages/RQMessageModule.h"
#include "rider/Models/Messages/RQMessages.h"
#include "rider/Models/RQLocation.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/Payment/RQModalAddCardViewController.h"
#include "sandbox/SandboxMessages.h"
#include "sandbox/SandboxModel.h"

#include "platform/net/HttpRequestOperation.h"

#include <string>
#include <vector>

namespace tavo::test {
namespace {

using Json = platform::Json;

// A page as the service writes one: its own background and margins.
std::string messagePage(const std::string& body)
{
    return "<html><body style=\"margin:0;background:#ffffff;font-family:sans-serif\"><div style=\"padding:12px 16px\">"
        + body + "</div></body></html>";
}

Json inAppMessage(const std::string& id, const std::string& title, Json displayProps)
{
    return { { "id", id },
        { "modules", Json::array({ Json { { "content", Json::array({ messagePage("<b style=\"font-size:18px\">" + title + "</b>") }) },
                                       { "displayProps", { { "showNativeOpenCloseButton", true } } } },
                          Json { { "content", Json::array({ messagePage("<p style=\"margin:0\">Every ride this weekend.</p>") }) } } }) },
        { "displayProps", std::move(displayProps) } };
}

class MessagesScreenTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        platform::Screen::main().setSize(platform::Screen::kSize375x667);
    }
    static bool onScreen(const std::string& identifierOrLabel)
    {
        return platform::Accessibility::findOnScreen(identifierOrLabel) != nullptr;
    }
    // The id of the message on the request screen's card; none without a card.
    std::optional<std::string> shownMessageID()
    {
        auto screen = screenShowing<rider::RQRequestViewController>(rider::RQRequestViewController::kMapAccessibilityIdentifier);
        if (!screen || !screen->messageView())
            return std::nullopt;
        return screen->messageView()->message()->identifier();
    }
    // The sandbox's stock message over the looking screen, turned to its last page.
    void openStockMessageLastPage()
    {
        for (const auto& message : sandbox::sandboxStockMessages(sandbox.baseUrl()))
            ASSERT_TRUE(sandbox.publishInAppMessage(message));
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"Ride from the Ferry Building\" 30s\nadvance 1s\n"
                      "tap \"Next\"\nadvance 1s\ntap \"One more\"\nadvance 1s"),
            std::nullopt);
    }
};

TEST_F(MessagesScreenTest, AMessageComesUpOverTheRequestScreenAndATapBesideItSendsItAwayForGood)
{
    ASSERT_TRUE(sandbox.publishInAppMessage(
        inAppMessage("weekend", "Half price this weekend", { { "showAsModalOverRequestView", true }, { "showInDrawer", false } })));
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"RQMessageView\" 30s\nadvance 1s"), std::nullopt);
    EXPECT_EQ(shownMessageID(), "weekend");
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), "message-over-request-screen.png");

    // Beside the card, on the dimmed map.
    ASSERT_EQ(run("tap-at 187 80\nadvance 1s"), std::nullopt);
    EXPECT_FALSE(onScreen("RQMessageView"));
    // Pings come and go; the message stays away.
    ASSERT_EQ(run("advance 12s"), std::nullopt);
    EXPECT_FALSE(onScreen("RQMessageView"));
    EXPECT_EQ(waitFor("the analytics", [&] { return !analytics("MessageDismiss", "dismissMethod").empty(); }), std::nullopt);
    EXPECT_EQ(analytics("MessageDisplay", "messageID"), std::vector<std::string> { "weekend" });
    EXPECT_EQ(analytics("MessageDismiss", "dismissMethod"), std::vector<std::string> { "tapOutside" });
}

TEST_F(MessagesScreenTest, TheMapButtonShowsItsMessagesTextAndOpensItOnATap)
{
    ASSERT_TRUE(sandbox.publishInAppMessage(inAppMessage("bottom", "Stadium rides",
        { { "showAtBottomOfRequestView", true }, { "showAtBottomOfRequestViewString", "Ride to the game for less" } })));
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"RIDE TO THE GAME FOR LESS\" 30s\nadvance 2s"), std::nullopt);
    EXPECT_FALSE(onScreen("RQMessageView")) << "only on a tap";
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), "message-map-button.png");

    ASSERT_EQ(run("tap \"RIDE TO THE GAME FOR LESS\"\nwait \"RQMessageView\" 5s\nadvance 1s"), std::nullopt);
    EXPECT_EQ(shownMessageID(), "bottom");
    ASSERT_EQ(run("tap \"message close button\"\nadvance 1s"), std::nullopt);
    EXPECT_FALSE(onScreen("RQMessageView"));
    // Opened now: a message that is not kept at the bottom leaves the button, which parks below
    // the screen.
    auto screen = screenShowing<rider::RQRequestViewController>(rider::RQRequestViewController::kMapAccessibilityIdentifier);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isMessageMapViewButtonHidden());
    const auto button = screen->messageMapViewButton()->view();
    EXPECT_GE(button->convertRect(button->bounds(), nullptr).y(), 667);
    EXPECT_EQ(waitFor("the analytics", [&] { return !analytics("MessageMapViewButtonTap", "messageID").empty(); }), std::nullopt);

    // The title bar's messages button, shown for the drawer message, opens the messages drawer.
    ASSERT_EQ(run("tap \"title bar messages button\"\nadvance 1s"), std::nullopt);
    auto panel = screenShowing<rider::RQPanelNavigationViewController>(rider::RQRequestViewController::kMapAccessibilityIdentifier);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isShowingMenu());
    EXPECT_TRUE(std::dynamic_pointer_cast<rider::RQMessagesDrawerViewController>(panel->backgroundViewController()));
}

TEST_F(MessagesScreenTest, AProductMessagePointsAtItsProductAndATapOnItSelectsIt)
{
    auto offer = inAppMessage("black", "Try BLACK tonight", { { "showAsModalOverRequestView", true }, { "verticalAlignment", "bottom" } });
    offer["vehicleViewId"] = 3;
    ASSERT_TRUE(sandbox.publishInAppMessage(offer));
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"RQMessageView\" 30s\nadvance 1s"), std::nullopt);
    auto screen = screenShowing<rider::RQRequestViewController>(rider::RQRequestViewController::kMapAccessibilityIdentifier);
    ASSERT_TRUE(screen);
    const auto& callout = screen->messageSwipableCalloutView();
    ASSERT_TRUE(callout);
    // The pointer rises from the product's name to the card above the picker.
    EXPECT_FALSE(callout->hideCallout());
    EXPECT_LT(callout->viewFrame().maxY(), callout->calloutPoint().y);
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), "message-product-callout.png");

    ASSERT_EQ(run("tap \"BLACK\"\nadvance 1s"), std::nullopt);
    EXPECT_FALSE(onScreen("RQMessageView"));
    EXPECT_EQ(screen->vehicleSelectionView()->selectedVehicleViewId(), 3);
    EXPECT_EQ(waitFor("the analytics", [&] { return !analytics("MessageDismiss", "dismissMethod").empty(); }), std::nullopt);
    EXPECT_EQ(analytics("MessageDismiss", "dismissMethod"), std::vector<std::string> { "calloutVehicleButton" });
}

// The sandbox's stock message: its header greets the rider by the name the ping carries, its
// pages page, its petition link signs at the campaign site, and its pickup link sets the
// request screen's pickup and sends the card away.
TEST_F(MessagesScreenTest, AStockMessageSignsAPetitionAndItsPickupLinkSetsThePickup)
{
    for (const auto& message : sandbox::sandboxStockMessages(sandbox.baseUrl()))
        ASSERT_TRUE(sandbox.publishInAppMessage(message));
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"Ride from the Ferry Building\" 30s\nadvance 1s"), std::nullopt);
    EXPECT_EQ(shownMessageID(), "sandbox-spring");
    const auto shown = rider::RQMessages::sharedInstance()->messageForID("sandbox-spring");
    ASSERT_TRUE(shown);
    const auto header = shown->modules().front()->content()->front();
    EXPECT_EQ(header.find("{{"), std::string::npos) << "the token is filled from the ping: " << header;
    ASSERT_EQ(run("tap \"Next\"\nadvance 1s"), std::nullopt);
    auto screen = screenShowing<rider::RQRequestViewController>(rider::RQRequestViewController::kMapAccessibilityIdentifier);
    ASSERT_TRUE(screen && screen->messageView());
    const auto card = std::dynamic_pointer_cast<rider::RQMessageView>(screen->messageView()->view());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->pagingViewForModule(1)->contentOffset().x, 280) << "the second page";
    EXPECT_EQ(card->pageControlForModule(1)->currentPage(), 1u);
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), "stock-message-over-request-screen.png");

    ASSERT_EQ(run("tap \"Sign the petition\""), std::nullopt);
    Json signatures;
    EXPECT_EQ(waitFor("the signature", [&] {
        platform::HttpRequest request;
        request.url = sandbox.baseUrl() + "/sandbox/petition-signatures";
        const auto answer = platform::http::performBlocking(request);
        signatures = Json::parse(answer.body, nullptr, false);
        return signatures.is_object() && signatures["signatures"].size() == 1;
    }),
        std::nullopt);
    EXPECT_EQ(signatures["signatures"][0]["petition_id"], 7);
    EXPECT_TRUE(signatures["signatures"][0].contains("token"));
    EXPECT_TRUE(onScreen("RQMessageView")) << "signing leaves the card up";

    ASSERT_EQ(run("tap \"Ride from the Ferry Building\"\nadvance 2s"), std::nullopt);
    EXPECT_FALSE(onScreen("RQMessageView"));
    ASSERT_TRUE(screen->pickupLocation());
    EXPECT_NEAR(screen->pickupLocation()->locationCoordinate2D().latitude, 37.7955, 1e-6);
    EXPECT_NEAR(screen->pickupLocation()->locationCoordinate2D().longitude, -122.3937, 1e-6);
}

// The stock message's last page: its share link hands a mail to the desktop's mail program,
// recorded as a share from a message; the card gives way to the composer.
TEST_F(MessagesScreenTest, AStockMessagesShareLinkSendsAMailThroughTheDesktop)
{
    openStockMessageLastPage();
    std::vector<std::string> opened;
    platform::Application::shared().setURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    ASSERT_EQ(run("tap \"Tell a friend\"\nwait \"" + std::string(platform::MailComposeViewController::kSendIdentifier)
                      + "\" 5s\nadvance 1s\ntap \"" + platform::MailComposeViewController::kSendIdentifier + "\"\nadvance 1s"),
        std::nullopt);
    platform::Application::shared().setURLOpener({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].starts_with("mailto:?subject=Spring%20rides&body=Ride%20for%20less%20to%20the%20waterfront%3A%20http"))
        << opened[0];
    EXPECT_TRUE(opened[0].ends_with("%2Fmessages%2Fpages%2Foffer")) << opened[0];
    EXPECT_FALSE(onScreen(platform::MailComposeViewController::kSendIdentifier)) << "the composer went";
    EXPECT_EQ(waitFor("the share event", [&] { return !analytics("Share", "reason").empty(); }), std::nullopt);
    EXPECT_EQ(analytics("Share", "reason"), std::vector<std::string> { "mobile-message" });
    EXPECT_EQ(analytics("Share", "method"), std::vector<std::string> { "email" });
}

// The same page's fare split link does nothing while the rider looks for a ride, and opens the
// invitation once the rider is on a trip.
TEST_F(MessagesScreenTest, AStockMessagesFareSplitLinkOpensTheInvitationOnlyOnATrip)
{
    openStockMessageLastPage();
    ASSERT_EQ(run("tap \"Split your fare\"\nadvance 1s"), std::nullopt);
    EXPECT_FALSE(onScreen("addressBook.tokens"));
    EXPECT_TRUE(onScreen("RQMessageView"));

    ASSERT_TRUE(sandbox.advanceTo(kToken, sandbox::RideState::OnTrip));
    ASSERT_EQ(run("wait-status OnTrip 30s\nadvance 5s"), std::nullopt);
    ASSERT_TRUE(onScreen("Split your fare")) << "the card stays up on the trip";
    ASSERT_EQ(run("tap \"Split your fare\"\nwait \"addressBook.tokens\" 10s\nadvance 1s"), std::nullopt);
    EXPECT_TRUE(screenShowing<rider::RQFareSplitAddModalViewController>("addressBook.tokens"));
    // Its cancel takes it away, though the card that opened it has left the request screen.
    ASSERT_EQ(run("tap \"addressBook.cancel\"\nadvance 2s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_FALSE(onScreen("addressBook.tokens"));
}

// A message's links to the web site, the share channels and the add-card screen, each tapped on
// the card as a rider does: each reaches the desktop's handler, the channel's composer or answer,
// or the screen it names, and a share is recorded as one from a message.
struct MessageLinkCase {
    const char* link;
    std::string then;          // The rider's next taps, once the link has answered.
    std::string openedPrefix;  // What the desktop was handed; empty for nothing.
    const char* shareMethod;   // The "Share" event's method; empty for none.
    bool addCard = false;      // The add-card screen comes up, and the rider closes it.
};

class MessageLinksScreenTest : public MessagesScreenTest, public ::testing::WithParamInterface<MessageLinkCase> { };

TEST_P(MessageLinksScreenTest, EachLinkReachesWhatItNames)
{
    const auto& c = GetParam();
    const std::string site = "https%3A%2F%2Ftavo.example%2Fspring";
    const std::string links = "<p><a href=\"native://open_url_in_safari?url=" + site + "\">Open the site</a></p>"
        + "<p><a href=\"native://share_message?message=Ride%20with%20me\">Text a friend</a></p>"
        + "<p><a href=\"native://share_facebook?url=" + site + "\">Post it</a></p>"
        + "<p><a href=\"native://share_twitter?message=Spring%20rides&url=" + site + "\">Tweet it</a></p>"
        + "<p><a href=\"native://show_add_payment_modal\">Add a card</a></p>";
    ASSERT_TRUE(sandbox.publishInAppMessage(Json { { "id", "links" },
        { "modules", Json::array({ Json { { "content", Json::array({ messagePage(links) }) } } }) },
        { "displayProps", { { "showAsModalOverRequestView", true }, { "showInDrawer", false } } } }));
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"Open the site\" 30s\nadvance 1s"), std::nullopt);
    std::vector<std::string> opened;
    // The desktop opens web, mail and text links, as one with a browser, a mail program and a
    // phone link does.
    platform::Application::shared().setURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return url.starts_with("https:") || url.starts_with("mailto:") || url.starts_with("sms:");
    });
    const auto outcome = run(std::string("tap \"") + c.link + "\"\nadvance 1s" + (c.then.empty() ? "" : "\n" + c.then));
    platform::Application::shared().setURLOpener({});
    ASSERT_EQ(outcome, std::nullopt) << ::testing::PrintToString(lines());
    if (c.openedPrefix.empty()) {
        EXPECT_TRUE(opened.empty()) << ::testing::PrintToString(opened);
    } else {
        ASSERT_EQ(opened.size(), 1u) << ::testing::PrintToString(opened);
        EXPECT_TRUE(opened[0].starts_with(c.openedPrefix)) << opened[0];
    }
    if (c.addCard) {
        auto request = requestScreen();
        ASSERT_TRUE(request);
        auto modal = std::dynamic_pointer_cast<rider::RQModalAddCardViewController>(request->presentedViewController());
        ASSERT_TRUE(modal) << "the add-card screen is up";
        ASSERT_TRUE(tavo::test::tap(*modal->titleBar()->rightButton()));
        ASSERT_EQ(run("advance 1s"), std::nullopt);
        EXPECT_FALSE(request->presentedViewController()) << "its close button took it away";
    }
    if (*c.shareMethod) {
        EXPECT_EQ(waitFor("the share event", [&] { return !analytics("Share", "method").empty(); }), std::nullopt);
        EXPECT_EQ(analytics("Share", "method"), std::vector<std::string> { c.shareMethod });
        EXPECT_EQ(analytics("Share", "reason"), std::vector<std::string> { "mobile-message" });
    } else {
        ASSERT_EQ(run("advance 2s"), std::nullopt);
        EXPECT_TRUE(analytics("Share", "method").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Links, MessageLinksScreenTest,
    ::testing::Values(MessageLinkCase { "Open the site", "", "https://tavo.example/spring", "" },
        MessageLinkCase { "Text a friend",
            std::string("wait \"") + platform::MessageComposeViewController::kSendIdentifier + "\" 5s\nadvance 1s\ntap \""
                + platform::MessageComposeViewController::kSendIdentifier + "\"\nadvance 1s",
            "sms:?body=Ride%20with%20me", "sms" },
        // The network's application is not on the desktop, and neither is its compose sheet.
        MessageLinkCase { "Post it", "wait \"Sharing is not supported on this device.\" 5s\ntap \"OK\"\nadvance 1s",
            "fbapi20130410://dialog/share?", "facebook" },
        MessageLinkCase { "Tweet it", "wait \"Sharing is not supported on this device.\" 5s\ntap \"OK\"\nadvance 1s", "", "twitter" },
        MessageLinkCase { "Add a card", "advance 1s", "", "", true }),
    [](const auto& info) {
        std::string name;
        for (const char* at = info.param.link; *at; ++at) {
            if (*at != ' ')
                name += *at;
        }
        return name;
    });

// An invitation the service sends itself: the message's link opens the contact picker, and the
// friends picked go to the service with the message's invitation, for the service to send; the
// picker then goes and the desktop is handed no text.
TEST_F(MessagesScreenTest, AMessagesInvitationLinkSendsThePickedFriendsToTheServiceWithItsInvitation)
{
    ASSERT_TRUE(sandbox.publishInAppMessage(Json { { "id", "invite" },
        { "modules", Json::array({ Json { { "content", Json::array({ messagePage(
            "<p><a href=\"native://share_message?message=Join%20me&serverShouldSendMessage=true&inviteID=inv-7\">Invite friends</a></p>") }) } } }) },
        { "displayProps", { { "showAsModalOverRequestView", true }, { "showInDrawer", false } } } }));
    auto contents = std::make_shared<platform::MemoryAddressBook::Contents>();
    contents->people = { { "Bob", "Friend", { { "+1 415 555 0102", "mobile" } } } };
    platform::AddressBook::setFactory(platform::MemoryAddressBook::factory(contents));
    launch();
    std::vector<std::string> opened;
    platform::Application::shared().setURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    const auto outcome = run("wait-status Looking 30s\nwait \"Invite friends\" 30s\nadvance 1s\ntap \"Invite friends\"\n"
                             "wait \"addressBook.contact.+14155550102\" 10s\nadvance 1s\ntap \"addressBook.contact.+14155550102\"\n"
                             "advance 1s\ntap \"addressBook.done\"\nadvance 3s");
    platform::Application::shared().setURLOpener({});
    platform::AddressBook::setFactory(nullptr);
    ASSERT_EQ(outcome, std::nullopt) << ::testing::PrintToString(lines());

    Json invitations;
    EXPECT_EQ(waitFor("the invitation", [&] {
        platform::HttpRequest request;
        request.url = sandbox.baseUrl() + "/sandbox/account-invitations";
        invitations = Json::parse(platform::http::performBlocking(request).body, nullptr, false);
        return invitations.is_array() && !invitations.empty();
    }),
        std::nullopt);
    ASSERT_EQ(invitations.size(), 1u) << invitations.dump();
    EXPECT_EQ(invitations[0]["inviteId"], "inv-7");
    EXPECT_EQ(invitations[0]["serverShouldSendInvite"], true);
    ASSERT_EQ(invitations[0]["contacts"].size(), 1u) << invitations.dump();
    EXPECT_NE(invitations[0]["contacts"][0].dump().find("4155550102"), std::string::npos) << invitations.dump();
    EXPECT_EQ(waitFor("the picker to go once the service took the friends", [] { return !onScreen("addressBook.done"); }),
        std::nullopt);
    EXPECT_TRUE(opened.empty()) << "the service sends the text: " << ::testing::PrintToString(opened);
}

// The in-app browser's share callout mails the page it shows: its title as the subject, its
// address as the body.
TEST_F(MessagesScreenTest, TheInAppBrowsersShareCalloutMailsThePageItShows)
{
    for (const auto& message : sandbox::sandboxStockMessages(sandbox.baseUrl()))
        ASSERT_TRUE(sandbox.publishInAppMessage(message));
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"Read more\" 30s\nadvance 1s\ntap \"Read more\"\n"
                  "wait \"web view controller share button\" 10s\nadvance 3s\n"
                  "tap \"web view controller share button\"\nadvance 1s"),
        std::nullopt);
    std::vector<std::string> opened;
    platform::Application::shared().setURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    ASSERT_EQ(run("tap \"SEND AS EMAIL\"\nwait \"" + std::string(platform::MailComposeViewController::kSendIdentifier)
                      + "\" 5s\nadvance 1s\ntap \"" + platform::MailComposeViewController::kSendIdentifier + "\"\nadvance 1s"),
        std::nullopt);
    platform::Application::shared().setURLOpener({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].starts_with("mailto:?subject=Spring%20rides&body=http")) << opened[0];
    EXPECT_TRUE(opened[0].ends_with("%2Fmessages%2Fpages%2Foffer")) << opened[0];
    EXPECT_TRUE(onScreen("message browser web view")) << "the browser stays";
    EXPECT_FALSE(onScreen("SEND AS EMAIL")) << "the composer took the callout with it";
    EXPECT_EQ(waitFor("the share event", [&] { return !analytics("Share", "reason").empty(); }), std::nullopt);
    EXPECT_EQ(analytics("Share", "reason"), std::vector<std::string> { "mobile-message" });

    // The card that opened it has left the request screen; the browser's close still answers.
    auto request = requestScreen();
    ASSERT_TRUE(request);
    auto browser = std::dynamic_pointer_cast<rider::RQModalViewController>(request->presentedViewController());
    ASSERT_TRUE(browser);
    ASSERT_TRUE(tavo::test::tap(*browser->titleBar()->rightButton()));
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    EXPECT_FALSE(request->presentedViewController());
    EXPECT_FALSE(onScreen("message browser web view"));
}

} // namespace
} // namespace tavo::test
