#include "rider/Request/RQRequestViewController.h"

#include "rider/Map/RQAnnotation.h"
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
#include "rider/Networking/RQTripRatingSender.h"
#include "rider/Trip/RQReceiptViewController.h"
#include "rider/Networking/RQPushNotificationsSeam.h"
#include "rider/Request/RQAddressControl.h"
#include "rider/Request/RQAddressEntryView.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQCoachMarkCutoutView.h"
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/RQTitleBar.h"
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

// The panel container the screen stands in: the title bar's buttons open its menu, which slides
// the screen aside, and a tap on the strip of the screen still showing closes it, as the panel of
// the application does.
class Panel final : public platform::ViewController, public rider::RQPanelNavigation {
public:
    // How far the open menu pushes the screen aside.
    static constexpr double kMenuWidth = 260;

    bool isShowingMenu() const override { return showingMenu; }
    bool showAccountMenu() override { return opened("account"); }
    bool showMessagesMenu() override { return opened("messages"); }
    bool closeMenu() override
    {
        if (!showingMenu)
            return false;
        showingMenu = false;
        if (closeButton)
            closeButton->removeFromSuperview();
        closeButton.reset();
        if (const auto screen = foreground())
            screen->setFrame(view()->bounds());
        return true;
    }
    bool showingMenu { false };
    std::vector<std::string> menus;
    // Over the strip of the screen the open menu leaves showing.
    std::shared_ptr<platform::Button> closeButton;

private:
    std::shared_ptr<platform::View> foreground() const
    {
        return childViewControllers().empty() ? nullptr : childViewControllers().front()->view();
    }
    bool opened(const char* menu)
    {
        menus.push_back(menu);
        showingMenu = true;
        if (const auto screen = foreground()) {
            auto frame = view()->bounds();
            frame.origin.x = kMenuWidth;
            screen->setFrame(frame);
            closeButton = platform::Button::create(
                platform::Rect(kMenuWidth, 0, view()->bounds().width() - kMenuWidth, view()->bounds().height()));
            closeButton->addTarget(this, [](Panel& self, platform::Control&) { self.closeMenu(); }, platform::ControlEvent::TouchUpInside);
            view()->addSubview(closeButton);
        }
        return true;
    }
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
    double height() const override { return 120; }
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
    }
    void TearDown() override
    {
        // Animations and delayed steps still running hold the screen: they end first.
        clock().advance(5s);
        runPending();
        window.reset();
        screen.reset();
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
    std::shared_ptr<RQRequestViewController> loadedScreen(const std::string& name = "looking")
    {
        answer(name);
        screen = RQRequestViewController::create();
        screen->setDelegate(pickups);
        screen->loadViewIfNeeded();
        return screen;
    }

    // A processed ping as the root container hands it over.
    void ping(const std::string& name, const std::function<void(Json&)>& change = {})
    {
        answer(name, change);
        screen->layoutForState(true);
        screen->didUpdateModelWithPing();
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
    std::shared_ptr<Panel> showInPanel()
    {
        auto panel = std::make_shared<Panel>();
        window = platform::Window::create(platform::Rect(0, 0, 375, 667));
        window->setRootViewController(panel);
        window->makeKeyAndVisible();
        panel->addChildViewController(screen);
        screen->view()->setFrame(panel->view()->bounds());
        panel->view()->addSubview(screen->view());
        screen->didMoveToParentViewController(panel);
        runPending();
        return panel;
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
        const auto& map = screen->requestMapView()->mapController();
        if (auto engine = map->delegate()) {
            engine->mapControllerRegionDidChange(*map, false);
            engine->mapControllerRegionDidEndChange(*map, false);
        }
        clock().advance(1s);
        runPending();
        ASSERT_TRUE(tap(*screen->pickupCalloutView()));
        clock().advance(2s);
        runPending();
        ASSERT_TRUE(screen->isConfirmingRequest());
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

TEST_F(RequestScreenTest, ProductDetailsDimTheMapAndAnOpenDrawerOnlyCloses)
{
    loadedScreen();
    screen->tripRequestInfo()->setPickupLocation(
        rider::RQLocation::create(platform::Coordinate2D { 52.52, 13.405 }, std::string("manual")));
    auto& picker = *screen->vehicleSelectionView();

    screen->toggleShowDetailsState();
    EXPECT_TRUE(picker.isShowingPricingDetails());
    EXPECT_TRUE(screen->isMapSunken());
    ASSERT_TRUE(screen->mapGrayoutView());
    EXPECT_EQ(screen->mapGrayoutView()->alpha(), 1);
    EXPECT_EQ(screen->pickupCalloutView()->alpha(), 0);
    EXPECT_TRUE(screen->mapContainerView()->accessibilityElementsHidden());
    EXPECT_FALSE(screen->mayShowMessageAtPing());

    screen->toggleShowDetailsState();
    EXPECT_FALSE(picker.isShowingPricingDetails());
    EXPECT_FALSE(screen->isMapSunken());
    EXPECT_EQ(screen->mapGrayoutView()->alpha(), 0);
    EXPECT_EQ(screen->pickupCalloutView()->alpha(), 1);

    drawer->open = true;
    screen->toggleShowDetailsState();
    EXPECT_FALSE(drawer->open);
    EXPECT_FALSE(picker.isShowingPricingDetails());
    EXPECT_FALSE(screen->isMapSunken());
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

TEST_F(RequestScreenTest, StatusZeroIsLookingAndAnUnchangedStatusLaysNothingOutAgain)
{
    loadedScreen();
    EXPECT_EQ(screen->status(), RQRequestViewController::kStatusLooking);
    bar().setTitle("KEPT", false);

    rider::RQSharedRider()->setStatus(0);
    screen->layoutForState(true);

    EXPECT_EQ(screen->status(), RQRequestViewController::kStatusLooking);
    EXPECT_EQ(bar().title(), "KEPT"); // No reset ran.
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

    // With a destination both rows show: the destination row searches again, its clear button
    // removes it at once.
    auto destination = rider::RQLocation::create({ 37.7955, -122.3937 }, "manual");
    destination->setNickname("Ferry Building");
    screen->setDestination(destination);
    clock().advance(1s);
    runPending();
    ASSERT_TRUE(screen->tripRequestInfo()->destinationLocation());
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
        loadedScreen();
        ping(c.answer, [&](Json& json) {
            // The new confirmation is on: only the rider's kind decides the promotion button.
            json["appConfig"]["isNewConfirmationEnabled"] = true;
        });
        rider::RQSharedRider()->setRegistrationStatus(c.registration);
        screen->setupTitleBar();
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

    // A pickup known at load goes to the delegate once, after the first layout.
    answer("looking");
    screen = RQRequestViewController::create();
    pickups->reports.clear();
    screen->setDelegate(pickups);
    auto pickup = rider::RQLocation::create(platform::Coordinate2D { 52.52, 13.405 }, std::string("manual"));
    screen->tripRequestInfo()->setPickupLocation(pickup);
    screen->loadViewIfNeeded();

    ASSERT_EQ(pickups->reports.size(), 1u);
    const auto& report = pickups->reports.front();
    ASSERT_TRUE(report.location);
    EXPECT_EQ(report.location, screen->pickupLocation());
    EXPECT_EQ(report.reason, "openApp");
    EXPECT_EQ(report.screenStatus, RQRequestViewController::kStatusLooking);
    EXPECT_TRUE(report.vehicleViewId);
}

TEST_F(RequestScreenTest, TheCalloutShowsOnlyWithAPickup)
{
    loadedScreen();
    ASSERT_FALSE(screen->pickupLocation());
    EXPECT_EQ(screen->pickupCalloutView()->alpha(), 0);

    screen->tripRequestInfo()->setPickupLocation(
        rider::RQLocation::create(platform::Coordinate2D { 52.52, 13.405 }, std::string("manual")));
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
    ASSERT_TRUE(tap(*bar().leftButton()));
    runPending();
    ASSERT_TRUE(panel->showingMenu);
    EXPECT_FALSE(screen->mayShowMessageAtPing());
    ASSERT_TRUE(tap(*panel->closeButton));
    runPending();
    EXPECT_TRUE(screen->mayShowMessageAtPing());
}

TEST_F(RequestScreenTest, TitleBarButtonsOpenThePanelsMenusAndDispatchingClosesIt)
{
    loadedScreen();
    const auto panel = showInPanel();

    ASSERT_TRUE(tap(*bar().leftButton()));
    ASSERT_TRUE(tap(*panel->closeButton));
    ASSERT_TRUE(tap(*bar().rightButton()));
    EXPECT_EQ(panel->menus, (std::vector<std::string> { "account", "messages" }));

    ping("dispatching");
    EXPECT_FALSE(panel->showingMenu);
}

// A screen presented while the side menu pushes the request screen aside leaves it where the menu
// put it, and the panel where it was; the request screen's own vertical place survives any
// dismissal.
TEST_F(RequestScreenTest, PresentedScreensKeepThePanelsFrameAndTheScreensPlace)
{
    locateDevice();
    loadedScreen();
    const auto panel = showInPanel();
    const auto panelFrame = panel->view()->frame();
    const auto onScreen = [&] { return screen->view()->convertRect(screen->view()->bounds(), nullptr); };

    struct Case {
        const char* name;
        bool menuShowing;
        // Where the screen stands when more than the menu moved it.
        std::optional<platform::Rect> screenFrame;
        bool preservesFrame;
    };
    const Case cases[] = {
        { "menu closed", false, std::nullopt, false },
        { "menu open", true, std::nullopt, true },
        { "menu closed again, the screen raised", false, platform::Rect(0, -40, 375, 667), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rider opens the menu with the title bar's menu button, or closes it on the strip of
        // the screen it leaves showing.
        if (c.menuShowing != panel->showingMenu) {
            ASSERT_TRUE(tap(c.menuShowing ? static_cast<const platform::View&>(*bar().leftButton()) : *panel->closeButton));
        }
        runPending();
        ASSERT_EQ(panel->showingMenu, c.menuShowing);
        if (c.screenFrame)
            screen->view()->setFrame(*c.screenFrame);
        const auto screenFrame = screen->view()->frame();
        const auto shownAt = onScreen();
        EXPECT_EQ(shownAt.origin.x, c.menuShowing ? Panel::kMenuWidth : 0);
        auto presented = std::make_shared<platform::ViewController>();
        screen->presentViewController(presented, platform::Animated::No);
        auto transitions = std::dynamic_pointer_cast<rider::RQFramePreservingModalTransitioningDelegate>(
            presented->transitioningDelegate().lock());
        ASSERT_EQ(bool(transitions), c.preservesFrame);
        if (transitions) {
            EXPECT_EQ(transitions->frameToPreserve(), std::optional(panelFrame));
        }

        screen->dismissViewControllerAnimated(platform::Animated::Yes);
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
    controller->setCenterCoordinate(platform::Coordinate2D { 10, 10 });

    clock().advance(1s);
    runPending();

    EXPECT_NEAR(controller->centerCoordinate().latitude, 10, 1e-9);
    EXPECT_NEAR(controller->centerCoordinate().longitude, 10, 1e-9);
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

    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.sinceRequest.count()));
        loadedScreen();
        // A pickup away from the device, so that showing it again is no recentring.
        screen->setPickupLocation(rider::RQLocation::create(platform::Coordinate2D { 52.45, 13.20 }, std::string("manual")));
        ping(c.from);
        // Past the accepted driver's re-centring 0.3 s later.
        clock().advance(1s);
        runPending();
        const auto destination = rider::RQLocation::create(platform::Coordinate2D { 52.40, 13.10 }, std::string("manual"));
        screen->tripRequestInfo()->setDestinationLocation(destination);
        const auto now = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(platform::Clock::current().secondsSince1970())));
        screen->tripRequestInfo()->setLastRequestDate(now - c.sinceRequest);
        const auto& controller = screen->requestMapView()->mapController();
        controller->setCenterCoordinate(platform::Coordinate2D { 10, 10 });

        ping("looking");
        clock().advance(1s);
        runPending();

        EXPECT_EQ(screen->tripRequestInfo()->destinationLocation() == destination, c.keepsDestination);
        const auto centre = controller->centerCoordinate();
        EXPECT_EQ(std::abs(centre.latitude - device.latitude) < 1e-6 && std::abs(centre.longitude - device.longitude) < 1e-6,
            c.recentres);
    }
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
        std::shared_ptr<platform::ViewController> offer;
        rider::RQPushNotificationsSeam::shared().registrationForRemoteNotificationsAttempted = [&] { return c.attempted; };
        rider::RQRequestScreenSeam::shared().makePushNotificationSignUpViewController = [&] {
            offer = std::make_shared<platform::ViewController>();
            return offer;
        };

        platform::NotificationCenter::defaultCenter().post(platform::Notification("RQLinkCardDidCompleteNotification"));
        runPending();

        EXPECT_EQ(offer != nullptr, c.offered);
        EXPECT_EQ(screen->presentedViewController() != nullptr, c.offered);
        screen->dismissViewControllerAnimated(platform::Animated::No);
        runPending();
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
    screen->showPendingModal();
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
    screen->showPendingModal();
    clock().advance(1s);
    runPending();
    EXPECT_EQ(screen->presentedViewController(), receipt);

    // Taken off the screen by another hand, it comes back at the next ping.
    screen->dismissViewControllerAnimated(platform::Animated::No);
    ping("looking-rating");
    screen->showPendingModal();
    clock().advance(1s);
    runPending();
    receipt = std::dynamic_pointer_cast<rider::RQReceiptViewController>(screen->presentedViewController());
    ASSERT_TRUE(receipt);

    // Closing it dismisses it; a rating of that trip under way brings no second one.
    LocalHttpServer service;
    service.setDefault(LocalHttpServer::Answer::json(200, R"({"messageType":"Error","description":"Not now"})"));
    rider::RQBaseURL::sharedInstance()->setBaseURL(service.baseUrl());
    auto server = rider::RQDispatchServer::create();
    server->setDelaySuspendForPingSource([] { return false; });
    rider::RQServiceRider::sharedInstance()->setDispatchServer(server);
    rider::RQTripRating rating;
    rating.tripId = *receipt->trip()->tripId();
    rating.rating = 5;
    rider::RQTripRatingSender::sharedInstance()->submit(rating);
    receipt->closeModalViewController();
    clock().advance(1s);
    runPending();
    EXPECT_FALSE(screen->presentedViewController());
    ping("looking-rating");
    screen->showPendingModal();
    clock().advance(1s);
    runPending();
    EXPECT_FALSE(screen->presentedViewController());
    // Nor once the service has refused it: it is kept to go again.
    ASSERT_TRUE(runUntil([] { return rider::RQLogs::shortLogs().find("not taken (Not now)") != std::string::npos; }));
    ping("looking-rating");
    screen->showPendingModal();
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
    screen->showPendingModal();
    ping("dispatching");
    clock().advance(1s);
    runPending();
    EXPECT_FALSE(screen->presentedViewController());
}

} // namespace
} // namespace tavo::test
