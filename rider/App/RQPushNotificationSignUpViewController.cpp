/*
 * Shows the explanation in the new rider's wording below the title bar and, when the view reports
 * completion, has the presenting controller dismiss this screen.
 */
#include "rider/App/RQPushNotificationSignUpViewController.h"

#include "platform/foundation/Locale.h"
#include "rider/Models/RQLocalizationRider.h"

namespace rider {

void RQPushNotificationSignUpViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    titleBar()->setTitle(platform::Locale::current().uppercaseString(
                             RQSharedLocalizationRider()->localizationForStringKey("push_notifications")),
        false);
    const auto bounds = view()->bounds();
    const double top = RQTitleBar::height();
    m_pushNotificationView = RQPushNotificationView::create({ 0, top, bounds.width(), bounds.height() - top }, true);
    // Set before the view is shown; the view keeps only a weak reference, since this screen owns
    // it.
    m_pushNotificationView->setDelegate(weakAs<RQPushNotificationSignUpViewController>());
    view()->addSubview(m_pushNotificationView);
}

void RQPushNotificationSignUpViewController::pushNotificationViewDidComplete(RQPushNotificationView&)
{
    performNext();
}

void RQPushNotificationSignUpViewController::performNext()
{
    // Without a presenter nothing is dismissed and the screen stays.
    if (auto presenter = presentingViewController())
        presenter->dismissViewControllerAnimated(platform::Animated::Yes);
}

} // namespace rider
