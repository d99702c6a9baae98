/*
 * Loads the trip screen into the modal shell: viewDidLoad() builds it from the trip, wraps it in a
 * navigation stack and stretches that stack's view over the shell. The pickup is read once, during
 * loading, so setPickupLocation() has to come before the view loads; a later call does not reach
 * the trip screen.
 */
#include "rider/Trip/RQReceiptViewController.h"

#include "rider/Trip/RQReceiptTripViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

namespace rider {

std::shared_ptr<RQReceiptViewController> RQReceiptViewController::create(std::shared_ptr<RQTripRider> trip)
{
    return std::make_shared<RQReceiptViewController>(std::move(trip));
}

RQReceiptViewController::RQReceiptViewController(std::shared_ptr<RQTripRider> trip)
    : m_trip(std::move(trip))
{
}

RQReceiptViewController::~RQReceiptViewController() = default;

std::shared_ptr<RQReceiptTripViewController> RQReceiptViewController::tripViewController() const
{
    // Null until viewDidLoad() has built the stack; the cast also gives null for a root of another
    // type.
    if (!m_navigationController || m_navigationController->viewControllers().empty())
        return nullptr;
    return std::dynamic_pointer_cast<RQReceiptTripViewController>(m_navigationController->viewControllers().front());
}

void RQReceiptViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    setTitleBarHidden(true);
    auto tripScreen = RQReceiptTripViewController::create(m_trip);
    // Handed over weakly, as the shell already holds the trip screen through the stack.
    tripScreen->setPresentingModalViewController(weakAs<RQModalViewController>());
    tripScreen->setPickupLocation(m_pickupLocation);
    m_navigationController = platform::NavigationController::create(tripScreen);
    m_navigationController->setNavigationBarHidden(true);
    addChildViewController(m_navigationController);
    auto root = view();
    auto hosted = m_navigationController->view();
    hosted->setFrame(root->bounds());
    hosted->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    root->addSubview(hosted);
    m_navigationController->didMoveToParentViewController(sharedAs<platform::ViewController>());
}

} // namespace rider
