/*
 * Builds a password form for an account that already exists and reports what the rider chose to a
 * weakly held delegate. Loading creates the fields and buttons inside a scroll view, layout stacks
 * them from the message downwards, and keyboard notifications adjust the scroll view's bottom
 * inset while the screen is visible. Signing in goes through the shared service; its answer either
 * reaches the delegate or is flashed on the main window. The screen does not dismiss itself on any
 * of these paths.
 */
#include "rider/App/RQSignInRequiredViewController.h"

#include "rider/Account/RQLoginViewController.h"
#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Analytics/RQControlAnalytics.h"
#include "rider/Account/RQAvatarHeaderView.h"
#include "rider/App/RQGuestScreenStyle.h"
#include "rider/App/RQWindow.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Request/RQSignInRequiredViewControllerDelegate.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQInsetTextField.h"

#include "platform/foundation/Application.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace rider {

namespace {

constexpr unsigned kSignInNotMeButtonStyle = 2;
constexpr unsigned kSignInSignInButtonStyle = 3;
constexpr unsigned kSignInForgotPasswordButtonStyle = 7;
// Both distances are in points: the first is the margin at the left and right edges, the second
// the vertical space between rows.
constexpr double kSignInSide = 20;
constexpr double kSignInGap = 20;
// Shared by the refused sign-in and the network failure, so both messages flash in the same style.
constexpr int kSignInFlashStyle = 2;

} // namespace

RQSignInRequiredViewController::RQSignInRequiredViewController(std::string knownAccountIdentifier, unsigned conflictType)
    : m_knownAccountIdentifier(std::move(knownAccountIdentifier))
    , m_conflictType(conflictType)
{
}

RQSignInRequiredViewController::~RQSignInRequiredViewController() = default;

void RQSignInRequiredViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    // The title bar takes a weak reference to the screen, and its left button comes back through
    // leftTitleBarButtonTouchUpInside, where it counts as cancelling.
    RQGuestScreenStyle::configureTitleBar(
        *titleBar(), weakAs<RQSignInRequiredViewController>(), "welcome_back", "sign_in_required_cancel", "signInRequired");
    const auto top = RQGuestScreenStyle::addFormTop(*view(), m_knownAccountIdentifier, localized("enter_your_password"));
    m_scrollView = top.scrollView;
    m_avatarHeaderView = top.header;
    m_messageLabel = top.message;

    const auto delegate = std::weak_ptr<platform::TextFieldDelegate>(sharedAs<RQSignInRequiredViewController>());
    m_emailField = RQGuestScreenStyle::makeField(localized("email_placeholder"));
    m_emailField->setKeyboardType(platform::KeyboardType::EmailAddress);
    m_emailField->setAutocorrectionType(platform::TextAutocorrectionType::No);
    m_emailField->setAutocapitalizationType(platform::TextAutocapitalizationType::None);
    m_emailField->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    m_emailField->setAccessibilityIdentifier("signInRequired.email");
    // The identifier is prefilled where it is an e-mail address. For the other kinds the field
    // stays empty, because a phone number would be wrong here and the rider has to type the
    // address.
    if (m_conflictType == 0)
        m_emailField->setText(m_knownAccountIdentifier);

    m_passwordField = RQGuestScreenStyle::makeField(localized("enter_password_placeholder"));
    m_passwordField->setSecureTextEntry(true);
    m_passwordField->setReturnKeyType(platform::ReturnKeyType::Done);
    m_passwordField->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    m_passwordField->setAccessibilityIdentifier("signInRequired.password");
    for (const auto& field : { m_emailField, m_passwordField }) {
        // Both fields report to the same delegate, so textFieldShouldReturn tells them apart by
        // address. The pointer is weak because the screen already owns the fields.
        field->setDelegate(delegate);
        m_scrollView->addSubview(field);
    }

    // Makes a button, ties its analytics event and its action to the same touch, and adds it to
    // the scroll view. The stored handler captures just the member function pointer and receives
    // the screen as an argument, so it holds no pointer to the screen itself.
    const auto button = [this](unsigned style, std::string title, const char* identifier, const char* event,
                            void (RQSignInRequiredViewController::*action)()) {
        auto made = RQButton::buttonWithStyle(style);
        made->setTitle(std::move(title));
        made->setAccessibilityIdentifier(identifier);
        RQRegisterEventNameForControlEvents(*made, event, platform::ControlEvent::TouchUpInside);
        made->addTarget(
            this, [action](RQSignInRequiredViewController& self, platform::Control&) { (self.*action)(); },
            platform::ControlEvent::TouchUpInside);
        m_scrollView->addSubview(made);
        return made;
    };
    m_notMeButton = button(kSignInNotMeButtonStyle, localizedCapitals("not_me_title"), "signInRequired.notMe",
        "sign_in_required_not_me", &RQSignInRequiredViewController::notMeButtonPressed);
    m_signInButton = button(kSignInSignInButtonStyle, localizedCapitals("sign_in_title"), "signInRequired.signIn",
        "sign_in_required_sign_in", &RQSignInRequiredViewController::signInButtonPressed);
    m_forgotPasswordButton = button(kSignInForgotPasswordButtonStyle, localized("forgot_password_question"),
        "signInRequired.forgotPassword", "sign_in_required_forgot_password",
        &RQSignInRequiredViewController::forgotPasswordButtonPressed);
    // The form was added to the same view as the title bar, so the bar is raised last to stay
    // above content that scrolls beneath it.
    view()->bringSubviewToFront(*titleBar());
}

void RQSignInRequiredViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
    const auto bounds = view()->bounds();
    const double w = bounds.width();
    // The shared form top is laid out first, because the bottom edge of its message is the origin
    // for the rows below. Each later row starts from the frame of the one before, so the order of
    // the assignments matters.
    const double messageBottom = RQGuestScreenStyle::layOutFormTop(
        { m_scrollView, m_avatarHeaderView, m_messageLabel }, bounds, RQGuestScreenStyle::kHeaderHeightRatio);
    // Widths are clamped at zero so that a very narrow view does not yield negative frames. At a
    // width of 320 the fields are 280 wide and each half button is 135: the left one spans 20 to
    // 155 and the right one 165 to 300.
    const double fieldWidth = std::max(0.0, w - 2 * kSignInSide);
    const double height = RQButton::height();
    m_emailField->setFrame({ kSignInSide, messageBottom + kSignInGap, fieldWidth, height });
    m_passwordField->setFrame({ kSignInSide, m_emailField->frame().maxY() + kSignInGap, fieldWidth, height });
    // The two buttons share the row, 10 points apart.
    const double half = std::max(0.0, (fieldWidth - 10) / 2);
    const double rowTop = m_passwordField->frame().maxY() + kSignInGap;
    m_notMeButton->setFrame({ kSignInSide, rowTop, half, height });
    m_signInButton->setFrame({ w - kSignInSide - half, rowTop, half, height });
    const auto forgotSize = m_forgotPasswordButton->sizeThatFits({ fieldWidth, height });
    // The title's width is rounded up and given 20 points of slack, but never exceeds the fields'
    // width. A measured 141.3 becomes 162, which is centred at x = 79 in a 320-point view.
    const double forgotWidth = std::min(fieldWidth, std::ceil(forgotSize.width) + 20);
    m_forgotPasswordButton->setFrame({ (w - forgotWidth) / 2, m_signInButton->frame().maxY() + kSignInGap, forgotWidth, height });
    // The content ends 30 points below the last button, and the form scrolls when that is taller
    // than the scroll view.
    m_scrollView->setContentSize({ w, m_forgotPasswordButton->frame().maxY() + 30 });
}

void RQSignInRequiredViewController::viewWillAppear(bool animated)
{
    RQViewController::viewWillAppear(animated);
    auto& center = platform::NotificationCenter::defaultCenter();
    // Dropping earlier tokens first keeps a repeated appearance from registering the handlers
    // twice, which would animate the inset twice for one keyboard move.
    m_keyboardObservers.clear();
    // The desktop announces the keyboard's moves as showing and hiding; both change its frame.
    for (const char* name : { platform::kKeyboardWillShowNotification, platform::kKeyboardWillHideNotification })
        m_keyboardObservers.push_back(
            center.addObserver(name, nullptr, platform::weakMethod(this, &RQSignInRequiredViewController::keyboardFrameWillChange)));
}

void RQSignInRequiredViewController::viewWillDisappear(bool animated)
{
    RQViewController::viewWillDisappear(animated);
    // Giving up focus can hide the keyboard. The observers are kept until viewDidDisappear, so the
    // resulting notification can still bring the inset back to zero.
    m_passwordField->resignFirstResponder();
}

void RQSignInRequiredViewController::viewDidDisappear(bool animated)
{
    RQViewController::viewDidDisappear(animated);
    m_keyboardObservers.clear();
}

