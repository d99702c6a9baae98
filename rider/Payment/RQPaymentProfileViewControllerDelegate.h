#pragma once

// What a screen that opens a payment profile's detail screen hears back from it. Main thread only.

#include <memory>

namespace platform {
class ViewController;
}

namespace rider {

class RQPaymentProfile;

// Both operations are required. The screen passed is the detail screen that speaks.
class RQPaymentProfileViewControllerDelegate {
public:
    virtual ~RQPaymentProfileViewControllerDelegate() = default;
    // The presented screen has fixed the profile (the rider's renewed copy) and it may be used;
    // the delegate closes the screen.
    virtual void paymentProfileViewControllerDidSelectPaymentProfile(
        platform::ViewController& screen, const std::shared_ptr<RQPaymentProfile>& profile) = 0;
    // The profile was deleted on the service; the screen has already popped itself when pushed.
    virtual void paymentProfileViewControllerDidDeletePaymentProfile(
        platform::ViewController& screen, const std::shared_ptr<RQPaymentProfile>& profile) = 0;
};

} // namespace rider
