#pragma once

// The surge screen that draws the offer itself (RQSurgePricingView): Continue goes to the
// sobriety test, the fare estimate or straight to acceptance as the surge asks, and the notify
// button offers to tell the rider when the surge drops. Main thread only.
//
//   auto surge = RQSurgeNativeViewController::create(8, 777, pickup);

#include "rider/Request/RQSurgeViewController.h"

namespace rider {

class RQSurgeNativeViewController : public RQSurgeViewController {
public:
    static std::shared_ptr<RQSurgeNativeViewController> create(
        std::optional<std::int64_t> vehicleViewId, std::optional<std::int64_t> fareId, const RQLocation& pickupLocation);
    RQSurgeNativeViewController(
        std::optional<std::int64_t> vehicleViewId, std::optional<std::int64_t> fareId, const RQLocation& pickupLocation);
    ~RQSurgeNativeViewController() override;

    void viewDidLoad() override;

    const std::shared_ptr<RQSurgePricingView>& surgePricingView() const { return m_surgePricingView; }

private:
    std::shared_ptr<RQSurgePricingView> m_surgePricingView;
};

} // namespace rider
