/*
 * Drives the account step of sign-up: it checks the form locally, has the service validate it, and
 * then either marks the faulty fields or pushes the profile step with the same account object. A
 * Facebook button above the form offers another way in, which ends with the delegate receiving a
 * separate account if the service still wants a sign-up. The form has two positions, below that
 * button or raised over it, chosen by formTop() from two flags and animated along with the
 * keyboard. Asynchronous callbacks hold the controller weakly and do without it if it has gone.
 */
#include "rider/Account/RQCreateAccountViewController.h"

#include "rider/Account/RQAccountInfo.h"
#include "rider/Account/RQAccountValidation.h"
#include "rider/Account/RQCreateProfileViewController.h"
#include "rider/Account/RQSignUpScreens.h"
#include "rider/Account/RQSignUpSeam.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Analytics/RQControlAnalytics.h"
#include "rider/Models/Location/RQRegions.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQCountryInfo.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQInput.h"
#include "rider/UI/RQLineBoundedLabel.h"
#include "rider/UI/RQPhoneNumberFormatter.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace rider {

namespace {

constexpr unsigned kFacebookButtonStyle = 10;
constexpr double kSide = 9;
constexpr double kButtonTop = 12;
constexpr double kDividerGap = 20;
constexpr double kBannerGap = 20;
constexpr auto kAppearDelay = std::chrono::milliseconds(100);

} // namespace

// The location is read once, here, so a later change of location does not bring the Facebook
// button in or take it away.
RQCreateAccountViewController::RQCreateAccountViewController()
    : m_accountInfo(RQAccountInfo::create())
    , m_forceHideFacebookButton(RQLocationIsInChina(RQUserLocation::sharedInstance()->location()))
{
}

RQCreateAccountViewController::~RQCreateAccountViewController() = default;

// The form's top edge for the current state; set m_formRaised before asking for a layout. With a
// 64-point title bar and a 44-point button, the raised form starts at 64 + 12 = 76 and the lowered
// one at 76 + 44 + 20 + 20 = 160.
double RQCreateAccountViewController::formTop() const
{
    if (m_forceHideFacebookButton || m_formRaised)
        return RQTitleBar::height() + kButtonTop;
    // One gap separates the button from the "or" label and the second separates that label from
    // the form.
    return RQTitleBar::height() + kButtonTop + RQButton::height() + kDividerGap + kDividerGap;
}

void RQCreateAccountViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    auto tapRecognizer = platform::TapGestureRecognizer::create();
    // Touches still reach the buttons and fields under the recognizer, which would otherwise
    // swallow them once it recognizes a tap.
    tapRecognizer->setCancelsTouchesInView(false);
    tapRecognizer->addTarget(this, [](RQCreateAccountViewController& self, platform::GestureRecognizer&) {
        // Asks keyboardWillHide to lower the form again, so it must be set before focus is given
        // up. While the error banner is showing the request is not made and the form stays raised.
        if (!self.m_errorView && !self.m_forceHideFacebookButton)
            self.m_shouldShowFacebookButton = true;
        self.m_createAccountView->resignFirstResponder();
    });
    view()->addGestureRecognizer(tapRecognizer);

    auto bar = titleBar();
    bar->setBackgroundSchema(RQSignUpScreens::kWhiteBackgroundSchema);
    RQSignUpScreens::configureTitleBar(*bar, weakAs<RQCreateAccountViewController>(), "create_account", "next", "signUp1");
    if (auto next = bar->rightButton())
        RQRegisterEventNameForControlEvents(*next, "sign_up_next", platform::ControlEvent::TouchUpInside);
    // The bar, the button, the label and the form start transparent; showViews fades them in
    // together.
    bar->setAlpha(0);
    RQSignUpScreens::addGridBackground(*view());

    const double w = view()->bounds().size.width;
    m_facebookButton = RQButton::buttonWithStyle(kFacebookButtonStyle);
    m_facebookButton->setFrame({ kSide, RQTitleBar::height() + kButtonTop, w - 2 * kSide, RQButton::height() });
    m_facebookButton->setAlpha(0);
    // Hidden rather than left out: the label is placed from this button's frame, and the fades and
    // keyboard moves use both views without null checks.
    m_facebookButton->setHidden(m_forceHideFacebookButton);
    m_facebookButton->setTitle(localizedCapitals("connect_with_facebook"));
    m_facebookButton->setAccessibilityIdentifier("signUp1.facebook");
    RQRegisterEventNameForControlEvents(*m_facebookButton, "sign_up_facebook", platform::ControlEvent::TouchUpInside);
    m_facebookButton->addTarget(this, [](RQCreateAccountViewController& self, platform::Control&) {
        self.facebookButtonTouchUpInside();
    }, platform::ControlEvent::TouchUpInside);
    view()->addSubview(m_facebookButton);

    m_orLabel = RQLineBoundedLabel::create({ kSide, m_facebookButton->frame().maxY() + kDividerGap, w - 2 * kSide, 0 });
    m_orLabel->setAlpha(0);
    m_orLabel->setHidden(m_forceHideFacebookButton);
    m_orLabel->setTextColor(RQColor::tavoGrey80());
    m_orLabel->setShadowColor(platform::Color::clear());
    m_orLabel->setLineAlpha(0.2f);
    m_orLabel->setText(localizedCapitals("or"));
    view()->addSubview(m_orLabel);

    const double top = formTop();
    m_createAccountView = RQCreateAccountView::create(
        { 0, top, w, view()->bounds().size.height - RQTitleBar::height() - RQSignUpScreens::kKeyboardHeight });
    m_createAccountView->setAlpha(0);
    m_createAccountView->setDelegate(weakAs<RQCreateAccountViewController>());
    view()->addSubview(m_createAccountView);
    // Without the Facebook button the form is already at its upper position, so the keyboard can
    // open at once and nothing has to move.
    if (m_forceHideFacebookButton)
        m_createAccountView->becomeFirstResponder();

    auto& center = platform::NotificationCenter::defaultCenter();
    // The handlers are bound weakly, so the notification center does not keep this controller
    // alive.
    m_keyboardObservers.push_back(center.addObserver(platform::kKeyboardWillShowNotification, nullptr,
        platform::weakMethod(this, &RQCreateAccountViewController::keyboardWillShow)));
    m_keyboardObservers.push_back(center.addObserver(platform::kKeyboardWillHideNotification, nullptr,
        platform::weakMethod(this, &RQCreateAccountViewController::keyboardWillHide)));
    // The form and the other views were added after the bar and would otherwise lie over it.
    view()->bringSubviewToFront(*bar);
}

// Also called directly, by moveFormWithKeyboard and handleFailure, to apply a new form position or
// place a new banner.
void RQCreateAccountViewController::viewDidLayoutSubviews()
{
    RQViewController::viewDidLayoutSubviews();
    // A layout pass can come before viewDidLoad has created the form.
    if (!m_createAccountView)
        return;
    auto frame = m_createAccountView->frame();
    frame.origin.y = formTop();
    // The height can grow here but not shrink: a 250-point form with a 300-point table becomes
    // 300, and stays 300 if the table later drops to 200.
    frame.size.height = std::max(m_createAccountView->inputTableView()->frame().size.height, frame.size.height);
    m_createAccountView->setFrame(frame);
    if (m_errorView) {
        auto bannerFrame = m_errorView->frame();
        // The table's frame is in the form's coordinates and the banner's in the view's, so the
        // form's top is added: a form at 76 with a table ending at 180 puts the banner at 76 + 180
        // + 20 = 276.
        bannerFrame.origin.y = m_createAccountView->frame().minY() + m_createAccountView->inputTableView()->frame().maxY() + kBannerGap;
        m_errorView->setFrame(bannerFrame);
    }
}

void RQCreateAccountViewController::viewWillAppear(bool animated)
{
    RQViewController::viewWillAppear(animated);
}

