#pragma once

// The receipt and rating screen as its presenter sees it: a modal shell, its own title bar
// hidden, hosting a one-screen navigation stack whose root is the trip screen
// (RQReceiptTripViewController) with the receipt, the stars and the comment editor. The trip
// screen closes the shell through closeModalViewController() once the rider has submitted; the
// modal delegate (the request screen) then dismisses it. Main thread only.
//
//   auto receipt = rider::RQReceiptViewController::create(RQSharedRider()->tripPendingRating());
//   receipt->setModalDelegate(presenter);
//   receipt->setPickupLocation(currentPickup);
//   presenter->presentViewController(receipt, platform::Animated::Yes);

#include "rider/UI/RQModalViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class NavigationController;
}

namespace rider {

class RQLocation;
class RQReceiptTripViewController;
class RQTripRider;

class RQReceiptViewController final : public RQModalViewController {
public:
    static std::shared_ptr<RQReceiptViewController> create(std::shared_ptr<RQTripRider> trip);
    explicit RQReceiptViewController(std::shared_ptr<RQTripRider> trip);
    ~RQReceiptViewController() override;

    const std::shared_ptr<RQTripRider>& trip() const { return m_trip; }
    // The rider's pickup when the receipt came up; handed to the trip screen, sent with the rating.
    const std::shared_ptr<RQLocation>& pickupLocation() const { return m_pickupLocation; }
    void setPickupLocation(std::shared_ptr<RQLocation> location) { m_pickupLocation = std::move(location); }

    // The trip screen, once the view has loaded.
    std::shared_ptr<RQReceiptTripViewController> tripViewController() const;

    void viewDidLoad() override;
    std::optional<std::string> analyticsImpressionEventName() const override { return "receipt"; }

private:
    std::shared_ptr<RQTripRider> m_trip;
    std::shared_ptr<RQLocation> m_pickupLocation;
    std::shared_ptr<platform::NavigationController> m_navigationController;
};

} // namespace rider
