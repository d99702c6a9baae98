/*
 * Checks which named event each rider analytics operation sends and with which parameters. An
 * operation is called on the shared instance, the collector receives the posted body, and the test
 * compares the event name and the dumped parameters as text, so the order of the keys counts as
 * well as their values. Operations that lack something their event needs are tested by sending a
 * marker behind them. Two further tests cover events put together from more state: the vehicle
 * request with its list of visited products, and the ride request with the origin of the pickup.
 */
#include "AnalyticsTestSupport.h"

#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQNearbyVehicleViews.h"

#include <gmock/gmock.h>

#include <functional>
#include <regex>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQAnalyticsParameters;
using rider::RQAnalyticsRider;

// The parameters the caller chose: without the entries every event gets.
std::string ownParameters(RQAnalyticsParameters parameters)
{
    // With no position, session hash or rider uuid set, the altitude is the one common entry an
    // event gets. A test that sets one of those would see further entries here. The object is a
    // copy, so the caller's body keeps its altitude.
    parameters.erase("locationAltitude");
    return parameters.dump();
}

class RQAnalyticsRiderTest : public AnalyticsTest {
protected:
    // Sends one event and reads it back: its name and its own parameters, with the GUID the
    // operation returned written as "GUID".
    std::pair<std::string, std::string> sent(const std::function<std::optional<std::string>(RQAnalyticsRider&)>& send)
    {
        // The GUID is new with each call and cannot stand in an expected text. An operation that
        // returns none keeps its parameters as sent, which is how the "g" handed to the sign-in
        // response is compared literally.
        const auto guid = send(*analytics());
        const auto body = lastBody(++m_sent);
        std::string parameters = ownParameters(body["parameters"]);
        if (guid)
            parameters = std::regex_replace(parameters, std::regex(*guid), "GUID");
        return { body["eventName"].get<std::string>(), parameters };
    }

private:
    // Number of events sent by this test so far. It goes up by one per call of sent, so an
    // operation that sends nothing, or sends two events, must not go through sent, and neither may
    // events be sent beside it beforehand.
    std::size_t m_sent { 0 };
};

// One row of the table: parameters is the exact dump expected, with the common entry removed and a
// returned GUID written as "GUID".
struct NamedEvent {
    const char* label;
    std::function<std::optional<std::string>(RQAnalyticsRider&)> send;
    const char* eventName;
    const char* parameters;
};

// The result of a row whose operation returns no GUID. It gives those lambdas the return type that
// NamedEvent::send expects, and sent then skips the replacement.
std::optional<std::string> none()
{
    return std::nullopt;
}

