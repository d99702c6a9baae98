// The request screen's structure and lifecycle: what it owns and how it builds it, what it
// observes, its entry operations and the names it reports to analytics.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Request/RQRequestScreenSeam.h"

#include "rider/Models/RQDriver.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"

namespace rider {

namespace {

std::int32_t tripDriverStatus()
{
    const auto trip = RQTripRider::sharedInstance();
    const auto& driver = trip ? trip->driver() : nullptr;
    return driver ? driver->status() : kRQDriverStatusNone;
}

} // namespace

std::shared_ptr<RQRequestViewController> RQRequestViewController::create()
{
    auto screen = std::make_shared<RQRequestViewController>();
    screen->observeModelNotifications();
    return screen;
}

RQRequestViewController::RQRequestViewController()
    : RQRequestViewController("RQRequestViewController")
{
}

RQRequestViewController::RQRequestViewController(std::string className)
    : m_className(std::move(className))
    , m_tripRequestInfo(std::make_shared<RQTripRequestInfo>())
{
}

RQRequestViewController::~RQRequestViewController() = default;

void RQRequestViewController::observeModelNotifications() { }

void RQRequestViewController::buildViews() { }

void RQRequestViewController::chooseFirstCamera() { }

void RQRequestViewController::showNoLocationCoachMark() { }

void RQRequestViewController::observeValueForKey(platform::Model&, std::string_view, platform::PropertyChange) { }

void RQRequestViewController::primaryPickupResultChanged() { }

void RQRequestViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
}

void RQRequestViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
}

void RQRequestViewController::viewWillAppear(bool animated)
{
    RQViewController::viewWillAppear(animated);
}

void RQRequestViewController::viewDidAppear(bool animated)
{
    RQViewController::viewDidAppear(animated);
}

void RQRequestViewController::didUpdateModelWithPing() { }

void RQRequestViewController::setCenterCoordinate(double, double) { }

bool RQRequestViewController::isNewConfirmationEnabled() const
{
    return false;
}

bool RQRequestViewController::isShowingMenu() const
{
    const auto panel = RQPanelNavigation::of(*this);
    return panel && panel->isShowingMenu();
}

std::optional<std::string> RQRequestViewController::analyticsImpressionEventName() const
{
    switch (m_state.status) {
    case kStatusLooking:
        return m_state.isConfirmingRequest ? "confirming" : "looking";
    case kStatusDispatching:
        return "dispatching";
    case kStatusWaitingForPickup:
        switch (tripDriverStatus()) {
        case kRQDriverStatusAccepted:
            return "accepted";
        case kRQDriverStatusArrived:
            return "arriving_now";
        default:
            return std::nullopt;
        }
    case kStatusOnTrip:
        return "on_trip";
    default:
        return std::nullopt;
    }
}

std::optional<std::string> RQRequestViewController::tripStateForAnalytics() const
{
    return std::nullopt;
}

bool RQRequestViewController::isModalDisplayed() const
{
    return m_modal.displayedModal || m_modal.displayedModalType != 0 || presentedViewController();
}

void RQRequestViewController::panelNavigationControllerWillShowMenu(RQPanelNavigationViewController&) { }

void RQRequestViewController::panelNavigationControllerDidShowMenu(RQPanelNavigationViewController&) { }

void RQRequestViewController::panelNavigationControllerWillCloseMenu(RQPanelNavigationViewController&) { }

void RQRequestViewController::panelNavigationControllerDidCloseMenu(RQPanelNavigationViewController&) { }

std::shared_ptr<RQNewRequestViewController> RQNewRequestViewController::create()
{
    auto screen = std::make_shared<RQNewRequestViewController>();
    screen->observeModelNotifications();
    return screen;
}

RQNewRequestViewController::RQNewRequestViewController()
    : RQRequestViewController("RQNewRequestViewController")
{
}

} // namespace rider
