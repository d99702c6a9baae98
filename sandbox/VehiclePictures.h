#pragma once

// The pictures of the sandbox's products, drawn here so that a picker's knob and the map show a
// car rather than a placeholder: "/images/vehicles/<name>-mono@2x.png" is a car from the side in
// one colour on clear (112 x 56 pixels), "/images/vehicles/<name>-map@2x.png" a car from above
// (64 x 64 pixels, pointing north), larger for the products with more seats ("xl", "suv"), and any
// other "/images/vehicles/<name>@2x.png" a vehicle's photo (the car in silver). The people's
// photos, "/images/people/<name>.png", are a head and shoulders (120 x 120). Plain functions of
// their input; any thread.
//
//   auto png = tavo::sandbox::vehiclePicture("/images/vehicles/tavox-mono@2x.png");

#include <optional>
#include <string>
#include <string_view>

namespace tavo::sandbox {

// The PNG bytes of the picture at `path`; none for any other path.
std::optional<std::string> vehiclePicture(std::string_view path);
// The PNG bytes of the person's photo at `path`; none for any other path.
std::optional<std::string> personPicture(std::string_view path);

} // namespace tavo::sandbox
