#pragma once

// The application's card scanner screen: the platform scanner's screen, named for analytics
// ("cardscan"), whose page view is registered each time it appears. The presenting add-card
// screen is its delegate and hears a cancel or the scanned card. Main thread only.

#include "platform/ui/CardScanner.h"
#include "rider/UI/RQAnalyticsViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQCardScanPaymentViewController final : public platform::CardScanViewController, public RQAnalyticsizing {
public:
    static std::shared_ptr<RQCardScanPaymentViewController> create(std::weak_ptr<platform::CardScanViewControllerDelegate>);
    explicit RQCardScanPaymentViewController(std::weak_ptr<platform::CardScanViewControllerDelegate>);
    // The desktop draws the camera picture with no rendering context of its own, so there is no
    // context to clear here.
    ~RQCardScanPaymentViewController() override = default;

    // RQAnalyticsizing
    std::optional<std::string> analyticsImpressionEventName() const override { return "cardscan"; }
    // platform::ViewController: a page view of "cardscan" first.
    void viewDidAppear(bool animated) override;
};

} // namespace rider
