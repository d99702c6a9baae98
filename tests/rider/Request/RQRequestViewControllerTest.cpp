#include "rider/Request/RQRequestViewController.h"

#include "rider/FareSplit/RQFareSplitMapDrawerView.h"
#include "rider/FareSplit/RQFareSplitMapDrawerViewHeaderButton.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQPushNotificationSignUpViewController.h"
#include "rider/App/RQPushNotificationView.h"
#include "rider/Map/FingeredMapController.h"
#include "rider/Map/RQAnnotation.h"
#include "rider/Map/RQRequestMapView.h"
#include "rider/Map/RQLocationSearchViewController.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQCity.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Trip/RQDriverView.h"
#include "rider/Trip/RQReceiptStarsView.h"
#include "rider/Trip/RQReceiptTripView.h"
#include "rider/Trip/RQReceiptViewController.h"
#include "rider/Networking/RQPushNotificationsSeam.h"
#include "rider/Promotions/RQMessagesDrawerViewController.h"
#include "rider/Request/RQAddressCell.h"
#include "rider/Request/RQAddressControl.h"
#include "rider/Request/RQAddressEntryView.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/UI/RQAnalyticsRiderSeam.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQCoachMarkCutoutView.h"
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/RQTitleBar.h"
#include "PlaceSearchTestSupport.h"
#include "TappableConfirmStep.h"
#include "support/LocalHttpServer.h"
#include "support/PingAnswerModels.h"
#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/location/LocationSource.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/SourceDir.h"
#include "support/Taps.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQAddressOverlayView;
using rider::RQRequestViewController;

Json recordedAnswer(const std::string& name)
{
    return Json::parse(readFixture(TAVO_SOURCE_DIR "/tests/fixtures", "pings/" + name + ".json"));
}

struct ReportedPickup {
    std::shared_ptr<rider::RQLocation> location;
    std::optional<std::string> vehicleViewId;
    std::optional<std::string> reason;
    int screenStatus;
};

class PickupReports : public rider::RQRequestViewControllerDelegate {
public:
    void requestViewControllerNewPickupLocation(RQRequestViewController& screen, const std::shared_ptr<rider::RQLocation>& location,
        const std::optional<std::string>& vehicleViewId, const std::optional<std::string>& reason) override
    {
        reports.push_back({ location, vehicleViewId, reason, screen.status() });
    }
    std::vector<ReportedPickup> reports;
};

// The fare split drawer a later class brings, as far as the screen drives it.
class FareSplitDrawer final : public rider::RQRequestScreenFareSplitDrawer {
public:
    std::shared_ptr<platform::View> view() override { return m_view; }
    bool isOpen() const override { return open; }
    void closeDrawer(bool, std::function<void()>) override { open = false; }
    void setAllowDrawerToBeShown(bool) override { }
    void setDriverView(const std::shared_ptr<rider::RQRequestScreenDriverCard>&) override { }
    double barHeight() const override { return 44; }
    bool open { false };

private:
    std::shared_ptr<platform::View> m_view = std::make_shared<platform::View>(platform::Rect());
};

// The driver card a later class brings, as far as the screen drives it.
class DriverCard final : public rider::RQRequestScreenDriverCard {
public:
    std::shared_ptr<platform::View> view() override { return m_view; }
    // As high as the application's card, which the fare split bar stands on.
    double height() const override { return rider::RQDriverView::kHeight; }
    void updateWithDriver(const std::shared_ptr<rider::RQDriver>&, const std::shared_ptr<rider::RQVehicle>&, bool, bool) override
    {
        ++updates;
    }
    void showDriverPictureAnimated(bool) override { }
    int updates { 0 };

private:
    std::shared_ptr<platform::View> m_view = std::make_shared<platform::View>(platform::Rect());
};

class RequestScreenTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        installRiderPingModels();
        rider::RQRequestScreenSeam::shared().makeDriverView = [this](const platform::Rect&) { return driverCard; };
        rider::RQRequestScreenSeam::shared().hideLoading = [this] { ++loadingHidden; };
        rider::RQRequestScreenSeam::shared().makeFareSplitMapDrawerView = [this](const platform::Rect&) { return drawer; };
        // A map that reports the end of each move of its camera as an engine does, and that the
        // rider's finger drags.
        rider::RQRequestMapView::setMapControllerFactory(
            [](rider::RQMapEngine) { return std::make_shared<FingeredMapController>(); });
    }
    void TearDown() override
    {
        // Animations and delayed steps still running hold the screen: they end first.
        clock().advance(5s);
        runPending();
        window.reset();
        screen.reset();
        // A test that brought a map the rider's finger drags, or a service, leaves neither behind.
        rider::RQRequestMapView::setMapControllerFactory(nullptr);
        rider::RQServiceRider::sharedInstance()->setDispatchServer(nullptr);
        PlatformTest::TearDown();
    }

    void answer(const std::string& name, const std::function<void(Json&)>& change = {})
    {
        auto json = recordedAnswer(name);
        // The product picker, not the product panel of the experiment.
        json["client"]["activeExperiments"]["product_view"]["treatment_group_serial"] = 0;
        // The address overlay, not the address entry.
        json["appConfig"]["useNewAddressEntry"] = false;
        if (change)
            change(json);
        applyPingAnswer(json);
    }

    // Made and loaded as the panel does, with the rider's state of `name`.
    std::shared_ptr<RQRequestViewController> loadedScreen(
        const std::string& name = "looking", const std::function<void(Json&)>& change = {})
    {
        answer(name, change);
        screen = RQRequestViewController::create();
        screen->setDelegate(pickups);
        screen->loadViewIfNeeded();
        return screen;
    }

    // A processed ping as the root container hands it over: the layout for the rider's state, the
    // models' news, then whatever waits to come up over the screen.
    void ping(const std::string& name, const std::function<void(Json&)>& change = {})
    {
        answer(name, change);
        screen->layoutForState(true);
        screen->didUpdateModelWithPing();
        screen->showPendingModal();
    }

    // The screen as the application shows it, the root of a visible window, where a rider's taps
    // land.
    void show()
    {
        window = platform::Window::create(platform::Rect(0, 0, 375, 667));
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        runPending();
    }
    // The device knows where the rider is, as it mostly does before the screen comes up: no coach
    // mark asks for the location then.
    void locateDevice()
    {
        rider::RQUserLocation::sharedInstance()->setFakeLocation(platform::Location(platform::Coordinate2D { 52.52, 13.405 }));
        runPending();
    }
    // The screen as the application shows it once the rider is signed in: in front of the panel
    // with the menus, the root of a visible window.
    std::shared_ptr<rider::RQPanelNavigationViewController> showInPanel()
    {
        auto panel = rider::RQPanelNavigationViewController::create();
        panel->setRequestViewController(screen);
        window = platform::Window::create(platform::Rect(0, 0, 375, 667));
        window->setRootViewController(panel);
        window->makeKeyAndVisible();
        runPending();
        return panel;
    }
    // The rider taps one of the title bar's menu buttons: the panel drops the screen to show the
    // menu behind it.
    void openSideMenu(const rider::RQPanelNavigationViewController& panel, const platform::View& button)
    {
        ASSERT_TRUE(tap(button));
        clock().advance(1s);
        runPending();
        ASSERT_TRUE(panel.isShowingMenu());
    }
    // The rider taps the strip of the screen the open menu leaves in sight: the menu closes.
    void closeSideMenu(const rider::RQPanelNavigationViewController& panel)
    {
        ASSERT_TRUE(panel.closeMenuButton());
        ASSERT_TRUE(tap(*panel.closeMenuButton()));
        clock().advance(1s);
        runPending();
        ASSERT_FALSE(panel.isShowingMenu());
    }
    // The map comes to rest, as an engine reports once it has centred itself, and the rider taps
    // the pickup callout (SET PICKUP LOCATION): the confirm step comes up.
    void confirmPickup()
    {
        // The device has found where the rider is, which the screen takes as the pickup.
        if (!screen->pickupLocation()) {
            rider::RQUserLocation::sharedInstance()->setFakeLocation(platform::Location(platform::Coordinate2D { 52.52, 13.405 }));
            runPending();
        }
        ASSERT_NO_FATAL_FAILURE(settleMap());
        ASSERT_TRUE(tap(*screen->pickupCalloutView()));
        clock().advance(2s);
        runPending();
        ASSERT_TRUE(screen->isConfirmingRequest());
    }
    // The shown screen's map comes to rest, as an engine reports once it has centred itself: the
    // pickup callout shows.
    void settleMap()
    {
        if (!screen->view()->window())
            show();
        // The screen was made before the device knew where the rider is: the rider taps away the
        // coach mark that asks.
        clock().advance(1s);
        runPending();
        for (const auto& view : std::vector(screen->view()->subviews())) {
            if (auto mark = std::dynamic_pointer_cast<rider::RQCoachMarkCutoutView>(view)) {
                ASSERT_TRUE(tap(*mark->headerLabel()));
                clock().advance(1s);
                runPending();
            }
        }
        clock().advance(1s);
        runPending();
    }
    // Where the rider's finger lands on the map: beside the pin, clear of the fields, the callout
    // and the picker.
    static constexpr platform::Point kOnTheMap { 30, 420 };
    // The rider puts a finger on the map and holds it there for a long press; it stays down until
    // liftFinger().
    void holdFingerOnMap()
    {
        platform::Window::layoutVisibleWindows();
        const auto& map = *screen->requestMapView()->mapController()->mapView();
        const auto hit = window->hitTest(kOnTheMap, nullptr);
        ASSERT_TRUE(hit && (hit.get() == &map || hit->isDescendantOf(map)))
            << "the touch was refused: the map is covered by " << (hit ? platform::Finger::describe(*hit) : std::string("nothing"));
        fingerAt = kOnTheMap;
        platform::Window::sendScreenTouch(platform::Finger::kTouchIdentifier, platform::TouchPhase::Began, fingerAt);
        clock().advance(300ms);
        runPending();
    }
    // The held finger slides by `by` in a few even moves.
    void moveHeldFinger(platform::Point by)
    {
        const auto from = fingerAt;
        for (int step = 1; step <= 4; ++step) {
            clock().advance(16ms);
            fingerAt = { from.x + by.x * step / 4, from.y + by.y * step / 4 };
            platform::Window::sendScreenTouch(platform::Finger::kTouchIdentifier, platform::TouchPhase::Moved, fingerAt);
            runPending();
        }
    }
    // The held finger lifts, and whatever the map does on its own once let go has come to rest.
    void liftFinger()
    {
        platform::Window::sendScreenTouch(platform::Finger::kTouchIdentifier, platform::TouchPhase::Ended, fingerAt);
        clock().advance(1s);
        runPending();
    }
    // The rider backs out of the confirm step with CANCEL on the title bar.
    void cancelConfirmation()
    {
        ASSERT_TRUE(tap(*bar().leftButton()));
        clock().advance(1s);
        runPending();
        ASSERT_FALSE(screen->isConfirmingRequest());
    }

    rider::RQTitleBar& bar() const { return *screen->titleBar(); }
    bool leftVisible() const { return bar().leftButtonVisible(); }
    bool rightVisible() const { return bar().rightButtonVisible(); }

    static std::vector<std::string> announcements()
    {
        std::vector<std::string> texts;
        for (const auto& posted : platform::Accessibility::postedNotifications()) {
            if (posted.notification == platform::AccessibilityNotification::Announcement)
                texts.push_back(posted.text);
        }
        return texts;
    }

    void post(const char* name, const char* key, std::vector<std::string> keys)
    {
        platform::NotificationCenter::defaultCenter().post(platform::Notification(name, nullptr, Json { { key, keys } }));
    }

    std::shared_ptr<PickupReports> pickups = std::make_shared<PickupReports>();
    std::shared_ptr<DriverCard> driverCard = std::make_shared<DriverCard>();
    std::shared_ptr<FareSplitDrawer> drawer = std::make_shared<FareSplitDrawer>();
    int loadingHidden { 0 };
    std::shared_ptr<RQRequestViewController> screen;
    std::shared_ptr<platform::Window> window;
    platform::Point fingerAt;
};

