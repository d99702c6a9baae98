#pragma once

// The push-permission explanation shown as a modal screen: the title bar says
// "PUSH NOTIFICATIONS" and the explanation fills the rest; when the rider is done with it, the
// screen closes (its modal delegate dismisses it). Main thread only.

#include "rider/App/RQPushNotificationView.h"
#include "rider/UI/RQModalViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQPushNotificationModalViewController final : public RQModalViewController,
                                                    public RQPushNotificationViewDelegate {
public:
    std::optional<std::string> analyticsImpressionEventName() const override { return "push_notifications"; }
    void viewDidLoad() override;
    void pushNotificationViewDidComplete(RQPushNotificationView&) override;

    const std::shared_ptr<RQPushNotificationView>& pushNotificationView() const { return m_pushNotificationView; }

private:
    std::shared_ptr<RQPushNotificationView> m_pushNotificationView;
};

} // namespace rider
