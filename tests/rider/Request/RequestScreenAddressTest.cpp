// The request screen's address fields: a tap opens the location search for the pickup or the
// destination with what the field shows, and a place chosen there becomes the pickup or the
// destination unless it is the other end of the ride, asking first before a ride's destination
// changes.

#include "PlaceSearchTestSupport.h"
#include "RequestScreenMapFixture.h"
#include "TappableConfirmStep.h"

#include "rider/Analytics/RQAnalytics.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Location/RQLocationSearch.h"
#include "rider/Map/RQLocationSearchViewController.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQFakePingControllerProtocol.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Request/RQAddressCell.h"
#include "rider/Request/RQAddressControl.h"
#include "rider/Request/RQAddressEntryView.h"
#include "rider/Request/RQAddressOverlayView.h"
#include "rider/Request/RQDestinationTutorialView.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQCoachMarkCutoutView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQUserDefaultsRiderSeam.h"
#include "support/LocalHttpServer.h"
#include "support/Snapshots.h"
#include "support/Taps.h"
#include "support/ViewTexts.h"

#include "platform/ui/Screen.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

#include <functional>
#include <map>

namespace tavo::test {
namespace {

using platform::Coordinate2D;
using rider::RQLocationSearchViewController;

// The service, as far as these tests need it: every message is accepted with a plain "OK" (a
// destination changed during a ride goes to the server).
class AcceptingDispatch final : public rider::RQFakePingControllerProtocol {
public:
    bool didHandleFakePingWithDelegate(const std::weak_ptr<rider::RQPingResponseDelegate>&, bool, const platform::Json&,
        const platform::HttpHeaders&, const std::optional<rider::RQDispatchLocation>&, const std::optional<std::string>&,
        rider::RQDispatchBlock cleanup, rider::RQDispatchBlock success, rider::RQDispatchBlock) override
    {
        platform::dispatchAsyncMain([cleanup, success] {
            rider::RQDispatchResponse response;
            response.json = std::make_shared<const platform::Json>(platform::Json { { "messageType", "OK" } });
            response.statusCode = 200;
            if (success)
                success(response);
            if (cleanup)
                cleanup(response);
        });
        return true;
    }
};

class RequestScreenAddressTest : public RequestScreenMapFixture {
protected:
    void SetUp() override
    {
        RequestScreenMapFixture::SetUp();
        dispatch = rider::RQDispatchServer::create();
        dispatch->setFakePingController(accepting);
        rider::RQServiceRider::sharedInstance()->setDispatchServer(dispatch);
        // The rider's own settings, which the ride's states keep.
        keepRiderSettings();
        if (usesNewAddressEntry()) {
            auto answer = recorded("looking.json");
            answer["appConfig"]["useNewAddressEntry"] = true;
            ping(answer);
        }
        load();
        window = platform::Window::create(platform::Rect(0, 0, 375, 667));
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        runPending();
        // The service answers from here on: the searches' places, and plain "OK" to the rest.
        places.setDefault(LocalHttpServer::Answer::json(200, R"({"ok":true})"));
        rider::RQBaseURL::sharedInstance()->setBaseURL(places.baseUrl());
    }
    void TearDown() override
    {
        for (const auto& alert : std::vector(rider::RQAlertController::activeAlertControllers().begin(),
                 rider::RQAlertController::activeAlertControllers().end()))
            alert->dismiss();
        clock().advance(5s);
        runPending();
        window.reset();
        rider::RQServiceRider::sharedInstance()->setDispatchServer(nullptr);
        dispatch.reset();
        RequestScreenMapFixture::TearDown();
    }

    std::shared_ptr<AcceptingDispatch> accepting { std::make_shared<AcceptingDispatch>() };
    std::shared_ptr<rider::RQDispatchServer> dispatch;
    LocalHttpServer places;

    // The address entry in the overlay's place, chosen for the run before the screen is made.
    virtual bool usesNewAddressEntry() const { return false; }