// What each status shows once laid out from looking, as the root container lays it out after the
// ping that brought it.
TEST_F(RequestScreenTest, LayoutByStatus)
{
    struct Case {
        const char* answer;
        int status;
        bool pinShown;
        bool pickerShown;
        bool centreOnTripButton;
        int overlayMode;
        bool driverCardRaised;
        const char* title;
        bool logo;
        const char* impression;
    };
    const Case cases[] = {
        // The ping is the first nearby-vehicle update after load: the map follows the rider from
        // then on, which hides the centre button.
        { "looking", 1, true, true, false, RQAddressOverlayView::kModeLooking, false, "", true, "looking" },
        // The dispatching display that comes up with it hides the centre button under the overlay.
        { "dispatching", 2, false, false, false, RQAddressOverlayView::kModeDispatching, false, "", true, "dispatching" },
        { "waiting-accepted", 3, false, false, false, RQAddressOverlayView::kModeWaitingForPickup, true,
            "YOUR DRIVER IS ON THE WAY", false, "accepted" },
        { "waiting-arrived", 3, false, false, false, RQAddressOverlayView::kModeWaitingForPickup, true,
            "YOUR DRIVER IS ARRIVING", false, "arriving_now" },
        { "on-trip", 4, false, false, false, RQAddressOverlayView::kModeOnTrip, true, "ON TRIP", false, "on_trip" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        loadedScreen();
        ping(c.answer);
        clock().advance(1s); // The accepted driver's card rises after 0.3 s.
        runPending();

        EXPECT_EQ(screen->status(), c.status);
        EXPECT_EQ(!screen->pickupPinView()->isHidden(), c.pinShown);
        EXPECT_EQ(!screen->pickupCalloutView()->isHidden(), c.pinShown);
        ASSERT_TRUE(screen->vehicleSelectionView());
        EXPECT_EQ(!screen->vehicleSelectionView()->isHidden(), c.pickerShown);
        EXPECT_EQ(screen->requestMapView()->showsCenterOnTripButton(), c.centreOnTripButton);
        EXPECT_EQ(screen->addressOverlayMode(), c.overlayMode);
        EXPECT_EQ(screen->addressOverlayView()->mode(), c.overlayMode);
        const auto containerHeight = screen->topContainerView()->bounds().height();
        EXPECT_EQ(driverCard->view()->frame().y(), c.driverCardRaised ? containerHeight - driverCard->height() : containerHeight);
        EXPECT_EQ(bar().title(), c.title);
        EXPECT_EQ(bar().showTavoLogo(), c.logo);
        EXPECT_EQ(screen->analyticsImpressionEventName(), c.impression);
    }
}

TEST_F(RequestScreenTest, AFareSplitParticipantWhoDidNotStartItHasTheirOwnOverlayModes)
{
    const auto split = recordedAnswer("looking-fare-split-invitation")["fareSplit"];
    struct Case {
        const char* answer;
        bool selfStartedIt;
        int overlayMode;
    };
    const Case cases[] = {
        { "waiting-accepted", false, RQAddressOverlayView::kModeWaitingForPickupAsSplitParticipant },
        { "waiting-accepted", true, RQAddressOverlayView::kModeWaitingForPickup },
        { "on-trip", false, RQAddressOverlayView::kModeOnTripAsSplitParticipant },
        { "on-trip", true, RQAddressOverlayView::kModeOnTrip },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + (c.selfStartedIt ? ", started it" : ", invited"));
        loadedScreen();
        ping(c.answer, [&](Json& json) {
            json["fareSplit"] = split;
            for (auto& client : json["fareSplit"]["clients"])
                client["isSelf"] = client["isInitiator"].get<bool>() == c.selfStartedIt;
        });
        EXPECT_EQ(screen->addressOverlayMode(), c.overlayMode);
    }
}

// A finger held on the map takes the bars away; moving it about meanwhile takes them no further,
// and lifting it brings them back.
TEST_F(RequestScreenTest, FullScreenMovesTheBarsAwayAndBackOnce)
{
    locateDevice();
    loadedScreen();
    show();
    auto& picker = *screen->vehicleSelectionView();
    ASSERT_TRUE(picker.showsPanel());
    const auto containerHeight = screen->topContainerView()->bounds().height();
    const auto restingPickerY = picker.frame().y();
    EXPECT_EQ(restingPickerY, containerHeight - picker.frame().height());

    ASSERT_NO_FATAL_FAILURE(holdFingerOnMap());
    EXPECT_TRUE(screen->isFullScreen());
    const auto pickerYInFullScreen = picker.frame().y();
    moveHeldFinger({ 0, 40 }); // The map moves under it: full screen again changes nothing.

    EXPECT_TRUE(screen->isFullScreen());
    EXPECT_EQ(bar().frame().y(), -(rider::RQTitleBar::height() + rider::RQTitleBar::shadowHeight()));
    EXPECT_EQ(screen->pickupCalloutView()->alpha(), 0);
    EXPECT_EQ(screen->addressOverlayView()->frame().y(), 20);
    EXPECT_EQ(picker.frame().y(), pickerYInFullScreen);
    EXPECT_EQ(pickerYInFullScreen, containerHeight - picker.frame().height() + picker.visibleHeightWithoutDropshadow());

    liftFinger();
    EXPECT_FALSE(screen->isFullScreen());
    EXPECT_EQ(bar().frame().y(), 0);
    EXPECT_EQ(screen->addressOverlayView()->frame().y(), rider::RQTitleBar::height());
    EXPECT_EQ(picker.frame().y(), restingPickerY);

    // A new status always starts out of full screen, the finger still down or not.
    ASSERT_NO_FATAL_FAILURE(holdFingerOnMap());
    ASSERT_TRUE(screen->isFullScreen());
    ping("dispatching");
    EXPECT_FALSE(screen->isFullScreen());
    liftFinger();
}

// The chosen product's knob opens its details over a dimmed map; a tap on the dimmed map closes
// them again.
TEST_F(RequestScreenTest, ProductDetailsDimTheMapUntilTheDimmedMapIsTapped)
{
    locateDevice();
    loadedScreen();
    ASSERT_NO_FATAL_FAILURE(settleMap());
    auto& picker = *screen->vehicleSelectionView();
    ASSERT_EQ(screen->pickupCalloutView()->alpha(), 1);

    ASSERT_TRUE(tap("vehicle slider knob"));
    clock().advance(1s);
    runPending();
    EXPECT_TRUE(picker.isShowingPricingDetails());
    EXPECT_TRUE(screen->isMapSunken());
    ASSERT_TRUE(screen->mapGrayoutView());
    EXPECT_EQ(screen->mapGrayoutView()->alpha(), 1);
    EXPECT_EQ(screen->pickupCalloutView()->alpha(), 0);
    EXPECT_TRUE(screen->mapContainerView()->accessibilityElementsHidden());
    EXPECT_FALSE(screen->mayShowMessageAtPing());

    ASSERT_TRUE(tapAt(kOnTheMap, screen->mapGrayoutView().get()));
    clock().advance(1s);
    runPending();
    EXPECT_FALSE(picker.isShowingPricingDetails());
    EXPECT_FALSE(screen->isMapSunken());
    EXPECT_EQ(screen->mapGrayoutView()->alpha(), 0);
    EXPECT_EQ(screen->pickupCalloutView()->alpha(), 1);
    EXPECT_FALSE(screen->mapContainerView()->accessibilityElementsHidden());
}

// On a trip split with friends, the split's bar opens the list of who splits over a dimmed map: a
// tap on the dimmed map only closes the list, and opens no product details.
TEST_F(RequestScreenTest, ATapOnTheMapDimmedByTheFareSplitListClosesTheList)
{
    std::shared_ptr<rider::RQFareSplitMapDrawerView> splitDrawer;
    rider::RQRequestScreenSeam::shared().makeFareSplitMapDrawerView = [&](const platform::Rect& frame) {
        splitDrawer = rider::RQFareSplitMapDrawerView::initWithFrame(frame);
        return std::shared_ptr<rider::RQRequestScreenFareSplitDrawer>(splitDrawer);
    };
    locateDevice();
    const auto split = recordedAnswer("looking-fare-split-invitation")["fareSplit"];
    answer("on-trip", [&](Json& json) {
        json["fareSplit"] = split;
        for (auto& client : json["fareSplit"]["clients"])
            client["isSelf"] = client["isInitiator"];
    });
    screen = RQRequestViewController::create();
    show();
    clock().advance(1s);
    runPending();
    ASSERT_TRUE(splitDrawer);

    ASSERT_TRUE(tap(*splitDrawer->headerButton()));
    clock().advance(1s);
    runPending();
    ASSERT_TRUE(splitDrawer->drawerIsOpen());
    ASSERT_TRUE(screen->isMapSunken());

    ASSERT_TRUE(tapAt(platform::Point { 187, 100 }, screen->mapGrayoutView().get()));
    clock().advance(1s);
    runPending();
    EXPECT_FALSE(splitDrawer->drawerIsOpen());
    EXPECT_FALSE(screen->isMapSunken());
    EXPECT_FALSE(screen->vehicleSelectionView()->isShowingPricingDetails());
}

