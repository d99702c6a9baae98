/*
 * Adds a page view to the platform's card scanner screen, leaving the scanning to the base class
 * and its results to the delegate passed in.
 */
#include "rider/Payment/RQCardScanPaymentViewController.h"

#include "rider/Analytics/RQAnalyticsRider.h"

namespace rider {

std::shared_ptr<RQCardScanPaymentViewController> RQCardScanPaymentViewController::create(
    std::weak_ptr<platform::CardScanViewControllerDelegate> delegate)
{
    return std::make_shared<RQCardScanPaymentViewController>(std::move(delegate));
}

RQCardScanPaymentViewController::RQCardScanPaymentViewController(std::weak_ptr<platform::CardScanViewControllerDelegate> delegate)
    : CardScanViewController(std::move(delegate))
{
}

void RQCardScanPaymentViewController::viewDidAppear(bool animated)
{
    RQSharedAnalyticsRider()->registerPageView(analyticsImpressionEventName(), std::nullopt);
    // The override replaces the base method, so the scanner's own appearance work runs only if it
    // is called here.
    CardScanViewController::viewDidAppear(animated);
}

} // namespace rider
