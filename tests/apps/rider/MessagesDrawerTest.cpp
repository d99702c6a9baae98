// The messages drawer in the application the program runs, against the in-process sandbox and
// its stock messages, as a rider uses it: opened from the title bar's messages button, a message
// lifted open by a tap on its header, its pickup link setting the request screen's pickup, a
// message opening as its body alone, a tap beside or a swipe sending a message back, a message
// with a page of its own opening the in-app browser, the close areas, and the seen and opened
// lists with the drawer's analytics.

#include "HeadlessApplicationFixture.h"

#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Screen.h"

#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/Messages/RQMessageModalWebViewController.h"
#include "rider/Messages/RQMessagePopOverBackgroundButton.h"
#include "rider/Messages/RQMessageView.h"
#include "rider/Models/Messages/RQMessage.h"
#include "rider/Models/Messages/RQMessages.h"
#include "rider/Models/RQLocation.h"
#include "rider/Promotions/RQMessagesDrawerViewController.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQSpinnerView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQUserDefaultsRiderSeam.h"
#include "sandbox/SandboxMessages.h"

#include <string>
#include <vector>

namespace tavo::test {
namespace {

using Json = platform::Json;
using rider::RQMessagesDrawerViewController;

constexpr const char* kOpenedMessages = "opened-messages";

class MessagesDrawerTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        platform::Screen::main().setSize(platform::Screen::kSize375x667);
    }

    // The stock messages published, the one that comes up over the map sent away, and the drawer
    // opened from the title bar.
    void openDrawer()
    {
        for (const auto& message : sandbox::sandboxStockMessages(sandbox.baseUrl()))
            ASSERT_TRUE(sandbox.publishInAppMessage(message));
        launch();
        const auto middle = platform::Screen::main().size().width / 2;
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"Ride from the Ferry Building\" 30s\nadvance 1s\n"
                      "tap-at "
                + std::to_string(middle) + " 80\nadvance 1s\ntap \"title bar messages button\"\n"
                                           "wait \"drawer message sandbox-stadium\" 10s\nadvance 2s"),
            std::nullopt);
        ASSERT_TRUE(drawer());
    }
    std::shared_ptr<rider::RQPanelNavigationViewController> panel()
    {
        return screenShowing<rider::RQPanelNavigationViewController>(rider::RQRequestViewController::kMapAccessibilityIdentifier);
    }
    std::shared_ptr<RQMessagesDrawerViewController> drawer()
    {
        auto p = panel();
        return p ? std::dynamic_pointer_cast<RQMessagesDrawerViewController>(p->backgroundViewController()) : nullptr;
    }
    static std::string header(const std::string& id)
    {
        return std::string("\"") + RQMessagesDrawerViewController::kDrawerMessageIdentifierPrefix + id + "\"";
    }
    static std::vector<std::string> setting(const char* key)
    {
        std::vector<std::string> ids;
        if (const auto stored = rider::RQUserDefaultsRiderSeam::shared().objectForKey(key); stored && stored->is_array()) {
            for (const auto& id : *stored)
                ids.push_back(id.get<std::string>());
        }
        return ids;
    }
    static bool holds(const std::vector<std::string>& ids, const std::string& id)
    {
        return std::ranges::count(ids, id) > 0;
    }
    // Where `view` is on the screen.
    static platform::Rect onScreen(const platform::View& view)
    {
        return view.convertRect(view.bounds(), nullptr);
    }
    // A quick flick on `view`: the finger moves `dy` in three steps 16 ms apart and lifts at once.
    void flick(const platform::View& view, double dy)
    {
        using namespace std::chrono_literals;
        platform::Window::layoutVisibleWindows();
        const auto found = platform::Finger::touchPoint(view);
        ASSERT_TRUE(std::holds_alternative<platform::Point>(found));
        const auto from = std::get<platform::Point>(found);
        constexpr int kId = platform::Finger::kTouchIdentifier;
        platform::Window::sendScreenTouch(kId, platform::TouchPhase::Began, from);
        platform::Point at = from;
        for (int step = 1; step <= 3; ++step) {
            clock().advance(16ms);
            at = { from.x, from.y + dy * step / 3 };
            platform::Window::sendScreenTouch(kId, platform::TouchPhase::Moved, at);
        }
        platform::Window::sendScreenTouch(kId, platform::TouchPhase::Ended, at);
    }
    // Lets the analytics reach the sandbox until an event `name` has `value` as its `parameter`.
    void waitForEvent(const std::string& name, const char* parameter, const std::string& value)
    {
        EXPECT_EQ(waitFor(name + " " + value, [&] { return holds(analytics(name, parameter), value); }), std::nullopt);
    }
};