TEST_F(RQAnalyticsRiderTest, EachOperationSendsItsEventWithItsParameters)
{
    // Has no subtitle on purpose: the selection events below must carry an empty addressSubtitle
    // rather than leave the key out.
    rider::RQAnalyticsSearchResult cached { "cache", 41.5, -87.5, "Home", std::nullopt };
    // The rows run in order on one instance, so state such as the seen pages carries over from row
    // to row. Several rows pin conversions: the flags of the sign-up cancel arrive as 1 and 0, two
    // card scans as 2.0, the module and page of a message as text, and a missing multiplier as
    // null. A reason code with no known meaning becomes "unknown" for the sign-out, while the
    // location selection drops the key.
    const NamedEvent events[] = {
        { "session start", [](auto& a) { a.trackSessionStart(); return none(); }, "SessionStart", "{}" },
        { "session length", [](auto& a) { a.logSessionLength(12.5); return none(); }, "SessionLength", R"({"length":12.5})" },
        { "sign-in request", [](auto& a) { return std::optional(a.logSignInRequest()); }, "SignInRequest", R"({"requestGuid":"GUID"})" },
        { "sign-in response", [](auto& a) { a.logSignInResponseWithGuid("g", 0.25, 200); return none(); }, "SignInResponse",
            R"({"latency":0.25,"statusCode":200,"requestGuid":"g"})" },
        { "sign-out with an unknown reason", [](auto& a) { a.logSignOutWithReason(static_cast<rider::RQSignOutReason>(9)); return none(); },
            "SignOut", R"({"reason":"unknown"})" },
        { "sign-up page", [](auto& a) { a.trackSeenMagicPage(2); a.trackSeenMagicPage(0); a.trackSeenMagicPage(2);
              // Page 2 was reported twice and page 0 once. The list keeps the order of first sight
              // without repeats, hence [2,0]. The next row has to clear it to start from an empty
              // list.
              a.logSignUpPageViewWithActiveMagicPage(1); return none(); },
            "SignUpPageView", R"({"seenMagicPages":[2,0],"activeMagicPage":1})" },
        { "sign-in page without a page", [](auto& a) { a.clearSeenMagicPages(); a.logSignInPageViewWithActiveMagicPage(std::nullopt); return none(); },
            "SignInPageView", R"({"seenMagicPages":[]})" },
        { "sign-up request", [](auto& a) { return std::optional(a.logSignUpRequestWithCardioAttempts(2, 31)); }, "SignUpRequest",
            R"({"cardIoScans":2.0,"requestGuid":"GUID","duration":31.0})" },
        { "sign-up cancel", [](auto& a) { a.logSignUpCancel(true, false, true, false, false, true, false, false, true); return none(); },
            "SignUpCancel",
            R"({"firstName":1,"lastName":0,"email":1,"password":0,"mobile":0,"cardNumber":1,"cardMonth":0,"cardYear":0,"cardCode":1})" },
        { "push registration failure", [](auto& a) { a.trackPushRegistrationFailure(std::nullopt); return none(); },
            "PushDeviceRegistrationError", R"({"error":"unknown error"})" },
        { "open from push", [](auto& a) { a.trackAppOpenFromPushWithType("surge"); return none(); }, "AppOpenFromPush",
            R"({"pushType":"surge"})" },
        { "rate card", [](auto& a) { a.trackRateCardToggle(false, Json(8)); return none(); }, "RateCardView",
            R"({"vehicleViewId":8,"reason":"off"})" },
        { "pin snap", [](auto& a) { a.logPinSnap(); return none(); }, "NearestCabRequest", R"({"reason":"snappedLocation","method":"cache"})" },
        { "search results", [](auto& a) { a.logDropoffLocationSearchResponseWithResultCount(4); return none(); },
            "ScavengerResultsImpression", R"({"page":4,"reason":"dropoff"})" },
        { "location selection", [cached](auto& a) { a.logPickupLocationSelection(1, 2, 5, cached, "looking"); return none(); },
            "LocationSelect",
            R"({"page":"pickup","statusCode":5,"module":2,"method":"cache","addressLatitude":41.5,"addressLongitude":-87.5,"addressTitle":"Home","addressSubtitle":"","sourceApplication":"looking","reason":"shareETA"})" },
        { "location selection with an unknown reason", [cached](auto& a) { a.logDropoffLocationSelection(7, 0, 0, cached, std::nullopt); return none(); },
            "LocationSelect",
            R"({"page":"dropoff","statusCode":0,"module":0,"method":"cache","addressLatitude":41.5,"addressLongitude":-87.5,"addressTitle":"Home","addressSubtitle":""})" },
        { "destination removed", [](auto& a) { a.trackDestinationRemoved(); return none(); }, "LocationRemove",
            R"({"page":"dropoff","sourceApplication":"confirming","reason":"map"})" },
        { "search opened", [](auto& a) { a.logDestinationLocationSearchDisplayWithReason(2, "on_trip"); return none(); },
            "LocationOpen", R"({"page":"dropoff","reason":"fareQuote","sourceApplication":"on_trip"})" },
        { "surge without multiplier", [](auto& a) { a.logSurgeTimeout(Json(12), Json(8), std::nullopt); return none(); },
            "SurgeTimeout", R"({"fareId":12,"vehicleViewId":8,"multiplier":null})" },
        { "handled link", [](auto& a) { a.logHandleURL("tavo://pickup", std::nullopt); return none(); }, "HandleURL",
            R"({"url":"tavo://pickup","sourceApplication":null})" },
        { "contact by text", [](auto& a) { a.logDriverContactWithMethod(1); return none(); }, "ContactDriver", R"({"method":"sms"})" },
        { "trip cancel", [](auto& a) { return std::optional(a.logCancelTripRequestWithTripState("accepted")); }, "CancelTripRequest",
            R"({"method":"accepted","requestGuid":"GUID"})" },
        { "credits", [](auto& a) { return std::optional(a.logSetUseCreditsRequest(Json(true))); }, "SetUseCreditsRequest",
            R"({"useCredits":true,"requestGuid":"GUID"})" },
        { "message page", [](auto& a) { a.logMessagePageDidChange(Json("m1"), 2, 3); return none(); }, "MessagePageDidChange",
            R"({"messageID":"m1","module":"2","page":"3"})" },
        { "message drawer", [](auto& a) { a.logMessageDrawerDisplay(Json { "a", "b" }, Json { "a" }); return none(); },
            "MessageDrawerDisplay", R"({"messageIDs":["a","b"],"visibleMessageIDs":["a"]})" },
        { "browser", [](auto& a) { a.logModalBrowserPageDidChangeWithURL("https://tavo.example/help"); return none(); },
            "ModalBrowserPageDidChange", R"({"url":"https://tavo.example/help"})" },
        { "share, the given entries win", [](auto& a) {
              // The given reason replaces the one of the share but stays in its place among the
              // keys, and the additional code goes to the end. The entries are passed by pointer,
              // so extra has to live until the call returns.
              RQAnalyticsParameters extra { { "reason", "custom" }, { "code", "X1" } };
              a.logShareMethod(rider::RQShareMethod::SinaWeibo, rider::RQShareReason::ShareYourRide, &extra);
              return none(); },
            "Share", R"({"method":"sina-weibo","reason":"custom","code":"X1"})" },
        { "messaging internals", [](auto& a) { a.logInternalMobileMessagingAnalyticsWithParameters({ { "z", 1 }, { "a", 2 } }); return none(); },
            "MobileMessagingInternalAnalytics", R"({"z":1,"a":2})" },
        { "share ETA error", [](auto& a) { a.logShareMyETAErrorWithStatusCode(500); return none(); }, "ShareMyETAError",
            R"({"statusCode":500})" },
    };
    // The label is printed on a mismatch, since several rows share an event name such as
    // LocationSelect.
    for (const auto& event : events) {
        const auto [name, parameters] = sent(event.send);
        EXPECT_EQ(name, event.eventName) << event.label;
        EXPECT_EQ(parameters, event.parameters) << event.label;
    }
}

TEST_F(RQAnalyticsRiderTest, OperationsMissingWhatTheirEventNeedsSendNothing)
{
    // What is missing in turn: a known contact method (1 is the text message, 2 is none), the trip
    // state, the reason, the method of the search result, and the duration of the ride request.
    // The missing destination in the last one does not matter, because rides are sent without one
    // elsewhere in these tests.
    const std::function<void(RQAnalyticsRider&)> silent[] = {
        [](auto& a) { a.logDriverContactWithMethod(2); },
        [](auto& a) { EXPECT_FALSE(a.logCancelTripRequestWithTripState(std::nullopt).empty()); },
        [](auto& a) { EXPECT_FALSE(a.logNearestCabRequestWithReason(std::nullopt).empty()); },
        [](auto& a) { a.logPickupLocationSelection(0, 1, 1, { std::nullopt, 1, 2, "Work", "Street" }, std::nullopt); },
        [](auto& a) {
            // The operations that return a GUID give one even though nothing is sent, so a caller
            // cannot take a non-empty GUID as proof of an event.
            EXPECT_FALSE(a.logRequestVehicleRequest(Json(8), Json { { "type", "cache" } }, std::nullopt, true, Json(false),
                Json(1.0), std::nullopt, rider::RQPickupPinPositionedBy::Snapped)
                    .empty());
        },
    };
    // Recorded first so that the end of the test can tell whether the suppressed vehicle request
    // has emptied the list of visits.
    analytics()->trackVisitOfVehicleViewId(3);
    for (const auto& send : silent)
        send(*analytics());
    // The marker behind them is the first event to arrive.
    analytics()->logSupportLinkTap();
    // Nothing can be waited for when no event is expected. If one of the operations above had sent
    // something, that body would have come before the marker, and the request count would exceed
    // one.
    EXPECT_EQ(lastBody(1)["eventName"], "SupportLinkTap");
    EXPECT_EQ(collector->requestCount(rider::kRQAnalyticsLegacyEventPath), 1u);
    EXPECT_EQ(analytics()->visitedVehicleViewIds(), std::vector<Json> { 3 });
}

TEST_F(RQAnalyticsRiderTest, TheNearestVehicleRequestReportsTheProductsVisitedAndKeepsTheLast)
{
    // Product 3 gets a nearby vehicle but no surge, product 5 a surge but no nearby vehicle, so
    // each shows one of the two fallback values in the field text.
    const Json city = Json::parse(R"({"vehicleViews": {"3": {"description": "Car"}, "5": {"description": "SUV", "surge": {"multiplier": 1.5}}}})");
    rider::RQSharedCityRider()->updateWithPingResponse(&city);
    const Json nearby = Json::parse(R"({"3": {"minEta": 4}})");
    rider::RQNearbyVehicleViews::sharedInstance()->updateWithPingResponse(&nearby);
    // A repeat directly after the same product is ignored, but a later return counts: 3, 3, 5, 3
    // is kept as 3, 5, 3.
    for (int id : { 3, 3, 5, 3 })
        analytics()->trackVisitOfVehicleViewId(id);
    ASSERT_EQ(analytics()->visitedVehicleViewIds(), (std::vector<Json> { 3, 5, 3 }));

    const auto [name, parameters] = sent([](auto& a) { return std::optional(a.logNearestCabRequestWithReason("openApp")); });
    EXPECT_EQ(name, "NearestCabRequest");
    // Each entry of the field is the product id, its surge multiplier and its eta. Product 3 has
    // no surge and counts as 1, which gives 3:1:4. Product 5 has no nearby vehicle and gets an eta
    // of 0, which gives 5:1.5:0. The closing vehicleViewId is the last product visited.
    EXPECT_EQ(parameters,
        R"({"requestGuid":"GUID","reason":"openApp","vehicleViewIds":[3,5,3],"field":"3:1:4, 5:1.5:0, 3:1:4","vehicleViewId":3})");
    // Sending the request cuts the list down to its last entry, so the next request still knows
    // the current product.
    EXPECT_EQ(analytics()->visitedVehicleViewIds(), std::vector<Json> { 3 });

    // The accessor hands out the list itself, so it can be emptied here. With no visit the
    // vehicleViewId key is left out, while the list and the field stay in the event as empty
    // values.
    analytics()->visitedVehicleViewIds().clear();
    const auto [emptyName, emptyParameters] = sent([](auto& a) { return std::optional(a.logNearestCabRequestWithReason("pickup")); });
    EXPECT_EQ(emptyParameters, R"({"requestGuid":"GUID","reason":"pickup","vehicleViewIds":[],"field":""})");
}

TEST_F(RQAnalyticsRiderTest, TheRideRequestNamesWhereThePickupCameFrom)
{
    struct Case {
        const char* type;
        rider::RQPickupPinPositionedBy pin;
        const char* reason;
        const char* page;
    };
    using Pin = rider::RQPickupPinPositionedBy;
    // The reason repeats the pickup type, except that a manual pickup whose pin was not set is
    // reported as "device". The page depends on type and pin together: a cached place is "snapped"
    // or "search", a geocodmanual one is "manual" after a move and "device" after a snap, and a
    // manual one has no page.
    const Case cases[] = {
        { "cache", Pin::Snapped, "cache", "snapped" },
        { "cache", Pin::Moved, "cache", "search" },
        { "manual", Pin::Moved, "manual", "" },
        { "manual", Pin::NotSet, "device", "" },
        { "geocodmanual", Pin::Moved, "geocodmanual", "manual" },
        { "geocodmanual", Pin::Snapped, "geocodmanual", "device" },
    };
    for (const auto& c : cases) {
        const Json pickup { { "type", c.type } };
        const auto [name, parameters] = sent([&](auto& a) {
            return std::optional(a.logRequestVehicleRequest(Json(8), pickup, std::nullopt, true, Json(false), Json(1.5), Json(240), c.pin));
        });
        EXPECT_EQ(name, "RequestVehicleRequest");
        // Without a destination the location is an empty text rather than null or absent, and the
        // method says destinationNotSet. The confirm flag arrives as the number 1.
        EXPECT_EQ(parameters,
            std::string(R"({"vehicleViewId":8,"confirm":1,"requestGuid":"GUID","pickupLocation":{"type":")") + c.type
                + R"("},"destinationLocation":"","useCredits":false,"multiplier":1.5,"duration":240,"method":"destinationNotSet","reason":")"
                + c.reason + R"(","page":")" + c.page + R"("})")
            << c.type << " " << static_cast<int>(c.pin);
    }
    // The opposite case, with a destination but no pickup. Reason and page are derived from the
    // pickup type, so both are empty.
    const auto [name, parameters] = sent([](auto& a) {
        return std::optional(a.logRequestVehicleRequest(Json(8), std::nullopt, Json { { "type", "manual" } }, false, Json(true),
            Json(1), Json(60), rider::RQPickupPinPositionedBy::NotSet));
    });
    EXPECT_THAT(parameters, testing::HasSubstr(R"("pickupLocation":"","destinationLocation":{"type":"manual"})"));
    EXPECT_THAT(parameters, testing::HasSubstr(R"("method":"destinationSet","reason":"","page":"")"));
}

TEST(RQAnalyticsEventNameRiderValidatorTest, KnowsTheRiderPacketNames)
{
    using Validator = rider::RQAnalyticsEventNameRiderValidator;
    // Pins the size of the table, so adding or removing a packet name means changing this number
    // too.
    EXPECT_EQ(Validator::eventNames().size(), 144u);
    for (const char* name : { "verify_mobile", "splash", "go_to", "trip_cancel_confirmation", "sign_up_4" })
        EXPECT_TRUE(Validator::isValidEventName(name)) << name;
    // Names have to match exactly: a capital letter or a trailing space is enough to fail.
    // "foreground" is the name of a lifecycle packet in other tests, yet it is not in this table.
    for (const char* name : { "", "Splash", "splash ", "sign_up_5", "foreground" })
        EXPECT_FALSE(Validator::isValidEventName(name)) << name;
}

} // namespace
} // namespace tavo::test
