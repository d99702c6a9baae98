#pragma once

// Why the program wants to send notifications, before it asks: a picture of an example
// notification with texts around it and one continue button. Continuing tells the delegate first
// and then, on the next turn of the main queue, asks for the permission (so the host screen has
// begun to close when the question comes). Two wordings: one for a rider who has just signed up
// and one for an existing rider; only the description and the sub-description differ. Main
// thread only.
//
//   auto explanation = rider::RQPushNotificationView::create(frame, /*isNewUser*/ true);
//   explanation->setDelegate(weakAs<RQPushNotificationViewDelegate>());

#include "platform/ui/View.h"

#include <memory>

namespace platform {
class ImageView;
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
    // Through create(): the button's target needs the view to be shared first. Without a wording,
    // the existing rider's.
    static std::shared_ptr<RQPushNotificationView> create(const platform::Rect& frame, bool isNewUser = false);
    RQPushNotificationView(const platform::Rect& frame, bool isNewUser);

    std::weak_ptr<RQPushNotificationViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQPushNotificationViewDelegate> d) { m_delegate = std::move(d); }

    bool isNewUser() const { return m_isNewUser; }
    // The screen is neither 568, 667 nor 736 points tall: the smaller picture and fonts.
    bool isCompact() const { return m_compact; }

    const std::shared_ptr<platform::Label>& subtitleLabel() const { return m_subtitleLabel; }
    const std::shared_ptr<platform::ImageView>& screenshotView() const { return m_screenshotView; }
    const std::shared_ptr<platform::Label>& descriptionLabel() const { return m_descriptionLabel; }
    const std::shared_ptr<platform::Label>& subDescriptionLabel() const { return m_subDescriptionLabel; }
    const std::shared_ptr<RQButton>& continueButton() const { return m_continueButton; }

private:
    void build();
    void continueButtonTouchUpInside();
    static void registerForPushNotifications();

    std::weak_ptr<RQPushNotificationViewDelegate> m_delegate;
    bool m_isNewUser;
    bool m_compact;
    std::shared_ptr<platform::Label> m_subtitleLabel;
    std::shared_ptr<platform::ImageView> m_screenshotView;
    std::shared_ptr<platform::Label> m_appNameLabel;
    std::shared_ptr<platform::Label> m_timeLabel;
    std::shared_ptr<platform::Label> m_contentLabel;
    std::shared_ptr<platform::Label> m_descriptionLabel;
    std::shared_ptr<platform::Label> m_subDescriptionLabel;
    std::shared_ptr<RQButton> m_continueButton;
};

// The line count of `label`'s text at its width, with no limit: its full height by the font's
// line height, rounded.
unsigned RQPushNotificationLineCount(platform::Label& label);
// Fits an explanation text to at most `maxLines` lines at its width: a longer one is cut to that
// many (ending in an ellipsis); a shorter one is narrowed while it keeps its line count, so its
// lines come out of similar length, and centred in `containerWidth`.
void RQPushNotificationFitText(platform::Label& label, unsigned maxLines, double containerWidth);

} // namespace rider