void RQCreateAccountViewController::viewDidAppear(bool animated)
{
    RQViewController::viewDidAppear(animated);
    showViews();
}

// Runs on each appearance, so coming back from a later screen repeats the fade, but the sign-up
// start date is recorded only after the first one.
void RQCreateAccountViewController::showViews()
{
    platform::dispatchAfterMain(kAppearDelay, [weak = weakAs<RQCreateAccountViewController>()] {
        auto self = weak.lock();
        if (!self)
            return;
        platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged, self->m_createAccountView);
        RQSignUpScreens::fade({ self->m_facebookButton, self->m_orLabel, self->m_createAccountView, self->titleBar() }, 1,
            [weak] {
                auto self = weak.lock();
                if (!self || !self->m_firstDisplay)
                    return;
                self->m_accountInfo->setSignupStartDate(platform::Clock::current().now());
                self->m_firstDisplay = false;
            });
    });
}

// Raises the form once. Further show notifications are ignored while it is up, and so are those on
// a screen without the Facebook button, where the form has no lower position.
void RQCreateAccountViewController::keyboardWillShow(const platform::Notification& notification)
{
    if (!isViewLoaded() || m_forceHideFacebookButton || m_formRaised)
        return;
    m_formRaised = true;
    moveFormWithKeyboard(notification);
}

// Lowers the form only when a background tap has asked for it. If the keyboard closes for another
// reason while no such request is pending, the form stays where it is.
void RQCreateAccountViewController::keyboardWillHide(const platform::Notification& notification)
{
    if (!isViewLoaded() || !m_shouldShowFacebookButton)
        return;
    // Unhidden before the animation, since a change of alpha on a hidden view would not be seen.
    m_facebookButton->setHidden(false);
    m_orLabel->setHidden(false);
    // Must change before the move: formTop() and the animation both read it.
    m_formRaised = false;
    moveFormWithKeyboard(notification);
}

// With the keyboard's own duration and curve, the form moves up over the social button (which
// fades out and is hidden) or back below it (which fades in).
void RQCreateAccountViewController::moveFormWithKeyboard(const platform::Notification& notification)
{
    const auto& info = notification.userInfo();
    // Remembers the direction of this move, as m_formRaised may have changed by the time the
    // animation ends.
    const bool raised = m_formRaised;
    std::weak_ptr<RQCreateAccountViewController> weak = weakAs<RQCreateAccountViewController>();
    platform::Animation::animate(platform::Keyboard::animationDurationFromUserInfo(info), std::chrono::seconds(0),
        platform::Keyboard::animationOptionsFromUserInfo(info),
        [weak, raised] {
            if (auto self = weak.lock()) {
                // Laying out inside the animation block is what makes the form glide to its new
                // top instead of jumping.
                self->viewDidLayoutSubviews();
                self->m_facebookButton->setAlpha(raised ? 0 : 1);
                self->m_orLabel->setAlpha(raised ? 0 : 1);
            }
        },
        [weak, raised](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            // The second test matters if the form was sent back down during this animation: the
            // button and label are visible again by then and must not be hidden.
            if (raised && self->m_formRaised) {
                self->m_facebookButton->setHidden(true);
                self->m_orLabel->setHidden(true);
            } else if (!raised) {
                // The request is used up; the next lowering needs a new background tap.
                self->m_shouldShowFacebookButton = false;
            }
        });
}

void RQCreateAccountViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    performValidation();
}

// The return key on the last field takes the same path as the Next button, under an analytics name
// of its own.
void RQCreateAccountViewController::createAccountViewDidCompleteLastInput(RQCreateAccountView&)
{
    RQSignUpScreens::registerTap("sign_up_enter_next");
    performValidation();
}

void RQCreateAccountViewController::createAccountViewNeedsToCompleteFields(RQCreateAccountView&)
{
    RQSignUpScreens::setNextEnabled(titleBar(), false);
}

