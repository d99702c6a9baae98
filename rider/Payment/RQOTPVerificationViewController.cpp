/*
 * Takes the one-time code for a payment profile, posts it to the service and reports the outcome
 * to the delegate. Taps on Verify and Resend both build their address with endpointURL and send
 * through the screen's own HTTP client, while loading, flashes and network alerts go through the
 * shared payment window. An accepted code leads first to a rider refresh and only then to the
 * delegate; a failed one is sorted by status into a wrong-code or a network alert. The entry rule
 * keeps Verify in step with typed text, and the keyboard notifications move the header on short
 * screens. The views exist only after viewDidLoad.
 */
#include "rider/Payment/RQOTPVerificationViewController.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Analytics/RQControlAnalytics.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQPersonWithCredentials.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQHttpClient.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace rider {

namespace {

using A = platform::LayoutAttribute;

constexpr double kOTPHeaderGap = 15;
constexpr double kOTPHeaderSide = 30;
// The header's sides once the keyboard has come and gone on a short screen.
constexpr double kOTPHeaderSideAfterKeyboard = 40;
constexpr double kOTPSentSide = 20;
constexpr double kOTPFieldSide = 60;
constexpr double kOTPFieldHeight = 60;
// Counted in device pixels, not points: viewDidLoad divides it by the screen's scale.
constexpr double kOTPFieldBorderPixels = 2;
constexpr double kOTPCornerRadius = 2;
constexpr double kOTPVerifySide = 30;
constexpr double kOTPResendSide = 80;
constexpr double kOTPButtonHeight = 40;
constexpr unsigned kOTPVerifyButtonStyle = 1;
constexpr unsigned kOTPResendButtonStyle = 2;

void otpRegisterImpression(const char* name)
{
    // Used for the two outcomes of a verification, which have no control or screen of their own to
    // carry the event.
    RQSharedAnalyticsRider()->registerEvent(
        RQAnalyticsEventComponents::componentsWithType(RQAnalyticsEventType::Impression, name)
            ->analyticsDataEvent());
}

bool otpAllDigits(std::string_view text)
{
    // An empty text passes, and it must: deleting arrives as an empty replacement, and a rider
    // could not erase a digit otherwise.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The length in UTF-16 units, as the field measures its ranges.
std::size_t otpUTF16Length(std::string_view text)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the whole UTF-8 sequence, so the loop steps over the
        // continuation bytes without counting them. The text is taken to be well-formed; a
        // sequence cut short at the end still ends the loop, as i then passes the size.
        const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Only a four-byte sequence lies beyond U+FFFF and needs a surrogate pair. So "1" followed
        // by a euro sign is four bytes but two units, while a single emoji of four bytes is two
        // units.
        units += bytes == 4 ? 2 : 1;
        i += bytes;
    }
    return units;
}

// A refusal by the service of the code itself (wrong, expired, already used): a 4xx answer. Any
// other failure is the network's or the service's, and the code may well be right.
bool otpCodeWasRefused(const RQHttpClientResponse& response)
{
    // The upper bound is exclusive: 400 and 499 count as a refusal of the code, 399 and 500 do
    // not.
    return response.statusCode >= 400 && response.statusCode < 500;
}

} // namespace

std::shared_ptr<RQOTPVerificationViewController> RQOTPVerificationViewController::create(
    std::string paymentProfileUUID)
{
    return std::make_shared<RQOTPVerificationViewController>(std::move(paymentProfileUUID));
}

// Nothing here may ask for a weak or shared pointer to the screen, since those exist only once
// make_shared has finished. The wiring that needs them waits for viewDidLoad.
RQOTPVerificationViewController::RQOTPVerificationViewController(std::string paymentProfileUUID)
    : m_paymentProfileUUID(std::move(paymentProfileUUID))
    , m_httpClient(RQHttpClient::create())
{
}

RQOTPVerificationViewController::~RQOTPVerificationViewController()
{
    // There is a pause to cancel only if the rider has tapped resend at least once. Its block
    // holds the screen weakly, so it does not delay this destructor.
    if (m_resendPause)
        m_resendPause->cancel();
}

