/*
 * Runs a modal flow of two pages, a destination search and a fare quote, that slide over one
 * another under a shared title bar. Both pages are created up front and reused, and a single flag
 * records which of them is meant to be showing. Choosing a place informs the delegate and brings
 * in the quote; asking for a new destination brings the search back. The flag changes before each
 * slide begins, and the completions check it again, so a change of direction halfway does not
 * remove the wrong page.
 */
#include "rider/Request/RQFareQuoteFlowViewController.h"

#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Location/RQLocationSearch.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Request/RQFareQuoteViewController.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Locale.h"
#include "platform/ui/NavigationController.h"

namespace rider {

namespace {

// The search page sits under the title bar, the full width, down to the bottom.
constexpr double kFareQuoteFlowSearchTop = 44;

// The flow keeps its own copies, so later changes to the caller's location objects do not reach
// it. A null location stays null.
std::shared_ptr<RQLocation> fareQuoteFlowCopy(const std::shared_ptr<RQLocation>& location)
{
    return location ? std::static_pointer_cast<RQLocation>(location->copy()) : nullptr;
}

} // namespace

std::shared_ptr<RQFareQuoteFlowViewController> RQFareQuoteFlowViewController::create(
    const std::shared_ptr<platform::Object>& locationSearch, std::optional<std::string> token,
    std::shared_ptr<RQPaymentInfo> paymentInfo, std::optional<std::int64_t> vehicleViewId, std::optional<std::int64_t> fareId,
    bool showAcceptSurgeButton, const std::shared_ptr<RQLocation>& pickupLocation, const std::shared_ptr<RQLocation>& dropoffLocation)
{
    // The flow has to be owned by a shared_ptr before the pages are made, because it is handed to
    // both of them as their delegate.
    auto flow = std::make_shared<RQFareQuoteFlowViewController>();
    flow->m_pickupLocation = fareQuoteFlowCopy(pickupLocation);
    flow->m_dropoffLocation = fareQuoteFlowCopy(dropoffLocation);
    flow->m_fareId = fareId;
    flow->setTitle(platform::Locale::current().uppercaseString(RQSharedLocalizationRider()->localizationForStringKey("fare_estimate_title")));

    // If the object passed in is not a location search, the cast yields null and the search page
    // is created with that.
    auto search = RQLocationSearchViewController::create(std::dynamic_pointer_cast<RQLocationSearch>(locationSearch), std::move(token));
    search->setSearchMode(1);
    search->setHideCancelButton(true);
    search->setOpenReason(kFareQuoteSearchOpenReason);
    search->setDelegate(std::static_pointer_cast<RQLocationSearchViewControllerDelegate>(flow));
    flow->m_destinationViewController = std::move(search);

    // Passing the flow as the estimate's delegate is what leads the quote's buttons to
    // enterNewDestination and acceptSurgeFare below.
    flow->m_fareQuoteViewController = RQFareQuoteViewController::create(std::move(paymentInfo), vehicleViewId, fareId,
        showAcceptSurgeButton, pickupLocation, dropoffLocation, std::static_pointer_cast<RQFareEstimateViewDelegate>(flow));
    return flow;
}

RQFareQuoteFlowViewController::RQFareQuoteFlowViewController() = default;

RQFareQuoteFlowViewController::~RQFareQuoteFlowViewController() = default;

// Only stores a copy. viewDidLoad reads it to choose the first page, so it has to be set before
// the view loads to have that effect.
void RQFareQuoteFlowViewController::setDropoffLocation(std::shared_ptr<RQLocation> location)
{
    m_dropoffLocation = fareQuoteFlowCopy(location);
}

void RQFareQuoteFlowViewController::setPickupLocation(std::shared_ptr<RQLocation> location)
{
    m_pickupLocation = fareQuoteFlowCopy(location);
}

void RQFareQuoteFlowViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true);
    // The close button is switched on before it is looked up, so that there is a right button to
    // give the identifier to.
    setShowCloseButton(true);
    if (auto close = titleBar()->rightButton())
        close->setAccessibilityIdentifier("fare quote close button");

    // The search is installed even when the quote is about to cover it, so
    // showFareQuoteForLocation always has a page to replace and needs no special case for the
    // start.
    addChildViewController(m_destinationViewController);
    view()->addSubview(m_destinationViewController->view());
    placeDestinationPage();
    m_destinationViewController->didMoveToParentViewController(std::static_pointer_cast<platform::ViewController>(shared_from_this()));
    view()->bringSubviewToFront(*titleBar());

    // A known destination goes straight to the quote without a slide. The search is logged only in
    // the other case, since here the rider does not get to see it.
    if (m_dropoffLocation)
        showFareQuoteForLocation(m_dropoffLocation, false);
    else
        logDestinationSearchDisplay();
}

void RQFareQuoteFlowViewController::placeDestinationPage()
{
    const platform::Rect bounds = view()->bounds();
    auto& page = *m_destinationViewController->view();
    // In a view 568 high the page starts at 44 and is 524 high. This runs again whenever the
    // search comes back, because the view's size may have changed while the page was out of it.
    page.setFrame({ 0, kFareQuoteFlowSearchTop, bounds.width(), bounds.height() - kFareQuoteFlowSearchTop });
    page.setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
}

void RQFareQuoteFlowViewController::logDestinationSearchDisplay()
{
    // Uses the same reason that create gives the search page, so the two stay in agreement.
    RQSharedAnalyticsRider()->logDestinationLocationSearchDisplayWithReason(kFareQuoteSearchOpenReason, "confirming");
}

void RQFareQuoteFlowViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    closeModalViewController();
}

void RQFareQuoteFlowViewController::locationSearchViewControllerDidSelectLocation(
    RQLocationSearchViewController&, const std::shared_ptr<RQLocation>& location, const std::optional<std::string>&)
{
    // Both search callbacks end in didSelectLocation, so a place is handled alike whichever of
    // them reports it; their text argument is not used.
    didSelectLocation(location);
}

void RQFareQuoteFlowViewController::searchViewControllerDidSelectLocation(
    RQSearchViewController&, const std::shared_ptr<RQLocation>& location, const std::string&)
{
    didSelectLocation(location);
}

// The delegate may let go of the flow while it is being told, yet the quote still has to be shown
// afterwards, so the flow holds on to itself for the whole method.
void RQFareQuoteFlowViewController::didSelectLocation(const std::shared_ptr<RQLocation>& location)
{
    // The place is the request's destination before the quote shows, so it holds even when the
    // rider closes the flow without looking at the quote.
    auto protector = shared_from_this();
    if (auto delegate = m_fareEstimateDelegate.lock())
        delegate->fareEstimateViewControllerDidSelectLocation(*this, location);
    showFareQuoteForLocation(location, true);
}

void RQFareQuoteFlowViewController::showFareQuoteForLocation(const std::shared_ptr<RQLocation>& location, bool animated)
{
    // A second choice made while the quote is showing or still sliding in stops here, or the page
    // would be added twice. The flag is set at once, not when the slide ends.
    if (m_fareEstimateShowing)
        return;
    m_fareEstimateShowing = true;
    auto self = std::static_pointer_cast<RQFareQuoteFlowViewController>(shared_from_this());
    auto quote = m_fareQuoteViewController;
    auto search = m_destinationViewController;
    addChildViewController(quote);
    quote->setDropoffLocation(location);
    const platform::Rect bounds = view()->bounds();
    auto quoteView = quote->view();
    // Starts one full width to the right, for example at x = 320, and slides to 0. Unlike the
    // search it takes the full height from the top, so the title bar has to be raised above it
    // again.
    quoteView->setFrame({ bounds.width(), 0, bounds.width(), bounds.height() });
    quoteView->setAutoresizingMask(platform::AutoresizingMask::FlexibleHeight);
    // Announces the departure now, while the actual removal waits for the completion, so the
    // search stays visible behind the incoming quote.
    search->willMoveToParentViewController(nullptr);
    view()->addSubview(quoteView);
    view()->bringSubviewToFront(*titleBar());
    // The slide holds both pages but only a weak reference to the flow, so closing the flow midway
    // does not prolong its life.
    std::weak_ptr<RQFareQuoteFlowViewController> weak = self;
    animate(animated, kPageTransitionDuration, [quoteView] { setX(*quoteView, 0); },
        [weak, quote, search](bool) {
            auto flow = weak.lock();
            if (!flow)
                return;
            // A page that came back meanwhile stays.
            if (flow->m_fareEstimateShowing && search->parentViewController() == flow) {
                // If the rider asks for a new destination during the slide, the flag is already
                // false when this completion runs, and the search that was just put back is kept.
                search->view()->removeFromSuperview();
                search->removeFromParentViewController();
            }
            quote->didMoveToParentViewController(flow);
            flow->view()->bringSubviewToFront(*flow->titleBar());
        });
}

void RQFareQuoteFlowViewController::enterNewDestination(RQFareEstimateView&)
{
    // Mirrors showFareQuoteForLocation: a repeated tap while the quote is sliding out finds the
    // flag already false and does nothing.
    if (!m_fareEstimateShowing)
        return;
    m_fareEstimateShowing = false;
    auto self = std::static_pointer_cast<RQFareQuoteFlowViewController>(shared_from_this());
    auto quote = m_fareQuoteViewController;
    auto search = m_destinationViewController;
    addChildViewController(search);
    auto quoteView = quote->view();
    // The quote slides out over the search.
    view()->insertSubviewBelow(search->view(), *quoteView);
    placeDestinationPage();
    quote->willMoveToParentViewController(nullptr);
    std::weak_ptr<RQFareQuoteFlowViewController> weak = self;
    animate(true, kPageTransitionDuration, [quoteView] { setX(*quoteView, rider::width(*quoteView)); },
        [weak, quote, search](bool) {
            auto flow = weak.lock();
            if (!flow)
                return;
            // The quote is removed only if it is still meant to be gone; a place chosen during
            // this slide sets the flag again and keeps it. The controller itself stays in the
            // member for the next quote.
            if (!flow->m_fareEstimateShowing && quote->parentViewController() == flow) {
                quote->view()->removeFromSuperview();
                quote->removeFromParentViewController();
            }
            search->didMoveToParentViewController(flow);
            flow->view()->bringSubviewToFront(*flow->titleBar());
        });
    // Each return to the search counts as a new display, in addition to the one logged when the
    // flow opens on it.
    logDestinationSearchDisplay();
}

void RQFareQuoteFlowViewController::acceptSurgeFare(RQFareEstimateView&)
{
    // The flow does not close itself here but leaves that to the delegate, which may release it
    // during the call; the local pointer keeps it valid until then.
    auto protector = shared_from_this();
    if (auto delegate = m_fareEstimateDelegate.lock())
        delegate->fareEstimateViewControllerAcceptSurgeFare(*this);
}

} // namespace rider
