/*
 * Puts a title bar over an embedded share screen and pops itself when the bar's left button is
 * pressed. The child is created in viewDidLoad(), and viewWillLayoutSubviews() then gives it the
 * space below the bar on each layout pass.
 */
#include "rider/Promotions/RQFreeRidesViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Promotions/RQShareScreenViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"

#include "platform/ui/NavigationController.h"

namespace rider {

std::shared_ptr<RQFreeRidesViewController> RQFreeRidesViewController::create()
{
    return std::make_shared<RQFreeRidesViewController>();
}

RQFreeRidesViewController::RQFreeRidesViewController() = default;

RQFreeRidesViewController::~RQFreeRidesViewController() = default;

void RQFreeRidesViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    const auto& root = view();
    root->setAccessibilityIdentifier("RQFreeRidesViewController");
    root->setBackgroundColor(RQColor::tavoGrey20());
    const auto& bar = titleBar();
    bar->setTitle(localizedCapitals("free_rides"), false);
    bar->setDelegate(sharedAs<RQFreeRidesViewController>());
    bar->setLeftButtonVisible(true);
    // The bar may have no left button, in which case there is nothing to caption.
    if (auto back = bar->leftButton()) {
        back->setTitle(localizedCapitals("back"), platform::ControlState::Normal);
        back->setAccessibilityIdentifier("freeRides.back");
    }

    m_shareScreenViewController = RQShareScreenViewController::create();
    // Containment order: the child is added to the controller first, then its view to the screen,
    // and last it is told that the move is complete.
    addChildViewController(m_shareScreenViewController);
    root->addSubview(m_shareScreenViewController->view());
    m_shareScreenViewController->didMoveToParentViewController(sharedAs<platform::ViewController>());
    // The child's view was added after the bar and would otherwise lie over it.
    root->bringSubviewToFront(*bar);
}

void RQFreeRidesViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
    // Pinned to the sides and the bottom, below the title bar.
    if (m_shareScreenViewController) {
        // Nothing is placed until the child exists. If the bar were 64 high in a view of 568, the
        // child would get y = 64 and height 504.
        const auto bounds = view()->bounds();
        const double top = RQTitleBar::height();
        m_shareScreenViewController->view()->setFrame({ 0, top, bounds.width(), bounds.height() - top });
    }
}

void RQFreeRidesViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

} // namespace rider
