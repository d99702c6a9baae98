#pragma once

// Where the root container reaches the configured reverse geocoder (RQGeocoder, in a folder above
// it), which the composition fills: it answers one place for a coordinate, or none. Unset, no
// answer comes. Lives in a shared instance, so every test starts with none. Main thread only.

#include "platform/foundation/Seam.h"
#include "platform/location/Location.h"

#include <functional>
#include <memory>

namespace rider {

class RQReverseGeocode;

struct RQGeocoderSeam : platform::SeamHolder<RQGeocoderSeam> {
    using Answer = std::function<void(const std::shared_ptr<RQReverseGeocode>&)>;
    platform::Seam<void(platform::Coordinate2D, Answer)> reverseGeocode { "RQGeocoderSeam.reverseGeocode" };
};

} // namespace rider