TEST_F(MessagesDrawerTest, TheDrawerListsItsMessagesRemembersThemAsSeenAndItsTopAreaClosesIt)
{
    openDrawer();
    auto shown = drawer();
    ASSERT_TRUE(shown);
    EXPECT_EQ(read(*shown->titleLabel()), "MESSAGES");
    // Every stock message is meant for the drawer, in the model's order, each collapsed to its
    // header, one below the other from 30 points under the title.
    std::vector<std::string> listed;
    double y = std::trunc(shown->titleLabel()->frame().maxY() + 30);
    for (const auto& message : *rider::RQMessages::sharedInstance()->allMessages()) {
        const auto& id = *message->identifier();
        const auto view = shown->messageViewDictionary().at(id);
        listed.push_back(id);
        EXPECT_EQ(view->frame().y(), y) << id;
        EXPECT_EQ(view->frame().height(), static_cast<double>(RQMessagesDrawerViewController::collapsedHeight(*message))) << id;
        y = view->frame().maxY();
    }
    EXPECT_EQ(listed, (std::vector<std::string> { "sandbox-spring", "sandbox-stadium", "sandbox-late-night" }));
    EXPECT_EQ(shown->visibleMessageIDs(), listed);
    EXPECT_EQ(setting(rider::kSeenMessagesInMessagesDrawerSetting).size(), 3u);
    // A short list leaves a close area below it.
    ASSERT_TRUE(shown->bottomCloseButton());
    EXPECT_EQ(shown->bottomCloseButton()->frame().y(), shown->scrollView()->contentSize().height);
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), "messages-drawer.png");

    ASSERT_TRUE(tap(*shown->topCloseButton()));
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    EXPECT_FALSE(panel()->isShowingMenu());
    waitForEvent("MessageDrawerDismiss", "dismissMethod", "map");
    EXPECT_EQ(analytics("MessageDrawerDismiss", "dismissMethod"), (std::vector<std::string> { "headerTapArea", "map" }));
    ASSERT_EQ(analytics("MessageDrawerDisplay", "visibleMessageIDs").size(), 1u);
}

// The road in the running program: open the drawer, open a message, follow its pickup link.
TEST_F(MessagesDrawerTest, AMessageLiftsOpenInTheMiddleAndItsPickupLinkSetsThePickupOnTheRequestScreen)
{
    openDrawer();
    auto shown = drawer();
    ASSERT_EQ(run("tap " + header("sandbox-stadium") + "\nadvance 1s"), std::nullopt);
    EXPECT_EQ(shown->floatingMessageViewID(), "sandbox-stadium");
    EXPECT_FALSE(shown->floatingView()->isHidden());
    EXPECT_EQ(shown->backgroundButton()->alpha(), 1);
    EXPECT_TRUE(panel()->hidingForeground()) << "the request screen steps out of sight";
    // The list sinks 10 points in from every side; the message, at its open height, is centred.
    EXPECT_EQ(onScreen(*shown->contentView()).x(), 10);
    const auto lifted = shown->messageViewDictionary().at("sandbox-stadium");
    const auto message = lifted->message();
    const auto rect = onScreen(*lifted);
    EXPECT_EQ(rect.height(), static_cast<double>(RQMessagesDrawerViewController::openHeight(*message)));
    EXPECT_NEAR(rect.midY(), 667.0 / 2, 0.5);
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), "messages-drawer-open-message.png");

    ASSERT_EQ(run("tap \"Ride from Gate A\"\nadvance 2s"), std::nullopt);
    EXPECT_FALSE(panel()->isShowingMenu()) << "the drawer makes way for the request screen";
    auto screen = requestScreen();
    ASSERT_TRUE(screen && screen->pickupLocation());
    EXPECT_NEAR(screen->pickupLocation()->locationCoordinate2D().latitude, 37.7786, 1e-6);
    EXPECT_NEAR(screen->pickupLocation()->locationCoordinate2D().longitude, -122.3893, 1e-6);
    waitForEvent("MessageDrawerDismiss", "dismissMethod", "map");
    EXPECT_EQ(analytics("MessageDisplay", "location").back(), "messageDrawer");
    EXPECT_EQ(analytics("MessageDrawerDismiss", "dismissMethod"), (std::vector<std::string> { "didSelectLocation", "map" }));
}