TEST_F(RequestScreenTest, WaitingShowsThePickupWithItsEtaAndTheDriverOnTheMap)
{
    loadedScreen();
    ping("waiting-accepted");

    const auto& pin = screen->requestMapView()->pickupAnnotation();
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->type(), rider::kRQPickupLocationAnnotationTypePickupEta);
    EXPECT_EQ(pin->etaString(), "4 MINUTES");
    EXPECT_GE(driverCard->updates, 1);
    EXPECT_TRUE(screen->requestMapView()->driverAnnotation());
}

// A screen loaded before the service has told the rider's status lays out for looking; a ping that
// brings the same status again lays nothing out anew, and the rider stays on the confirm step.
TEST_F(RequestScreenTest, StatusZeroIsLookingAndAnUnchangedStatusLaysNothingOutAgain)
{
    answer("looking", [](Json& json) { json["client"]["status"] = "Unknown"; });
    ASSERT_EQ(rider::RQSharedRider()->status(), 0);
    screen = RQRequestViewController::create();
    screen->loadViewIfNeeded();
    EXPECT_EQ(screen->status(), RQRequestViewController::kStatusLooking);

    answer("looking");
    confirmPickup();
    ASSERT_EQ(bar().title(), "CONFIRMATION");
    ping("looking");
    clock().advance(1s);
    runPending();

    EXPECT_EQ(screen->status(), RQRequestViewController::kStatusLooking);
    EXPECT_TRUE(screen->isConfirmingRequest()) << "no reset ran";
    EXPECT_EQ(bar().title(), "CONFIRMATION");
}

TEST_F(RequestScreenTest, TheRequestMessageShowsOncePerStatusChangeNeverAtTheFirstLayout)
{
    answer("looking", [](Json& json) { json["client"]["lastRequestMsg"] = "An earlier refusal."; });
    screen = RQRequestViewController::create();
    window = platform::Window::create();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    runPending();
    EXPECT_EQ(screen->status(), RQRequestViewController::kStatusLooking);
    EXPECT_FALSE(platform::Accessibility::findOnScreen("An earlier refusal."));

    // Refused while dispatching: the rider is back to looking with the service's message.
    ping("dispatching");
    ping("looking", [](Json& json) { json["client"]["lastRequestMsg"] = "No cars are available."; });
    runPending();
    EXPECT_TRUE(platform::Accessibility::findOnScreen("No cars are available."));
    EXPECT_EQ(loadingHidden, 1); // The window's loading view goes with the dispatching.
}

// With the new address entry, the screen builds it where the overlay would be and is its delegate:
// each row and the pickup row's accessory open the search for their side, and the destination
// row's clear button removes the destination.
TEST_F(RequestScreenTest, TheAddressEntrysTapsReachTheScreen)
{
    answer("looking", [](Json& json) {
        json["appConfig"]["useNewAddressEntry"] = true;
        // The classic confirm step, where a pickup without a destination offers to add one.
        json["appConfig"]["rider"]["newConfirmation"] = false;
        json["city"]["vehicleViews"]["8"]["confirmationType"] = nullptr;
    });
    screen = RQRequestViewController::create();
    screen->setDelegate(pickups);
    window = platform::Window::create(platform::Rect(0, 0, 375, 667));
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    runPending();
    const auto entry = screen->addressEntryViewController();
    ASSERT_TRUE(entry);
    EXPECT_FALSE(screen->addressOverlayView());
    EXPECT_EQ(entry->view()->superview(), screen->topContainerView());
    EXPECT_EQ(
        entry->delegate(), std::dynamic_pointer_cast<rider::RQAddressEntryViewControllerDelegate>(screen));
    // Under the title bar, across the screen, as high as the rows it shows; higher on the
    // full-screen map.
    const auto entryFrame = [&] { return entry->view()->frame(); };
    EXPECT_EQ(entryFrame().y(), rider::RQTitleBar::height());
    EXPECT_EQ(entryFrame().width(), screen->topContainerView()->bounds().width());
    EXPECT_GT(entryFrame().height(), 0);
    EXPECT_EQ(entryFrame().height(), entry->view()->intrinsicContentSize().height);
    ASSERT_NO_FATAL_FAILURE(holdFingerOnMap());
    EXPECT_LT(entryFrame().y(), rider::RQTitleBar::height());
    liftFinger();
    EXPECT_EQ(entryFrame().y(), rider::RQTitleBar::height());

    // Opens the search a tap on `control` leads to, checks its side and closes it again.
    const auto searchFrom = [&](const platform::View& control, int searchMode) {
        ASSERT_TRUE(tap(control));
        runPending();
        auto search = std::dynamic_pointer_cast<rider::RQLocationSearchViewController>(
            screen->presentedViewController());
        ASSERT_TRUE(search);
        EXPECT_EQ(search->searchMode(), searchMode);
        clock().advance(1s);
        runPending();
        ASSERT_TRUE(tap(*search->titleBar()->rightButton()));
        clock().advance(1s);
        runPending();
        EXPECT_FALSE(screen->presentedViewController());
    };
    // Looking, the bar is the pickup alone.
    searchFrom(*entry->pickupAddressControl(), 0);

    // Confirming without a destination, the pickup row's accessory adds one.
    ASSERT_TRUE(tap(*screen->pickupCalloutView()));
    clock().advance(2s);
    runPending();
    ASSERT_TRUE(screen->isConfirmingRequest());
    searchFrom(*entry->pickupAddressControl()->accessoryButton(), 1);

    // The rider adds a destination by the same accessory: the service predicts the place typed.
    LocalHttpServer places;
    places.setDefault(LocalHttpServer::Answer::json(200, R"({"ok":true})"));
    rider::RQBaseURL::sharedInstance()->setBaseURL(places.baseUrl());
    ASSERT_TRUE(tap(*entry->pickupAddressControl()->accessoryButton()));
    clock().advance(1s);
    runPending();
    const auto search = std::dynamic_pointer_cast<rider::RQLocationSearchViewController>(screen->presentedViewController());
    ASSERT_TRUE(search);
    const SearchedPlace ferry { "Ferry Building", { 37.7955, -122.3937 }, std::nullopt };
    ASSERT_TRUE(searchAndTapPlace(places, *search, ferry, clock(), [this](const std::function<bool()>& done) { return runUntil(done); }));
    clock().advance(1s);
    runPending();
    EXPECT_FALSE(screen->presentedViewController());
    ASSERT_TRUE(isSearchedPlace(screen->tripRequestInfo()->destinationLocation(), ferry));

    // With a destination both rows show: the destination row searches again, its clear button
    // removes it at once.
    searchFrom(*entry->dropoffAddressControl(), 1);
    ASSERT_TRUE(tap(*entry->dropoffAddressControl()->accessoryButton()));
    EXPECT_FALSE(screen->tripRequestInfo()->destinationLocation()) << "removed without asking";
}