    // The screen laid out for the rider's state of that recorded answer, as the root container
    // lays it out after a ping.
    void layOut(const std::string& answer) { layOutAnswer(recorded(answer)); }
    void layOutAnswer(const platform::Json& answer)
    {
        ping(answer);
        screen->layoutForState(true);
        screen->didUpdateModelWithPing();
        clock().advance(2s);
        runPending();
    }

    // The screen made anew for a rider whose device has not found where it is: the coach mark
    // asking where the rider is lies over it, pointing at the pickup field; none when it does not.
    std::shared_ptr<rider::RQCoachMarkCutoutView> loadWithoutALocation()
    {
        rider::RQUserLocation::sharedInstance()->setFakeLocation(std::nullopt);
        load();
        window->setRootViewController(screen);
        runPending();
        clock().advance(1s); // It fades in.
        runPending();
        for (const auto& view : screen->view()->subviews()) {
            if (auto mark = std::dynamic_pointer_cast<rider::RQCoachMarkCutoutView>(view))
                return mark;
        }
        return nullptr;
    }
    // The pickup field as the screen shows it, in the entry or in the overlay.
    std::shared_ptr<platform::View> pickupField() const
    {
        if (const auto& entry = screen->addressEntryViewController())
            return entry->pickupAddressControl();
        return screen->addressOverlayView()->pickupAddressCell();
    }
    // The rider reads the coach mark, taps it away beside the field it points at, and then taps
    // the field, which opens the pickup search.
    // On a phone of `size`.
    void tapTheCoachMarkAwayAndThenThePickup(platform::Size size = platform::Screen::kSize375x667)
    {
        // The phone is the standard one again for the tests after this one, however it ends.
        struct Phone {
            platform::Size before = platform::Screen::main().size();
            ~Phone() { platform::Screen::main().setSize(before); }
        } phone;
        platform::Screen::main().setSize(size);
        window->setFrame(platform::Rect({ 0, 0 }, size));
        auto mark = loadWithoutALocation();
        ASSERT_TRUE(mark);
        // Drawn first: the drawing lays the screen out for the phone it is now on.
        expectLooksLike(*platform::Renderer::renderView(*window), snapshotsBeside(__FILE__),
            std::string("no_location_coach_mark_") + (usesNewAddressEntry() ? "entry" : "overlay") + "_"
                + std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height)) + ".png");
        EXPECT_EQ(read(*mark), "WHERE ARE YOU?, Set your pickup location by moving the map.");
        ASSERT_TRUE(tap(*mark->headerLabel()));
        clock().advance(1s);
        runPending();
        EXPECT_FALSE(mark->superview());
        tapPickupFieldToSearch();
    }
    // The pickup field shows through the coach mark's hole, and the rider's tap on it reaches it:
    // the pickup search opens and the coach mark goes.
    void tapThePickupThroughTheCoachMark()
    {
        auto mark = loadWithoutALocation();
        ASSERT_TRUE(mark);
        tapPickupFieldToSearch();
        EXPECT_FALSE(mark->superview());
    }
    void tapPickupFieldToSearch()
    {
        ASSERT_TRUE(tap(*pickupField()));
        clock().advance(1s);
        runPending();
        auto search = presentedSearch();
        ASSERT_TRUE(search);
        EXPECT_EQ(search->searchMode(), 0);
    }