// On the small screen: a tap beside an open message puts it back where it was, opened; a message
// without its header on the open card opens as its body alone and its close link sends it back.
TEST_F(MessagesDrawerTest, ATapBesideOrAPageCloseLinkSendsTheOpenMessageBackAndRemembersItOpened)
{
    platform::Screen::main().setSize(platform::Screen::kSize320x568);
    openDrawer();
    auto shown = drawer();
    const auto stadium = shown->messageViewDictionary().at("sandbox-stadium");
    const auto listFrame = stadium->frame();
    ASSERT_EQ(run("tap " + header("sandbox-stadium") + "\nadvance 1s"), std::nullopt);
    ASSERT_EQ(shown->floatingMessageViewID(), "sandbox-stadium");
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), "messages-drawer-open-message_320x568.png");

    ASSERT_EQ(run("tap-at 160 30\nadvance 1s"), std::nullopt);
    EXPECT_FALSE(shown->floatingMessageViewID());
    EXPECT_TRUE(shown->floatingView()->isHidden());
    EXPECT_EQ(stadium->superview(), shown->scrollView()) << "back in the list";
    EXPECT_EQ(stadium->frame(), listFrame);
    EXPECT_FALSE(panel()->hidingForeground());
    EXPECT_TRUE(holds(setting(kOpenedMessages), "sandbox-stadium"));

    const auto lateNight = shown->messageViewDictionary().at("sandbox-late-night");
    ASSERT_EQ(run("tap " + header("sandbox-late-night") + "\nadvance 1s"), std::nullopt);
    const auto copy = shown->floatingMessageWithoutHeader();
    ASSERT_TRUE(copy);
    EXPECT_EQ(lateNight->alpha(), 0) << "the entry gives way to its body";
    EXPECT_EQ(copy->frame().height(), static_cast<double>(RQMessagesDrawerViewController::headerlessHeight(*copy->message())));
    EXPECT_NEAR(onScreen(*copy).midY(), 568.0 / 2, 0.5);
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), "messages-drawer-body-only_320x568.png");

    ASSERT_EQ(run("tap \"Close\"\nadvance 1s"), std::nullopt);
    EXPECT_FALSE(shown->floatingMessageWithoutHeader());
    EXPECT_EQ(lateNight->alpha(), 1);
    EXPECT_TRUE(holds(setting(kOpenedMessages), "sandbox-late-night"));
    waitForEvent("MessageDismiss", "dismissMethod", "native://cancel_button_tap");
    EXPECT_TRUE(holds(analytics("MessageDismiss", "dismissMethod"), "tapOutside"));
}

