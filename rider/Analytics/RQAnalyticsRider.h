#pragma once

// The rider application's analytics: the one shared instance behind every analytics call of the
// program, with the rider's catalogue of named events, the onboarding pages seen and the products
// visited that some of them report, and three entries every named event carries ("sessionHash",
// "clientUuid", and the position's altitude and accuracies).
//
//   RQSharedAnalyticsRider()->trackVisitOfVehicleViewId(8);
//   auto guid = RQSharedAnalyticsRider()->logNearestCabRequestWithReason("openApp");
//
// Main thread only.

#include "rider/Analytics/RQAnalytics.h"
#include "rider/Models/RQSingleton.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rider {

// What a named event reports of a location-search result: its kind ("cache" or "backfill"; none
// for others), where it is and how it reads.
struct RQAnalyticsSearchResult {
    std::optional<std::string> resultTypeString;
    double latitude { 0 };
    double longitude { 0 };
    std::optional<std::string> title;
    std::optional<std::string> subtitle;
};

// Where the pickup pin came from: not set, snapped to the search's primary pickup result, or moved
// by the rider on the map.
enum class RQPickupPinPositionedBy { NotSet = 0, Snapped = 1, Moved = 2 };

// How a share was made and why.
enum class RQShareMethod { Facebook = 0, Twitter = 1, Email = 2, Sms = 3, SinaWeibo = 4, TencentWeibo = 5 };
enum class RQShareReason { Native = 0, Receipt = 1, MobileMessage = 2, ShareYourRide = 3 };

class RQAnalyticsRider final : public RQAnalytics, public RQSingleton<RQAnalyticsRider> {
public:
    RQAnalyticsRider();
    ~RQAnalyticsRider() override;

    // Made on first use; after destroySharedInstance the next use makes a new one.
    using RQSingleton<RQAnalyticsRider>::sharedInstance;
    using RQSingleton<RQAnalyticsRider>::destroySharedInstance;

    // Adds "sessionHash", "clientUuid", "locationAltitude" and the accuracies greater than 0 to a
    // copy of the parameters, then sends.
    void sendRequestWithEventName(const std::string& eventName, const RQAnalyticsParameters* parameters) override;

    // Onboarding ("magic") pages seen, each once, in the order first seen.
    const std::vector<std::int64_t>& seenMagicPages() const { return m_seenMagicPages; }
    void trackSeenMagicPage(std::int64_t page);
    void clearSeenMagicPages() { m_seenMagicPages.clear(); }
    // Appends the product unless it is the last one visited.
    void trackVisitOfVehicleViewId(const platform::Json& vehicleViewId);

    // Sign-up and sign-in.
    void trackSessionStart();
    void logSignUpPageViewWithActiveMagicPage(std::optional<std::int64_t> page);
    void logSignInPageViewWithActiveMagicPage(std::optional<std::int64_t> page);
    std::string logSignUpRequestWithCardioAttempts(double cardIoScans, std::optional<double> duration);
    void logSignUpResponseWithRequestGuid(const std::string& requestGuid, double latency, long statusCode);
    void logSignUpCancel(bool firstName, bool lastName, bool email, bool password, bool mobile, bool cardNumber,
        bool cardMonth, bool cardYear, bool cardCode);
    void logSignUpSuccess();

    // Push permission and registration.
    void trackPushPermissionAlert();
    void trackPushPermissionAccepted();
    void trackPushPermissionRejected();
    void trackPushRegistrationSuccess();
    void trackPushRegistrationFailure(const std::optional<std::string>& errorDescription);
    void trackAppOpenFromPushWithType(const std::optional<std::string>& pushType);

    // Surge notifications.
    void trackSurgeNotifyAttempt();
    void trackSurgeNotifyPushTutorialDisplayed();
    void trackSurgeNotifyConfirm();
    void trackSurgeNotifySuccess();
    void trackSurgeNotifyFailure();

    // Products and the nearest-vehicle request.
    void trackRateCardToggle(bool on, const std::optional<platform::Json>& vehicleViewId);
    // Sends nothing without a reason; returns the request's GUID either way.
    std::string logNearestCabRequestWithReason(const std::optional<std::string>& reason);
    void logPinSnap();
    void logConfirmPageView();

    // Location search.
    void logPickupLocationSearchResponseWithResultCount(std::int64_t count);
    void logDropoffLocationSearchResponseWithResultCount(std::int64_t count);
    void logPickupLocationSelection(long reason, std::int64_t relativeRank, std::int64_t absoluteRank,
        const RQAnalyticsSearchResult& result, const std::optional<std::string>& tripStatus);
    void logDropoffLocationSelection(long reason, std::int64_t relativeRank, std::int64_t absoluteRank,
        const RQAnalyticsSearchResult& result, const std::optional<std::string>& tripStatus);
    void trackDestinationRemoved();
    void trackSeenDestinationTutorial();
    void logLocationSearchDisplayWithReason(const platform::Json& reason);
    void logPickupLocationSearchDisplayWithReason(long reason, const std::optional<std::string>& tripStatus);
    void logDestinationLocationSearchDisplayWithReason(long reason, const std::optional<std::string>& tripStatus);

