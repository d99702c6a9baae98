#include "rider/App/RQPushNotificationView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Control.h"
#include "rider/App/RQApplicationRider.h"
#include "rider/App/RQPushNotifications.h"
#include "rider/Networking/RQLogs.h"
#include "platform/ui/Label.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

namespace rider {

namespace {
constexpr double kMargin = 15;
constexpr double kLabelHeight = 60;
} // namespace

std::shared_ptr<RQPushNotificationView> RQPushNotificationView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQPushNotificationView>(frame);
    view->addSubview(view->m_placeholderLabel);
    view->addSubview(view->m_doneButton);
    view->m_doneButton->addTarget(
        view.get(), &RQPushNotificationView::doneTapped, platform::ControlEvent::TouchUpInside);
    return view;
}

RQPushNotificationView::RQPushNotificationView(const platform::Rect& frame)
    : View(frame)
    , m_placeholderLabel(platform::Label::create())
    , m_doneButton(RQButton::buttonWithStyle(3))
{
    setBackgroundColor(platform::Color::white());
    m_placeholderLabel->setText("RQPushNotificationView");
    m_placeholderLabel->setFont(RQFont::h4());
    m_placeholderLabel->setTextColor(RQColor::tavoGrey100());
    m_placeholderLabel->setTextAlignment(platform::TextAlignment::Center);
    m_doneButton->setTitle(RQSharedLocalizationRider()->localizationForStringKey("ok"));
}

void RQPushNotificationView::layoutSubviews()
{
    View::layoutSubviews();
    const auto size = bounds();
    m_placeholderLabel->setFrame({ kMargin, (size.height() - kLabelHeight) / 2, size.width() - 2 * kMargin, kLabelHeight });
    m_doneButton->setFrame({ kMargin, size.height() - kMargin - RQButton::height(), size.width() - 2 * kMargin,
        RQButton::height() });
}

void RQPushNotificationView::doneTapped()
{
    // The permission is asked once the host screen has started closing. Asking marks the
    // registration as attempted, so the explanation is not offered again.
    platform::dispatchAsyncMain([] {
        RQPushNotifications::sharedInstance()->setPushRegistrationPending(true);
        RQLogs::logString("Prompting user for push");
        RQApplicationRider::registerUserNotificationSettings(platform::kRemoteNotificationTypeBadge
            | platform::kRemoteNotificationTypeSound | platform::kRemoteNotificationTypeAlert);
    });
    if (auto delegate = m_delegate.lock())
        delegate->pushNotificationViewDidComplete(*this);
}

} // namespace rider
