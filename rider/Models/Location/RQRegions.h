#pragma once

// Country and region tests on coordinates: a fast bounding box first, so that coordinates far
// from a region never cost a file read, then the region's outline, a GeoJSON resource of the
// application ("regions/<name>.geojson"), read once per process. Where there is no position the
// location tests fall back to the user's locale.
//
//   if (RQCoordinateIsInChina(coordinate)) ...
//   if (RQLocationIsInTaiwan(RQUserLocation::sharedInstance()->location())) ...
//
// Main thread only, except the bounding boxes, which any thread may ask for.

#include "platform/location/CoordinateRegion.h"
#include "platform/location/Location.h"

#include <optional>
#include <string_view>

namespace rider {

// The boxes around each region, each built once on first use.
platform::CoordinateRegion RQCaliforniaRegionBounds();
platform::CoordinateRegion RQJapanRegionBounds();
platform::CoordinateRegion RQChinaRegionBounds();
platform::CoordinateRegion RQHongKongRegionBounds();
platform::CoordinateRegion RQIndiaRegionBounds();
platform::CoordinateRegion RQTaiwanRegionBounds();

// False outside `bounds` (ends included); inside, whether the outline of the resource
// `resourceName` contains the coordinate. A resource that is missing or not a GeoJSON file
// contains nothing (said once in the log).
bool RQCoordinateIsInResourceRegion(platform::Coordinate2D, const platform::CoordinateRegion& bounds,
    std::string_view resourceName, std::string_view identifier);

// Mainland China, without Hong Kong, Macau and Taiwan.
bool RQCoordinateIsInChina(platform::Coordinate2D);
bool RQCoordinateIsInHongKong(platform::Coordinate2D);
bool RQCoordinateIsInIndia(platform::Coordinate2D);
bool RQCoordinateIsInTaiwan(platform::Coordinate2D);
bool RQCoordinateIsInCalifornia(platform::Coordinate2D);
// A user who reads Japanese first, or whose locale is Japan's, counts as in Japan wherever the
// coordinate is.
bool RQCoordinateIsInJapan(platform::Coordinate2D);

// The lists of locale identifiers of a country.
inline constexpr int kRQJapanLocaleList = 0;
inline constexpr int kRQChinaLocaleList = 1;
inline constexpr int kRQHongKongLocaleList = 2;
inline constexpr int kRQIndiaLocaleList = 3;
inline constexpr int kRQTaiwanLocaleList = 4;

// True when `identifier` begins with an entry of the list; false for a list that does not exist.
bool RQLocaleIdentifierIsInCountryList(int list, std::string_view identifier);

// True when the location is in the region, else when the current locale is one of its country.
bool RQLocationIsInChina(const std::optional<platform::Location>&);
bool RQLocationIsInHongKong(const std::optional<platform::Location>&);
bool RQLocationIsInIndia(const std::optional<platform::Location>&);
bool RQLocationIsInTaiwan(const std::optional<platform::Location>&);

} // namespace rider
