/*
 * Places the explanation view below the title bar when the screen loads and, as that view's
 * delegate, closes the modal screen once the view reports completion.
 */
#include "rider/App/RQPushNotificationModalViewController.h"

#include "platform/foundation/Locale.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQTitleBar.h"

namespace rider {

void RQPushNotificationModalViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    titleBar()->setTitle(
        platform::Locale::current().uppercaseString(
            RQSharedLocalizationRider()->localizationForStringKey("push_notifications")),
        false);
    const auto bounds = view()->bounds();
    const double top = RQTitleBar::height();
    m_pushNotificationView = RQPushNotificationView::create({ 0, top, bounds.width(), bounds.height() - top });
    // The explanation view holds its delegate weakly while the screen owns the view, so the two do
    // not keep each other alive.
    m_pushNotificationView->setDelegate(weakAs<RQPushNotificationModalViewController>());
    view()->addSubview(m_pushNotificationView);
}

void RQPushNotificationModalViewController::pushNotificationViewDidComplete(RQPushNotificationView&)
{
    closeModalViewController();
}

} // namespace rider