bool RQOTPVerificationViewController::isIphone5OrAbove()
{
    const double height = platform::Screen::main().size().height;
    return height == 568 || height == 667 || height == 736;
}

void RQOTPVerificationViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    auto& root = *view();
    const auto rootView = view();

    m_tapRecognizer = platform::TapGestureRecognizer::create();
    m_tapRecognizer->addTarget(this, [](RQOTPVerificationViewController& self, platform::GestureRecognizer&) {
        // The recognizer is wired before the field is made further down, hence the check.
        if (self.m_otpInputTextField)
            self.m_otpInputTextField->resignFirstResponder();
    });
    // As the delegate, the screen turns away touches that start on a control, so that tapping a
    // button does not merely close the keyboard.
    m_tapRecognizer->setDelegate(weakAs<RQOTPVerificationViewController>());
    root.addGestureRecognizer(m_tapRecognizer);

    auto& center = platform::NotificationCenter::defaultCenter();
    // The tokens are kept in a member because the observation has to last as long as the screen,
    // not just this method.
    m_keyboardObservers.push_back(center.addObserver(platform::kKeyboardWillShowNotification, nullptr,
        platform::weakMethod(this, &RQOTPVerificationViewController::keyboardWillShow)));
    m_keyboardObservers.push_back(center.addObserver(platform::kKeyboardWillHideNotification, nullptr,
        platform::weakMethod(this, &RQOTPVerificationViewController::keyboardWillHide)));

    root.setBackgroundColor(RQColor::whiteColor());
    const auto& bar = titleBar();
    bar->setDelegate(weakAs<RQOTPVerificationViewController>());
    bar->setLeftButtonVisible(true);
    // The bar may have no left button to give, in which case there is nothing to title.
    if (auto cancel = bar->leftButton()) {
        cancel->setTitle(localizedCapitals("cancel"), platform::ControlState::Normal);
        cancel->setAccessibilityIdentifier("otp.cancel");
    }
    bar->setTitle(localizedCapitals("credit_card"), true);

    m_callToActionLabel = platform::Label::create();
    m_callToActionLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_callToActionLabel->setTextAlignment(platform::TextAlignment::Center);
    m_callToActionLabel->setTextColor(RQColor::tavoBlack60());
    m_callToActionLabel->setFont(RQFont::book14());
    m_callToActionLabel->setText(localized("verify_OTP_title"));
    m_callToActionLabel->setAccessibilityIdentifier("otp.header");
    root.addSubview(m_callToActionLabel);

    m_otpSentLabel = platform::Label::create();
    m_otpSentLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_otpSentLabel->setNumberOfLines(1);
    m_otpSentLabel->setTextAlignment(platform::TextAlignment::Center);
    m_otpSentLabel->setTextColor(RQColor::tavoGrey80());
    m_otpSentLabel->setFont(RQFont::narrowMedium10());
    // A rider without an email still gets the message, with an empty text in the address's place.
    m_otpSentLabel->setText(localized("verify_OTP_message", { RQSharedRider()->email().value_or("") }));
    m_otpSentLabel->setAccessibilityIdentifier("otp.sent");
    root.addSubview(m_otpSentLabel);

    m_otpInputTextField = platform::TextField::create();
    m_otpInputTextField->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_otpInputTextField->setBackgroundColor(RQColor::whiteColor());
    m_otpInputTextField->setTextColor(RQColor::blackColor());
    m_otpInputTextField->setTextAlignment(platform::TextAlignment::Center);
    m_otpInputTextField->setFont(RQFont::news36());
    m_otpInputTextField->setContentVerticalAlignment(platform::ContentVerticalAlignment::Center);
    m_otpInputTextField->setKeyboardType(platform::KeyboardType::NumberPad);
    // Dividing by the scale keeps the line two device pixels thick: 1 point at scale 2, about 0.67
    // at scale 3.
    m_otpInputTextField->layer()->setBorderWidth(kOTPFieldBorderPixels / platform::Screen::main().scale());
    m_otpInputTextField->layer()->setBorderColor(RQColor::tavoAccentBlue100());
    m_otpInputTextField->layer()->setCornerRadius(kOTPCornerRadius);
    // This routes each edit through shouldChangeCharactersInRange, which holds the digit and
    // length rule and switches Verify.
    m_otpInputTextField->setDelegate(weakAs<RQOTPVerificationViewController>());
    m_otpInputTextField->setAccessibilityIdentifier("otp.code");
    m_otpInputTextField->setAccessibilityLabel(localized("verify_OTP_title"));
    root.addSubview(m_otpInputTextField);

    m_verifyButton = RQButton::buttonWithStyle(kOTPVerifyButtonStyle);
    m_verifyButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_verifyButton->layer()->setCornerRadius(kOTPCornerRadius);
    m_verifyButton->setTitle(localizedCapitals("verify"), platform::ControlState::Normal);
    // The field starts empty, and the entry rule runs only on a change, so the first state has to
    // be set by hand.
    m_verifyButton->setEnabled(false);
    m_verifyButton->setAccessibilityIdentifier("otp.verify");
    m_verifyButton->addTarget(
        this, [](RQOTPVerificationViewController& self, platform::Control&) { self.verifyOTP(); },
        platform::ControlEvent::TouchUpInside);
    // The analytics event hangs on the same touch as the action but is registered apart from it,
    // so verifyOTP itself records no tap.
    RQRegisterEventNameForControlEvents(
        *m_verifyButton, "wallet_otp_auth_verify", platform::ControlEvent::TouchUpInside);
    root.addSubview(m_verifyButton);

    m_resendButton = RQButton::buttonWithStyle(kOTPResendButtonStyle);
    m_resendButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_resendButton->layer()->setCornerRadius(kOTPCornerRadius);
    m_resendButton->setTitle(localizedCapitals("resend_email"), platform::ControlState::Normal);
    m_resendButton->setAccessibilityIdentifier("otp.resend");
    m_resendButton->addTarget(
        this, [](RQOTPVerificationViewController& self, platform::Control&) { self.resendOTPText(); },
        platform::ControlEvent::TouchUpInside);
    RQRegisterEventNameForControlEvents(
        *m_resendButton, "wallet_otp_auth_resend", platform::ControlEvent::TouchUpInside);
    root.addSubview(m_resendButton);

    const double barHeight = RQTitleBar::height();
    // These three are kept in a member, unlike the ones below, because moveCallToActionLabel has
    // to deactivate and replace them.
    m_callToActionConstraints = {
        pin(m_callToActionLabel, A::Top, rootView, A::Top, barHeight + kOTPHeaderGap),
        pin(m_callToActionLabel, rootView, A::Left, kOTPHeaderSide),
        pin(m_callToActionLabel, rootView, A::Right, -kOTPHeaderSide),
    };
    platform::LayoutConstraint::activate(m_callToActionConstraints);
    // Each view's top hangs from the bottom of the one above, so moving the header carries the
    // whole column with it. From the field's top to the resend button's bottom it is 60 + 15 + 40
    // + 15 + 40 = 170 points. The right-hand constants are negative because they inset from the
    // root's right edge.
    platform::LayoutConstraint::activate({
        pin(m_otpSentLabel, A::Top, m_callToActionLabel, A::Bottom, 5),
        pin(m_otpSentLabel, rootView, A::Left, kOTPSentSide),
        pin(m_otpSentLabel, rootView, A::Right, -kOTPSentSide),
        pin(m_otpInputTextField, A::Top, m_otpSentLabel, A::Bottom, 15),
        pin(m_otpInputTextField, rootView, A::Left, kOTPFieldSide),
        pin(m_otpInputTextField, rootView, A::Right, -kOTPFieldSide),
        pin(m_otpInputTextField, A::Height, kOTPFieldHeight),
        pin(m_verifyButton, A::Top, m_otpInputTextField, A::Bottom, 15),
        pin(m_verifyButton, rootView, A::Left, kOTPVerifySide),
        pin(m_verifyButton, rootView, A::Right, -kOTPVerifySide),
        pin(m_verifyButton, A::Height, kOTPButtonHeight),
        pin(m_resendButton, A::Top, m_verifyButton, A::Bottom, 15),
        pin(m_resendButton, rootView, A::Left, kOTPResendSide),
        pin(m_resendButton, rootView, A::Right, -kOTPResendSide),
        pin(m_resendButton, A::Height, kOTPButtonHeight),
    });
    // The bar has to lie above the views added since, as the header slides beneath it on short
    // screens.
    root.bringSubviewToFront(*bar);
}

