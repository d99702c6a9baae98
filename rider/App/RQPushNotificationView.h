#pragma once

// Stand-in for the push-permission explanation of the accounts screens, which come later: a
// plainly labelled view naming the class to come, with one button that finishes it. It tells its
// delegate pushNotificationViewDidComplete() when the rider taps the button. Main thread only.

#include "platform/ui/View.h"

#include <memory>

namespace platform {
class Label;
} // namespace platform

namespace rider {

class RQButton;
class RQPushNotificationView;

class RQPushNotificationViewDelegate {
public:
    virtual ~RQPushNotificationViewDelegate() = default;
    virtual void pushNotificationViewDidComplete(RQPushNotificationView&) = 0;
};

class RQPushNotificationView final : public platform::View {
public:
    // Through create(): the button's target needs the view to be shared first.
    static std::shared_ptr<RQPushNotificationView> create(const platform::Rect& frame);
    explicit RQPushNotificationView(const platform::Rect& frame);

    std::weak_ptr<RQPushNotificationViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQPushNotificationViewDelegate> d) { m_delegate = std::move(d); }

    const std::shared_ptr<platform::Label>& placeholderLabel() const { return m_placeholderLabel; }
    const std::shared_ptr<RQButton>& doneButton() const { return m_doneButton; }

    void layoutSubviews() override;

private:
    void doneTapped();

    std::weak_ptr<RQPushNotificationViewDelegate> m_delegate;
    std::shared_ptr<platform::Label> m_placeholderLabel;
    std::shared_ptr<RQButton> m_doneButton;
};

} // namespace rider