void RQCreateAccountViewController::createAccountViewDidCompleteFields(RQCreateAccountView&)
{
    RQSignUpScreens::setNextEnabled(titleBar(), true);
}

// Checks the form, copies it into m_accountInfo, clears old error marks and sends the account for
// validation. The answer then leads to handleFailure, to an alert or to the profile step.
void RQCreateAccountViewController::performValidation()
{
    auto& form = *m_createAccountView;
    // Needed although Next follows the form's completeness, because the return key gets here
    // without that button.
    if (!form.fieldsComplete()) {
        RQSignUpScreens::showMissingFieldsAlert();
        return;
    }
    auto email = form.emailInput();
    auto phone = form.phoneInput();
    auto password = form.passwordInput();
    // A password of exactly the minimum length passes; a shorter one is stopped here, before
    // anything is stored or sent.
    if (static_cast<int>(password->valueText().size()) < kMinimumPasswordLength) {
        RQAlertController::alertControllerWithTitle(
            localized("password_length_error_title"), localized("password_length_error_message"), 0)
            ->show();
        return;
    }
    // The request below reads these stored values, so what the service validates is also what the
    // profile step receives.
    m_accountInfo->setEmail(email->valueText());
    m_accountInfo->setMobile(RQPhoneNumberFormatter::trimPhoneNumber(phone->valueText(), phone->mobileCountryIso2()));
    m_accountInfo->setMobileCountryIso2(phone->mobileCountryIso2());
    m_accountInfo->setPassword(platform::SecretText(password->valueText()));

    // Undoes what an earlier handleFailure left behind: the marks on the inputs, the faded info
    // label and the banner. Clearing m_errorView also lets background taps lower the form again.
    for (const auto& input : form.inputTableView()->inputs()) {
        input->setShowError(false);
        input->setShowErrorIcon(false);
    }
    form.inputTableView()->refresh();
    form.infoLabel()->setAlpha(1);
    if (m_errorView) {
        m_errorView->removeFromSuperview();
        m_errorView.reset();
    }

    auto& window = RQPaymentWindowSeam::shared();
    window.showLoading(localized("validating"));
    std::weak_ptr<RQCreateAccountViewController> weak = weakAs<RQCreateAccountViewController>();
    RQServiceRider::sharedInstance()->validateAccountWithEmail(m_accountInfo->email(), m_accountInfo->mobile(),
        m_accountInfo->mobileCountryIso2(), m_accountInfo->password()->reveal(), RQUserLocation::sharedInstance()->location(),
        {},
        [weak](const RQDispatchResponse& response) {
            // Comes before the check on the controller, so the loading display goes away even if
            // this screen has already gone.
            RQPaymentWindowSeam::shared().hideLoading();
            auto self = weak.lock();
            if (!self)
                return;
            // An answer without JSON is read as an empty object, so read() gets a valid value
            // either way.
            const auto answer = RQAccountValidation::read(response.json ? *response.json : platform::Json::object());
            switch (answer.kind) {
            // Ends the attempt with no alert and no move; the form stays as the rider left it.
            case RQAccountValidation::Kind::Nothing:
                return;
            case RQAccountValidation::Kind::FieldErrors:
                self->handleFailure(answer.data);
                return;
            case RQAccountValidation::Kind::Refused:
                // Told, so that the rider knows why nothing happened.
                RQAlertController::alertControllerWithTitle(answer.message.value_or(localized("network_error")), "", 0)->show();
                return;
            case RQAccountValidation::Kind::Clean:
                // The account takes in the service's data before the push, because the profile
                // step is created from this same object.
                self->m_accountInfo->updateWithValidationData(answer.data);
                if (auto navigation = self->navigationController())
                    navigation->pushViewController(RQCreateProfileViewController::create(self->m_accountInfo), platform::Animated::Yes);
                return;
            }
        },
        [](const RQDispatchResponse&) {
            // Needs nothing from the controller, so the rider is told of the network error even
            // after leaving this screen.
            auto& window = RQPaymentWindowSeam::shared();
            window.hideLoading();
            window.showNetworkErrorAlert();
        });
}

