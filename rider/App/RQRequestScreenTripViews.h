#pragma once

// The trip's views on the request screen, as the application composes them: the driver card, the
// trip actions panel with what its rows open, the pool trip status banner and the status sounds,
// behind the request screen's seams. The card's trip-actions button opens the panel; calling and
// messaging the driver open "tel:" and "sms:" links through the application's URL opener; the
// screens of later work that the panel opens (the trip payment, the fare split invitation, the
// share flow) are reached through seams of their own and, until a class fills them, show a
// labelled stand-in of that class. Main thread only.
//
//   rider::RQInstallRequestScreenTripViews();   // at composition, before the request screen loads

#include "platform/foundation/Seam.h"

#include <memory>
#include <string>

namespace platform {
class ViewController;
}

namespace rider {

class RQVehicleView;

struct RQTripActionsScreensSeam : platform::SeamHolder<RQTripActionsScreensSeam> {
    // Changing the payment of the running trip, for the trip's product (none when the city lacks it).
    platform::Seam<std::shared_ptr<platform::ViewController>(const std::shared_ptr<RQVehicleView>&)>
        makeTripPaymentViewController { "RQTripActionsScreensSeam.makeTripPaymentViewController" };
    // Inviting friends to split the fare.
    platform::Seam<std::shared_ptr<platform::ViewController>()> makeFareSplitAddModalViewController {
        "RQTripActionsScreensSeam.makeFareSplitAddModalViewController"
    };
    // Sharing the ride: asks for the destination first when the trip has none.
    platform::Seam<std::shared_ptr<platform::ViewController>(bool tripHasDestination)> makeShareYourRideViewController {
        "RQTripActionsScreensSeam.makeShareYourRideViewController"
    };
};

// Fills the request screen's seams of the driver card, the trip actions panel, the pool trip
// status and the status sounds.
void RQInstallRequestScreenTripViews();

// Only the digits of `number`, after its "+" when it starts with one: what a "tel:" or "sms:" link
// may carry. Empty when no digit is left.
std::string RQDialableNumber(const std::string& number);

} // namespace rider