TEST_F(RequestScreenTest, ConfirmingIsAFlagOverLookingAndLeftBeforeWaitingIsLaidOut)
{
    loadedScreen();
    confirmPickup();
    EXPECT_EQ(screen->analyticsImpressionEventName(), "confirming");
    EXPECT_EQ(screen->tripStateForAnalytics(), "confirming");

    ping("waiting-arrived");
    // The confirm step goes first; the waiting layout follows on the main queue once it has
    // slid away.
    EXPECT_FALSE(screen->isConfirmingRequest());
    EXPECT_EQ(screen->status(), RQRequestViewController::kStatusLooking);
    clock().advance(1s);
    runPending();
    EXPECT_EQ(screen->status(), RQRequestViewController::kStatusWaitingForPickup);
    EXPECT_EQ(bar().title(), "YOUR DRIVER IS ARRIVING");
}

TEST_F(RequestScreenTest, TripStateForAnalyticsDiffersFromTheImpressionNames)
{
    struct Case {
        const char* answer;
        std::optional<std::string> tripState;
        std::optional<std::string> impression;
    };
    const Case cases[] = {
        { "looking", "looking", "looking" },
        { "dispatching", "dispatching", "dispatching" },
        { "waiting-accepted", "accepted", "accepted" },
        { "waiting-arrived", "arrivingNow", "arriving_now" },
        { "on-trip", "onTrip", "on_trip" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        loadedScreen();
        ping(c.answer);
        EXPECT_EQ(screen->tripStateForAnalytics(), c.tripState);
        EXPECT_EQ(screen->analyticsImpressionEventName(), c.impression);
    }

    // Before the first layout there is no name at all; a rider dispatching counts as dispatching.
    auto fresh = RQRequestViewController::create();
    EXPECT_EQ(fresh->analyticsImpressionEventName(), std::nullopt);
    rider::RQSharedRider()->setStatus(RQRequestViewController::kStatusDispatching);
    EXPECT_EQ(fresh->tripStateForAnalytics(), "dispatching");
}

TEST_F(RequestScreenTest, TitleBars)
{
    struct Case {
        const char* name;
        const char* answer;
        std::uint32_t registration;
        bool confirming;
        const char* title;
        bool leftVisible;
        const char* leftIdentifier;
        bool rightVisible;
        const char* rightIdentifier;
    };
    const Case cases[] = {
        { "looking", "looking", rider::kRQRegistrationStatusRegistered, false, "", true, "title bar account button", true,
            "title bar messages button" },
        { "confirming, registered", "looking", rider::kRQRegistrationStatusRegistered, true, "CONFIRMATION", true,
            "title bar cancel button", false, "title bar apply promotion button" },
        { "confirming, guest", "looking", rider::kRQRegistrationStatusRideNow, true, "CONFIRMATION", true,
            "title bar cancel button", true, "title bar apply promotion button" },
        { "waiting, registered", "waiting-accepted", rider::kRQRegistrationStatusRegistered, false,
            "YOUR DRIVER IS ON THE WAY", true, "title bar account button", true, "title bar messages button" },
        { "waiting, guest", "waiting-accepted", rider::kRQRegistrationStatusRideNow, false, "YOUR DRIVER IS ON THE WAY",
            false, "title bar account button", true, "title bar messages button" },
        { "on trip, wallet rider", "on-trip", rider::kRQRegistrationStatusApplePayAuthenticated, false, "ON TRIP", false,
            "title bar account button", true, "title bar messages button" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The service's answers say what kind of rider this is.
        const auto kind = [&](Json& json) {
            json["client"]["isRideNowRider"] = c.registration == rider::kRQRegistrationStatusRideNow;
            json["client"]["isApplePayAuthenticated"] = c.registration == rider::kRQRegistrationStatusApplePayAuthenticated;
        };
        loadedScreen("looking", kind);
        ping(c.answer, [&](Json& json) {
            kind(json);
            // The new confirmation is on: only the rider's kind decides the promotion button.
            json["appConfig"]["isNewConfirmationEnabled"] = true;
        });
        ASSERT_EQ(rider::RQSharedRider()->registrationStatus(), c.registration);
        if (c.confirming)
            confirmPickup();
        EXPECT_EQ(bar().title(), c.title);
        EXPECT_EQ(leftVisible(), c.leftVisible);
        EXPECT_EQ(bar().leftButton()->accessibilityIdentifier(), c.leftIdentifier);
        EXPECT_EQ(rightVisible(), c.rightVisible);
        EXPECT_EQ(bar().rightButton()->accessibilityIdentifier(), c.rightIdentifier);
    }
}

TEST_F(RequestScreenTest, WaitingTitleReadsTheEtaToAccessibilityOnlyWhenThereIsOne)
{
    struct Case {
        std::optional<std::string> eta;
        std::string label;
    };
    const Case cases[] = {
        { "4 MINUTES", "YOUR DRIVER IS ON THE WAY, ETA 4 MINUTES" },
        { "", "YOUR DRIVER IS ON THE WAY" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        loadedScreen();
        ping("waiting-accepted", [&](Json& json) { json["trip"]["etaString"] = *c.eta; });
        EXPECT_EQ(bar().titleLabel()->accessibilityLabel(), c.label);
    }
}

TEST_F(RequestScreenTest, LoadReportsTheFirstPickupWithOpenAppAndNeverANilOne)
{
    // Without a device location the screen has no pickup to tell.
    loadedScreen();
    for (const auto& report : pickups->reports)
        EXPECT_TRUE(report.location);

    // A pickup known at load, where the device has found the rider before the screen comes up,
    // goes to the delegate once, after the first layout.
    locateDevice();
    pickups->reports.clear();
    loadedScreen();

    ASSERT_EQ(pickups->reports.size(), 1u);
    const auto& report = pickups->reports.front();
    ASSERT_TRUE(report.location);
    EXPECT_EQ(report.location, screen->pickupLocation());
    EXPECT_EQ(report.location->locationCoordinate2D(), (platform::Coordinate2D { 52.52, 13.405 }));
    EXPECT_EQ(report.reason, "openApp");
    EXPECT_EQ(report.screenStatus, RQRequestViewController::kStatusLooking);
    EXPECT_TRUE(report.vehicleViewId);
}

TEST_F(RequestScreenTest, TheCalloutShowsOnlyWithAPickup)
{
    loadedScreen();
    ASSERT_FALSE(screen->pickupLocation());
    EXPECT_EQ(screen->pickupCalloutView()->alpha(), 0);

    // The device finds where the rider is, which the screen takes as the pickup once its map has
    // come to rest there.
    locateDevice();
    ASSERT_NO_FATAL_FAILURE(settleMap());
    ASSERT_TRUE(screen->pickupLocation());
    ping("dispatching");
    ping("looking");
    EXPECT_EQ(screen->pickupCalloutView()->alpha(), 1);
}

TEST_F(RequestScreenTest, AScreenMadeOnATripIsLaidOutForTheTripAtLoad)
{
    loadedScreen("on-trip");
    EXPECT_EQ(screen->status(), RQRequestViewController::kStatusOnTrip);
    EXPECT_TRUE(screen->pickupPinView()->isHidden());
    EXPECT_TRUE(screen->vehicleSelectionView()->isHidden());
    EXPECT_TRUE(screen->mapShouldRecenter());
}

TEST_F(RequestScreenTest, AMessageMayComeAtAPingOnlyOnThePlainScreen)
{
    loadedScreen();
    const auto panel = showInPanel();
    EXPECT_TRUE(screen->mayShowMessageAtPing());

    confirmPickup();
    EXPECT_FALSE(screen->mayShowMessageAtPing());
    cancelConfirmation();

    // The chosen product's knob opens its rate card, and a second tap closes it.
    const auto tapKnob = [this] {
        ASSERT_TRUE(tap("vehicle slider knob"));
        clock().advance(1s);
        runPending();
    };
    tapKnob();
    ASSERT_TRUE(screen->vehicleSelectionView()->isShowingPricingDetails());
    EXPECT_FALSE(screen->mayShowMessageAtPing());
    tapKnob();
    ASSERT_FALSE(screen->vehicleSelectionView()->isShowingPricingDetails());

    EXPECT_TRUE(screen->mayShowMessageAtPing());
    // The rider opens the side menu with the title bar's menu button.
    ASSERT_NO_FATAL_FAILURE(openSideMenu(*panel, *bar().leftButton()));
    EXPECT_FALSE(screen->mayShowMessageAtPing());
    ASSERT_NO_FATAL_FAILURE(closeSideMenu(*panel));
    EXPECT_TRUE(screen->mayShowMessageAtPing());
}

TEST_F(RequestScreenTest, TitleBarButtonsOpenThePanelsMenusAndDispatchingClosesIt)
{
    std::vector<std::string> drawerDismissals;
    rider::RQAnalyticsRiderSeam::shared().logMessageDrawerDismissWithDismissMethod
        = [&](const std::string& method) { drawerDismissals.push_back(method); };
    locateDevice();
    loadedScreen();
    const auto panel = showInPanel();

    ASSERT_NO_FATAL_FAILURE(openSideMenu(*panel, *bar().leftButton()));
    EXPECT_TRUE(std::dynamic_pointer_cast<rider::RQNavigationController>(panel->backgroundViewController()))
        << "the account menu";
    ASSERT_NO_FATAL_FAILURE(closeSideMenu(*panel));
    ASSERT_NO_FATAL_FAILURE(openSideMenu(*panel, *bar().rightButton()));
    EXPECT_TRUE(std::dynamic_pointer_cast<rider::RQMessagesDrawerViewController>(panel->backgroundViewController()));

    ping("dispatching");
    EXPECT_FALSE(panel->isShowingMenu());
    EXPECT_EQ(drawerDismissals, std::vector<std::string> { "map" }) << "the messages drawer went as by a tap on the map";
}

// A screen presented while the side menu holds the request screen aside (a guest who has just
// signed up and linked a card from the menu is offered notifications) leaves it where the menu put
// it, and the panel where it was; the request screen's own place survives any dismissal.
TEST_F(RequestScreenTest, PresentedScreensKeepThePanelsFrameAndTheScreensPlace)
{
    locateDevice();
    loadedScreen();
    const auto panel = showInPanel();
    const auto panelFrame = panel->view()->frame();
    const auto onScreen = [&] { return screen->view()->convertRect(screen->view()->bounds(), nullptr); };
    rider::RQPushNotificationsSeam::shared().registrationForRemoteNotificationsAttempted = [] { return false; };
    std::shared_ptr<rider::RQPushNotificationSignUpViewController> offer;
    rider::RQRequestScreenSeam::shared().makePushNotificationSignUpViewController = [&] {
        offer = std::make_shared<rider::RQPushNotificationSignUpViewController>();
        return offer;
    };

    for (const bool menuShowing : { false, true, false }) {
        SCOPED_TRACE(menuShowing ? "menu open" : "menu closed");
        if (menuShowing != panel->isShowingMenu()) {
            if (menuShowing) {
                ASSERT_NO_FATAL_FAILURE(openSideMenu(*panel, *bar().leftButton()));
            } else {
                ASSERT_NO_FATAL_FAILURE(closeSideMenu(*panel));
            }
        }
        const auto screenFrame = screen->view()->frame();
        const auto shownAt = onScreen();
        EXPECT_EQ(shownAt.origin.y > 0, menuShowing) << "dropped by the open menu";

        platform::NotificationCenter::defaultCenter().post(platform::Notification("RQLinkCardDidCompleteNotification"));
        clock().advance(1s);
        runPending();
        const auto presented = screen->presentedViewController();
        ASSERT_TRUE(presented);
        auto transitions = std::dynamic_pointer_cast<rider::RQFramePreservingModalTransitioningDelegate>(
            presented->transitioningDelegate().lock());
        ASSERT_EQ(bool(transitions), menuShowing);
        if (transitions) {
            EXPECT_EQ(transitions->frameToPreserve(), std::optional(panelFrame));
        }

        // The rider continues past the offer, which goes.
        ASSERT_TRUE(offer);
        ASSERT_TRUE(tap(*offer->pushNotificationView()->continueButton()));
        clock().advance(1s);
        runPending();
        EXPECT_FALSE(screen->presentedViewController());
        EXPECT_EQ(panel->view()->frame(), panelFrame);
        EXPECT_EQ(screen->view()->frame(), screenFrame);
        EXPECT_EQ(onScreen(), shownAt);
    }
}

// The accepted driver's re-centring runs 0.3 s after the layout; a rider back to looking by then
// keeps the map where the looking layout put it, even with a trip still in the models.
TEST_F(RequestScreenTest, TheAcceptedDriversRecentringGivesWayToALaterState)
{
    loadedScreen();
    ping("waiting-accepted");
    ping("looking", [](Json& json) { json["trip"] = recordedAnswer("waiting-accepted")["trip"]; });
    ASSERT_EQ(screen->status(), 1);
    const auto& controller = screen->requestMapView()->mapController();
    const auto lookingCentre = controller->centerCoordinate();
    const auto tripPickup = rider::RQTripRider::sharedInstance()->pickupLocation()->locationCoordinate2D();
    ASSERT_GT(std::abs(lookingCentre.latitude - tripPickup.latitude) + std::abs(lookingCentre.longitude - tripPickup.longitude), 1e-6)
        << "the looking layout leaves the map away from the trip's pickup, where the re-centring would put it";

    clock().advance(1s);
    runPending();

    EXPECT_NEAR(controller->centerCoordinate().latitude, lookingCentre.latitude, 1e-9);
    EXPECT_NEAR(controller->centerCoordinate().longitude, lookingCentre.longitude, 1e-9);
}

TEST_F(RequestScreenTest, ReturningToLookingKeepsARecentDestinationAndRecentresByWhereTheRiderCameFrom)
{
    const platform::Coordinate2D device { 52.50, 13.30 };
    struct Case {
        const char* from;
        std::chrono::seconds sinceRequest;
        bool keepsDestination;
        bool recentres;
    };
    const Case cases[] = {
        { "dispatching", 60s, true, false },
        { "dispatching", 240s, false, false },
        { "waiting-accepted", 60s, true, false },
        { "waiting-accepted", 240s, false, true },
        { "on-trip", 60s, false, true },
    };
    platform::LocationSource::shared().setAuthorizationStatus(platform::AuthorizationStatus::AuthorizedWhenInUse);
    rider::RQUserLocation::sharedInstance()->start();
    platform::LocationSource::shared().pushLocation(
        platform::Location(device, 0, 5, -1, -1, -1, platform::Clock::current().secondsSince1970()));
    runPending();
    ASSERT_TRUE(rider::RQUserLocation::sharedInstance()->location());

    // The service: the place the rider searches, and the ride request, which it takes.
    LocalHttpServer service;
    service.setDefault(LocalHttpServer::Answer::json(200, recordedAnswer("dispatching").dump()));
    rider::RQBaseURL::sharedInstance()->setBaseURL(service.baseUrl());
    auto server = rider::RQDispatchServer::create();
    server->setDelaySuspendForPingSource([] { return false; });
    rider::RQServiceRider::sharedInstance()->setDispatchServer(server);
    // The confirm step with its REQUEST button, the latest the screen brought up.
    auto confirm = std::make_shared<std::shared_ptr<TappableConfirmStep>>();
    rider::RQRequestScreenSeam::shared().makeConfirmViewController = [confirm] {
        *confirm = std::make_shared<TappableConfirmStep>();
        return std::static_pointer_cast<rider::RQRequestScreenConfirmContent>(*confirm);
    };
    const SearchedPlace destination { "Wannsee", { 52.40, 13.10 }, std::nullopt };

    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.sinceRequest.count()));
        loadedScreen();
        show();
        ASSERT_NO_FATAL_FAILURE(settleMap());
        // The rider drags the pin away from the device, so that showing the pickup again is no
        // recentring.
        ASSERT_NO_FATAL_FAILURE(holdFingerOnMap());
        moveHeldFinger({ -60, 80 });
        liftFinger();
        ASSERT_TRUE(screen->pickupLocation());
        ASSERT_GT(std::abs(screen->pickupLocation()->locationCoordinate2D().latitude - device.latitude)
                + std::abs(screen->pickupLocation()->locationCoordinate2D().longitude - device.longitude),
            1e-6);
        // On the confirm step the rider searches the destination and requests.
        ASSERT_NO_FATAL_FAILURE(confirmPickup());
        ASSERT_TRUE(tap(*screen->addressOverlayView()->dropoffAddressCell()));
        clock().advance(1s);
        runPending();
        const auto search = std::dynamic_pointer_cast<rider::RQLocationSearchViewController>(screen->presentedViewController());
        ASSERT_TRUE(search);
        ASSERT_TRUE(searchAndTapPlace(
            service, *search, destination, clock(), [this](const std::function<bool()>& done) { return runUntil(done); }));
        clock().advance(1s);
        runPending();
        ASSERT_TRUE(isSearchedPlace(screen->tripRequestInfo()->destinationLocation(), destination));
        ASSERT_TRUE(*confirm);
        ASSERT_TRUE(tap((*confirm)->requestButton()));
        runPending();
        ping(c.from);
        // The ride goes on for the time since the request, past the accepted driver's
        // re-centring 0.3 s later.
        clock().advance(c.sinceRequest);
        runPending();
        // The map shows the ride, away from where the device is.
        const auto& controller = screen->requestMapView()->mapController();
        ASSERT_GT(std::abs(controller->centerCoordinate().latitude - device.latitude)
                + std::abs(controller->centerCoordinate().longitude - device.longitude),
            1e-6);

        // The ride's destination by now: the rider's, or the one the service's answer names.
        const auto ridesDestination = screen->tripRequestInfo()->destinationLocation();
        ASSERT_TRUE(ridesDestination);

        ping("looking");
        clock().advance(1s);
        runPending();

        EXPECT_EQ(screen->tripRequestInfo()->destinationLocation() == ridesDestination, c.keepsDestination);
        const auto centre = controller->centerCoordinate();
        EXPECT_EQ(std::abs(centre.latitude - device.latitude) < 1e-6 && std::abs(centre.longitude - device.longitude) < 1e-6,
            c.recentres);
    }
    server->stopPing();
}

