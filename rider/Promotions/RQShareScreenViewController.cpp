#include "rider/Promotions/RQShareScreenViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Promotions/RQShareSocialMediaViewController.h"
#include "rider/Promotions/RQShareViewController.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"

#include <algorithm>

#include "platform/ui/NavigationController.h"

namespace rider {

std::shared_ptr<RQShareScreenViewController> RQShareScreenViewController::create()
{
    auto screen = std::make_shared<RQShareScreenViewController>();
    screen->m_shareController->setPresentingViewController(screen);
    return screen;
}

RQShareScreenViewController::RQShareScreenViewController()
    : m_shareController(RQShareController::create())
{
}

void RQShareScreenViewController::loadView()
{
    RQViewController::loadView();
    m_shareView = RQShareScreenView::create(view()->bounds());
    m_shareView->setDelegate(std::weak_ptr<RQShareScreenViewDelegate>(sharedAs<RQShareScreenViewController>()));
    view()->addSubview(m_shareView);
}

void RQShareScreenViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    // Pushed on its own it has a way back; a host that embeds it below its own title bar hides
    // this one.
    auto& bar = *titleBar();
    bar.setDelegate(std::dynamic_pointer_cast<RQTitleBarDelegate>(shared_from_this()));
    bar.setBackgroundSchema(1);
    bar.setTitle(localizedCapitals("free_rides"), false);
    bar.setLeftButtonVisible(true);
    if (auto back = bar.leftButton()) {
        back->setTitle(localizedCapitals("back"));
        back->setAccessibilityIdentifier("shareScreen.back");
    }
    remakeConstraints();
}

void RQShareScreenViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
    remakeConstraints();
}

void RQShareScreenViewController::remakeConstraints()
{
    if (!m_shareView)
        return;
    const auto bounds = view()->bounds();
    const double top = titleBarHidden() || !titleBar() ? 0 : titleBar()->frame().maxY();
    m_shareView->setFrame({ 0, top, bounds.width(), std::max(0.0, bounds.height() - top) });
}

void RQShareScreenViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

void RQShareScreenViewController::shareScreenDidClickTextInviteButton(RQShareScreenView&)
{
    m_shareController->sendTextWithMessage(RQShareMessageForKey("share_msg_sms"), RQShareReason::Native, false, true);
}

void RQShareScreenViewController::shareScreenDidClickEmailInviteButton(RQShareScreenView&)
{
    m_shareController->sendEmailWithSubject(RQShareEmailSubject(), RQShareMessageForKey("share_msg_email"), RQShareReason::Native);
}

void RQShareScreenViewController::shareScreenDidClickDetailsLabel(RQShareScreenView&)
{
    const auto rider = RQSharedRider();
    const auto message = localized("share_description_new", { rider ? rider->promotion().value_or("") : "" }) + "\n\n"
        + localizedCapitals("share_description_footnote");
    auto alert = RQAlertController::alertControllerWithTitle("", message, 0);
    alert->addAction(RQAlertAction::actionWithTitle(localized("ok"), 1, nullptr));
    alert->show();
}

void RQShareScreenViewController::shareScreenDidClickSocialMediaLinkButton(RQShareScreenView&)
{
    if (auto navigation = navigationController())
        navigation->pushViewController(RQShareSocialMediaViewController::create(), platform::Animated::Yes);
}

} // namespace rider
