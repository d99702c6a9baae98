#pragma once

// What a message card tells the screen that hosts it: the steps of a pan on the card, which the
// host hands to whatever moves the card, and the requests of the card's pages (close, confirm,
// set a location) or of its close control. The card is passed as its view. Every operation has an
// empty default: a host answers those it needs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {
class View;
}

namespace rider {

class RQMessagesViewDelegate {
public:
    virtual ~RQMessagesViewDelegate() = default;

    // The card's header button (shown where the host asks for it, as in the messages drawer):
    // touched, dragged off it, dragged back onto it, tapped (with that many fingers).
    virtual void headerButtonTouchDownForMessageView(platform::View&) { }
    virtual void headerButtonTouchDragOutsideForMessageView(platform::View&) { }
    virtual void headerButtonTouchDragInsideForMessageView(platform::View&) { }
    virtual void headerButtonTouchUpInsideForMessageView(platform::View&, std::size_t touchCount) { (void)touchCount; }

    // A vertical pan on the card: began, moved this far from its start, ended this far and this
    // fast (points per second), or was cancelled.
    virtual void messageViewPanDidBegin(platform::View&) { }
    virtual void messageViewPanDidMove(platform::View&, double yTranslation) { (void)yTranslation; }
    virtual void messageViewPanDidEnd(platform::View&, double yTranslation, double yVelocity)
    {
        (void)yTranslation;
        (void)yVelocity;
    }
    virtual void messageViewPanDidCancel(platform::View&) { }

    // The card's page asks to close, the card's own close control was tapped, the page confirms
    // its offer.
    virtual void closeURLForMessageView(platform::View&) { }
    virtual void closeButtonForMessageView(platform::View&) { }
    virtual void confirmActionURLForMessageView(platform::View&) { }
    // The page names a pickup and a destination (nicknames may be missing) and a product.
    virtual void setLocationForMessageView(platform::View&, const std::optional<std::string>& pickupNickname,
        double pickupLatitude, double pickupLongitude, const std::optional<std::string>& dropoffNickname,
        double dropoffLatitude, double dropoffLongitude, std::int64_t vehicleViewID)
    {
        (void)pickupNickname;
        (void)pickupLatitude;
        (void)pickupLongitude;
        (void)dropoffNickname;
        (void)dropoffLatitude;
        (void)dropoffLongitude;
        (void)vehicleViewID;
    }
};

} // namespace rider