TEST_F(RequestScreenTest, CityChangesRefreshOrRebuildThePickerByTheKeysTheyName)
{
    struct Case {
        std::vector<std::string> keys;
        bool rebuilt;
        bool leavesConfirmation;
    };
    const Case cases[] = {
        { { "vehicleViews" }, false, false },
        { { "vehicleViewOrder", "vehicleViews" }, true, true },
        { { "cityName" }, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.front());
        loadedScreen();
        const auto picker = screen->vehicleSelectionView();
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->selectedVehicleViewId(), 8);
        confirmPickup();

        post(rider::kCityPropChangedNotification, rider::kCityPropChangedKey, c.keys);

        EXPECT_EQ(screen->vehicleSelectionView() != picker, c.rebuilt);
        EXPECT_EQ(!screen->isConfirmingRequest(), c.leavesConfirmation);
        if (c.rebuilt) {
            EXPECT_FALSE(picker->superview());
            EXPECT_EQ(screen->vehicleSelectionView()->superview(), screen->topContainerView());
            EXPECT_EQ(screen->vehicleSelectionView()->selectedVehicleViewId(), 8);
        }
    }
}

TEST_F(RequestScreenTest, ACityWithoutProductsLeavesNoPickerButStillTitlesTheCallout)
{
    loadedScreen();
    answer("looking", [](Json& json) {
        json["city"]["vehicleViews"] = Json::object();
        json["city"]["vehicleViewsOrder"] = Json::array();
    });
    post(rider::kCityPropChangedNotification, rider::kCityPropChangedKey, { "vehicleViewOrder", "vehicleViews" });

    EXPECT_FALSE(screen->vehicleSelectionView());
    EXPECT_EQ(screen->pickupCalloutView()->title(), "SET PICKUP LOCATION");
}

