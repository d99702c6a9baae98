// The request screen's part in the trip-time actions: the fare split drawer the rider opens by its
// bar, the message button kept out of the trip actions' backdrop, and the minute for which the
// request's expense information outlives leaving the confirm step reached by the pickup callout.

#include "rider/Request/RQRequestViewController.h"

#include "RequestScreenMapFixture.h"

#include "rider/App/RQRequestScreenTripViews.h"
#include "rider/FareSplit/RQFareSplitMapDrawerView.h"
#include "rider/FareSplit/RQFareSplitMapDrawerViewHeaderButton.h"
#include "rider/Map/RQMapController.h"
#include "rider/Map/RQRequestMapView.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/Trip/RQDriverView.h"
#include "support/PingAnswerModels.h"
#include "support/PlatformTest.h"
#include "support/SourceDir.h"
#include "support/Taps.h"

#include "platform/foundation/Json.h"
#include "platform/location/Location.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQFareSplitMapDrawerView;
using rider::RQRequestViewController;

// The rider started a split of the trip's fare that another rider joined.
Json splitWithAFriend()
{
    const auto rider = [](const char* name, bool self) {
        return Json { { "name", name }, { "status", "Accepted" }, { "isSelf", self }, { "isInitiator", self },
            { "mobileCountryIso2", "US" }, { "mobileDigits", self ? "14155550101" : "14155550102" } };
    };
    return { { "clients", Json::array({ rider("Lena", true), rider("Jonas", false) }) } };
}

// What the application's root container does with the request screen once a ping's answer is in
// the models: lays the screen out for the ride's state, lets it take the new models, then shows a
// modal the answer left waiting.
void handPingToScreen(RQRequestViewController& screen)
{
    screen.layoutForState(true);
    screen.didUpdateModelWithPing();
    screen.showPendingModal();
}

class Card final : public rider::RQRequestScreenDriverCard {
public:
    std::shared_ptr<platform::View> view() override { return m_view; }
    double height() const override { return 76; }
    void updateWithDriver(const std::shared_ptr<rider::RQDriver>&, const std::shared_ptr<rider::RQVehicle>&, bool, bool) override { }
    void showDriverPictureAnimated(bool) override { }

private:
    std::shared_ptr<platform::View> m_view = std::make_shared<platform::View>(platform::Rect());
};

// The map's message button of a later class; its face counts the times it is drawn, on the screen or
// in a picture of it.
class CountedFace final : public platform::View {
public:
    using View::View;
    void draw(platform::Context&, const platform::Rect&) override { ++draws; }
    int draws { 0 };
};

class MessageButton final : public rider::RQRequestScreenMessageButton {
public:
    std::shared_ptr<platform::View> view() override { return face; }
    std::shared_ptr<CountedFace> face = std::make_shared<CountedFace>(platform::Rect(0, 0, 375, 40));
};

class RequestScreenTripActionsTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        installRiderPingModels();
        // The phone knows where it is, in the recorded answers' city: no coach mark asks for it.
        rider::RQUserLocation::sharedInstance()->setFakeLocation(platform::Location({ 52.5200, 13.4050 }));
        auto& seam = rider::RQRequestScreenSeam::shared();
        seam.makeDriverView = [this](const platform::Rect&) { return card; };
        seam.makeFareSplitMapDrawerView = [this](const platform::Rect& frame) {
            drawer = RQFareSplitMapDrawerView::initWithFrame(frame);
            return std::shared_ptr<rider::RQRequestScreenFareSplitDrawer>(drawer);
        };
        seam.makeMessageMapViewButton = [this](const platform::Rect&) { return messageButton; };
        seam.makeLaterScreen = [this](const std::string& name) {
            laterScreens.push_back(name);
            return std::make_shared<platform::ViewController>();
        };
        window = platform::Window::create();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        clock().advance(5s);
        runPending();
        screen.reset();
        window.reset();
        PlatformTest::TearDown();
    }

    void answer(const std::string& name, const Json& fareSplit = nullptr)
    {
        auto json = platform::parseJson(readFixture(TAVO_FIXTURES_DIR, "pings/" + name + ".json")).value();
        json["client"]["activeExperiments"]["product_view"]["treatment_group_serial"] = 0;
        json["appConfig"]["useNewAddressEntry"] = false;
        if (!fareSplit.is_null())
            json["fareSplit"] = fareSplit;
        applyPingAnswer(json);
    }
    void load(const std::string& name, const Json& fareSplit = nullptr)
    {
        answer(name, fareSplit);
        screen = RQRequestViewController::create();
        window->setRootViewController(screen);
        screen->loadViewIfNeeded();
        runPending();
    }
    void ping(const std::string& name, const Json& fareSplit = nullptr)
    {
        answer(name, fareSplit);
        handPingToScreen(*screen);
        clock().advance(1s);
        runPending();
    }
    static std::size_t indexIn(const platform::View& parent, const platform::View& child)
    {
        const auto& views = parent.subviews();
        return static_cast<std::size_t>(
            std::find_if(views.begin(), views.end(), [&](const auto& v) { return v.get() == &child; }) - views.begin());
    }

    std::shared_ptr<Card> card = std::make_shared<Card>();
    std::shared_ptr<RQFareSplitMapDrawerView> drawer;
    std::shared_ptr<MessageButton> messageButton = std::make_shared<MessageButton>();
    void settle()
    {
        clock().advance(1s);
        runPending();
    }

    std::vector<std::string> laterScreens;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<RQRequestViewController> screen;
};

TEST_F(RequestScreenTripActionsTest, TheDrawerOpeningSinksTheMapAndKeepsItAndTheCardOnTop)
{
    load("on-trip", splitWithAFriend());
    settle();
    ASSERT_TRUE(drawer);
    const auto& top = *screen->topContainerView();

    ASSERT_TRUE(tap(*drawer->headerButton()));
    EXPECT_TRUE(screen->isMapSunken());
    const auto count = top.subviews().size();
    EXPECT_EQ(indexIn(top, *card->view()), count - 1) << "the card in front";
    EXPECT_EQ(indexIn(top, *drawer), count - 2) << "the drawer right behind it";
    settle();

    // A second tap on the bar sends the list back down and the map comes up again.
    ASSERT_TRUE(tap(*drawer->headerButton()));
    settle();
    EXPECT_FALSE(drawer->drawerIsOpen());
    EXPECT_FALSE(screen->isMapSunken());
}

TEST_F(RequestScreenTripActionsTest, InvitingAnotherRiderClosesTheDrawerUnderTheInvitationAMomentLater)
{
    load("on-trip", splitWithAFriend());
    settle();
    ASSERT_TRUE(tap(*drawer->headerButton()));
    settle();
    ASSERT_TRUE(drawer->drawerIsOpen());
    ASSERT_TRUE(tapRow(*drawer->tableView(), platform::IndexPath::forRow(0, RQFareSplitMapDrawerView::InviteAnother)));
    EXPECT_EQ(laterScreens, (std::vector<std::string> { "RQFareSplitAddModalViewController" }));
    clock().advance(250ms);
    runPending();
    EXPECT_TRUE(drawer->drawerIsOpen());
    clock().advance(100ms);
    runPending();
    EXPECT_FALSE(drawer->drawerIsOpen());
    EXPECT_FALSE(drawer->drawerView()->layer()->hasAnimations()) << "closed at once, out of sight";
    EXPECT_TRUE(drawer->drawerView()->transform().isIdentity());
}

TEST_F(RequestScreenTripActionsTest, TheFareSplitBarMakesTheMapKeepClearOfIt)
{
    load("on-trip");
    settle();
    const auto& controller = screen->requestMapView()->mapController();
    ASSERT_TRUE(controller);
    const auto before = controller->mapPadding();
    ASSERT_EQ(drawer->barHeight(), 0);
    ping("on-trip", splitWithAFriend());
    settle();
    EXPECT_GT(drawer->barHeight(), 0);
    EXPECT_GT(controller->mapPadding().bottom, before.bottom) << "the bar covers more of the map";
}