void RQOTPVerificationViewController::viewDidAppear(bool animated)
{
    RQViewController::viewDidAppear(animated);
    // On the tall screens the keyboard is up as soon as the screen shows; the field needs its
    // window for that, which it has from here on.
    if (!m_keyboardRaisedOnce && isIphone5OrAbove()) {
        // Set before the keyboard is asked for and never cleared, so coming back to this screen
        // does not raise the keyboard again.
        m_keyboardRaisedOnce = true;
        m_otpInputTextField->becomeFirstResponder();
    }
}

bool RQOTPVerificationViewController::shouldChangeCharactersInRange(
    platform::TextField& field, platform::TextRange range, std::string_view replacement)
{
    if (&field != m_otpInputTextField.get())
        return false;
    // Works out the length after the edit. With "12345" in the field, replacing two digits by
    // "678" gives 5 - 2 + 3 = 6, which passes. With ten digits, typing one more gives 11 and is
    // refused, while typing over one selected digit gives 10 and passes.
    const std::size_t current = otpUTF16Length(field.text());
    // The clamp keeps the unsigned subtraction below from wrapping round if the range is longer
    // than the text.
    const std::size_t replaced = std::min(range.length, current);
    const std::size_t resulting = current - replaced + otpUTF16Length(replacement);
    // A code is digits: anything else, typed on a hardware keyboard or pasted, is refused whole.
    const bool accepted = otpAllDigits(replacement) && resulting <= kMaximumCodeLength;
    // Verify follows what the field will hold: a refused change leaves the text as it was.
    m_verifyButton->setEnabled(accepted ? resulting != 0 : current != 0);
    return accepted;
}