TEST_F(RequestScreenTest, TheArrivalIsAnnouncedOnceWhenATripChangeNamesTheDriver)
{
    loadedScreen();
    ping("waiting-accepted");
    platform::Accessibility::clearPostedNotifications();

    answer("waiting-arrived"); // The trip's change names the driver.
    answer("waiting-arrived"); // Nothing changed.
    post(rider::kTripPropChangedNotification, rider::kTripPropChangedKey, { "driver" }); // Already told.

    EXPECT_EQ(announcements(), std::vector<std::string> { "Your driver is arriving" });
    EXPECT_TRUE(screen->hasDriverArrived());
    // A new status starts the count again.
    ping("on-trip");
    EXPECT_FALSE(screen->hasDriverArrived());
}

TEST_F(RequestScreenTest, OnlyAChangeOfTheDriverVehiclePickupOrEtaTouchesTheDriverCard)
{
    struct Case {
        std::vector<std::string> keys;
        int updates;
    };
    const Case cases[] = {
        { { "driver" }, 1 },
        { { "ETAString" }, 1 },
        { { "destination" }, 0 },
        { {}, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.empty() ? "none" : c.keys.front());
        loadedScreen();
        ping("waiting-arrived");
        const auto before = driverCard->updates;
        post(rider::kTripPropChangedNotification, rider::kTripPropChangedKey, c.keys);
        EXPECT_EQ(driverCard->updates - before, c.updates);
    }
}

