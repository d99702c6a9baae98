/*
 * Wraps a location search in a modal flow where the rider picks a destination, skips the step or
 * cancels. The search controller is set up in the constructor, linked back to the flow in create()
 * and embedded as a child in viewDidLoad(). A chosen location goes to the flow's delegate and then
 * the flow closes itself; a skip is only reported, which leaves closing to the delegate. The
 * handlers added to the bar buttons just record analytics, while the title bar callbacks carry out
 * the action.
 */
#include "rider/Promotions/RQShareYourRideDestinationFlowViewController.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"

#include "platform/ui/VisualFormat.h"

namespace rider {

namespace {

constexpr int kShareDestinationSearchModeDropoff = 1;

void shareDestinationRegisterTap(const char* name)
{
    RQSharedAnalyticsRider()->registerEvent(RQAnalyticsEventComponents::tapEventWithName(name));
}

} // namespace

// The search controller's delegate is set after construction because a weak pointer to the flow is
// available only once a shared pointer owns it.
std::shared_ptr<RQShareYourRideDestinationFlowViewController> RQShareYourRideDestinationFlowViewController::create(
    std::shared_ptr<RQLocationSearch> locationSearch, std::optional<std::string> token, std::shared_ptr<RQLocation>, std::int64_t)
{
    auto flow = std::make_shared<RQShareYourRideDestinationFlowViewController>(Passkey {}, std::move(locationSearch), std::move(token));
    flow->m_destinationViewController->setDelegate(flow->weakAs<RQShareYourRideDestinationFlowViewController>());
    return flow;
}

RQShareYourRideDestinationFlowViewController::RQShareYourRideDestinationFlowViewController(
    Passkey, std::shared_ptr<RQLocationSearch> locationSearch, std::optional<std::string> token)
    : m_destinationViewController(RQLocationSearchViewController::create(std::move(locationSearch), std::move(token)))
{
    setTitle(localizedCapitals("share_your_ride_trip_actions_title"));
    // These settings are made before viewDidLoad() asks for the search controller's view. Its own
    // cancel button is hidden because the flow's title bar provides one.
    m_destinationViewController->setSearchMode(kShareDestinationSearchModeDropoff);
    m_destinationViewController->setHideCancelButton(true);
    m_destinationViewController->setOpenReason(kOpenReasonShareYourRide);
}

RQShareYourRideDestinationFlowViewController::~RQShareYourRideDestinationFlowViewController() = default;

void RQShareYourRideDestinationFlowViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    setShowCloseButton(false);

    auto destination = m_destinationViewController;
    // The order follows the usual containment steps: register the child, add its view, then tell
    // it that the move is complete.
    addChildViewController(destination);
    auto destinationView = destination->view();
    // Otherwise the autoresizing mask would be turned into constraints that compete with the ones
    // activated below.
    destinationView->setTranslatesAutoresizingMaskIntoConstraints(false);
    view()->addSubview(destinationView);
    destination->didMoveToParentViewController(sharedAs<platform::ViewController>());
    // Full width, from under the flow's title bar (44 points of bar below the status-bar strip)
    // to the bottom.
    const platform::VisualFormat::Views views { { "destination", destinationView } };
    const platform::VisualFormat::Metrics metrics { { "top", RQTitleBar::height() } };
    // The first format pins top and bottom, the second left and right. A format that yields no
    // constraints is passed over.
    for (const char* format : { "V:|-(top)-[destination]|", "|[destination]|" }) {
        if (auto constraints = platform::VisualFormat::constraints(format, 0, metrics, views))
            platform::LayoutConstraint::activate(*constraints);
    }

    auto bar = titleBar();
    bar->setLeftButtonVisible(true);
    if (auto left = bar->leftButton()) {
        left->setTitle(localizedCapitals("cancel"), platform::ControlState::Normal);
        left->setAccessibilityIdentifier("shareYourRide.cancel");
        // Records the tap only; closing happens in leftTitleBarButtonTouchUpInside().
        left->addTarget(this, [](RQShareYourRideDestinationFlowViewController&) { shareDestinationRegisterTap("share_eta_cancel"); },
            platform::ControlEvent::TouchUpInside);
    }
    bar->setRightButtonVisible(true);
    if (auto right = bar->rightButton()) {
        right->setTitle(localizedCapitals("skip"), platform::ControlState::Normal);
        right->setAccessibilityIdentifier("shareYourRide.skip");
        right->addTarget(this, [](RQShareYourRideDestinationFlowViewController&) { shareDestinationRegisterTap("share_eta_skip_destination"); },
            platform::ControlEvent::TouchUpInside);
    }
    // The search view was added after the bar, so the bar is raised to stay above it.
    view()->bringSubviewToFront(*bar);
}

void RQShareYourRideDestinationFlowViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    cancelModalViewController();
}

void RQShareYourRideDestinationFlowViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    auto protector = shared_from_this(); // The delegate may dismiss and release the flow.
    // With the delegate gone a skip has no effect and the flow stays open.
    if (auto delegate = m_delegate.lock())
        delegate->didSkipShareYourRideDestinationViewController(*this);
}

void RQShareYourRideDestinationFlowViewController::locationSearchViewControllerDidSelectLocation(
    RQLocationSearchViewController&, const std::shared_ptr<RQLocation>& location, const std::optional<std::string>&)
{
    didSelectLocation(location);
}

// The delegate hears of the location while the flow is still open, and the flow closes afterwards
// even if there is no delegate. The extra reference keeps the flow alive for that last call,
// should the delegate drop its own.
void RQShareYourRideDestinationFlowViewController::didSelectLocation(const std::shared_ptr<RQLocation>& location)
{
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->shareYourRideDestinationFlowViewControllerDidSelectLocation(*this, location);
    cancelModalViewController();
}

} // namespace rider