void RQSignInRequiredViewController::keyboardFrameWillChange(const platform::Notification& notification)
{
    const auto& info = notification.userInfo();
    const auto end = platform::Keyboard::frameFromUserInfo(info, platform::kKeyboardFrameEndUserInfoKey);
    const auto window = view()->window();
    // The keyboard's frame is converted from window coordinates to the scroll view's. Without a
    // window there is nothing to convert against, so the origin is used as it comes.
    const auto top = window ? m_scrollView->convertPointFrom(end.origin, window.get()) : end.origin;
    // The inset is the part of the scroll view the keyboard covers. The converted point includes
    // the scroll offset, so bounds().y() is taken off again: with a height of 500, an offset of 50
    // and top.y at 350, the keyboard starts at 300 and the inset is 200. A keyboard below the
    // scroll view gives a negative difference, which becomes 0.
    const double bottom = std::max(0.0, m_scrollView->bounds().height() - (top.y - m_scrollView->bounds().y()));
    // Duration and curve come from the notification, so the inset moves together with the
    // keyboard. The block holds the screen weakly and does nothing once it is gone.
    platform::Animation::animate(platform::Keyboard::animationDurationFromUserInfo(info), platform::Duration::zero(),
        platform::Keyboard::animationOptionsFromUserInfo(info),
        [weak = weakAs<RQSignInRequiredViewController>(), bottom] {
            if (auto self = weak.lock())
                self->m_scrollView->setContentInset({ 0, 0, bottom, 0 });
        });
}

void RQSignInRequiredViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto delegate = m_delegate.lock())
        delegate->signInRequiredViewControllerDidCancel(*this);
}

bool RQSignInRequiredViewController::textFieldShouldReturn(platform::TextField& field)
{
    if (&field == m_emailField.get()) {
        m_passwordField->becomeFirstResponder();
    } else if (&field == m_passwordField.get()) {
        // The button's registered event covers touches on the button. The return key bypasses
        // them, so the same event is recorded by hand before the shared action runs.
        RQSharedAnalyticsRider()->registerEvent(RQAnalyticsEventComponents::tapEventWithName("sign_in_required_sign_in"));
        signInButtonPressed();
    }
    // The return key has been dealt with above, so the field is told not to apply its default
    // handling.
    return false;
}

void RQSignInRequiredViewController::notMeButtonPressed()
{
    if (auto delegate = m_delegate.lock())
        delegate->signInRequiredViewControllerDidPressNotMe(*this);
}

void RQSignInRequiredViewController::signInButtonPressed()
{
    if (auto window = RQWindow::mainAppWindow())
        window->showLoadingWithText(localizedCapitals("loading_ellipsis"));
    // The guest's token stays as it is: "Login" goes without one, and only an accepted answer
    // brings the account's token, so a refused or lost sign-in leaves the guest as before.
    auto weak = weakAs<RQSignInRequiredViewController>();
    // The field texts are read at this moment and passed on unchecked, so an empty password is
    // also sent to the service. Both callbacks look up the main window again when they run, and
    // neither keeps the screen alive.
    RQServiceRider::sharedInstance()->safeSignInWithUsername(m_emailField->text(), m_passwordField->text(),
        RQUserLocation::sharedInstance()->location(), {},
        [weak](const RQDispatchResponse& response) {
            auto window = RQWindow::mainAppWindow();
            // Taking down the loading overlay does not depend on the screen, so it happens even if
            // the screen was released while the request was under way.
            if (window)
                window->hideLoading();
            const auto* messageType = response.json ? platform::jsonFind(*response.json, "messageType") : nullptr;
            // Receiving an answer is not enough to count as signed in: its messageType must be
            // "OK". An answer without JSON, or without that key, falls through to the refusal
            // below.
            if (messageType && *messageType == "OK") {
                auto self = weak.lock();
                auto delegate = self ? self->m_delegate.lock() : nullptr;
                // Both the screen and its delegate must still exist. If either has gone, the
                // accepted sign-in ends here without a report.
                if (delegate)
                    delegate->signInRequiredViewControllerDidSignIn(*self);
                return;
            }
            const auto* description = response.json ? platform::jsonFind(*response.json, "description") : nullptr;
            // A description that is absent or not a string is passed as nullopt instead of being
            // converted, since get<std::string>() on another JSON type would throw.
            if (window)
                window->flashMessage(description && description->is_string() ? std::optional(description->get<std::string>())
                                                                               : std::nullopt,
                    kSignInFlashStyle);
        },
        [](const RQDispatchResponse&) {
            if (auto window = RQWindow::mainAppWindow())
                window->flashMessage(localized("network_error"), kSignInFlashStyle);
        });
}

void RQSignInRequiredViewController::forgotPasswordButtonPressed()
{
    platform::Application::shared().openURL(RQLoginViewController::kForgotPasswordURL);
    auto delegate = m_delegate.lock();
    // This delegate method is optional: the page opens regardless, and the delegate is told if it
    // says it handles the call.
    if (delegate && delegate->respondsToSignInRequiredViewControllerDidPressForgotPassword())
        delegate->signInRequiredViewControllerDidPressForgotPassword(*this);
}

} // namespace rider
