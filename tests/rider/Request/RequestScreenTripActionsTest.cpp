// The request screen's part in the trip-time actions: the fare split drawer's events, the message
// button kept out of the trip actions' snapshot, and the minute for which the request's expense
// information outlives leaving the confirm step.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Map/RQMapController.h"
#include "rider/Map/RQRequestMapView.h"
#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "support/PingAnswerModels.h"
#include "support/PlatformTest.h"
#include "support/SourceDir.h"

#include "platform/foundation/Json.h"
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
using rider::RQRequestViewController;

// The fare split drawer a later class brings: it tells its delegate what the rider does with it.
class Drawer final : public rider::RQRequestScreenFareSplitDrawer {
public:
    std::shared_ptr<platform::View> view() override { return m_view; }
    void setDelegate(std::weak_ptr<rider::RQFareSplitMapDrawerViewDelegate> d) override { delegate = std::move(d); }
    bool isOpen() const override { return open; }
    void closeDrawer(bool animated, std::function<void()>) override
    {
        open = false;
        closes.push_back(animated);
    }
    void setAllowDrawerToBeShown(bool) override { }
    void setDriverView(const std::shared_ptr<rider::RQRequestScreenDriverCard>&) override { }
    double barHeight() const override { return height; }

    std::weak_ptr<rider::RQFareSplitMapDrawerViewDelegate> delegate;
    bool open { true };
    double height { 44 };
    std::vector<bool> closes;

private:
    std::shared_ptr<platform::View> m_view = std::make_shared<platform::View>(platform::Rect(0, 0, 375, 44));
};

class Card final : public rider::RQRequestScreenDriverCard {
public:
    std::shared_ptr<platform::View> view() override { return m_view; }
    double height() const override { return 76; }
    void updateWithDriver(const std::shared_ptr<rider::RQDriver>&, const std::shared_ptr<rider::RQVehicle>&, bool, bool) override { }
    void showDriverPictureAnimated(bool) override { }

private:
    std::shared_ptr<platform::View> m_view = std::make_shared<platform::View>(platform::Rect());
};

class MessageButton final : public rider::RQRequestScreenMessageButton {
public:
    std::shared_ptr<platform::View> view() override { return m_view; }

private:
    std::shared_ptr<platform::View> m_view = std::make_shared<platform::View>(platform::Rect(0, 0, 375, 40));
};

class RequestScreenTripActionsTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        installRiderPingModels();
        auto& seam = rider::RQRequestScreenSeam::shared();
        seam.makeDriverView = [this](const platform::Rect&) { return card; };
        seam.makeFareSplitMapDrawerView = [this](const platform::Rect&) { return drawer; };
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

    void answer(const std::string& name)
    {
        auto json = platform::parseJson(readFixture(TAVO_FIXTURES_DIR, "pings/" + name + ".json")).value();
        json["client"]["activeExperiments"]["product_view"]["treatment_group_serial"] = 0;
        json["appConfig"]["useNewAddressEntry"] = false;
        applyPingAnswer(json);
    }
    void load(const std::string& name)
    {
        answer(name);
        screen = RQRequestViewController::create();
        window->setRootViewController(screen);
        screen->loadViewIfNeeded();
        runPending();
    }
    void ping(const std::string& name)
    {
        answer(name);
        screen->layoutForState(true);
        screen->didUpdateModelWithPing();
        clock().advance(1s);
        runPending();
    }
    std::shared_ptr<rider::RQExpenseInfo> expenseInfo() const
    {
        const auto& payment = screen->tripRequestInfo()->paymentInfo();
        return payment ? payment->expenseInfo() : nullptr;
    }
    static std::size_t indexIn(const platform::View& parent, const platform::View& child)
    {
        const auto& views = parent.subviews();
        return static_cast<std::size_t>(
            std::find_if(views.begin(), views.end(), [&](const auto& v) { return v.get() == &child; }) - views.begin());
    }

    std::shared_ptr<Card> card = std::make_shared<Card>();
    std::shared_ptr<Drawer> drawer = std::make_shared<Drawer>();
    std::shared_ptr<MessageButton> messageButton = std::make_shared<MessageButton>();
    std::vector<std::string> laterScreens;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<RQRequestViewController> screen;
};

