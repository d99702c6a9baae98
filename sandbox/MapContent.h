#pragma once

// What the sandbox serves for the map: generated raster tiles and answers of a routing service.
// Plain functions of their input; any thread.
//
//   auto tile = tavo::sandbox::tileResource("/tiles/12/2200/1343.png");  // a 256-pixel PNG
//   auto route = tavo::sandbox::routeAnswer("/route/v1/driving/13.40,52.52;13.38,52.51");

#include "sandbox/DispatchService.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::sandbox {

// "/tiles/{z}/{x}/{y}.png": a light land colour with blocks, parks and streets laid out by their
// place in the world, so that neighbouring tiles join and a panned map visibly moves. No text.
// 404 for a path that names no tile of levels 0 to 22.
Resource tileResource(const std::string& path);

// The answer of a routing service to "/route/v1/driving/{lon},{lat};{lon},{lat}": "Ok" with one
// route that runs east or west first and then north or south (an L), its geometry in the encoded
// polyline format (five decimals), its "distance" in metres and "duration" in seconds at town
// speed, and the two "waypoints". "InvalidQuery" (400) for a path that names no two places on the
// globe; "NoRoute" (400) when `routesAvailable` is false.
Resource routeAnswer(const std::string& path, bool routesAvailable = true);

// The encoded polyline format: latitude and longitude pairs, five decimals.
std::string encodePolyline(const std::vector<std::pair<double, double>>& latitudeLongitudes);

} // namespace tavo::sandbox
