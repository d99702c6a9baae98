/*
 * Shows one banner under the title bar of a modal screen, as wide as the screen and as tall as its
 * own content. The screen creates the banner when its view loads and makes itself the delegate, so
 * a tap comes back here and closes the screen.
 */
#include "rider/DeveloperScreens/RQFakeGiveFreeRidesBannerViewController.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/foundation/Locale.h"

namespace rider {

std::shared_ptr<RQFakeGiveFreeRidesBannerViewController> RQFakeGiveFreeRidesBannerViewController::create()
{
    return std::make_shared<RQFakeGiveFreeRidesBannerViewController>();
}

void RQFakeGiveFreeRidesBannerViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    view()->setBackgroundColor(RQColor::tavoGrey20());
    titleBar()->setTitle(platform::Locale::current().uppercaseString("Fake Give Free Rides Banner"), false);
    m_banner = RQGiveFreeRidesBanner::create();
    m_banner->setDelegate(sharedAs<RQFakeGiveFreeRidesBannerViewController>());
    m_banner->control()->setAccessibilityIdentifier(kBannerAccessibilityIdentifier);
    view()->addSubview(m_banner);
}

void RQFakeGiveFreeRidesBannerViewController::viewWillLayoutSubviews()
{
    // Uses the banner without a null check, so it relies on viewDidLoad having run first.
    RQModalViewController::viewWillLayoutSubviews();
    const auto bounds = view()->bounds();
    m_banner->setFrame({ 0, RQTitleBar::height(), bounds.width(), m_banner->intrinsicContentSize().height });
}

void RQFakeGiveFreeRidesBannerViewController::didTapGiveFreeRidesBanner(RQGiveFreeRidesBanner&)
{
    closeModalViewController();
}

} // namespace rider
