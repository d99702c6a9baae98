#pragma once

// Reverse geocoding of a pin: the address of a point as an RQReverseGeocode, which the pickup
// place takes over. The configuration picks the implementation at each call:
//
//   RQGeocoder::geocoder()->reverseGeocodeLocation(pin, [pickup](auto geocode) {
//       if (geocode)
//           pickup->updateWithReverseGeocode(*geocode);
//   });
//
// The handler runs exactly once, on the main thread, with none when nothing was found or the
// request failed; no error reaches the caller. Main thread only.

#include "platform/foundation/Object.h"
#include "platform/location/Location.h"

#include <functional>
#include <memory>

namespace rider {

class RQReverseGeocode;

class RQGeocoder : public platform::Object {
public:
    using CompletionHandler = std::function<void(std::shared_ptr<RQReverseGeocode>)>;

    // The device's geocoder when the configuration's "geocodeService" is "apple"; the dispatch
    // server's otherwise (none, "google" or anything else).
    static std::shared_ptr<RQGeocoder> geocoder();

    virtual void reverseGeocodeLocation(const platform::Location& location, CompletionHandler handler) = 0;
};

// The device's own geocoder. This platform has none, so it always finds nothing: the pin keeps the
// address it has, as after any failed lookup.
class RQAppleGeocoder final : public RQGeocoder {
public:
    void reverseGeocodeLocation(const platform::Location& location, CompletionHandler handler) override;
};

// The dispatch server's geocoder: a ping at the pin (which becomes the ping location from then on)
// whose answer's "client"."reverseGeocode" names the place.
class RQPingGeocoder final : public RQGeocoder {
public:
    void reverseGeocodeLocation(const platform::Location& location, CompletionHandler handler) override;
};

} // namespace rider