    // The rider taps the pickup callout (SET PICKUP LOCATION) once the map has come to rest: the
    // confirm step comes up, with the destination field.
    void tapCallout()
    {
        settleMap();
        ASSERT_TRUE(tap(*screen->pickupCalloutView()));
        clock().advance(2s);
        runPending();
        ASSERT_TRUE(screen->isConfirmingRequest());
    }
    // The looking answer, for the address entry where the run uses it, changed by `change`.
    platform::Json lookingAnswer(const std::function<void(platform::Json&)>& change) const
    {
        auto answer = recorded("looking.json");
        answer["appConfig"]["useNewAddressEntry"] = usesNewAddressEntry();
        change(answer);
        return answer;
    }
    // The chosen product needs a destination, and the rider, on the confirm step without one,
    // taps its REQUEST: the screen points at the destination field instead of requesting.
    void tapRequestWithoutTheRequiredDestination()
    {
        ping(lookingAnswer([](platform::Json& answer) { answer["city"]["vehicleViews"]["8"]["destinationEntry"] = "requiredNotEditable"; }));
        rider::RQRequestScreenSeam::shared().makeConfirmViewController = [this] {
            confirm = std::make_shared<TappableConfirmStep>();
            return std::static_pointer_cast<rider::RQRequestScreenConfirmContent>(confirm);
        };
        ASSERT_NO_FATAL_FAILURE(tapCallout());
        ASSERT_TRUE(confirm);
        // The tutorial pointing at the destination field lies over the step the first time: the
        // rider taps it away, beside the field.
        for (const auto& view : std::vector(screen->view()->subviews())) {
            if (auto tutorial = std::dynamic_pointer_cast<rider::RQDestinationTutorialView>(view)) {
                ASSERT_TRUE(tapAt(kOnTheMap, tutorial.get()));
                clock().advance(1s);
                runPending();
                ASSERT_FALSE(tutorial->superview());
            }
        }
        ASSERT_TRUE(tap(confirm->requestButton()));
        clock().advance(1s);
        runPending();
        ASSERT_TRUE(screen->isConfirmingRequest());
        EXPECT_EQ(screen->dispatchOverlayView(), nullptr);
    }

    std::shared_ptr<RQLocationSearchViewController> presentedSearch() const
    {
        return std::dynamic_pointer_cast<RQLocationSearchViewController>(screen->presentedViewController());
    }
    // The rider taps the pickup (or the destination) field; the search screen comes up. While
    // looking the destination field shows only on the confirm step: the rider gets there first.
    std::shared_ptr<RQLocationSearchViewController> openSearch(bool pickup)
    {
        if (!pickup && screen->status() == rider::RQRequestViewController::kStatusLooking && !screen->isConfirmingRequest())
            tapCallout();
        std::shared_ptr<platform::View> field;
        if (const auto& entry = screen->addressEntryViewController())
            field = pickup ? entry->pickupAddressControl() : entry->dropoffAddressControl();
        else
            field = pickup ? screen->addressOverlayView()->pickupAddressCell() : screen->addressOverlayView()->dropoffAddressCell();
        EXPECT_TRUE(tap(*field));
        clock().advance(1s);
        runPending();
        auto search = presentedSearch();
        EXPECT_TRUE(search);
        return search;
    }
    // The rider types the place's name into the search and taps its row.
    void choose(RQLocationSearchViewController& search, const SearchedPlace& place)
    {
        ASSERT_TRUE(searchAndTapPlace(places, search, place, clock(), [this](const std::function<bool()>& done) { return runUntil(done); }));
        clock().advance(1s);
        runPending();
    }
    // The rider backs out of the search with its CANCEL.
    void cancelSearch(RQLocationSearchViewController& search)
    {
        ASSERT_TRUE(tap(*search.titleBar()->rightButton()));
        runPending();
    }
    // The rider takes the destination the field shows away with the cross beside it (while
    // looking, on the confirm step, where the field shows); on a trip, after saying yes.
    void clearDestination()
    {
        if (!screen->tripRequestInfo()->destinationLocation())
            return;
        if (screen->status() == rider::RQRequestViewController::kStatusLooking && !screen->isConfirmingRequest()) {
            ASSERT_NO_FATAL_FAILURE(tapCallout());
        }
        ASSERT_TRUE(tap(*screen->addressOverlayView()->dropoffAddressCell()->accessoryButton()));
        clock().advance(1s);
        runPending();
        if (screen->status() == rider::RQRequestViewController::kStatusOnTrip) {
            EXPECT_TRUE(alertSays("remove_destination_title")) << testing::PrintToString(alerts());
            tapAlertButton("ok");
        }
        ASSERT_FALSE(screen->tripRequestInfo()->destinationLocation());
    }
    bool searchClosed()
    {
        clock().advance(1s);
        runPending();
        return !screen->presentedViewController();
    }

