/*
 * Turns the rider's actions into named analytics events with parameters. Methods either build a
 * parameter object and pass it to sendEvent, or call sendRequestWithEventName, which adds the
 * session, rider and location entries and hands over to RQAnalytics. Loggers of requests return a
 * new GUID that the caller gives back to the matching response logger, so the two events can be
 * joined. The seen magic pages and the visited vehicle view ids build up between calls and feed
 * later events. A separate validator checks names against a fixed set.
 */
#include "rider/Analytics/RQAnalyticsRider.h"

#include "platform/location/Location.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQNearbyVehicleViews.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQSession.h"
#include "rider/Models/RQSurge.h"
#include "rider/Models/RQVehicleView.h"
#include "rider/Models/StringAdditions.h"

#include <algorithm>
#include <sstream>

namespace rider {

namespace {

// A vehicle view id as the city's table and the nearby vehicles key it.
std::string idText(const platform::Json& id)
{
    // Text is taken directly because dump() would put quotes around it and the lookup would miss.
    // The number 5 becomes "5".
    return id.is_string() ? id.get<std::string>() : id.dump();
}

// A number as "%@" prints it: integers without a fraction.
std::string numberText(double value)
{
    // The round trip through an integer detects a whole number: 2.0 gives "2", while 1.5 fails the
    // test and goes through the stream. The stream keeps six significant digits, so 1.2345678
    // gives "1.23457".
    if (value == static_cast<double>(static_cast<std::int64_t>(value)))
        return std::to_string(static_cast<std::int64_t>(value));
    std::ostringstream text;
    text << value;
    return text.str();
}

// Describes one product as "id:multiplier:eta". Id 7 with a surge of 1.5 and an ETA of 4 gives
// "7:1.5:4". When neither value is known the defaults give "7:1:0", so the text has three parts in
// both cases.
std::string productField(const platform::Json& id)
{
    const std::string key = idText(id);
    double multiplier = 1;
    if (auto city = RQSharedCityRider(); city && city->vehicleViews()) {
        if (auto it = city->vehicleViews()->find(key); it != city->vehicleViews()->end() && it->second
            && it->second->surge() && it->second->surge()->multiplier())
            multiplier = *it->second->surge()->multiplier();
    }
    double eta = 0;
    if (auto nearby = RQNearbyVehicleViews::sharedInstance()->nearbyVehicleView(key); nearby && nearby->ETA())
        eta = *nearby->ETA();
    return key + ":" + numberText(multiplier) + ":" + numberText(eta);
}

// Converts by writing the value as text and parsing it again, which lets a platform::Json be
// placed inside event parameters.
RQAnalyticsParameters ordered(const platform::Json& value)
{
    return RQAnalyticsParameters::parse(value.dump());
}

// An empty object, for sending an event that has no parameters of its own.
const RQAnalyticsParameters kNoParameters = RQAnalyticsParameters::object();

} // namespace

std::shared_ptr<RQAnalyticsRider> RQSharedAnalyticsRider()
{
    return RQAnalyticsRider::sharedInstance();
}

// A code outside 0 to 2 has no text, and the location events then go out without "reason".
std::optional<std::string> RQStringForLocationOpenReason(long reason)
{
    switch (reason) {
    case 0:
        return "map";
    case 1:
        return "shareETA";
    case 2:
        return "fareQuote";
    default:
        return std::nullopt;
    }
}

RQAnalyticsRider::RQAnalyticsRider()
{
    // Only sets memory aside. Five is not a limit, and trackSeenMagicPage can add more.
    m_seenMagicPages.reserve(5);
}

RQAnalyticsRider::~RQAnalyticsRider() = default;

void RQAnalyticsRider::sendRequestWithEventName(const std::string& eventName, const RQAnalyticsParameters* parameters)
{
    // Works on a copy, so the caller's parameters stay unchanged. A null pointer or a value that
    // is not an object counts as no parameters. Entries set below replace any the caller gave
    // under the same key.
    RQAnalyticsParameters all = parameters && parameters->is_object() ? *parameters : RQAnalyticsParameters::object();
    if (const auto& hash = RQSession::sharedInstance()->sessionHash())
        all["sessionHash"] = *hash;
    if (auto uuid = RQSharedRider()->uuid())
        all["clientUuid"] = *uuid;
    std::optional<platform::Location> location;
    // The hook may be unset, and even when set it may have no location to give. It is asked again
    // for each event, so the position is the one known at sending time.
    if (hooks().userLocation)
        location = hooks().userLocation();
    // Altitude is sent even without a location, as 0, whereas the two accuracies are left out. A
    // reader of the event therefore cannot tell from the altitude alone whether a location was
    // known.
    all["locationAltitude"] = location ? location->altitude() : 0.0;
    // An accuracy of 0 or below is not reported. The same test guards the horizontal value.
    if (location && location->verticalAccuracy() > 0)
        all["locationVerticalAccuracy"] = location->verticalAccuracy();
    if (location && location->horizontalAccuracy() > 0)
        all["locationHorizontalAccuracy"] = location->horizontalAccuracy();
    RQAnalytics::sendRequestWithEventName(eventName, &all);
}

void RQAnalyticsRider::trackSeenMagicPage(std::int64_t page)
{
    // Keeps each page once, in the order first seen: pages 1, 2, 1 leave 1, 2.
    if (std::find(m_seenMagicPages.begin(), m_seenMagicPages.end(), page) == m_seenMagicPages.end())
        m_seenMagicPages.push_back(page);
}

void RQAnalyticsRider::trackVisitOfVehicleViewId(const platform::Json& vehicleViewId)
{
    auto& visited = visitedVehicleViewIds();
    // Only a repeat of the latest id is dropped, so the list records changes of selection. Visits
    // to A, A, B, A are kept as A, B, A.
    if (visited.empty() || visited.back() != vehicleViewId)
        visited.push_back(vehicleViewId);
}

// Sign-up and sign-in.

void RQAnalyticsRider::trackSessionStart()
{
    // With null parameters the event carries just the common entries that sendRequestWithEventName
    // adds.
    sendRequestWithEventName("SessionStart", nullptr);
}

void RQAnalyticsRider::logSignPageView(const char* eventName, std::optional<std::int64_t> page)
{
    // The sign-up and sign-in page views share this body and differ only in the event name. The
    // list of seen pages is sent whole and not cleared, so a later page view repeats the earlier
    // pages.
    RQAnalyticsParameters parameters { { "seenMagicPages", m_seenMagicPages } };
    // Without an active page the key is left out, so page 0 stays distinct from no page.
    if (page)
        parameters["activeMagicPage"] = *page;
    sendEvent(eventName, parameters);
}

void RQAnalyticsRider::logSignUpPageViewWithActiveMagicPage(std::optional<std::int64_t> page)
{
    logSignPageView("SignUpPageView", page);
}

void RQAnalyticsRider::logSignInPageViewWithActiveMagicPage(std::optional<std::int64_t> page)
{
    logSignPageView("SignInPageView", page);
}

std::string RQAnalyticsRider::logSignUpRequestWithCardioAttempts(double cardIoScans, std::optional<double> duration)
{
    // The GUID goes into the event and back to the caller, who passes it to
    // logSignUpResponseWithRequestGuid when the answer arrives.
    auto guid = newGUID();
    RQAnalyticsParameters parameters { { "cardIoScans", cardIoScans }, { "requestGuid", guid } };
    if (duration)
        parameters["duration"] = *duration;
    sendEvent("SignUpRequest", parameters);
    return guid;
}

void RQAnalyticsRider::logSignUpResponseWithRequestGuid(const std::string& requestGuid, double latency, long statusCode)
{
    // requestGuid should be the one returned by the request logger. It is not checked here, and
    // nothing in this class remembers open requests.
    sendEvent("SignUpResponse", RQAnalyticsResponseParameters(requestGuid, latency, statusCode));
}

void RQAnalyticsRider::logSignUpCancel(bool firstName, bool lastName, bool email, bool password, bool mobile,
    bool cardNumber, bool cardMonth, bool cardYear, bool cardCode)
{
    // Flags are sent as the numbers 1 and 0, not as true and false. The event says which fields
    // are set and carries none of their contents. Nine bool arguments in a row mean the compiler
    // cannot catch two that are swapped, so callers must keep the declared order.
    auto filled = [](bool value) { return value ? 1 : 0; };
    sendEvent("SignUpCancel",
        { { "firstName", filled(firstName) }, { "lastName", filled(lastName) }, { "email", filled(email) },
            { "password", filled(password) }, { "mobile", filled(mobile) }, { "cardNumber", filled(cardNumber) },
            { "cardMonth", filled(cardMonth) }, { "cardYear", filled(cardYear) }, { "cardCode", filled(cardCode) } });
}

void RQAnalyticsRider::logSignUpSuccess()
{
    sendEvent("SignUpSuccess", kNoParameters);
}

// Push permission and registration.

void RQAnalyticsRider::trackPushPermissionAlert()
{
    sendRequestWithEventName("PushPermissionRequested", nullptr);
}

void RQAnalyticsRider::trackPushPermissionAccepted()
{
    sendRequestWithEventName("PushPermissionAccepted", nullptr);
}

void RQAnalyticsRider::trackPushPermissionRejected()
{
    sendRequestWithEventName("PushPermissionRejected", nullptr);
}

void RQAnalyticsRider::trackPushRegistrationSuccess()
{
    sendRequestWithEventName("PushDeviceRegistrationSuccess", nullptr);
}

void RQAnalyticsRider::trackPushRegistrationFailure(const std::optional<std::string>& errorDescription)
{
    // "error" is present even when the caller has no description.
    sendEvent("PushDeviceRegistrationError", { { "error", errorDescription.value_or("unknown error") } });
}

void RQAnalyticsRider::trackAppOpenFromPushWithType(const std::optional<std::string>& pushType)
{
    RQAnalyticsParameters parameters = RQAnalyticsParameters::object();
    // Opening from a push of unknown type is still reported, only without "pushType".
    if (pushType)
        parameters["pushType"] = *pushType;
    sendEvent("AppOpenFromPush", parameters);
}

// Surge notifications.

void RQAnalyticsRider::trackSurgeNotifyAttempt()
{
    sendRequestWithEventName("SurgeNotifyAttempt", nullptr);
}

void RQAnalyticsRider::trackSurgeNotifyPushTutorialDisplayed()
{
    sendRequestWithEventName("SurgeNotifyPushTutorialDisplayed", nullptr);
}

void RQAnalyticsRider::trackSurgeNotifyConfirm()
{
    sendRequestWithEventName("SurgeNotifyConfirm", nullptr);
}

void RQAnalyticsRider::trackSurgeNotifySuccess()
{
    sendRequestWithEventName("SurgeNotifySuccess", nullptr);
}

void RQAnalyticsRider::trackSurgeNotifyFailure()
{
    sendRequestWithEventName("SurgeNotifyFailure", nullptr);
}

// Products and the nearest-vehicle request.

void RQAnalyticsRider::trackRateCardToggle(bool on, const std::optional<platform::Json>& vehicleViewId)
{
    RQAnalyticsParameters parameters = RQAnalyticsParameters::object();
    // The id is optional, while "reason" is set either way and carries the new state of the
    // toggle.
    if (vehicleViewId)
        parameters["vehicleViewId"] = ordered(*vehicleViewId);
    parameters["reason"] = on ? "on" : "off";
    sendEvent("RateCardView", parameters);
}

// Reports the products visited since the last such event, then shortens the list to the current
// one. The GUID is returned whether or not an event is sent.
std::string RQAnalyticsRider::logNearestCabRequestWithReason(const std::optional<std::string>& reason)
{
    auto& visited = visitedVehicleViewIds();
    std::string field;
    // The separator is added only once the text has content, so it stands between products and
    // never at the start. Ids 3 and 7 could give "3:1:0, 7:1.5:4".
    for (const auto& id : visited)
        field += (field.empty() ? "" : ", ") + productField(id);
    auto guid = newGUID();
    // Without a reason nothing is sent and the visited list stays as it is, so its ids are
    // included in the next event that is sent.
    if (!reason)
        return guid;
    RQAnalyticsParameters parameters {
        { "requestGuid", guid },
        { "reason", *reason },
        { "vehicleViewIds", ordered(platform::Json(visited)) },
        { "field", field },
    };
    // back() must not be called on an empty list. "vehicleViewId" is the latest visit, while
    // "vehicleViewIds" holds them all.
    if (!visited.empty())
        parameters["vehicleViewId"] = ordered(visited.back());
    sendEvent("NearestCabRequest", parameters);
    // Keeps only the latest id as the starting point of the next period: 3, 5, 7 becomes 7. The
    // size test also prevents end() - 1 from being formed on an empty list.
    if (visited.size() > 1)
        visited.erase(visited.begin(), visited.end() - 1);
    return guid;
}

void RQAnalyticsRider::logPinSnap()
{
    // Shares its event name with logNearestCabRequestWithReason but has no GUID. "method" and the
    // fixed reason tell the two apart, so a change of name has to consider both.
    sendEvent("NearestCabRequest", { { "reason", "snappedLocation" }, { "method", "cache" } });
}

void RQAnalyticsRider::logConfirmPageView()
{
    sendRequestWithEventName("ConfirmPageView", nullptr);
}

// Location search.

void RQAnalyticsRider::logPickupLocationSearchResponseWithResultCount(std::int64_t count)
{
    // The number of results travels under the key "page", and "reason" tells the pickup search
    // from the dropoff search.
    sendEvent("ScavengerResultsImpression", { { "page", count }, { "reason", "pickup" } });
}

void RQAnalyticsRider::logDropoffLocationSearchResponseWithResultCount(std::int64_t count)
{
    sendEvent("ScavengerResultsImpression", { { "page", count }, { "reason", "dropoff" } });
}

void RQAnalyticsRider::logLocationSelection(const char* mode, long reason, std::int64_t relativeRank,
    std::int64_t absoluteRank, const RQAnalyticsSearchResult& result, const std::optional<std::string>& tripStatus)
{
    // A result without a type text is not reported at all, since "method" is filled from it.
    if (!result.resultTypeString)
        return;
    // The event reuses general keys: the absolute rank goes under "statusCode", the relative rank
    // under "module" and the type of the result under "method". Swapping the two ranks would
    // compile and silently change the meaning of the data. A missing title or subtitle is sent as
    // empty text, so those keys are present in each event.
    RQAnalyticsParameters parameters {
        { "page", mode },
        { "statusCode", absoluteRank },
        { "module", relativeRank },
        { "method", *result.resultTypeString },
        { "addressLatitude", result.latitude },
        { "addressLongitude", result.longitude },
        { "addressTitle", result.title.value_or("") },
        { "addressSubtitle", result.subtitle.value_or("") },
    };
    // The trip status travels as "sourceApplication" and is left out when there is none, as is a
    // reason without a text.
    if (tripStatus)
        parameters["sourceApplication"] = *tripStatus;
    if (auto text = RQStringForLocationOpenReason(reason))
        parameters["reason"] = *text;
    sendEvent("LocationSelect", parameters);
}

void RQAnalyticsRider::logPickupLocationSelection(long reason, std::int64_t relativeRank, std::int64_t absoluteRank,
    const RQAnalyticsSearchResult& result, const std::optional<std::string>& tripStatus)
{
    logLocationSelection("pickup", reason, relativeRank, absoluteRank, result, tripStatus);
}

void RQAnalyticsRider::logDropoffLocationSelection(long reason, std::int64_t relativeRank, std::int64_t absoluteRank,
    const RQAnalyticsSearchResult& result, const std::optional<std::string>& tripStatus)
{
    logLocationSelection("dropoff", reason, relativeRank, absoluteRank, result, tripStatus);
}

void RQAnalyticsRider::trackDestinationRemoved()
{
    // Values are fixed here, with "page" matching the "dropoff" that the dropoff selection and
    // search events use.
    sendEvent("LocationRemove", { { "page", "dropoff" }, { "sourceApplication", "confirming" }, { "reason", "map" } });
}

void RQAnalyticsRider::trackSeenDestinationTutorial()
{
    sendRequestWithEventName("DestinationOverlayView", nullptr);
}

void RQAnalyticsRider::logLocationSearchDisplayWithReason(const platform::Json& reason)
{
    // This event takes its reason as given JSON, without the code table that "LocationOpen" uses.
    sendEvent("RequestLocationOpen", { { "reason", ordered(reason) } });
}

void RQAnalyticsRider::logLocationSearchDisplay(const char* page, long reason, const std::optional<std::string>& tripStatus)
{
    // Common body for the pickup and dropoff searches, told apart by "page". The reason code goes
    // through the same table as in logLocationSelection, so both events use the same words.
    RQAnalyticsParameters parameters { { "page", page } };
    if (auto text = RQStringForLocationOpenReason(reason))
        parameters["reason"] = *text;
    if (tripStatus)
        parameters["sourceApplication"] = *tripStatus;
    sendEvent("LocationOpen", parameters);
}

void RQAnalyticsRider::logPickupLocationSearchDisplayWithReason(long reason, const std::optional<std::string>& tripStatus)
{
    logLocationSearchDisplay("pickup", reason, tripStatus);
}

void RQAnalyticsRider::logDestinationLocationSearchDisplayWithReason(long reason, const std::optional<std::string>& tripStatus)
{
    logLocationSearchDisplay("dropoff", reason, tripStatus);
}

// The ride request.

std::string RQAnalyticsRider::logRequestVehicleRequest(const std::optional<platform::Json>& vehicleViewId,
    const std::optional<platform::Json>& pickupLocation, const std::optional<platform::Json>& destinationLocation,
    bool confirm, const std::optional<platform::Json>& useCredits, const std::optional<platform::Json>& fareMultiplier,
    const std::optional<platform::Json>& driverETA, RQPickupPinPositionedBy pickupPinPositionedBy)
{
    // Made before any check, so the caller gets a GUID to use for the response on both return
    // paths.
    auto guid = newGUID();
    std::optional<std::string> type;
    if (pickupLocation) {
        // A pickup location without "type", or with one that is not text, is treated as having no
        // type. The comparisons below are then false, and "reason" and "page" end up as empty
        // text.
        if (const platform::Json* value = platform::jsonFind(*pickupLocation, "type"); value && value->is_string())
            type = value->get<std::string>();
    }
    const auto pin = pickupPinPositionedBy;
    // The reason is normally the location's own type. The exception is "manual" with a pin that
    // was not moved, which is reported as "device"; with a moved pin it stays "manual".
    std::optional<std::string> reason = type;
    if (type == "manual" && pin != RQPickupPinPositionedBy::Moved)
        reason = "device";
    // Only two types give a page. "cache" gives "snapped" for a snapped pin and "search"
    // otherwise, while "geocodmanual" gives "manual" for a moved pin and "device" otherwise. Other
    // types leave it unset.
    std::optional<std::string> page;
    if (type == "cache")
        page = pin == RQPickupPinPositionedBy::Snapped ? "snapped" : "search";
    else if (type == "geocodmanual")
        page = pin == RQPickupPinPositionedBy::Moved ? "manual" : "device";

    // These four values are required. If one is missing no event is sent, but the caller can still
    // use the GUID.
    if (!vehicleViewId || !useCredits || !fareMultiplier || !driverETA)
        return guid;
    // A missing pickup or destination is sent as empty text, so the set of keys does not vary.
    // Wrapping that text as RQAnalyticsParameters gives both branches of the conditional the same
    // type. The driver's ETA travels under "duration".
    sendEvent("RequestVehicleRequest",
        {
            { "vehicleViewId", ordered(*vehicleViewId) },
            { "confirm", confirm ? 1 : 0 },
            { "requestGuid", guid },
            { "pickupLocation", pickupLocation ? ordered(*pickupLocation) : RQAnalyticsParameters("") },
            { "destinationLocation", destinationLocation ? ordered(*destinationLocation) : RQAnalyticsParameters("") },
            { "useCredits", ordered(*useCredits) },
            { "multiplier", ordered(*fareMultiplier) },
            { "duration", ordered(*driverETA) },
            { "method", destinationLocation ? "destinationSet" : "destinationNotSet" },
            { "reason", reason.value_or("") },
            { "page", page.value_or("") },
        });
    return guid;
}

void RQAnalyticsRider::logRequestVehicleResponseWithRequestGuid(const std::string& requestGuid, double latency, long statusCode)
{
    // Joined to "RequestVehicleRequest" by the GUID that logRequestVehicleRequest returned.
    sendEvent("RequestVehicleResponse", RQAnalyticsResponseParameters(requestGuid, latency, statusCode));
}

// Surge decisions.

void RQAnalyticsRider::logSurge(const char* eventName, const platform::Json& fareId, const platform::Json& vehicleViewId,
    const std::optional<double>& multiplier)
{
    // The display, accept, cancel and timeout events share this shape and differ only by name. An
    // unknown multiplier is sent as null and the key is kept, so it is not mistaken for a
    // multiplier of 1.
    sendEvent(eventName,
        { { "fareId", ordered(fareId) }, { "vehicleViewId", ordered(vehicleViewId) },
            { "multiplier", multiplier ? RQAnalyticsParameters(*multiplier) : RQAnalyticsParameters(nullptr) } });
}

void RQAnalyticsRider::logSurgeDisplay(const platform::Json& fareId, const platform::Json& vehicleViewId, const std::optional<double>& multiplier)
{
    logSurge("SurgeDisplay", fareId, vehicleViewId, multiplier);
}

void RQAnalyticsRider::logSurgeAccept(const platform::Json& fareId, const platform::Json& vehicleViewId, const std::optional<double>& multiplier)
{
    logSurge("SurgeAccept", fareId, vehicleViewId, multiplier);
}

void RQAnalyticsRider::logSurgeCancel(const platform::Json& fareId, const platform::Json& vehicleViewId, const std::optional<double>& multiplier)
{
    logSurge("SurgeCancel", fareId, vehicleViewId, multiplier);
}

void RQAnalyticsRider::logSurgeTimeout(const platform::Json& fareId, const platform::Json& vehicleViewId, const std::optional<double>& multiplier)
{
    logSurge("SurgeTimeout", fareId, vehicleViewId, multiplier);
}

void RQAnalyticsRider::logHandleURL(const std::string& url, const std::optional<std::string>& sourceApplication)
{
    // A missing source application is sent as null, unlike in the location events, where the key
    // is left out.
    sendEvent("HandleURL",
        { { "url", url },
            { "sourceApplication", sourceApplication ? RQAnalyticsParameters(*sourceApplication) : RQAnalyticsParameters(nullptr) } });
}

// The driver and support.

void RQAnalyticsRider::logDriverContactOpen()
{
    sendRequestWithEventName("ContactDriverOpen", nullptr);
}

void RQAnalyticsRider::logDriverContactWithMethod(long method)
{
    // Only 0 (voice) and 1 (sms) are reported. Without this check the conditional below would
    // label other values as "sms".
    if (method != 0 && method != 1)
        return;
    sendEvent("ContactDriver", { { "method", method == 0 ? "voice" : "sms" } });
}

void RQAnalyticsRider::logSupportLinkTap()
{
    sendRequestWithEventName("SupportLinkTap", nullptr);
}

std::string RQAnalyticsRider::logCancelTripRequestWithTripState(const std::optional<std::string>& tripState)
{
    // The GUID is returned even when the trip state is unknown and no event is sent.
    auto guid = newGUID();
    if (tripState)
        sendEvent("CancelTripRequest", { { "method", *tripState }, { "requestGuid", guid } });
    return guid;
}

// Credits.

std::string RQAnalyticsRider::logSetUseCreditsRequest(const platform::Json& useCredits)
{
    // The same GUID belongs in logSetUseCreditsResponseWithRequestGuid once the answer is in.
    auto guid = newGUID();
    sendEvent("SetUseCreditsRequest", { { "useCredits", ordered(useCredits) }, { "requestGuid", guid } });
    return guid;
}

void RQAnalyticsRider::logSetUseCreditsResponseWithRequestGuid(const std::string& requestGuid, double latency, long statusCode)
{
    sendEvent("SetUseCreditsResponse", RQAnalyticsResponseParameters(requestGuid, latency, statusCode));
}

// In-app messages.

void RQAnalyticsRider::logMessageDisplay(const platform::Json& messageID, const platform::Json& location)
{
    // Message ids and locations arrive as arbitrary JSON and keep their type: a numeric id stays a
    // number and a text stays a text.
    sendEvent("MessageDisplay", { { "messageID", ordered(messageID) }, { "location", ordered(location) } });
}

void RQAnalyticsRider::logMessagePageDidChange(const platform::Json& messageID, std::int64_t module, std::int64_t page)
{
    // Module and page are sent as text here, so 2 becomes "2". The location events send numbers
    // under the same keys.
    sendEvent("MessagePageDidChange",
        { { "messageID", ordered(messageID) }, { "module", std::to_string(module) }, { "page", std::to_string(page) } });
}

void RQAnalyticsRider::logMessageDismiss(const platform::Json& messageID, const platform::Json& dismissMethod)
{
    sendEvent("MessageDismiss", { { "messageID", ordered(messageID) }, { "dismissMethod", ordered(dismissMethod) } });
}

void RQAnalyticsRider::logMessageDrawerDisplay(const platform::Json& messageIDs, const platform::Json& visibleMessageIDs)
{
    // Both id lists are passed through as given. Nothing checks that the visible ids are among the
    // others.
    sendEvent("MessageDrawerDisplay",
        { { "messageIDs", ordered(messageIDs) }, { "visibleMessageIDs", ordered(visibleMessageIDs) } });
}

void RQAnalyticsRider::logMessageDrawerDismissWithDismissMethod(const platform::Json& dismissMethod)
{
    sendEvent("MessageDrawerDismiss", { { "dismissMethod", ordered(dismissMethod) } });
}

void RQAnalyticsRider::logMessageMapViewButtonTapWithMobileMessageId(const platform::Json& messageID)
{
    sendEvent("MessageMapViewButtonTap", { { "messageID", ordered(messageID) } });
}

void RQAnalyticsRider::logInternalMobileMessagingAnalyticsWithParameters(const RQAnalyticsParameters& parameters)
{
    // Parameters are forwarded unchanged, so the caller decides on the keys.
    sendEvent("MobileMessagingInternalAnalytics", parameters);
}

// The modal browser.

void RQAnalyticsRider::logModalBrowserDisplayWithURL(const std::string& absoluteURL)
{
    sendEvent("ModalBrowserDisplay", { { "url", absoluteURL } });
}

void RQAnalyticsRider::logModalBrowserPageDidChangeWithURL(const std::string& absoluteURL)
{
    sendEvent("ModalBrowserPageDidChange", { { "url", absoluteURL } });
}

// Sharing.

void RQAnalyticsRider::logShareMethod(RQShareMethod method, RQShareReason reason, const RQAnalyticsParameters* parameters)
{
    // Both tables are indexed by the numeric value of the enumerator, so their order must match
    // RQShareMethod and RQShareReason. A method with value 3 gives "sms". There is no range check,
    // so a new enumerator needs its text added here at the same position.
    static constexpr const char* kMethods[] = { "facebook", "twitter", "email", "sms", "sina-weibo", "tencent-weibo" };
    static constexpr const char* kReasons[] = { "native", "receipt", "mobile-message", "share-your-ride" };
    RQAnalyticsParameters all { { "method", kMethods[static_cast<int>(method)] }, { "reason", kReasons[static_cast<int>(reason)] } };
    if (parameters && parameters->is_object()) {
        // Caller entries are written last and so replace "method" or "reason" if they use those
        // keys. A null pointer or a value that is not an object adds nothing.
        for (const auto& [key, value] : parameters->items())
            all[key] = value;
    }
    sendEvent("Share", all);
}

void RQAnalyticsRider::logAccountMenuShareButtonClicked()
{
    sendRequestWithEventName("AccountMenuShareButtonClicked", nullptr);
}

void RQAnalyticsRider::logFirstTimeMagicPageView()
{
    sendRequestWithEventName("FirstTimeMagicPageView", nullptr);
}

void RQAnalyticsRider::logShareMyETARequest()
{
    sendRequestWithEventName("ShareMyETARequest", nullptr);
}

void RQAnalyticsRider::logShareMyETASuccessful()
{
    sendRequestWithEventName("ShareMyETASuccessful", nullptr);
}

void RQAnalyticsRider::logShareMyETAErrorWithStatusCode(long statusCode)
{
    sendEvent("ShareMyETAError", { { "statusCode", statusCode } });
}

// The event-name validator.

const std::set<std::string, std::less<>>& RQAnalyticsEventNameRiderValidator::eventNames()
{
    // Built on the first call and then shared. The transparent comparator std::less<> lets the
    // validator search with a string_view without making a std::string. Names are listed in no
    // particular order because the set sorts them, and a duplicate would be dropped.
    static const std::set<std::string, std::less<>> names {
        "verify_mobile", "select_country", "legal", "privacy_policy", "looking", "dispatching", "on_trip",
        "accepted", "sign_in", "sign_up", "ride_now", "sign_up_facebook", "sign_up_country", "sign_up_next",
        "sign_up_enter_next", "sign_up_payment_promo", "sign_up_payment_button_alipay",
        "sign_up_payment_button_paypal", "sign_up_payment_button_country", "sign_up_payment_legal",
        "sign_up_payment_cardio_start", "go_to", "product_select_parent", "product_select_child",
        "productdetail_dismiss_map", "pin_move", "set_pickup_location_pin", "menu", "contact_driver_open",
        "contact_driver_text", "contact_driver_voice", "product_request", "confirmation_cancel",
        "search_pickup_open_map", "search_dropoff_open_map", "search_dropoff_open_fare_estimate",
        "search_pickup_cancel", "search_dropoff_cancel", "destination_remove", "pickup_location_snapped",
        "search_manual_search_keyboard", "search_manual_search_page", "search_pickup_select",
        "search_dropoff_select", "fare_split_open", "fare_split_send", "fare_split_cancel", "fare_split_accept",
        "fare_split_reject", "fare_split_remove_recipient", "share_eta_open", "share_eta_skip_destination",
        "share_eta_send", "share_eta_cancel", "dispatch_cancel", "trip_cancel", "delete_payment_method_cancel",
        "delete_payment_method_confirm", "arrears_wallet", "arrears_personal_cc", "arrears_add_payment_method",
        "edit_payment_profile_edit", "add_prepaid_wallet", "add_intl_cc", "paytm_linking_cancel",
        "paytm_linking_accept", "wallet_fund_add_money", "wallet_fund_promo", "wallet_fund_x_out",
        "wallet_otp_auth_verify", "wallet_otp_auth_resend", "wallet_fund_add_money_amt_1",
        "wallet_fund_add_money_amt_2", "wallet_fund_add_money_amt_3", "wallet_fund_add_money_add",
        "wallet_fund_add_money_cancel", "edit_wallet_add_money", "wallet_low_balance_add_money",
        "wallet_low_balance_cancel", "add_contact_info_cancel", "add_contact_info_confirm",
        "sign_in_required_cancel", "sign_in_required_not_me", "sign_in_required_sign_in",
        "sign_in_required_forgot_password", "no_account_cancel", "no_account_register", "no_account_log_in",
        "no_account_not_me", "trip_cancel_confirmation_confirm", "trip_cancel_confirmation_cancel", "splash",
        "welcome_screen", "welcome_screen_ride_now", "apple_pay_payment_authorization",
        "apple_pay_payment_authorization_success", "add_contact_info", "sign_in_required", "no_account_menu",
        "no_account_payment", "magic", "sign_up_1", "sign_up_2", "sign_up_3", "sign_up_4", "messages",
        "push_notifications", "receipt", "enter_promo_code", "cardio", "paypal", "add_payment_modal", "address_book",
        "expense_info", "terms_and_conditions", "confirming", "destination_set_pre_dispatch", "arriving_now",
        "share_eta_pick_destination", "vehicle_view_tagline", "trip_status_view", "trip_payment", "fare_split",
        "fare_quote", "fare_quote_flow", "search_pickup_suggestions", "search_dropoff_suggestions", "force_upgrade",
        "arrears", "arrears_balance_paid", "select_payment_method", "delete_payment_method_are_you_sure",
        "delete_payment_method_success", "sign_up_india_payment_choice", "paytm_linking", "wallet_otp_auth",
        "wallet_fund", "wallet_otp_auth_success", "wallet_otp_auth_failure", "edit_wallet", "edit_wallet_options",
        "arrears_wallet_add_funds_insufficient", "wallet_low_balance_alert", "trip_cancel_confirmation"
    };
    return names;
}

// Needs an exact match, including case: "looking" is valid, while "Looking" and the empty name are
// not.
bool RQAnalyticsEventNameRiderValidator::isValidEventName(std::string_view name)
{
    return eventNames().contains(name);
}

} // namespace rider
