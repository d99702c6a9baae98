/*
 * Builds the invitation screen in two steps: create() ties the share controller to the finished
 * screen, and loadView() adds the invitation view and makes the screen its delegate. Taps then
 * arrive through the delegate methods, which read the rider's texts at that moment, so nothing
 * about the rider is kept here.
 */
#include "rider/Promotions/RQShareScreenViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Promotions/RQShareSocialMediaViewController.h"
#include "rider/Promotions/RQShareViewController.h"
#include "rider/UI/RQAlertController.h"

#include "platform/ui/NavigationController.h"

namespace rider {

// Presenting needs a shared pointer to the screen, which does not exist yet inside the
// constructor. A screen made without create() would have no presenting controller set.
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
    // The view gets a weak pointer because the screen owns the view; a strong one would keep both
    // alive for good.
    m_shareView->setDelegate(std::weak_ptr<RQShareScreenViewDelegate>(sharedAs<RQShareScreenViewController>()));
    view()->addSubview(m_shareView);
}

void RQShareScreenViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    setTitleBarHidden(true);
}

void RQShareScreenViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
    if (m_shareView)
        m_shareView->setFrame(view()->bounds());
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
    // With no rider or no promotion the placeholder is filled with empty text, and the footnote
    // still follows after a blank line.
    const auto message = localized("share_description_new", { rider ? rider->promotion().value_or("") : "" }) + "\n\n"
        + localizedCapitals("share_description_footnote");
    auto alert = RQAlertController::alertControllerWithTitle("", message, 0);
    alert->addAction(RQAlertAction::actionWithTitle(localized("ok"), 1, nullptr));
    alert->show();
}

void RQShareScreenViewController::shareScreenDidClickSocialMediaLinkButton(RQShareScreenView&)
{
    // Without a navigation controller the tap does nothing.
    if (auto navigation = navigationController())
        navigation->pushViewController(RQShareSocialMediaViewController::create(), platform::Animated::Yes);
}

} // namespace rider