// The trip actions panel opens over a blurred picture of the screen: the map's message button is
// left out of the picture, and afterwards is shown or hidden as it was.
TEST_F(RequestScreenTripActionsTest, ThePanelsBackdropLeavesTheMessageButtonOutAndPutsItBackAsItWas)
{
    rider::RQInstallRequestScreenTripViews();
    for (const bool hiddenBefore : { false, true }) {
        SCOPED_TRACE(hiddenBefore);
        load("on-trip");
        settle();
        auto& face = *messageButton->face;
        face.setHidden(hiddenBefore);
        face.draws = 0;
        ASSERT_TRUE(tap(rider::RQDriverView::kTripActionsIdentifier));
        EXPECT_EQ(face.draws, 0) << "not in the blurred picture";
        EXPECT_EQ(face.isHidden(), hiddenBefore);
        // Drawn again, the screen shows the button where it showed before.
        platform::Renderer::renderView(*screen->topContainerView());
        EXPECT_EQ(face.draws > 0, !hiddenBefore);
        settle();
    }
}

// The request screen on its map, where the rider reaches the confirm step by the pickup callout;
// the service's answers move the ride on.
class RequestScreenTripDetailsTest : public RequestScreenMapFixture {
protected:
    void answered(const std::string& name)
    {
        pingRecorded(name + ".json");
        handPingToScreen(*screen);
        clock().advance(1s);
        runPending();
    }
    std::shared_ptr<rider::RQExpenseInfo> expenseInfo() const
    {
        const auto& payment = screen->tripRequestInfo()->paymentInfo();
        return payment ? payment->expenseInfo() : nullptr;
    }
};

// The expense information entered for a request outlives leaving the confirm step by a minute;
// coming back to confirm within it keeps the information, later it is gone.
TEST_F(RequestScreenTripDetailsTest, ExpenseInformationOutlivesLeavingTheConfirmStepByAMinute)
{
    struct Case {
        const char* name;
        bool comeBack;
        platform::Duration wait;
        bool kept;
    };
    const Case cases[] = {
        { "59 s after leaving", false, 59s, true },
        { "61 s after leaving", false, 61s, false },
        { "back to confirm after 30 s, then 61 s more", true, 30s, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pingRecorded("looking.json");
        load();
        show();
        confirmPickup();
        ASSERT_TRUE(expenseInfo());
        EXPECT_FALSE(screen->isTripDetailsResetTimerRunning());
        const auto entered = expenseInfo();

        answered("waiting-accepted");
        ASSERT_FALSE(screen->isConfirmingRequest());
        EXPECT_TRUE(screen->isTripDetailsResetTimerRunning());
        clock().advance(c.wait);
        runPending();
        if (c.comeBack) {
            answered("looking");
            confirmPickup();
            EXPECT_FALSE(screen->isTripDetailsResetTimerRunning());
            clock().advance(61s);
            runPending();
        }
        EXPECT_EQ(expenseInfo() != nullptr, c.kept);
        if (!c.comeBack && c.kept) {
            EXPECT_EQ(expenseInfo(), entered);
        }
        screenWindow.reset();
        screen.reset();
        clock().advance(5s);
        runPending();
    }
}

TEST_F(RequestScreenTripDetailsTest, TheResetTimerGoesWithTheScreen)
{
    load();
    show();
    confirmPickup();
    answered("waiting-accepted");
    ASSERT_TRUE(screen->isTripDetailsResetTimerRunning());
    const auto info = screen->tripRequestInfo();
    screenWindow->setRootViewController(nullptr);
    screen.reset();
    clock().advance(61s);
    runPending();
    ASSERT_TRUE(info->paymentInfo());
    EXPECT_TRUE(info->paymentInfo()->expenseInfo()) << "no timer of a gone screen fires";
}

} // namespace
} // namespace tavo::test
