#pragma once

// The give-free-rides banner on a screen of its own, for an employee to check its look: tapping
// the banner closes the screen through its modal delegate. Main thread only.

#include "rider/Promotions/RQGiveFreeRidesBanner.h"
#include "rider/UI/RQModalViewController.h"

#include <memory>

namespace rider {

class RQFakeGiveFreeRidesBannerViewController final : public RQModalViewController, public RQGiveFreeRidesBannerDelegate {
public:
    static constexpr const char* kBannerAccessibilityIdentifier = "fakeViews.giveFreeRidesBanner";

    static std::shared_ptr<RQFakeGiveFreeRidesBannerViewController> create();

    // None before the view loads.
    const std::shared_ptr<RQGiveFreeRidesBanner>& banner() const { return m_banner; }

    // platform::ViewController
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    // RQGiveFreeRidesBannerDelegate
    void didTapGiveFreeRidesBanner(RQGiveFreeRidesBanner&) override;

private:
    std::shared_ptr<RQGiveFreeRidesBanner> m_banner;
};

} // namespace rider
