#pragma once

// The trip's views on the request screen, as the application composes them: the driver card, the
// trip actions panel with what its rows do, the pool trip status banner and the status sounds,
// behind the request screen's seams. The card's trip-actions button opens the panel. Calling the
// driver opens a "tel:" link through the application's URL opener; messaging the driver opens the
// device's text composer; sharing the ride asks the server for the ride's share link (first asking
// for a destination when the ride has none) and sends it in a text; the trip payment and the fare
// split invitation open over the request screen. Screens of later work (the fare split
// invitation, the share flow's destination step, the share controller) are reached through seams
// and, until a class fills them, a stand-in takes their place. Main thread only.
//
//   rider::RQInstallRequestScreenTripViews();   // at composition, before the request screen loads

#include "rider/Promotions/RQShareYourRideDestinationFlowViewController.h"
#include "rider/Request/RQRequestScreenSeam.h"

#include "platform/foundation/Seam.h"

#include <memory>
#include <string>

namespace platform {
class ViewController;
}

namespace rider {

class RQLocation;
class RQModalViewControllerDelegate;
class RQVehicleView;

// The skip button of the share flow's destination step while a stand-in takes its place.
inline constexpr const char* kShareDestinationSkipIdentifier = "shareYourRide.skip";

struct RQTripActionsScreensSeam : platform::SeamHolder<RQTripActionsScreensSeam> {
    // Changing the payment of the running trip, for the trip's product (none when the city lacks it).
    platform::Seam<std::shared_ptr<platform::ViewController>(const std::shared_ptr<RQVehicleView>&)>
        makeTripPaymentViewController { "RQTripActionsScreensSeam.makeTripPaymentViewController" };
    // Inviting friends to split the fare.
    platform::Seam<std::shared_ptr<platform::ViewController>()> makeFareSplitAddModalViewController {
        "RQTripActionsScreensSeam.makeFareSplitAddModalViewController"
    };
    // Sharing a ride without a destination asks for one first: a search from the request's
    // search area that tells `delegate` the place picked or the skip, and `modalDelegate` the
    // cancel.
    platform::Seam<std::shared_ptr<platform::ViewController>(const RQRequestScreenTripActionsHost::ShareDestinationSearch&,
        std::weak_ptr<RQShareYourRideDestinationFlowViewControllerDelegate> delegate,
        std::weak_ptr<RQModalViewControllerDelegate> modalDelegate)>
        makeShareYourRideDestinationFlowViewController {
            "RQTripActionsScreensSeam.makeShareYourRideDestinationFlowViewController"
        };
};

// Fills the request screen's seams of the driver card, the trip actions panel, the pool trip
// status and the status sounds.
void RQInstallRequestScreenTripViews();

// Only the digits of `number`, after its "+" when it starts with one: what a "tel:" or "sms:" link
// may carry. Empty when no digit is left.
std::string RQDialableNumber(const std::string& number);

} // namespace rider