bool RQOTPVerificationViewController::gestureRecognizerShouldReceiveTouch(
    platform::GestureRecognizer&, const platform::Touch& touch)
{
    // Climbs from the touched view to the root, because the touch may land on a view nested inside
    // a button. Reaching the root, or having no view at all, means the background was tapped.
    for (auto view = touch.view(); view && view != this->view(); view = view->superview()) {
        if (std::dynamic_pointer_cast<platform::Control>(view))
            return false;
    }
    return true;
}

// The action is "validate" or "send", put after the profile's uuid. A uuid holding "a/b" would go
// into the path as "a%2Fb". None comes back when the base URL does not parse or the path does not
// resolve against it; both callers then tell the rider and send nothing.
std::optional<std::string> RQOTPVerificationViewController::endpointURL(const char* action) const
{
    // The uuid is the service's text: escaped, so that it stays one segment of the path.
    const std::string path = "/rt/payment/payment_profiles/"
        + platform::percentEncode(
            m_paymentProfileUUID, platform::UrlCharacterSet::pathAllowed().removing("/"))
        + "/validation_code/" + action;
    const std::string base = RQBaseURL::sharedInstance()->baseURL();
    auto baseURL = platform::Url::parse(base);
    auto url = baseURL ? baseURL->resolve(path) : std::nullopt;
    if (!url) {
        platform::log("RQOTPVerificationViewController: cannot send " + path + " to " + base);
        return std::nullopt;
    }
    return url->absoluteString();
}

void RQOTPVerificationViewController::verifyOTP()
{
    const std::string code = m_otpInputTextField->text();
    // Verify is disabled while the field is empty; an empty code is never sent.
    if (code.empty())
        return;
    auto url = endpointURL("validate");
    auto& window = RQPaymentWindowSeam::shared();
    if (!url) {
        window.showNetworkErrorAlert();
        return;
    }
    // Shown only once there is an address to send to, so the early returns above have no loading
    // view to take down. From here on, both answers begin by hiding it.
    window.showLoading(localized("loading"));
    const platform::Json body { { "code", code } };
    // A missing token goes out as an empty header value; the request is still sent.
    platform::HttpHeaders headers { { "x-tavo-token",
        RQPersonWithCredentials::sharedInstance()->token().value_or("") } };
    // The request's blocks keep the screen until they have run.
    auto self = sharedAs<RQOTPVerificationViewController>();
    m_httpClient->send(
        "POST", *url, &body, std::move(headers), nullptr,
        [self](const RQHttpClientResponse& response) { self->verificationAnswered(response); },
        [self](const RQHttpClientResponse& response) { self->verificationFailed(response); });
}