// Marks the inputs the answer names and puts a banner with the messages under the table. The
// presence of a key is enough to mark its input, whatever its value; an input that no longer
// exists is skipped.
void RQCreateAccountViewController::handleFailure(const platform::Json& fields)
{
    auto& form = *m_createAccountView;
    const std::pair<const char*, std::shared_ptr<RQInput>> marks[] = { { "email", form.emailInput() },
        { "mobile", form.phoneInput() }, { "password", form.passwordInput() } };
    for (const auto& [key, input] : marks) {
        if (fields.contains(key) && input) {
            input->setShowError(true);
            input->setShowErrorIcon(true);
        }
    }
    form.inputTableView()->refresh();
    // The banner sits just below the table, where the info label is, so the label is made
    // transparent. The next validation brings it back.
    form.infoLabel()->setAlpha(0);
    // A second failure replaces the banner instead of stacking another on top.
    if (m_errorView)
        m_errorView->removeFromSuperview();
    m_errorView = RQProfileErrorView::create(RQAccountValidation::accountStepMessages(fields));
    m_errorView->setDelegate(weakAs<RQCreateAccountViewController>());
    view()->addSubview(m_errorView);
    // The banner's vertical position is set only in the layout code, so it is run now rather than
    // at the next pass.
    viewDidLayoutSubviews();
}

void RQCreateAccountViewController::profileErrorViewDidTapHeaderButton(RQProfileErrorView&)
{
    m_createAccountView->resignFirstResponder();
}

void RQCreateAccountViewController::createAccountViewDidClickCountrySelector(RQCreateAccountView&)
{
    RQSignUpScreens::registerTap("sign_up_payment_button_country");
    auto picker = RQCountryListViewController::create();
    // The controller serves the picker in two roles: this one hears that it was closed, the next
    // that a country was chosen.
    picker->setModalDelegate(weakAs<RQCreateAccountViewController>());
    picker->setDelegate(weakAs<RQCreateAccountViewController>());
    presentViewController(picker, platform::Animated::Yes);
}

// The typed number belonged to the former country and is emptied along with the change.
// setMobileCountry alters just the input, so the table is refreshed afterwards.
void RQCreateAccountViewController::countryListViewControllerDidSelectCountryWithISO2(
    RQCountryListViewController&, const std::string& iso2)
{
    auto& form = *m_createAccountView;
    form.setMobileCountry(iso2);
    if (auto phone = form.phoneInput())
        phone->setValueText("");
    form.inputTableView()->refresh();
    // The form is back in the window only once the list has gone: the mobile row takes the
    // keyboard then.
    dismissViewControllerAnimated(platform::Animated::Yes, [weak = weakAs<RQCreateAccountViewController>()] {
        // Row 1 is the phone input, between e-mail and password.
        if (auto self = weak.lock())
            self->m_createAccountView->inputTableView()->becomeFirstResponderWithIndex(1);
    });
}

void RQCreateAccountViewController::didCloseModalViewController(RQModalViewController&)
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

// Closes the keyboard, then opens a Facebook session. A token leads on to authentication with the
// service; a failure shows an alert and leaves the form as it was.
void RQCreateAccountViewController::facebookButtonTouchUpInside()
{
    m_createAccountView->resignFirstResponder();
    std::weak_ptr<RQCreateAccountViewController> weak = weakAs<RQCreateAccountViewController>();
    RQSignUpSeam::shared().openFacebookSession(
        [weak](const std::string& token) {
            if (auto self = weak.lock())
                self->performAuthenticateWithFacebookAccessToken(token);
        },
        [] {
            RQAlertController::alertControllerWithTitle(localized("facebook_error_title"), localized("facebook_error_message"), 0)
                ->show();
        });
}

