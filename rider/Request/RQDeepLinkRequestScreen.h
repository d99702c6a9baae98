#pragma once

// What a set-pickup link asks of the request screen; the links live above the request screen, the
// screen answers them.

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQLocation;

// The request screen of the panel, as a set-pickup link drives it.
class RQDeepLinkRequestScreen {
public:
    virtual ~RQDeepLinkRequestScreen() = default;
    virtual void setPickupLocationAndUpdateMapWithLocation(std::shared_ptr<RQLocation>) = 0;
    virtual void setDestination(std::shared_ptr<RQLocation>) = 0;
    virtual void goToConfirmScreenWithVehicleViewWithUUID(
        const std::string& uuid, const std::optional<std::string>& cachedFareMultiplier)
        = 0;
};

} // namespace rider