void RQOTPVerificationViewController::verificationAnswered(const RQHttpClientResponse&)
{
    auto& window = RQPaymentWindowSeam::shared();
    // The loading view goes first, before the flash. The delegate is not told yet: that waits for
    // the rider refresh started at the end.
    window.hideLoading();
    window.flashMessage(localizedCapitals("success"), kRQPaymentFlashStyleSuccess);
    otpRegisterImpression("wallet_otp_auth_success");
    refreshRiderAfterVerification();
}

void RQOTPVerificationViewController::refreshRiderAfterVerification()
{
    auto rider = RQSharedRider();
    // The answer is handled as a ping: it brings the now active profile into the rider model.
    auto self = sharedAs<RQOTPVerificationViewController>();
    // The response is not looked at, since the code has already been accepted: a refresh that
    // fails must not turn that into a failure for the delegate.
    RQServiceRider::sharedInstance()->updateClientInfo(
        rider->uuid().value_or(""), platform::Json::object(), RQUserLocation::sharedInstance()->location(),
        RQPersonWithCredentials::sharedInstance()->token(),
        [self](const RQDispatchResponse&) {
            auto protector = self; // The delegate may let go of the screen.
            // The keyboard is dismissed before the delegate is called, because the delegate may
            // take the screen away.
            self->m_otpInputTextField->resignFirstResponder();
            if (auto delegate = self->m_delegate.lock())
                delegate->otpVerificationViewControllerDidFinishVerficationWithSuccess(*self, true, nullptr);
        },
        nullptr, nullptr);
}

void RQOTPVerificationViewController::verificationFailed(const RQHttpClientResponse& response)
{
    auto& window = RQPaymentWindowSeam::shared();
    window.hideLoading();
    // Recorded for both kinds of failure, before they are told apart. A 422 then brings the
    // wrong-code alert, a 503 the network error alert.
    otpRegisterImpression("wallet_otp_auth_failure");
    if (otpCodeWasRefused(response))
        alertIncorrectOneTimePassword();
    else
        window.showNetworkErrorAlert();
}

void RQOTPVerificationViewController::alertIncorrectOneTimePassword()
{
    auto alert = RQAlertController::alertControllerWithTitle(
        "", localized("verify_OTP_validation_error_message"), 0);
    // The keyboard makes way for the alert, and the alert's OK action brings it back.
    m_otpInputTextField->resignFirstResponder();
    // The typed code stays in the field for a correction.
    alert->addAction(RQAlertAction::actionWithTitle(
        localized("ok"), 1, [field = std::weak_ptr(m_otpInputTextField)](RQAlertAction&) {
            // Held weakly, so an alert still showing does not keep the field alive after its
            // screen has gone.
            if (auto shown = field.lock())
                shown->becomeFirstResponder();
            return true;
        }));
    alert->show();
}

