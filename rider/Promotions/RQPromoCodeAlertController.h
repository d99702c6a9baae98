#pragma once

// Attaches a promotion code to the ride being requested, without applying it to an account: an
// alert asks for the code, the service checks it, and an accepted code goes into the trip request
// record (which sends it with the pickup). A record that holds a code already asks first whether
// to replace it. Each alert keeps its own state; nothing stays between calls. Main thread only.
//
//   RQPromoCodeAlertController::displayPromoAlertControllerWithTripRequestInfo(tripRequestInfo);

#include <memory>

namespace rider {

class RQTripRequestInfo;

class RQPromoCodeAlertController final {
public:
    RQPromoCodeAlertController() = delete;

    static void displayPromoAlertControllerWithTripRequestInfo(const std::shared_ptr<RQTripRequestInfo>&);
    // The entry alert itself.
    static void showPromoAlertControllerWithTripRequestInfo(const std::shared_ptr<RQTripRequestInfo>&);
};

} // namespace rider