// Trades the Facebook token for a session with the service. Three outcomes follow from the answer:
// an error alert, a rider who is signed in, or a rider who must still sign up, for whom the
// delegate gets a prepared account.
void RQCreateAccountViewController::performAuthenticateWithFacebookAccessToken(const std::string& token)
{
    RQPaymentWindowSeam::shared().showLoading(localized("signing_in"));
    // Shared, so copies of the success callback refer to one SecretText instead of duplicating the
    // token.
    auto secret = std::make_shared<platform::SecretText>(token);
    std::weak_ptr<RQCreateAccountViewController> weak = weakAs<RQCreateAccountViewController>();
    RQServiceRider::sharedInstance()->authenticateThirdPartyWithType("facebook", token,
        RQUserLocation::sharedInstance()->location(), [](const RQDispatchResponse&) { RQPaymentWindowSeam::shared().hideLoading(); },
        [weak, secret](const RQDispatchResponse& response) {
            auto self = weak.lock();
            const auto& json = response.json;
            if (!self || !json)
                return;
            // A missing messageType reads as an empty string and therefore counts as an error. The
            // service's description is shown if there is one, otherwise a general message.
            if (json->value("messageType", "") != "OK") {
                const std::string description = json->value("description", "");
                RQAlertController::alertControllerWithTitle(localized("login_error_title"),
                    description.empty() ? localized("login_error_message") : description, 0)
                    ->show();
                return;
            }
            // Both signupRequired and its fields must be present for a sign-up to follow; if
            // either is missing the rider counts as signed in.
            const auto* required = platform::jsonFind(*json, "signupRequired");
            const auto* fields = required ? platform::jsonFind(*required, "fields") : nullptr;
            if (!fields)
                return; // Signed in: the root container follows the rider's new state.
            // A new account rather than m_accountInfo, so nothing typed into this form mixes with
            // the data that came with the Facebook login.
            auto account = RQAccountInfo::create();
            account->updateWithPingResponse(fields);
            account->setThirdPartyIdentityType("facebook");
            account->setThirdPartyAccessToken(*secret);
            if (auto delegate = self->delegate())
                delegate->createAccountViewControllerRequiresSignupWithAccountInfo(*self, account);
        },
        [](const RQDispatchResponse&) {
            RQAlertController::alertControllerWithTitle(localized("login_error_title"), localized("network_error"), 0)->show();
        });
}

// An empty form is left without a question; once any field has a value the rider has to confirm
// first.
void RQCreateAccountViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (m_createAccountView->fieldsEmpty()) {
        cancelSignUp();
        return;
    }
    RQSignUpScreens::confirmCancel([weak = weakAs<RQCreateAccountViewController>()] {
        if (auto self = weak.lock())
            self->cancelSignUp();
    });
}

// Fades the screen out and does the rest when the fade has ended: the delegate hears of the cancel
// last, after the analytics entry is made and the secrets are dropped.
void RQCreateAccountViewController::cancelSignUp()
{
    std::vector<std::shared_ptr<platform::View>> views { m_facebookButton, m_orLabel, m_createAccountView, titleBar() };
    // Added on its own because, unlike the other views, the banner may not exist.
    if (m_errorView)
        views.push_back(m_errorView);
    RQSignUpScreens::fade(views, 0, [weak = weakAs<RQCreateAccountViewController>()] {
        auto self = weak.lock();
        if (!self)
            return;
        auto& form = *self->m_createAccountView;
        form.resignFirstResponder();
        // An input that no longer exists is logged as not filled.
        auto filled = [](const std::shared_ptr<RQInput>& input) { return input && !input->valueText().empty(); };
        RQSharedAnalyticsRider()->logSignUpCancel(false, false, filled(form.emailInput()), filled(form.passwordInput()),
            filled(form.phoneInput()), false, false, false, false);
        // Follows the analytics call, which reads the inputs, and precedes the delegate call,
        // after which this screen may be discarded.
        self->m_accountInfo->forgetSecrets();
        if (auto delegate = self->delegate())
            delegate->createAccountViewControllerDidClickCancel(*self);
    });
}

} // namespace rider
