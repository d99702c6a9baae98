/*
 * Fills the networking code's seams with calls into the push and local-notification objects,
 * brings up the cloud account object, and lastly starts desktop notifications with the given
 * presenter.
 */
#include "rider/App/RQNotificationServices.h"

#include "rider/App/RQCloudKitUtility.h"
#include "rider/App/RQLocalNotificationHelper.h"
#include "rider/App/RQPushNotifications.h"
#include "rider/Networking/RQLocalNotificationHelperSeam.h"
#include "rider/Networking/RQPushNotificationsSeam.h"

namespace rider {

void RQInstallNotificationServices(RQDesktopNotifications::Presenter presenter)
{
    // Each lambda looks up the shared push object when it is called, not when it is installed, so
    // the seam holds no pointer to it.
    auto& push = RQPushNotificationsSeam::shared();
    push.registrationForRemoteNotificationsAttempted
        = [] { return RQPushNotifications::sharedInstance()->registrationForRemoteNotificationsAttempted(); };
    push.pushToken = [] { return RQPushNotifications::sharedInstance()->pushToken(); };
    // The token arrives by value and is moved on, which saves a second copy of the string.
    push.setPushToken = [](std::optional<std::string> token) {
        RQPushNotifications::sharedInstance()->setPushToken(std::move(token));
    };
    push.lastKnownEnabledRemoteNotificationTypes
        = [] { return RQPushNotifications::sharedInstance()->lastKnownEnabledRemoteNotificationTypes(); };
    push.setLastKnownEnabledRemoteNotificationTypes = [](std::optional<platform::RemoteNotificationTypes> types) {
        RQPushNotifications::sharedInstance()->setLastKnownEnabledRemoteNotificationTypes(types);
    };

    RQLocalNotificationHelperSeam::shared().statusChanged = &RQLocalNotificationHelper::statusChanged;

    // Resolves the account now and mirrors the record name into the seam the ping controller reads.
    RQCloudKitUtility::sharedInstance();

    RQDesktopNotifications::shared().start(std::move(presenter));
}

} // namespace rider
