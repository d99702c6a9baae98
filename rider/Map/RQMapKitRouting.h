#pragma once

// Driving directions from a routing service that answers in the OSRM route format
// (GET <service>/route/v1/driving/<lon>,<lat>;<lon>,<lat>). The service's URL is a setting of
// the program; without one, routing is not available and every request fails at once with the
// routing error kRQRoutingErrorUnavailable. One calculation runs at a time: a new request cancels
// the one before, whose completion then gets the cancellation error. Main thread only.
//
//   RQMapKitRouting::setServiceURL("https://routing.example.org");
//   auto routing = RQMapKitRouting::create();
//   routing->estimateTime(pickup, dropoff, [](double seconds, const auto& error) { ... });

#include "rider/Map/RQRouting.h"

#include "platform/foundation/Forward.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQHttpClient;
class RQJSONRequestOperation;

// What an answer of the routing service says: the first route's points and expected travel time,
// or why there is none.
struct RQRouteAnswer {
    std::vector<platform::Coordinate2D> coordinates;
    double travelTimeSeconds { 0 };
    std::optional<platform::Error> error;
};

// Reads an answer of the service in the OSRM route format. `json` is the answer's JSON (none when
// it had none); `wantsGeometry` says whether the route's "geometry" (an encoded polyline) was
// asked for and must be there. A "code" other than "Ok", or "Ok" without a route, is a
// kRQRoutingErrorNoRoute error with the service's "message"; anything unreadable (no JSON, a
// route without a finite, non-negative "duration", a damaged geometry) is kURLErrorBadServerResponse.
RQRouteAnswer RQRouteAnswerFromOSRMResponse(const platform::Json* json, bool wantsGeometry);

class RQMapKitRouting final : public RQRouting {
public:
    // The routing service's base URL for routings made from now on; empty for none.
    static void setServiceURL(std::string url);
    static std::string serviceURL();

    // A routing on the service of the setting.
    static std::shared_ptr<RQMapKitRouting> create();
    // A routing on the service at `url` (empty: routing is not available).
    explicit RQMapKitRouting(std::string url);
    // Cancels the calculation still running; its completion gets the cancellation error.
    ~RQMapKitRouting() override;

    // Whether a service is configured.
    bool isRoutingAvailable() const override;
    // Logs a failure as "Could not retreive route directions and eta: <error>".
    void calculateRouteLine(platform::Coordinate2D from, platform::Coordinate2D to, RouteLineCompletion) override;
    // Logs a failure as "Could not retreive route eta: <error>".
    void estimateTime(platform::Coordinate2D from, platform::Coordinate2D to, TravelTimeCompletion) override;

    // The calculation last started; none before the first.
    const std::shared_ptr<RQJSONRequestOperation>& routeDirections() const { return m_routeDirections; }

private:
    using AnswerBlock = std::function<void(const RQRouteAnswer&)>;
    // Cancels the running calculation and starts one between the coordinates.
    void routeDirections(platform::Coordinate2D from, platform::Coordinate2D to, bool wantsGeometry, AnswerBlock);

    std::string m_serviceURL;
    std::shared_ptr<RQHttpClient> m_client;
    std::shared_ptr<RQJSONRequestOperation> m_routeDirections;
};

} // namespace rider