void RQOTPVerificationViewController::resendOTPText()
{
    // Emptied without the entry rule: Verify follows the empty field here.
    m_otpInputTextField->setText("");
    m_verifyButton->setEnabled(false);
    m_resendButton->setEnabled(false);
    // The pause runs on its own clock and does not wait for the answer: the button returns after
    // 500 ms even if no address could be built. As the button is disabled until then, a new tap
    // cannot overwrite a pause that is still pending.
    m_resendPause
        = platform::dispatchAfterMain(kResendPause, [weak = weakAs<RQOTPVerificationViewController>()] {
              if (auto self = weak.lock())
                  self->m_resendButton->setEnabled(true);
          });

    auto url = endpointURL("send");
    auto& window = RQPaymentWindowSeam::shared();
    if (!url) {
        window.flashMessage(localized("failure"), kRQPaymentFlashStyleFailure);
        return;
    }
    window.showLoading(localized("loading"));
    platform::HttpHeaders headers { { "x-tavo-token",
        RQPersonWithCredentials::sharedInstance()->token().value_or("") } };
    // Unlike those of verifyOTP, these blocks touch only the shared window and capture no screen,
    // so the outcome is shown even if the rider has cancelled meanwhile. The request carries no
    // body.
    m_httpClient->send(
        "POST", *url, nullptr, std::move(headers), nullptr,
        [](const RQHttpClientResponse&) {
            auto& seam = RQPaymentWindowSeam::shared();
            seam.hideLoading();
            seam.flashMessage(localizedCapitals("success"), kRQPaymentFlashStyleSuccess);
        },
        [](const RQHttpClientResponse&) {
            auto& seam = RQPaymentWindowSeam::shared();
            seam.hideLoading();
            seam.flashMessage(localized("failure"), kRQPaymentFlashStyleFailure);
        });
}

void RQOTPVerificationViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    // The screen cannot close itself, so without a delegate a tap on cancel changes nothing, and
    // the keyboard stays as it was.
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    auto protector = shared_from_this(); // The delegate may replace the screen.
    m_otpInputTextField->resignFirstResponder();
    delegate->otpVerificationViewControllerDidCloseWithViewController(*this);
}

void RQOTPVerificationViewController::keyboardWillShow(const platform::Notification& notification)
{
    moveCallToActionLabel(notification, true);
}

void RQOTPVerificationViewController::keyboardWillHide(const platform::Notification& notification)
{
    moveCallToActionLabel(notification, false);
}

void RQOTPVerificationViewController::moveCallToActionLabel(
    const platform::Notification& notification, bool keyboardShows)
{
    // A notification can concern any keyboard in the application, so the views may not be there
    // yet.
    if (!isViewLoaded() || isIphone5OrAbove())
        return;
    // On a short screen the header gives its room to the keyboard: it slides up under the title
    // bar and fades out, and comes back when the keyboard goes.
    const auto rootView = view();
    const double barHeight = RQTitleBar::height();
    const auto& info = notification.userInfo();
    // Undoes the hiding done at the end of the slide up. It has to come before the animation, or
    // the fade in would run on a hidden label.
    if (!keyboardShows)
        m_callToActionLabel->setHidden(false);
    // The old set must go before the new one is activated, or two top constraints would contradict
    // each other.
    platform::LayoutConstraint::deactivate(m_callToActionConstraints);
    // With a bar of 64 points and a header of 20, say, the top becomes 64 - 20 = 44 with the
    // keyboard up, so the header ends exactly at the bar's lower edge, and 64 + 15 = 79 once it
    // goes. The field and buttons move by the same 35 points.
    const double top
        = keyboardShows ? barHeight - m_callToActionLabel->frame().height() : barHeight + kOTPHeaderGap;
    m_callToActionConstraints = {
        pin(m_callToActionLabel, A::Top, rootView, A::Top, top),
        pin(m_callToActionLabel, rootView, A::Left, kOTPHeaderSideAfterKeyboard),
        pin(m_callToActionLabel, rootView, A::Right, -kOTPHeaderSideAfterKeyboard),
    };
    platform::LayoutConstraint::activate(m_callToActionConstraints);
    // Duration and curve come from the notification, so that the header travels together with the
    // keyboard.
    platform::Animation::animate(
        platform::Keyboard::animationDurationFromUserInfo(info), platform::Duration::zero(),
        platform::Keyboard::animationOptionsFromUserInfo(info),
        [rootView, label = m_callToActionLabel, keyboardShows] {
            // The new constraints take effect at the next layout; forcing that layout inside the
            // block is what makes the move animated rather than a jump.
            rootView->layoutIfNeeded();
            label->setAlpha(keyboardShows ? 0 : 1);
        },
        [label = m_callToActionLabel, keyboardShows](bool) {
            // Hidden only once the fade is over, since hiding it earlier would cut the animation
            // off.
            if (keyboardShows)
                label->setHidden(true);
        });
}

} // namespace rider