    // The texts of every alert on screen, one list per alert.
    static std::vector<std::vector<std::string>> alerts()
    {
        std::vector<std::vector<std::string>> all;
        for (const auto& alert : rider::RQAlertController::activeAlertControllers()) {
            if (!alert->isDismissing())
                all.push_back(labelTexts(*alert->alertView()));
        }
        return all;
    }
    // One alert on screen, with that text (a title shows upper-cased).
    static bool alertSays(const std::string& key)
    {
        const auto all = alerts();
        const auto text = rider::localized(key);
        return all.size() == 1
            && (std::ranges::count(all.front(), text) + std::ranges::count(all.front(), platform::Locale::current().uppercaseString(text)))
            == 1;
    }
    void tapAlertButton(const std::string& key)
    {
        clock().advance(1s);
        runPending();
        ASSERT_EQ(rider::RQAlertController::activeAlertControllers().size(), 1u);
        auto alert = *rider::RQAlertController::activeAlertControllers().begin();
        const auto title = platform::Locale::current().uppercaseString(rider::localized(key));
        for (int i = 0; i < alert->collectionView()->numberOfItemsInSection(0); ++i) {
            auto cell = alert->collectionView()->cellForItem({ 0, i });
            if (cell && !labelTexts(*cell).empty() && labelTexts(*cell).front() == title) {
                ASSERT_TRUE(tap(*cell));
                clock().advance(1s);
                runPending();
                return;
            }
        }
        ADD_FAILURE() << "no alert button " << title << " in " << testing::PrintToString(alerts());
    }

    std::shared_ptr<platform::Window> window;
    // The confirm step with its REQUEST button, once the rider has brought one up.
    std::shared_ptr<TappableConfirmStep> confirm;
};

// A destination closer than 20 metres to the pickup is the pickup: refused with an alert, the
// search left open; on a trip, or without a pickup, nothing is measured.
TEST_F(RequestScreenAddressTest, ADestinationWithin20MetresOfThePickupIsRefused)
{
    struct Case {
        const char* name;
        const char* answer;
        bool withPickup;
        double metres;
        bool refused;
    };
    const Case cases[] = {
        { "19 metres", "looking.json", true, 19, true },
        { "19.99 metres", "looking.json", true, 19.99, true },
        { "20 metres", "looking.json", true, 20, false },
        { "on a trip", "on-trip.json", true, 19, false },
        { "without a pickup", "dispatching.json", false, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.withPickup) {
            // The rider's device has not found where it is: the screen has no pickup of its own
            // while the service dispatches the ride.
            auto mark = loadWithoutALocation();
            ASSERT_TRUE(mark);
            ASSERT_TRUE(tap(*mark->headerLabel()));
            clock().advance(1s);
            runPending();
        }
        // No destination yet: none from the service, and one the rider chose before goes with
        // the cross beside it.
        auto answer = recorded(c.answer);
        if (answer.contains("trip"))
            answer["trip"].erase("destination");
        layOutAnswer(answer);
        clearDestination();
        auto search = openSearch(false);
        ASSERT_TRUE(search);
        const auto pickup = screen->pickupLocation();
        ASSERT_EQ(pickup != nullptr, c.withPickup);
        const SearchedPlace place { "Brandenburger Tor", north(pickup ? pickup->locationCoordinate2D() : kDevice, c.metres), std::nullopt };
        choose(*search, place);
        if (c.refused) {
            EXPECT_TRUE(alertSays("same_destination_as_pickup_error")) << testing::PrintToString(alerts());
            EXPECT_TRUE(alertSays("same_destination_as_pickup_error_title")) << testing::PrintToString(alerts());
            EXPECT_FALSE(screen->tripRequestInfo()->destinationLocation());
            EXPECT_EQ(presentedSearch(), search) << "the search stays open";
            tapAlertButton("ok");
            cancelSearch(*search);
        } else {
            EXPECT_TRUE(alerts().empty()) << testing::PrintToString(alerts());
            EXPECT_TRUE(isSearchedPlace(screen->tripRequestInfo()->destinationLocation(), place));
        }
        EXPECT_TRUE(searchClosed());
        layOut("looking.json");
    }
}

