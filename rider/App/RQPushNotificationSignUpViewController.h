#pragma once

// The push-permission explanation right after sign-up: a screen whose title bar says "PUSH
// NOTIFICATIONS" over the explanation in the new rider's wording. When the rider continues, the
// screen asks whoever presented it to dismiss it. Main thread only.

#include "rider/App/RQPushNotificationView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <memory>

namespace rider {

class RQPushNotificationSignUpViewController final : public RQViewController,
                                                     public RQTitleBarDelegate,
                                                     public RQPushNotificationViewDelegate {
public:
    const std::shared_ptr<RQPushNotificationView>& pushNotificationView() const { return m_pushNotificationView; }

    // RQViewController
    void viewDidLoad() override;
    // RQPushNotificationViewDelegate
    void pushNotificationViewDidComplete(RQPushNotificationView&) override;

private:
    void performNext();

    std::shared_ptr<RQPushNotificationView> m_pushNotificationView;
};

} // namespace rider
