/*
 * Declares location types by name, enough for headers that only point to them.
 */
#pragma once

namespace platform {

struct Coordinate2D;
struct CoordinateRegion;
struct CoordinateSpan;
class Location;
class LocationManager;
class LocationManagerDelegate;
class LocationSource;
struct MapPoint;
class Polyline;
enum class AuthorizationStatus;

} // namespace platform