// A pickup closer than 20 metres to the destination is refused the same way, and nothing else
// happens: no pickup, no report.
TEST_F(RequestScreenAddressTest, APickupWithin20MetresOfTheDestinationIsRefused)
{
    for (const double metres : { 19.0, 20.0 }) {
        SCOPED_TRACE(metres);
        const Coordinate2D destination { 52.5163, 13.3777 };
        // The rider has chosen the Reichstag as the destination.
        auto destinationSearch = openSearch(false);
        ASSERT_TRUE(destinationSearch);
        choose(*destinationSearch, SearchedPlace { "Reichstag", destination, std::nullopt });
        ASSERT_TRUE(searchClosed());
        const auto before = screen->pickupLocation();
        delegate->reports.clear();
        auto search = openSearch(true);
        ASSERT_TRUE(search);
        const SearchedPlace place { "Brandenburger Tor", north(destination, metres), std::nullopt };
        choose(*search, place);
        if (metres < 20) {
            EXPECT_TRUE(alertSays("same_pickup_as_destination_error")) << testing::PrintToString(alerts());
            EXPECT_EQ(screen->pickupLocation(), before);
            EXPECT_TRUE(delegate->reports.empty());
            EXPECT_EQ(presentedSearch(), search);
            tapAlertButton("ok");
            cancelSearch(*search);
        } else {
            EXPECT_TRUE(alerts().empty());
            EXPECT_TRUE(isSearchedPlace(screen->pickupLocation(), place));
        }
        EXPECT_TRUE(searchClosed());
    }
}

// The place becomes the pickup, shown in the overlay, reported with the reason its kind of result
// gives (a place the service looked up is an address search, a remembered one none), and the
// search area moves with it.
TEST_F(RequestScreenAddressTest, AChosenPickupIsReportedWithTheReasonOfItsResultType)
{
    struct Case {
        std::optional<std::string> serviceType;
        std::optional<std::string> reason;
    };
    const Case cases[] = {
        { "backfill", std::nullopt },
        { "cache", std::nullopt },
        { std::nullopt, "addressSearch" },
    };
    double latitude = 52.55;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serviceType.value_or("(none)"));
        delegate->reports.clear();
        auto search = openSearch(true);
        ASSERT_TRUE(search);
        latitude += 0.05; // Each time more than 1600 metres on.
        const SearchedPlace place { "Brandenburger Tor", { latitude, 13.40 }, c.serviceType };
        choose(*search, place);
        ASSERT_EQ(delegate->reports.size(), 1u);
        EXPECT_EQ(delegate->reports.back().reason, c.reason);
        EXPECT_TRUE(isSearchedPlace(delegate->reports.back().location, place));
        EXPECT_EQ(screen->pickupLocation(), delegate->reports.back().location);
        EXPECT_EQ(screen->addressOverlayView()->pickupLocation(), delegate->reports.back().location);
        EXPECT_EQ(read(*screen->addressOverlayView()->pickupAddressCell()->addressLabel()), "Brandenburger Tor");
        EXPECT_FALSE(map().isUserTrackingEnabled());
        const auto area = std::dynamic_pointer_cast<rider::RQLocationSearch>(screen->tripRequestInfo()->locationSearch());
        ASSERT_TRUE(area);
        EXPECT_EQ(area->coordinate(), place.at);
        EXPECT_TRUE(searchClosed());
    }
}

