/*
 * Runs the modal fare quote screen. The fields filled at creation are used at two moments: loading
 * the view builds the estimate view from the payment info and the surge-button flag, and each
 * appearance hands that view the product, the fare id and the two places. The estimate view
 * reports its actions back to this screen, which passes them to a weakly held delegate and, when
 * the rider wants another destination, first cancels the running estimate.
 */
#include "rider/Request/RQFareQuoteViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/foundation/Locale.h"

namespace rider {

std::shared_ptr<RQFareQuoteViewController> RQFareQuoteViewController::create(std::shared_ptr<RQPaymentInfo> paymentInfo,
    std::optional<std::int64_t> vehicleViewId, std::optional<std::int64_t> fareId, bool showAcceptSurgeButton,
    std::shared_ptr<RQLocation> pickupLocation, std::shared_ptr<RQLocation> dropoffLocation,
    std::weak_ptr<RQFareEstimateViewDelegate> fareEstimateViewDelegate)
{
    // No view is touched here, so the fields are in place before viewDidLoad reads them. Ownership
    // by a shared_ptr is also what lets shared_from_this work there.
    auto quote = std::make_shared<RQFareQuoteViewController>();
    quote->m_paymentInfo = std::move(paymentInfo);
    quote->m_vehicleViewId = vehicleViewId;
    quote->m_fareId = fareId;
    quote->m_showAcceptSurgeButton = showAcceptSurgeButton;
    quote->m_pickupLocation = std::move(pickupLocation);
    quote->m_dropoffLocation = std::move(dropoffLocation);
    quote->m_delegate = std::move(fareEstimateViewDelegate);
    return quote;
}

RQFareQuoteViewController::RQFareQuoteViewController() = default;

RQFareQuoteViewController::~RQFareQuoteViewController() = default;

void RQFareQuoteViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    setTitle(platform::Locale::current().uppercaseString(RQSharedLocalizationRider()->localizationForStringKey("fare_estimate_title")));
    setShowCloseButton(false);
    const platform::Rect bounds = view()->bounds();
    // The estimate fills what lies below the title bar: with a bar of 64 and a view 568 high, it
    // starts at 64 and is 504 high.
    const double top = RQTitleBar::height();
    m_fareEstimateView = RQFareEstimateView::create({ 0, top, bounds.width(), bounds.height() - top }, m_showAcceptSurgeButton, m_paymentInfo);
    m_fareEstimateView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    m_fareEstimateView->setDelegate(std::static_pointer_cast<RQFareQuoteViewController>(shared_from_this()));
    view()->addSubview(m_fareEstimateView);
}

// Without a product id the estimate is asked for product 0. Ids and places set since the last
// appearance take effect here.
void RQFareQuoteViewController::viewWillAppear(bool animated)
{
    RQModalViewController::viewWillAppear(animated);
    // Every appearance asks again: the fare may have changed since the last.
    if (m_fareEstimateView)
        m_fareEstimateView->setVehicleView(m_vehicleViewId.value_or(0), m_fareId, m_pickupLocation, m_dropoffLocation);
}

void RQFareQuoteViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    dismissFareQuote();
}

void RQFareQuoteViewController::dismissFareQuote()
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQFareQuoteViewController::enterNewDestination(RQFareEstimateView& view)
{
    view.cancelFareEstimateRequest();
    // Keeps this screen alive until the call returns, since the delegate may drop the last
    // reference to it while handling the action.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->enterNewDestination(view);
}

void RQFareQuoteViewController::acceptSurgeFare(RQFareEstimateView& view)
{
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->acceptSurgeFare(view);
}

} // namespace rider
