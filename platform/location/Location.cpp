/*
 * Computes distances and bearings on a spherical Earth and builds position fixes. Coordinates come
 * in degrees and are turned into radians for the trigonometry. Location::distanceFrom() hands its
 * two coordinates to greatCircleDistance(), so altitude plays no part.
 */
#include "platform/location/Location.h"

#include "platform/foundation/Clock.h"

#include <cmath>
#include <numbers>

namespace platform {

namespace {

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

} // namespace

// The limits themselves are valid. NaN fails the comparisons and is rejected, as is
// kInvalidCoordinate, whose latitude of -180 is out of range.
bool isValidCoordinate(Coordinate2D c)
{
    return c.latitude >= -90.0 && c.latitude <= 90.0 && c.longitude >= -180.0 && c.longitude <= 180.0;
}

double greatCircleDistance(Coordinate2D from, Coordinate2D to)
{
    // The central angle from atan2 of its sine and cosine stays accurate for every separation;
    // haversine's asin loses precision towards antipodal points.
    double phi1 = radians(from.latitude);
    double phi2 = radians(to.latitude);
    // Used only through its sine and cosine, so crossing the 180th meridian needs no special case:
    // a difference of 350 degrees acts as -10.
    double dLambda = radians(to.longitude - from.longitude);
    double across = std::cos(phi2) * std::sin(dLambda);
    double along = std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda);
    double cosine = std::sin(phi1) * std::sin(phi2) + std::cos(phi1) * std::cos(phi2) * std::cos(dLambda);
    // From (0, 0) to (0, 90) the sine is 1 and the cosine about 0, an angle of a quarter turn and
    // about 10,008 km.
    return kEarthRadiusMetres * std::atan2(std::hypot(across, along), cosine);
}

double initialBearing(Coordinate2D from, Coordinate2D to)
{
    double phi1 = radians(from.latitude);
    double phi2 = radians(to.latitude);
    double dLambda = radians(to.longitude - from.longitude);
    double theta = std::atan2(std::sin(dLambda) * std::cos(phi2),
        std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda));
    // atan2 answers within ±180 degrees; adding a full turn before fmod makes it non-negative. Due
    // west, -90 becomes 270, while 90 becomes 450 and then 90 again.
    return std::fmod(degrees(theta) + 360.0, 360.0);
}

Location::Location(Coordinate2D coordinate)
    : m_coordinate(coordinate)
    , m_timestamp(Clock::current().secondsSince1970())
{
}

// Stores the values as given, without checking ranges or the coordinate.
Location::Location(Coordinate2D coordinate, double altitude, double horizontalAccuracy, double verticalAccuracy,
    double course, double speed, double timestamp)
    : m_coordinate(coordinate)
    , m_altitude(altitude)
    , m_horizontalAccuracy(horizontalAccuracy)
    , m_verticalAccuracy(verticalAccuracy)
    , m_course(course)
    , m_speed(speed)
    , m_timestamp(timestamp)
{
}

double Location::distanceFrom(const Location& other) const
{
    return greatCircleDistance(m_coordinate, other.m_coordinate);
}

} // namespace platform