TEST_F(RequestScreenTripActionsTest, TheDrawerOpeningSinksTheMapAndKeepsItAndTheCardOnTop)
{
    load("on-trip");
    auto delegate = drawer->delegate.lock();
    ASSERT_EQ(delegate, std::static_pointer_cast<rider::RQFareSplitMapDrawerViewDelegate>(screen));
    const auto& top = *screen->topContainerView();

    delegate->fareSplitMapDrawerViewWillOpen(*drawer);
    EXPECT_TRUE(screen->isMapSunken());
    const auto count = top.subviews().size();
    EXPECT_EQ(indexIn(top, *card->view()), count - 1) << "the card in front";
    EXPECT_EQ(indexIn(top, *drawer->view()), count - 2) << "the drawer right behind it";

    delegate->fareSplitMapDrawerViewWillClose(*drawer);
    clock().advance(1s);
    runPending();
    EXPECT_FALSE(screen->isMapSunken());
}

TEST_F(RequestScreenTripActionsTest, InvitingAnotherRiderClosesTheDrawerUnderTheInvitationAMomentLater)
{
    load("on-trip");
    // The rider opened the drawer (the layout at load closed it).
    drawer->closes.clear();
    drawer->open = true;
    drawer->delegate.lock()->fareSplitMapDrawerViewInviteAnotherTouchUpInside(*drawer);
    EXPECT_EQ(laterScreens, (std::vector<std::string> { "RQFareSplitAddModalViewController" }));
    clock().advance(250ms);
    runPending();
    EXPECT_TRUE(drawer->closes.empty());
    clock().advance(100ms);
    runPending();
    EXPECT_EQ(drawer->closes, (std::vector<bool> { false })) << "closed once, without animation";
}

TEST_F(RequestScreenTripActionsTest, ANewBarHeightMakesTheMapKeepClearOfTheBar)
{
    load("on-trip");
    const auto& controller = screen->requestMapView()->mapController();
    ASSERT_TRUE(controller);
    const auto before = controller->mapPadding();
    drawer->height = 120;
    drawer->delegate.lock()->fareSplitMapDrawerViewDidChangeBarHeight(*drawer);
    clock().advance(1s);
    runPending();
    EXPECT_GT(controller->mapPadding().bottom, before.bottom) << "the taller bar covers more of the map";
}

TEST_F(RequestScreenTripActionsTest, TheSnapshotHidesTheMessageButtonAndPutsItBackAsItWas)
{
    load("on-trip");
    for (const bool hiddenBefore : { false, true }) {
        SCOPED_TRACE(hiddenBefore);
        messageButton->view()->setHidden(hiddenBefore);
        screen->setMessageMapViewButtonHiddenForScreenshot(true);
        EXPECT_TRUE(messageButton->view()->isHidden());
        screen->setMessageMapViewButtonHiddenForScreenshot(false);
        EXPECT_EQ(messageButton->view()->isHidden(), hiddenBefore);
    }
}

// The expense information entered for a request outlives leaving the confirm step by a minute;
// coming back to confirm within it keeps the information, later it is gone.
TEST_F(RequestScreenTripActionsTest, ExpenseInformationOutlivesLeavingTheConfirmStepByAMinute)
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
        load("looking");
        screen->surgeViewControllerDidPressContinue(std::nullopt);
        ASSERT_TRUE(screen->isConfirmingRequest());
        ASSERT_TRUE(expenseInfo());
        EXPECT_FALSE(screen->isTripDetailsResetTimerRunning());
        const auto entered = expenseInfo();

        ping("waiting-accepted");
        ASSERT_FALSE(screen->isConfirmingRequest());
        EXPECT_TRUE(screen->isTripDetailsResetTimerRunning());
        clock().advance(c.wait);
        runPending();
        if (c.comeBack) {
            ping("looking");
            screen->surgeViewControllerDidPressContinue(std::nullopt);
            EXPECT_FALSE(screen->isTripDetailsResetTimerRunning());
            clock().advance(61s);
            runPending();
        }
        EXPECT_EQ(expenseInfo() != nullptr, c.kept);
        if (!c.comeBack && c.kept) {
            EXPECT_EQ(expenseInfo(), entered);
        }
        screen.reset();
        clock().advance(5s);
        runPending();
    }
}

TEST_F(RequestScreenTripActionsTest, TheResetTimerGoesWithTheScreen)
{
    load("looking");
    screen->surgeViewControllerDidPressContinue(std::nullopt);
    ping("waiting-accepted");
    ASSERT_TRUE(screen->isTripDetailsResetTimerRunning());
    const auto info = screen->tripRequestInfo();
    window->setRootViewController(nullptr);
    screen.reset();
    clock().advance(61s);
    runPending();
    ASSERT_TRUE(info->paymentInfo());
    EXPECT_TRUE(info->paymentInfo()->expenseInfo()) << "no timer of a gone screen fires";
}

} // namespace
} // namespace tavo::test
