#include "rider/App/RQPanelPlaceholders.h"

#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQPaymentScreens.h"
#include "rider/App/RQTripHistoryScreens.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"

#include "platform/ui/Label.h"


namespace rider {

RQNewAccountMenuViewController::RQNewAccountMenuViewController()
    : RQPlaceholderViewController("RQNewAccountMenuViewController")
{
}

void RQNewAccountMenuViewController::viewDidLoad()
{
    RQPlaceholderViewController::viewDidLoad();
    m_tripHistoryButton = RQButton::buttonWithStyle(0);
    m_tripHistoryButton->setTitle(capitals(localized("trip_history")), platform::ControlState::Normal);
    m_tripHistoryButton->setTitleColor(RQColor::tavoBlack100(), platform::ControlState::Normal);
    m_tripHistoryButton->setAccessibilityIdentifier("accountMenu.tripHistory");
    m_tripHistoryButton->addTarget(
        this, [](RQNewAccountMenuViewController& self, platform::Control&) { RQOpenTripHistory(self); },
        platform::ControlEvent::TouchUpInside);
    view()->addSubview(m_tripHistoryButton);
    m_paymentButton = RQButton::buttonWithStyle(0);
    m_paymentButton->setTitle(capitals(localized("payment")), platform::ControlState::Normal);
    m_paymentButton->setTitleColor(RQColor::tavoBlack100(), platform::ControlState::Normal);
    m_paymentButton->setAccessibilityIdentifier("accountMenu.payment");
    m_paymentButton->addTarget(
        this, [](RQNewAccountMenuViewController& self, platform::Control&) { RQOpenPaymentMenu(self); },
        platform::ControlEvent::TouchUpInside);
    view()->addSubview(m_paymentButton);
}

void RQNewAccountMenuViewController::viewWillAppear(bool animated)
{
    RQPlaceholderViewController::viewWillAppear(animated);
    // Back from a screen it opened, the menu brings the request screen's strip back.
    if (auto panel = RQPanelNavigationViewController::panelViewControllerOf(*this); panel && panel->hidingForeground())
        panel->showForegroundViewControllerPartially(animated);
}

void RQNewAccountMenuViewController::viewWillLayoutSubviews()
{
    RQPlaceholderViewController::viewWillLayoutSubviews();
    const auto bounds = view()->bounds();
    m_tripHistoryButton->setFrame(platform::Rect(15, bounds.height() / 2 + 50, bounds.width() - 30, 44));
    m_paymentButton->setFrame(platform::Rect(15, bounds.height() / 2 + 100, bounds.width() - 30, 44));
}

RQMessagesDrawerViewController::RQMessagesDrawerViewController()
    : RQPlaceholderViewController("RQMessagesDrawerViewController")
{
}

} // namespace rider