// A new destination during a ride that already has one is asked about; while looking, or without
// a destination, it is taken at once. Cancel keeps the old one and the search open.
TEST_F(RequestScreenAddressTest, ChangingARidesDestinationAsksFirst)
{
    struct Case {
        const char* answer;
        bool withDestination;
        bool asks;
    };
    const Case cases[] = {
        { "looking.json", true, false },
        { "dispatching.json", false, false },
        { "dispatching.json", true, true },
        { "waiting-accepted.json", true, true },
        { "on-trip.json", true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + (c.withDestination ? " with a destination" : ""));
        // The ride's destination as the service has it, or none.
        auto answer = recorded(c.answer);
        if (!c.withDestination && answer.contains("trip"))
            answer["trip"].erase("destination");
        layOutAnswer(answer);
        if (c.withDestination && !screen->tripRequestInfo()->destinationLocation()) {
            // The rider has chosen the Reichstag.
            auto first = openSearch(false);
            ASSERT_TRUE(first);
            choose(*first, SearchedPlace { "Reichstag", { 52.5163, 13.3777 }, std::nullopt });
        }
        if (!c.withDestination)
            clearDestination(); // The one the rider chose before.
        const auto old = screen->tripRequestInfo()->destinationLocation();
        ASSERT_EQ(old != nullptr, c.withDestination);
        const SearchedPlace place { "Checkpoint Charlie", { 52.5075, 13.3903 }, std::nullopt };
        for (const char* answer : { "cancel", "ok" }) {
            if (!c.asks && std::string(answer) == "cancel")
                continue;
            auto search = openSearch(false);
            ASSERT_TRUE(search);
            choose(*search, place);
            if (!c.asks) {
                EXPECT_TRUE(alerts().empty());
                EXPECT_TRUE(isSearchedPlace(screen->tripRequestInfo()->destinationLocation(), place));
                EXPECT_TRUE(searchClosed());
                continue;
            }
            EXPECT_TRUE(alertSays("change_destination_title")) << testing::PrintToString(alerts());
            EXPECT_TRUE(alertSays("change_destination_message"));
            EXPECT_EQ(screen->tripRequestInfo()->destinationLocation(), old);
            tapAlertButton(answer);
            if (std::string(answer) == "cancel") {
                EXPECT_EQ(screen->tripRequestInfo()->destinationLocation(), old);
                EXPECT_EQ(presentedSearch(), search) << "the rider may pick another place";
                cancelSearch(*search);
            } else {
                EXPECT_TRUE(isSearchedPlace(screen->tripRequestInfo()->destinationLocation(), place));
            }
            EXPECT_TRUE(searchClosed());
        }
        layOut("looking.json");
    }
}