    // The ride request: sent only when the product, the credits choice, the fare multiplier and
    // the driver's ETA are all given; returns the request's GUID either way. The locations are in
    // the ping's form, objects with a "type".
    std::string logRequestVehicleRequest(const std::optional<platform::Json>& vehicleViewId,
        const std::optional<platform::Json>& pickupLocation, const std::optional<platform::Json>& destinationLocation,
        bool confirm, const std::optional<platform::Json>& useCredits, const std::optional<platform::Json>& fareMultiplier,
        const std::optional<platform::Json>& driverETA, RQPickupPinPositionedBy pickupPinPositionedBy);
    void logRequestVehicleResponseWithRequestGuid(const std::string& requestGuid, double latency, long statusCode);

    // Surge decisions; a missing multiplier is sent as null.
    void logSurgeDisplay(const platform::Json& fareId, const platform::Json& vehicleViewId, const std::optional<double>& multiplier);
    void logSurgeAccept(const platform::Json& fareId, const platform::Json& vehicleViewId, const std::optional<double>& multiplier);
    void logSurgeCancel(const platform::Json& fareId, const platform::Json& vehicleViewId, const std::optional<double>& multiplier);
    void logSurgeTimeout(const platform::Json& fareId, const platform::Json& vehicleViewId, const std::optional<double>& multiplier);

    void logHandleURL(const std::string& url, const std::optional<std::string>& sourceApplication);

    // The driver and support.
    void logDriverContactOpen();
    // 0 voice, 1 text message; any other method sends nothing.
    void logDriverContactWithMethod(long method);
    void logSupportLinkTap();
    // Sent only with a trip state; returns the request's GUID either way.
    std::string logCancelTripRequestWithTripState(const std::optional<std::string>& tripState);

    // Credits.
    std::string logSetUseCreditsRequest(const platform::Json& useCredits);
    void logSetUseCreditsResponseWithRequestGuid(const std::string& requestGuid, double latency, long statusCode);

    // In-app messages.
    void logMessageDisplay(const platform::Json& messageID, const platform::Json& location);
    void logMessagePageDidChange(const platform::Json& messageID, std::int64_t module, std::int64_t page);
    void logMessageDismiss(const platform::Json& messageID, const platform::Json& dismissMethod);
    void logMessageDrawerDisplay(const platform::Json& messageIDs, const platform::Json& visibleMessageIDs);
    void logMessageDrawerDismissWithDismissMethod(const platform::Json& dismissMethod);
    void logMessageMapViewButtonTapWithMobileMessageId(const platform::Json& messageID);
    void logInternalMobileMessagingAnalyticsWithParameters(const RQAnalyticsParameters& parameters);

    // The modal browser.
    void logModalBrowserDisplayWithURL(const std::string& absoluteURL);
    void logModalBrowserPageDidChangeWithURL(const std::string& absoluteURL);

    // Sharing; the given entries are merged in last and win.
    void logShareMethod(RQShareMethod method, RQShareReason reason, const RQAnalyticsParameters* parameters);
    void logAccountMenuShareButtonClicked();
    void logFirstTimeMagicPageView();
    void logShareMyETARequest();
    void logShareMyETASuccessful();
    void logShareMyETAErrorWithStatusCode(long statusCode);

private:
    void logSignPageView(const char* eventName, std::optional<std::int64_t> page);
    void logLocationSelection(const char* mode, long reason, std::int64_t relativeRank, std::int64_t absoluteRank,
        const RQAnalyticsSearchResult& result, const std::optional<std::string>& tripStatus);
    void logLocationSearchDisplay(const char* page, long reason, const std::optional<std::string>& tripStatus);
    void logSurge(const char* eventName, const platform::Json& fareId, const platform::Json& vehicleViewId,
        const std::optional<double>& multiplier);

    std::vector<std::int64_t> m_seenMagicPages;
};

// The rider analytics shared instance.
std::shared_ptr<RQAnalyticsRider> RQSharedAnalyticsRider();

// The text of a location-search open reason: "map", "shareETA", "fareQuote"; none for others.
std::optional<std::string> RQStringForLocationOpenReason(long reason);

// The names an event packet of the rider application may have.
class RQAnalyticsEventNameRiderValidator {
public:
    // Built once per run.
    static const std::set<std::string, std::less<>>& eventNames();
    static bool isValidEventName(std::string_view name);
};

} // namespace rider