// A slow drag shorter than 75 points snaps back; a quick flick sends the message away in its
// direction, and a swiped message is not remembered as opened.
TEST_F(MessagesDrawerTest, ASlowShortDragSnapsBackAndAQuickFlickSwipesTheMessageAway)
{
    openDrawer();
    auto shown = drawer();
    ASSERT_EQ(run("tap " + header("sandbox-stadium") + "\nadvance 1s"), std::nullopt);
    const auto lifted = shown->messageViewDictionary().at("sandbox-stadium");
    const auto openAt = onScreen(*lifted);

    ASSERT_TRUE(drag(*lifted, { 0, 60 }, clock()));
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    EXPECT_EQ(shown->floatingMessageViewID(), "sandbox-stadium");
    EXPECT_EQ(onScreen(*lifted), openAt) << "back where it was";

    flick(*lifted, -50);
    ASSERT_EQ(run("advance 2s"), std::nullopt);
    EXPECT_FALSE(shown->floatingMessageViewID());
    EXPECT_EQ(lifted->superview(), shown->scrollView());
    EXPECT_EQ(lifted->alpha(), 1);
    EXPECT_FALSE(holds(setting(kOpenedMessages), "sandbox-stadium"));
    waitForEvent("MessageDismiss", "dismissMethod", "swipe");
}

// A message with a page of its own opens that page in the in-app browser over the drawer, and is
// recorded neither as displayed in the drawer nor as opened; closing the browser comes back.
TEST_F(MessagesDrawerTest, AMessageWithAPageOfItsOwnOpensTheBrowserAndIsNotRecordedOpened)
{
    openDrawer();
    auto shown = drawer();
    const auto openedBefore = setting(kOpenedMessages);
    ASSERT_EQ(run("tap " + header("sandbox-spring") + "\nwait \"web view controller share button\" 10s\nadvance 3s"),
        std::nullopt);
    auto browser = std::dynamic_pointer_cast<rider::RQMessageModalWebViewController>(shown->presentedViewController());
    ASSERT_TRUE(browser);
    EXPECT_FALSE(shown->floatingMessageViewID());
    ASSERT_TRUE(tap(*browser->titleBar()->rightButton()));
    ASSERT_EQ(run("advance 2s"), std::nullopt);
    EXPECT_FALSE(shown->presentedViewController());
    EXPECT_TRUE(panel()->isShowingMenu());
    EXPECT_FALSE(panel()->hidingForeground()) << "the request screen is back beside the drawer";
    EXPECT_EQ(setting(kOpenedMessages), openedBefore);
    for (const auto& location : analytics("MessageDisplay", "location"))
        EXPECT_NE(location, "messageDrawer");
}

// A drawer message whose pages never finish keeps the drawer on its spinner only so long: then
// the drawer shows the others.
TEST_F(MessagesDrawerTest, AMessageWhosePagesNeverFinishIsLeftOutOnceTheDrawerStopsWaiting)
{
    for (const auto& message : sandbox::sandboxStockMessages(sandbox.baseUrl()))
        ASSERT_TRUE(sandbox.publishInAppMessage(message));
    auto stuck = sandbox::sandboxStockMessages(sandbox.baseUrl())[1];
    stuck["id"] = "stuck";
    ASSERT_TRUE(sandbox.publishInAppMessage(stuck));
    launch();
    const auto loader = rider::RQMessage::setPageLoader(nullptr);
    rider::RQMessage::setPageLoader([loader](rider::RQMessage& message, std::function<void()> loaded) {
        if (message.identifier() != "stuck")
            loader(message, std::move(loaded));
    });
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"Ride from the Ferry Building\" 30s\nadvance 1s\ntap-at 187 80\nadvance 1s\n"
                  "tap \"title bar messages button\"\nadvance 2s"),
        std::nullopt);
    auto shown = drawer();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->messageViewDictionary().empty()) << "still waiting";
    ASSERT_TRUE(shown->spinnerView() && shown->spinnerView()->superview());

    ASSERT_EQ(run("advance 25s\nwait \"drawer message sandbox-stadium\" 5s\nadvance 1s"), std::nullopt);
    EXPECT_EQ(shown->messageViewDictionary().count("stuck"), 0u);
    EXPECT_EQ(shown->messageViewDictionary().size(), 3u);
    EXPECT_FALSE(shown->spinnerView()->superview());
    rider::RQMessage::setPageLoader(loader);
}

} // namespace
} // namespace tavo::test
