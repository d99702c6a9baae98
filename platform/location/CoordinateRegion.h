#pragma once

// An area of the globe as a centre and the full latitude and longitude spans around it, in
// degrees. A plain value; any thread.
//
//   platform::CoordinateRegion paris { { 48.86, 2.35 }, { 0.2, 0.3 } };

#include "platform/location/Location.h"

namespace platform {

struct CoordinateSpan {
    double latitudeDelta { 0 }; // Degrees, the full height of the area.
    double longitudeDelta { 0 }; // Degrees, the full width of the area.

    bool operator==(const CoordinateSpan&) const = default;
};

struct CoordinateRegion {
    Coordinate2D center;
    CoordinateSpan span;

    bool operator==(const CoordinateRegion&) const = default;
};

} // namespace platform
