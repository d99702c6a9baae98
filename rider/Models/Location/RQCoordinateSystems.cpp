/*
 * Moves coordinates between WGS-84 and GCJ-02 and decides when that is due. The forward conversion
 * turns two offsets in metres into degrees on the ellipsoid, and the inverse is built from the
 * forward one. The IfNeeded functions take their decision from a rule that combines the app
 * configuration, the China outline and the developer override, then convert the input or return it
 * untouched. The location variants reuse the coordinate conversions and hand an empty optional
 * straight back.
 */
#include "rider/Models/Location/RQCoordinateSystems.h"

#include "rider/Models/Location/RQRegions.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Models/RQException.h"

#include <cmath>

namespace rider {

namespace {

// Krasovsky 1940, the ellipsoid of GCJ-02.
constexpr double kSemiMajorAxis = 6378245.0;
constexpr double kEccentricitySquared = 0.006693421622965943;
// Derived from the two constants above as a * (1 - e^2): 6378245 * (1 - 0.0066934216) is about
// 6335552.717. Change all three together.
constexpr double kSemiMajorTimesOneMinusEe = 6335552.717000426;
constexpr double kPi = 3.141592653589793;

// North-south offset in metres, with x in degrees east of 105 and y in degrees north of 35. At x =
// y = 0 the root and the sines vanish, which leaves -100.
double latitudeOffset(double x, double y)
{
    double offset = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x));
    offset += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
    offset += (20.0 * std::sin(y * kPi) + 40.0 * std::sin(y / 3.0 * kPi)) * 2.0 / 3.0;
    offset += (160.0 * std::sin(y / 12.0 * kPi) + 320.0 * std::sin(y * kPi / 30.0)) * 2.0 / 3.0;
    return offset;
}

// East-west offset in metres from the same x and y, 300 at the origin. The root takes the absolute
// value because x is negative west of 105 degrees.
double longitudeOffset(double x, double y)
{
    double offset = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x));
    offset += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
    offset += (20.0 * std::sin(x * kPi) + 40.0 * std::sin(x / 3.0 * kPi)) * 2.0 / 3.0;
    offset += (150.0 * std::sin(x / 12.0 * kPi) + 300.0 * std::sin(x / 30.0 * kPi)) * 2.0 / 3.0;
    return offset;
}

std::optional<platform::Location> withCoordinate(const platform::Location& location, platform::Coordinate2D coordinate)
{
    return platform::Location(coordinate, location.altitude(), location.horizontalAccuracy(),
        location.verticalAccuracy(), location.course(), location.speed(), location.timestamp());
}

std::optional<std::string> configuredCoordinateSystem()
{
    // Before the application supplies its configuration there is nothing to obey. Only that is
    // caught: a call from another thread stays the programming error it is.
    try {
        return RQAppConfig::sharedInstance()->coordinateSystem();
    } catch (const RQException&) {
        // An empty value compares unequal to "GCJ02", so until then the configuration asks for no
        // shift.
        return std::nullopt;
    }
}

} // namespace

platform::Coordinate2D RQGCJ02CoordinateFromWGS84Coordinate(platform::Coordinate2D coordinate)
{
    const double x = coordinate.longitude - 105.0;
    const double y = coordinate.latitude - 35.0;
    const double r = coordinate.latitude / 180.0 * kPi;
    const double m = 1.0 - kEccentricitySquared * std::sin(r) * std::sin(r);
    const double s = std::sqrt(m);
    // Metres become degrees through the length of half a meridian circle, pi times the radius of
    // curvature at this latitude. At 35 N 105 E, -100 metres come to about -0.0009 degrees.
    const double latitudeShift = (latitudeOffset(x, y) * 180.0) / ((kSemiMajorTimesOneMinusEe / (m * s)) * kPi);
    // Circles of latitude shrink with cos(r), so the same metres span more degrees away from the
    // equator. At 35 N 105 E, 300 metres come to about 0.0033 degrees.
    const double longitudeShift = (longitudeOffset(x, y) * 180.0) / ((kSemiMajorAxis / s) * std::cos(r) * kPi);
    return { coordinate.latitude + latitudeShift, coordinate.longitude + longitudeShift };
}

platform::Coordinate2D RQWGS84CoordinateFromGCJ02Coordinate(platform::Coordinate2D coordinate)
{
    // Measures the shift at the GCJ-02 point instead of at the unknown original and subtracts it.
    // The shift varies slowly over such a short distance, so the result is close but not exact.
    const auto shifted = RQGCJ02CoordinateFromWGS84Coordinate(coordinate);
    return { 2.0 * coordinate.latitude - shifted.latitude, 2.0 * coordinate.longitude - shifted.longitude };
}

std::optional<platform::Location> RQGCJ02LocationFromWGS84Location(const std::optional<platform::Location>& location)
{
    if (!location)
        return std::nullopt;
    return withCoordinate(*location, RQGCJ02CoordinateFromWGS84Coordinate(location->coordinate()));
}

std::optional<platform::Location> RQWGS84LocationFromGCJ02Location(const std::optional<platform::Location>& location)
{
    if (!location)
        return std::nullopt;
    return withCoordinate(*location, RQWGS84CoordinateFromGCJ02Coordinate(location->coordinate()));
}

RQCoordinateShiftRule RQCoordinateShiftRule::current()
{
    // Both settings are copied as flags, so a rule already made does not follow later changes.
    RQCoordinateShiftRule rule;
    rule.m_configuredGCJ02 = configuredCoordinateSystem() == "GCJ02";
    rule.m_forcedGCJ02 = RQDeveloperOverrides()->forceAppConfigCoordinateSystem() == "GCJ02";
    return rule;
}

bool RQCoordinateShiftRule::shouldShift(platform::Coordinate2D coordinate) const
{
    // The configuration flag comes first, so without it the China outline is neither loaded nor
    // tested.
    return (m_configuredGCJ02 && RQCoordinateIsInChina(coordinate)) || m_forcedGCJ02;
}

platform::Coordinate2D RQCoordinateShiftRule::shiftIfNeeded(platform::Coordinate2D coordinate) const
{
    return shouldShift(coordinate) ? RQGCJ02CoordinateFromWGS84Coordinate(coordinate) : coordinate;
}

bool RQShouldShiftCoordinate(platform::Coordinate2D coordinate)
{
    // Builds a new rule on each call; a loop over many points should hold one rule instead.
    return RQCoordinateShiftRule::current().shouldShift(coordinate);
}

bool RQShouldShiftLocation(const std::optional<platform::Location>& location)
{
    return location && RQShouldShiftCoordinate(location->coordinate());
}

platform::Coordinate2D RQShiftCoordinateIfNeeded(platform::Coordinate2D coordinate)
{
    return RQShouldShiftCoordinate(coordinate) ? RQGCJ02CoordinateFromWGS84Coordinate(coordinate) : coordinate;
}

platform::Coordinate2D RQUnshiftCoordinateIfNeeded(platform::Coordinate2D coordinate)
{
    return RQShouldShiftCoordinate(coordinate) ? RQWGS84CoordinateFromGCJ02Coordinate(coordinate) : coordinate;
}

std::optional<platform::Location> RQShiftLocationIfNeeded(const std::optional<platform::Location>& location)
{
    // An empty location fails the test and is returned as it came.
    return RQShouldShiftLocation(location) ? RQGCJ02LocationFromWGS84Location(location) : location;
}

std::optional<platform::Location> RQUnshiftLocationIfNeeded(const std::optional<platform::Location>& location)
{
    return RQShouldShiftLocation(location) ? RQWGS84LocationFromGCJ02Location(location) : location;
}

} // namespace rider
