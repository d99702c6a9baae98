#include "rider/App/RQModalPlaceholderViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"

#include "platform/foundation/Locale.h"
#include "platform/ui/Control.h"

namespace rider {

RQModalPlaceholderViewController::RQModalPlaceholderViewController(std::string placeholderName)
    : RQPlaceholderViewController(std::move(placeholderName))
{
}

void RQModalPlaceholderViewController::viewDidLoad()
{
    RQPlaceholderViewController::viewDidLoad();
    setTitleBarHidden(true);
    m_closeButton = RQButton::buttonWithStyle(1);
    m_closeButton->setTitle(platform::Locale::current().uppercaseString(
                                RQSharedLocalizationRider()->localizationForStringKey("close")),
        platform::ControlState::Normal);
    m_closeButton->setAccessibilityIdentifier(kCloseIdentifier);
    m_closeButton->addTarget(this, &RQModalPlaceholderViewController::closeTapped, platform::ControlEvent::TouchUpInside);
    view()->addSubview(m_closeButton);
}

void RQModalPlaceholderViewController::viewWillLayoutSubviews()
{
    RQPlaceholderViewController::viewWillLayoutSubviews();
    const auto bounds = view()->bounds();
    m_closeButton->setFrame({ 20, bounds.height() - 20 - RQButton::height(), bounds.width() - 40, RQButton::height() });
}

void RQModalPlaceholderViewController::closeTapped(platform::Control&)
{
    if (auto presenter = presentingViewController())
        presenter->dismissViewControllerAnimated(platform::Animated::Yes);
}

} // namespace rider
