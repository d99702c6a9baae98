#pragma once

// A routing provider: the route line and the travel time between two coordinates. The request
// screens ask one for the route they draw with the map controller. Main thread only; completions
// run on the main thread, exactly once per request.
//
//   routing->calculateRouteLine(pickup, dropoff,
//       [](const std::vector<platform::Coordinate2D>& line, double seconds, const std::optional<platform::Error>& error) {
//           if (!error)
//               controller->displayRouteLine(line, RQRoutePathStyle::Solid);
//       });

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/location/Location.h"

#include <functional>
#include <optional>
#include <vector>

namespace rider {

inline constexpr const char* kRQRoutingErrorDomain = "com.tavo.client.routing";
enum RQRoutingErrorCode : long {
    // Routing is not available; the error carries no user information.
    kRQRoutingErrorUnavailable = 1,
    // The provider knows no route between the two coordinates.
    kRQRoutingErrorNoRoute = 2,
};

class RQRouting : public platform::Object {
public:
    // The route's points (none on failure), its expected travel time in seconds (0 on failure) and
    // the error, if any.
    using RouteLineCompletion = std::function<void(
        const std::vector<platform::Coordinate2D>& coordinates, double travelTimeSeconds,
        const std::optional<platform::Error>& error)>;
    // The expected travel time in seconds (0 without an answer) and the error, if any.
    using TravelTimeCompletion = std::function<void(double travelTimeSeconds, const std::optional<platform::Error>& error)>;

    virtual bool isRoutingAvailable() const = 0;
    virtual void calculateRouteLine(
        platform::Coordinate2D from, platform::Coordinate2D to, RouteLineCompletion completion) = 0;
    virtual void estimateTime(platform::Coordinate2D from, platform::Coordinate2D to, TravelTimeCompletion completion) = 0;
};

} // namespace rider
