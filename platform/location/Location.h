#pragma once

// A fix of the device's position, a plain value: where (coordinate, altitude), how sure
// (horizontal and vertical accuracy, negative when unknown), how it moves (course in degrees from
// true north and speed in metres per second, negative when unknown) and when (seconds since 1970).
//
//   platform::Location here({ 52.52, 13.405 });
//   double metres = here.distanceFrom(platform::Location({ 48.8566, 2.3522 }));

namespace platform {

struct Coordinate2D {
    double latitude { 0 };  // Degrees, -90...90.
    double longitude { 0 }; // Degrees, -180...180.

    bool operator==(const Coordinate2D&) const = default;
};

// The coordinate that stands for "no position".
inline constexpr Coordinate2D kInvalidCoordinate { -180.0, -180.0 };
// Whether the coordinate lies on the globe: latitude within ±90 and longitude within ±180 degrees.
bool isValidCoordinate(Coordinate2D);

// The radius of the sphere every distance is measured on, the Earth's mean radius in metres.
inline constexpr double kEarthRadiusMetres = 6371008.8;

// Great-circle distance in metres between two coordinates on that sphere.
double greatCircleDistance(Coordinate2D from, Coordinate2D to);
// The initial bearing of the great circle from `from` to `to`, degrees clockwise from true north
// in [0, 360); 0 between equal coordinates.
double initialBearing(Coordinate2D from, Coordinate2D to);

class Location {
public:
    // A fix at `coordinate` now, with no altitude, course or speed known.
    explicit Location(Coordinate2D coordinate);
    Location(Coordinate2D coordinate, double altitude, double horizontalAccuracy, double verticalAccuracy,
        double course, double speed, double timestamp);

    Coordinate2D coordinate() const { return m_coordinate; }
    double altitude() const { return m_altitude; }                     // Metres above sea level.
    double horizontalAccuracy() const { return m_horizontalAccuracy; } // Metres; negative: invalid.
    double verticalAccuracy() const { return m_verticalAccuracy; }     // Metres; negative: no altitude.
    double course() const { return m_course; }                         // Degrees; negative: unknown.
    double speed() const { return m_speed; }                           // m/s; negative: unknown.
    double timestamp() const { return m_timestamp; }                   // Seconds since 1970.

    // Great-circle distance in metres to `other`.
    double distanceFrom(const Location& other) const;

    bool operator==(const Location&) const = default;

private:
    Coordinate2D m_coordinate;
    double m_altitude { 0 };
    double m_horizontalAccuracy { 0 };
    double m_verticalAccuracy { -1 };
    double m_course { -1 };
    double m_speed { -1 };
    double m_timestamp { 0 };
};

} // namespace platform