// The search starts from what the field shows, for the screen's state, and the endpoint family of
// the configuration; a product that requires a destination says so in the search field.
TEST_F(RequestScreenAddressTest, TheSearchStartsFromTheFieldTheStateAndTheConfiguration)
{
    for (const int endpoint : { 1, 0, 2 }) {
        SCOPED_TRACE(endpoint);
        rider::RQSharedAppConfigRider()->setLocationSearchEndpoint(endpoint);
        rider::RQSharedAnalyticsRider()->setLastUserAction("");
        auto search = openSearch(true);
        ASSERT_TRUE(search);
        EXPECT_EQ(search->searchMode(), 0);
        EXPECT_EQ(search->tripStatus(), "looking");
        EXPECT_EQ(search->openReason(), 0);
        EXPECT_EQ(rider::RQSharedAnalyticsRider()->lastUserAction(), "search_pickup_open_map");
        const auto area = std::dynamic_pointer_cast<rider::RQLocationSearch>(screen->tripRequestInfo()->locationSearch());
        ASSERT_TRUE(area);
        EXPECT_EQ(search->locationSearch(), area);
        EXPECT_EQ(area->endpoint(), endpoint == 1 ? 1 : 0);
        cancelSearch(*search);
        EXPECT_TRUE(searchClosed());
    }

    // The destination field: its place is the query, the placeholder says a destination is needed.
    auto answer = recorded("looking.json");
    answer["city"]["vehicleViews"]["8"]["destinationEntry"] = "requiredNotEditable";
    ping(answer);
    // The rider has chosen the Reichstag.
    auto first = openSearch(false);
    ASSERT_TRUE(first);
    choose(*first, SearchedPlace { "Reichstag", { 52.5163, 13.3777 }, std::nullopt });
    ASSERT_TRUE(searchClosed());
    rider::RQSharedAnalyticsRider()->setLastUserAction("");
    auto search = openSearch(false);
    ASSERT_TRUE(search);
    EXPECT_EQ(search->searchMode(), 1);
    EXPECT_EQ(search->searchFieldPlaceholderText(), rider::localized("destination_required"));
    EXPECT_EQ(search->searchField()->text(), "Reichstag");
    EXPECT_EQ(rider::RQSharedAnalyticsRider()->lastUserAction(), "search_dropoff_open_map");
    cancelSearch(*search);
    EXPECT_TRUE(searchClosed());

    // An optional destination leaves the field's own placeholder.
    ping(recorded("looking.json"));
    search = openSearch(false);
    ASSERT_TRUE(search);
    EXPECT_NE(search->searchFieldPlaceholderText(), rider::localized("destination_required"));
}

// Each opening of a search is logged with the page, how it was opened and the ride's state.
TEST_F(RequestScreenAddressTest, OpeningASearchIsLogged)
{
    LocalHttpServer collector;
    collector.setDefault(LocalHttpServer::Answer::json(200, R"({"ok":true})"));
    rider::RQBaseURL::sharedInstance()->setBaseURL(collector.baseUrl());
    const auto logged = [&] {
        std::vector<std::string> parameters;
        for (const auto& request : collector.requests()) {
            auto body = platform::Json::parse(request.body, nullptr, false);
            if (request.path == rider::kRQAnalyticsLegacyEventPath && body.value("eventName", "") == "LocationOpen") {
                const auto& own = body["parameters"];
                parameters.push_back(own.value("page", "") + " " + own.value("reason", "") + " " + own.value("sourceApplication", ""));
            }
        }
        return parameters;
    };
    // The events go out on a queue of their own.
    const auto opened = [&](std::size_t count) {
        EXPECT_TRUE(runUntil([&] { return logged().size() >= count; }));
        return logged();
    };
    auto search = openSearch(true);
    ASSERT_TRUE(search);
    cancelSearch(*search);
    EXPECT_TRUE(searchClosed());
    EXPECT_EQ(opened(1), (std::vector<std::string> { "pickup map looking" }));
    layOut("dispatching.json");
    openSearch(false);
    EXPECT_EQ(opened(2), (std::vector<std::string> { "pickup map looking", "dropoff map dispatching" }));
}

// Opening the destination search puts the destination field back to its default look: the red
// the screen gave it when the rider requested without the destination the product needs goes.
TEST_F(RequestScreenAddressTest, OpeningTheDestinationSearchResetsTheDestinationField)
{
    ASSERT_NO_FATAL_FAILURE(tapRequestWithoutTheRequiredDestination());
    const auto& label = *screen->addressOverlayView()->dropoffAddressCell()->addressLabel();
    EXPECT_EQ(read(label), rider::localized("destination_required"));
    EXPECT_EQ(label.textColor(), rider::RQColor::redColor());
    auto search = openSearch(false);
    ASSERT_TRUE(search);
    EXPECT_NE(label.textColor(), rider::RQColor::redColor());
    cancelSearch(*search);
    EXPECT_TRUE(searchClosed());
    EXPECT_EQ(read(label), rider::localized("destination_required"));
    EXPECT_NE(label.textColor(), rider::RQColor::redColor());
}

