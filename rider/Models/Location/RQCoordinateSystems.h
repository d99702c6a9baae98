#pragma once

// The service speaks the world geodetic system (WGS-84); maps of mainland China are drawn in the
// shifted GCJ-02 system. Coordinates parsed from the service are shifted with the IfNeeded
// functions before the map sees them, and unshifted before they go back to the service:
//
//   auto onMap = RQShiftCoordinateIfNeeded(parsed);
//   auto toService = RQUnshiftCoordinateIfNeeded(onMap);
//
// Whether the shift applies is decided by the configuration's coordinate system ("GCJ02" and the
// coordinate in mainland China) or an employee's forced coordinate system. Main thread only.

#include "platform/location/Location.h"

#include <optional>

namespace rider {

// The forward shift, applied unconditionally.
platform::Coordinate2D RQGCJ02CoordinateFromWGS84Coordinate(platform::Coordinate2D);
// The one-step inverse: with S the forward shift of the point, (2 * point - S).
platform::Coordinate2D RQWGS84CoordinateFromGCJ02Coordinate(platform::Coordinate2D);
// The same location with its coordinate moved; altitude, accuracies, course, speed and time kept.
std::optional<platform::Location> RQGCJ02LocationFromWGS84Location(const std::optional<platform::Location>&);
std::optional<platform::Location> RQWGS84LocationFromGCJ02Location(const std::optional<platform::Location>&);

// True when the configuration's coordinate system is "GCJ02" and the coordinate lies in mainland
// China, or else when an employee forced the coordinate system "GCJ02" (then anywhere).
bool RQShouldShiftCoordinate(platform::Coordinate2D);

// That rule with the configuration and the employee's setting read once, for a parse that moves
// many coordinates (the paths of a ping's vehicles): the two are the same for every point of it.
class RQCoordinateShiftRule {
public:
    // The rule as the configuration and the employee's setting have it now.
    static RQCoordinateShiftRule current();

    bool shouldShift(platform::Coordinate2D) const;
    platform::Coordinate2D shiftIfNeeded(platform::Coordinate2D) const;

private:
    bool m_configuredGCJ02 { false };
    bool m_forcedGCJ02 { false };
};
// False for none.
bool RQShouldShiftLocation(const std::optional<platform::Location>&);

// The shift (or its inverse, decided on the shifted coordinate) when the rule says so, else the
// input unchanged.
platform::Coordinate2D RQShiftCoordinateIfNeeded(platform::Coordinate2D);
platform::Coordinate2D RQUnshiftCoordinateIfNeeded(platform::Coordinate2D);
std::optional<platform::Location> RQShiftLocationIfNeeded(const std::optional<platform::Location>&);
std::optional<platform::Location> RQUnshiftLocationIfNeeded(const std::optional<platform::Location>&);

} // namespace rider
