#pragma once

// Where the root container reaches the configured reverse geocoder that a later part of the
// application brings: it answers one place for a coordinate, or none. Unset, no answer comes.
// Lives in a shared instance, so every test starts with none. Main thread only.

#include "platform/foundation/SharedInstances.h"
#include "platform/location/Location.h"

#include <functional>
#include <memory>

namespace rider {

class RQReverseGeocode;

struct RQGeocoderSeam {
    using Answer = std::function<void(const std::shared_ptr<RQReverseGeocode>&)>;
    std::function<void(platform::Coordinate2D, Answer)> reverseGeocode;

    static RQGeocoderSeam& shared() { return *platform::SharedInstances::get<RQGeocoderSeam>(); }
};

} // namespace rider