TEST_F(RequestScreenAddressTest, TheNoLocationCoachMarkIsTappedAwayAndThePickupThenTapped)
{
    tapTheCoachMarkAwayAndThenThePickup();
}

TEST_F(RequestScreenAddressTest, TheNoLocationCoachMarkIsTappedAwayOnASmallPhone)
{
    tapTheCoachMarkAwayAndThenThePickup(platform::Screen::kSize320x568);
}

TEST_F(RequestScreenAddressTest, ThePickupIsTappedThroughTheNoLocationCoachMark)
{
    tapThePickupThroughTheCoachMark();
}

class RequestScreenAddressEntryTest : public RequestScreenAddressTest {
protected:
    bool usesNewAddressEntry() const override { return true; }
};

TEST_F(RequestScreenAddressEntryTest, TheNoLocationCoachMarkIsTappedAwayAndTheEntryThenTapped)
{
    tapTheCoachMarkAwayAndThenThePickup();
}

TEST_F(RequestScreenAddressEntryTest, TheNoLocationCoachMarkIsTappedAwayFromTheEntryOnASmallPhone)
{
    tapTheCoachMarkAwayAndThenThePickup(platform::Screen::kSize320x568);
}

TEST_F(RequestScreenAddressEntryTest, TheEntrysPickupIsTappedThroughTheNoLocationCoachMark)
{
    tapThePickupThroughTheCoachMark();
}

// With the address entry, the search starts from what its fields show, and opening the destination
// search takes the destination field out of the state the screen put it in (red when the rider
// requested without the destination the product needs) and back to its own placeholder (from the
// prompt a product's new confirmation gives it).
TEST_F(RequestScreenAddressEntryTest, TheSearchStartsFromTheEntrysFieldsAndResetsTheDestinationField)
{
    const auto& entry = screen->addressEntryViewController();
    ASSERT_TRUE(entry);
    // The rider has chosen Alexanderplatz as the pickup.
    auto search = openSearch(true);
    ASSERT_TRUE(search);
    choose(*search, SearchedPlace { "Alexanderplatz", { 52.5219, 13.4132 }, std::nullopt });
    ASSERT_TRUE(searchClosed());
    search = openSearch(true);
    ASSERT_TRUE(search);
    EXPECT_EQ(search->searchField()->text(), "Alexanderplatz");
    cancelSearch(*search);
    EXPECT_TRUE(searchClosed());

    const auto& field = *entry->dropoffAddressControl();
    ASSERT_NO_FATAL_FAILURE(tapRequestWithoutTheRequiredDestination());
    EXPECT_EQ(field.displayState(), 2);
    search = openSearch(false);
    ASSERT_TRUE(search);
    EXPECT_EQ(search->searchMode(), 1);
    EXPECT_EQ(field.displayState(), 0);
    cancelSearch(*search);
    EXPECT_TRUE(searchClosed());
    cancelConfirmation();

    // A product with the new confirmation: its confirm step prompts for a destination.
    ping(lookingAnswer([](platform::Json& answer) { answer["city"]["vehicleViews"]["8"]["confirmationType"] = "FareEstimateTagline"; }));
    ASSERT_NO_FATAL_FAILURE(tapCallout());
    const auto prompt = rider::localized("destination_prompt-3");
    EXPECT_EQ(read(*field.addressLabel()), prompt);
    search = openSearch(false);
    ASSERT_TRUE(search);
    cancelSearch(*search);
    EXPECT_TRUE(searchClosed());
    EXPECT_NE(read(*field.addressLabel()), prompt);
    EXPECT_EQ(read(*field.addressLabel()), field.addressPlaceholderText());
}

} // namespace
} // namespace tavo::test