TEST_F(RequestScreenTest, ATripChangeNamingOnlyTheDestinationSetsItWithoutTheServer)
{
    loadedScreen();
    ping("on-trip");
    ASSERT_TRUE(rider::RQTripRider::sharedInstance()->destinationLocation());
    screen->tripRequestInfo()->setDestinationLocation(nullptr);

    post(rider::kTripPropChangedNotification, rider::kTripPropChangedKey, { "destination" });

    const auto& destination = screen->tripRequestInfo()->destinationLocation();
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->locationCoordinate2D().latitude,
        rider::RQTripRider::sharedInstance()->destinationLocation()->locationCoordinate2D().latitude);
}

TEST_F(RequestScreenTest, ReturningToTheForegroundRecentresOnlyOnATrip)
{
    struct Case {
        const char* answer;
        bool recentre;
    };
    const Case cases[] = { { "waiting-accepted", false }, { "on-trip", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        loadedScreen(c.answer);
        // The trip's layout asks for one re-centring; the next driver change spends it.
        post(rider::kTripPropChangedNotification, rider::kTripPropChangedKey, { "driver" });
        EXPECT_FALSE(screen->mapShouldRecenter());

        platform::NotificationCenter::defaultCenter().post(platform::Notification("app-will-enter-foreground-notif"));

        EXPECT_EQ(screen->mapShouldRecenter(), c.recentre);
    }
}

TEST_F(RequestScreenTest, AddingACardOffersPushNotificationsUnlessAlreadyAsked)
{
    struct Case {
        bool attempted;
        bool offered;
    };
    const Case cases[] = { { false, true }, { true, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attempted);
        loadedScreen();
        window = platform::Window::create();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        std::shared_ptr<rider::RQPushNotificationSignUpViewController> offer;
        rider::RQPushNotificationsSeam::shared().registrationForRemoteNotificationsAttempted = [&] { return c.attempted; };
        rider::RQRequestScreenSeam::shared().makePushNotificationSignUpViewController = [&] {
            offer = std::make_shared<rider::RQPushNotificationSignUpViewController>();
            return offer;
        };

        platform::NotificationCenter::defaultCenter().post(platform::Notification("RQLinkCardDidCompleteNotification"));
        clock().advance(1s);
        runPending();

        EXPECT_EQ(offer != nullptr, c.offered);
        EXPECT_EQ(screen->presentedViewController() != nullptr, c.offered);
        if (offer) {
            // The rider continues past it.
            ASSERT_TRUE(tap(*offer->pushNotificationView()->continueButton()));
            clock().advance(1s);
            runPending();
            EXPECT_FALSE(screen->presentedViewController());
        }
    }
}


// The screen alone on a window, where it can present the receipt: the window lives as long as the
// returned handle.
std::shared_ptr<platform::Window> showOnItsOwnWindowForReceipt(const std::shared_ptr<RQRequestViewController>& screen)
{
    auto window = platform::Window::create(platform::Rect(0, 0, 375, 667));
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    return window;
}

// After the trip the rider looks again with a trip waiting for its rating: the receipt rises over
// the screen 0.3 s after the ping, once; not while another screen is up, nor for a trip whose
// rating is already on its way.
TEST_F(RequestScreenTest, ATripPendingRatingBringsTheReceiptAMomentLater)
{
    loadedScreen();
    auto window = showOnItsOwnWindowForReceipt(screen);
    runPending();

    ping("looking-rating");
    clock().advance(299ms);
    runPending();
    EXPECT_FALSE(screen->presentedViewController()) << "not before 0.3 s";
    clock().advance(1ms);
    runPending();
    auto receipt = std::dynamic_pointer_cast<rider::RQReceiptViewController>(screen->presentedViewController());
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->trip(), rider::RQSharedRider()->tripPendingRating());
    EXPECT_EQ(receipt->pickupLocation(), screen->pickupLocation());

    // The next pings leave the one receipt up.
    ping("looking-rating");
    clock().advance(1s);
    runPending();
    EXPECT_EQ(screen->presentedViewController(), receipt);

    // Taken off the screen by the application's hand (as a sign-out does), it comes back at the
    // next ping.
    screen->dismissViewControllerAnimated(platform::Animated::No);
    ping("looking-rating");
    clock().advance(1s);
    runPending();
    receipt = std::dynamic_pointer_cast<rider::RQReceiptViewController>(screen->presentedViewController());
    ASSERT_TRUE(receipt);

    // The rider rates the trip with a star and SUBMIT: the receipt goes, and the rating on its way
    // brings no second one.
    LocalHttpServer service;
    service.setDefault(LocalHttpServer::Answer::json(200, R"({"messageType":"Error","description":"Not now"})"));
    rider::RQBaseURL::sharedInstance()->setBaseURL(service.baseUrl());
    auto server = rider::RQDispatchServer::create();
    server->setDelaySuspendForPingSource([] { return false; });
    rider::RQServiceRider::sharedInstance()->setDispatchServer(server);
    ASSERT_TRUE(tap(std::string(rider::RQReceiptStarsView::kStarIdentifierPrefix) + "5"));
    clock().advance(1s);
    runPending();
    ASSERT_TRUE(tap(rider::RQReceiptTripView::kSubmitIdentifier));
    clock().advance(1s);
    runPending();
    EXPECT_FALSE(screen->presentedViewController());
    ping("looking-rating");
    clock().advance(1s);
    runPending();
    EXPECT_FALSE(screen->presentedViewController());
    // Nor once the service has refused it: it is kept to go again.
    ASSERT_TRUE(runUntil([] { return rider::RQLogs::shortLogs().find("not taken (Not now)") != std::string::npos; }));
    ping("looking-rating");
    clock().advance(1s);
    runPending();
    EXPECT_FALSE(screen->presentedViewController());
    server->stopPing();
}

// The rider has moved on by the time the 0.3 s are up: no receipt.
TEST_F(RequestScreenTest, NoReceiptForARiderNoLongerLooking)
{
    loadedScreen();
    auto window = showOnItsOwnWindowForReceipt(screen);
    runPending();
    ping("looking-rating");
    ping("dispatching");
    clock().advance(1s);
    runPending();
    EXPECT_FALSE(screen->presentedViewController());
}

} // namespace
} // namespace tavo::test
