/*
 * Fills in the factories through which the request and surge screens make their notification
 * views, then sets the notification state of the shared application object. The factories return
 * base types, so those screens need not know the concrete classes.
 */
#include "rider/App/RQPushNotificationScreens.h"

#include "platform/foundation/Application.h"
#include "rider/App/RQPushNotificationAlertReenableView.h"
#include "rider/App/RQPushNotificationSignUpViewController.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/Request/RQSurgeScreenSeam.h"

namespace rider {

void RQInstallPushNotificationScreens()
{
    RQRequestScreenSeam::shared().makePushNotificationSignUpViewController
        = []() -> std::shared_ptr<platform::ViewController> { return std::make_shared<RQPushNotificationSignUpViewController>(); };
    RQSurgeScreenSeam::shared().makePushNotificationAlertReenableView
        = [](const platform::Rect& frame) -> std::shared_ptr<platform::View> {
        return RQPushNotificationAlertReenableView::create(frame);
    };

    auto& application = platform::Application::shared();
    application.setEnabledRemoteNotificationTypes(platform::kRemoteNotificationTypeBadge
        | platform::kRemoteNotificationTypeSound | platform::kRemoteNotificationTypeAlert);
    // Handed over as a function, so the developer setting is read when it is called, not at
    // composition; an unset setting counts as alerts not turned off.
    application.setAlertNotificationsTurnedOff(
        [] { return RQSharedDeveloperRider()->alertNotificationsTurnedOff().value_or(false); });
}

} // namespace rider
