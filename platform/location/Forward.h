#pragma once

namespace platform {

struct Coordinate2D;
class Location;
class LocationManager;
class LocationManagerDelegate;
class LocationSource;
enum class AuthorizationStatus;

} // namespace platform
