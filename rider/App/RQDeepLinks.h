#pragma once

// The program's own links, of the scheme "tavo", and the pending link that waits for the request
// panel. A link asks the program to launch, to apply a promotion code or to set the pickup (and
// optionally the destination and the product) on the request screen:
//
//   tavo://?action=setpickup&pickup=my_location&dropoff[latitude]=52.52&dropoff[longitude]=13.40
//   tavo://?a=ap&p=SPRING
//
// A place is given by its coordinate ("pickup[latitude]", "pickupLatitude" or "plt", and the
// same for the longitude and the nickname), by "my_location" for the rider's own position, and
// optionally by address components ("pickup[locality][long_name]=Berlin") and a full address
// ("pickup[formatted_address]"). A directions request of the desktop's maps (see
// RQDirectionsRequest) is turned into such a link. Main thread only.

#include "rider/Request/RQDeepLinkRequestScreen.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rider {

class RQLocation;

using RQDeepLinkParameters = std::map<std::string, std::string>;

// The URL's query as keys and values: split at every "&", each piece at its first "=" (a value
// may hold more "="), both sides percent-decoded as UTF-8. A piece without "=", or whose escapes
// do not decode, is skipped; a repeated key keeps its last value; "+" stays "+".
RQDeepLinkParameters RQDeepLinkQueryDictionary(std::string_view url);

// The place a link names under `prefix` ("pickup") or, for the coordinate and the nickname,
// `shortPrefix` ("p"); none when it names none. "my_location" is the rider's current position
// (moved into the map's system where that applies), none while the position is not known.
std::shared_ptr<RQLocation> RQDeepLinkLocation(
    const RQDeepLinkParameters& parameters, std::string_view prefix, std::string_view shortPrefix);
std::shared_ptr<RQLocation> RQDeepLinkPickupLocation(const RQDeepLinkParameters& parameters);
std::shared_ptr<RQLocation> RQDeepLinkDropoffLocation(const RQDeepLinkParameters& parameters);

// A request for directions that the desktop's maps hand to the program. Its URL has the scheme
// "directions" and the query keys "from" and "to", each either "current" (the device's position)
// or "latitude,longitude", with optional names "from_name" and "to_name":
//
//   directions://?from=current&to=52.5163,13.3777&to_name=Brandenburger%20Tor
struct RQDirectionsRequest {
    struct Endpoint {
        bool isCurrentLocation { false };
        // Degrees; none when the endpoint names no place.
        std::optional<double> latitude;
        std::optional<double> longitude;
        std::string name;
    };
    Endpoint source;
    Endpoint destination;

    // Whether `url` is such a request.
    static bool isDirectionsRequestURL(std::string_view url);
    // The request in `url`; none when it is not one.
    static std::optional<RQDirectionsRequest> fromURL(std::string_view url);
};

// The set-pickup link that asks for the same trip ("tavo://?action=setpickup&pickup=...").
std::string RQDeepLinkURLForDirectionsRequest(const RQDirectionsRequest& request);

// What the links reach in the rest of the program: the root container fills it. Unset members
// answer no and do nothing.
struct RQDeepLinkSeams {
    // Records the URL and its source application with the rider analytics.
    std::function<void(const std::string& url, const std::optional<std::string>& sourceApplication)> logHandleURL;
    // The social login and the music partner's sign-in, offered each URL first; true claims it.
    std::function<bool(const std::string& url, const std::optional<std::string>& sourceApplication)>
        socialLoginHandleOpenURL;
    std::function<bool(const std::string& url, const std::optional<std::string>& sourceApplication)>
        musicSignInHandleOpenURL;
    // Whether the shared rider holds a token. Unset, the shared rider is asked.
    std::function<bool()> riderHasToken;
    // Whether the root screen is the request panel.
    std::function<bool()> isPanelRootScreen;
    // Presents the promotion-code screen (applying to the account) with the code filled in.
    std::function<void(const std::string& code)> presentModalPromoCodeViewController;
    // The panel's request screen.
    std::function<std::shared_ptr<RQDeepLinkRequestScreen>()> requestViewController;
};

// The root container's deep links: the pending link and the acting on it.
class RQDeepLinkHandler {
public:
    explicit RQDeepLinkHandler(RQDeepLinkSeams seams = {});

    // Takes any URL the desktop opens in the program; always true. A "tavo" link, or the link
    // made from a directions request, becomes the pending link and is tried at once.
    bool handleDeepLinkWithURL(const std::string& url, const std::optional<std::string>& sourceApplication);
    // Acts on the pending link when the rider and the screen allow; a link that cannot be acted
    // on yet stays pending. The root container calls it after every appearance of the panel.
    void attemptToHandleTavoURL();

    const std::optional<std::string>& launchTavoURL() const { return m_launchTavoURL; }
    void setLaunchTavoURL(std::optional<std::string> url) { m_launchTavoURL = std::move(url); }

    RQDeepLinkSeams& seams() { return m_seams; }

private:
    bool riderReady() const;

    RQDeepLinkSeams m_seams;
    std::optional<std::string> m_launchTavoURL;
};

} // namespace rider
