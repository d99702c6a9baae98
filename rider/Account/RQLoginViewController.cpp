/*
 * Builds and runs the sign-in screen: an e-mail and password form, with a Facebook button above it
 * unless that route is hidden. The views start transparent and fade in after the screen has
 * appeared. Both the Done button and the keyboard's last-row action go through performLoginChecks,
 * which may hold the request back until a location arrives or a timer fires, and then performLogin
 * sends it. The Facebook route gets an access token first and sends that instead.
 * RQSignInAnswerOutcomeOf reads the answers of both routes, and the delegate is told of a password
 * sign-in, a required sign-up or a cancel. Timer, waiting flag and request date are shared between
 * these steps, so each step clears what it has used up.
 */
#include "rider/Account/RQLoginViewController.h"

#include "rider/Account/RQFacebookZero.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Map/RQGridImage.h"
#include "rider/Models/Location/RQRegions.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQInput.h"
#include "rider/UI/RQLineBoundedLabel.h"
#include "rider/UI/RQStatusBarController.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/TextLayout.h"
#include "platform/location/LocationManager.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace rider {

namespace {

constexpr unsigned kSocialButtonStyle = 10;
constexpr unsigned kDoneButtonStyle = 16;
constexpr unsigned kForgotPasswordButtonStyle = 19;
constexpr double kSideMargin = 9;
constexpr double kGapBelowTitleBar = 12;
constexpr double kGap = 20;
constexpr double kForgotPasswordHeight = 30;
constexpr double kForgotPasswordPadding = 20;
constexpr float kDividerRuleOpacity = 0.2f;
constexpr auto kFadeDuration = std::chrono::milliseconds(400);
constexpr auto kFadeInDelay = std::chrono::milliseconds(100);

// Characters, not bytes: a password of five accented letters is five characters long.
std::size_t characterCount(const std::string& text)
{
    std::size_t count = 0;
    for (unsigned char c : text) {
        // In UTF-8 each character has one byte that is not of the form 10xxxxxx, so counting those
        // bytes counts characters. For "é", bytes C3 A9, C3 masks to C0 and is counted, while A9
        // masks to 80 and is skipped, giving 1.
        if ((c & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

// Looks at the device's region setting, not at where the rider is; the constructor tests the
// location separately.
bool isMainlandChinaLocale()
{
    return platform::Locale::current().countryCode() == std::optional<std::string>("CN");
}

// A gesture on the background, not on a control or field of the form.
class BackgroundTapFilter final : public platform::GestureRecognizerDelegate {
public:
    explicit BackgroundTapFilter(std::weak_ptr<platform::View> root)
        : m_root(std::move(root))
    {
    }
    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, const platform::Touch& touch) override
    {
        const auto root = m_root.lock();
        // Climbs from the touched view towards the root, so a touch on a label inside a button is
        // still found to belong to a control and is refused. The root itself is not tested, and a
        // touch without a view counts as background.
        for (auto view = touch.view(); view && view != root; view = view->superview()) {
            if (std::dynamic_pointer_cast<platform::Control>(view))
                return false;
        }
        return true;
    }

private:
    std::weak_ptr<platform::View> m_root;
};

// A missing document, a missing key and a value that is not a string all give nullopt, so callers
// need only one test for a usable text.
std::optional<std::string> textAt(const platform::Json* json, std::string_view key)
{
    const platform::Json* value = json ? platform::jsonFind(*json, key) : nullptr;
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

} // namespace

// Turns a server answer into refused, signed in or sign-up required without touching the screen. A
// null socialAccessToken marks the password route, for which sign-up fields in the answer are
// ignored.
RQSignInAnswerOutcome RQSignInAnswerOutcomeOf(const platform::Json* answer, const platform::SecretText* socialAccessToken)
{
    RQSignInAnswerOutcome outcome;
    // Anything but an object whose messageType is exactly "OK" is a refusal, including no answer
    // at all. The comparison is between optionals, so a missing messageType also differs from
    // "OK".
    if (!answer || !answer->is_object() || textAt(answer, "messageType") != std::optional<std::string>("OK")) {
        auto description = textAt(answer, "description");
        // The server's own description is preferred, and the general message stands in when it is
        // absent, empty or not a string, so the alert has a text to show.
        outcome.refusalText = description && !description->empty() ? *description : localized("login_error_message");
        return outcome;
    }
    outcome.kind = RQSignInAnswerOutcome::Kind::SignedIn;
    if (!socialAccessToken)
        return outcome;
    const platform::Json* signupRequired = platform::jsonFind(*answer, "signupRequired");
    // Only an object under signupRequired that itself holds an object under "fields" asks for a
    // sign-up. For instance {"messageType":"OK","signupRequired":{}} leaves the outcome at
    // SignedIn.
    const platform::Json* fields
        = signupRequired && signupRequired->is_object() ? platform::jsonFind(*signupRequired, "fields") : nullptr;
    if (fields && fields->is_object()) {
        outcome.kind = RQSignInAnswerOutcome::Kind::SignupRequired;
        outcome.accountInfo = RQAccountInfo::create();
        // The fields known from the social identity fill the new record first; the identity type
        // and token are set afterwards, so the sign-up steps can send them on.
        outcome.accountInfo->updateWithPingResponse(fields);
        outcome.accountInfo->setThirdPartyIdentityType("facebook");
        outcome.accountInfo->setThirdPartyAccessToken(*socialAccessToken);
    }
    return outcome;
}

RQLoginViewController::RQLoginViewController(std::optional<std::string> email, bool showFacebookButton)
    : m_email(std::move(email))
    , m_emailInput(RQEmailInput::emailInput())
    , m_passwordInput(RQPasswordInput::passwordInput())
{
    // Decided once, here: the caller's wish, a location in China or a Chinese region setting each
    // hide the Facebook route for good. A location that arrives later does not change it, and the
    // layout and keyboard code rely on the value staying fixed.
    m_forceHideFacebookButton = !showFacebookButton
        || RQLocationIsInChina(RQUserLocation::sharedInstance()->location()) || isMainlandChinaLocale();
}

RQLoginViewController::~RQLoginViewController()
{
    if (m_locationTimeoutTimer)
        m_locationTimeoutTimer->invalidate();
    // Repeated here because a screen can be destroyed without viewDidDisappear having run.
    wipePassword();
}

// MARK: Building

void RQLoginViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    auto root = view();
    auto& view = *root;
    const double width = view.bounds().width();
    view.setBackgroundColor(platform::Color::white());

    // The observer tokens are kept in members, and the callbacks are bound through weakMethod
    // rather than through an owning reference to the screen.
    auto& center = platform::NotificationCenter::defaultCenter();
    m_backgroundObserver = center.addObserver(platform::kApplicationDidEnterBackgroundNotification, nullptr,
        platform::weakMethod(this, &RQLoginViewController::appDidEnterBackground));
    m_locationObserver = center.addObserver(kRQUserLocationChangedNotification, nullptr,
        platform::weakMethod(this, &RQLoginViewController::locationManagerLocationChanged));
    m_keyboardShowObserver = center.addObserver(platform::kKeyboardWillShowNotification, nullptr,
        platform::weakMethod(this, &RQLoginViewController::keyboardWillShow));
    m_keyboardHideObserver = center.addObserver(platform::kKeyboardWillHideNotification, nullptr,
        platform::weakMethod(this, &RQLoginViewController::keyboardWillHide));

    m_tapRecognizer = platform::TapGestureRecognizer::create();
    m_tapRecognizer->addTarget(this, [](RQLoginViewController& self, platform::GestureRecognizer&) { self.viewDidReceiveTap(); });
    auto filter = std::make_shared<BackgroundTapFilter>(root);
    m_tapRecognizer->setDelegate(filter);
    // The recogniser holds its delegate weakly: the screen keeps the filter.
    m_tapFilter = filter;
    view.addGestureRecognizer(m_tapRecognizer);

    auto bar = titleBar();
    bar->setBackgroundSchema(RQTitleBar::kBackgroundSchemaWhite);
    bar->setDelegate(weakAs<RQLoginViewController>());
    bar->setLeftButtonVisible(true);
    bar->setRightButtonVisible(true);
    if (auto left = bar->leftButton())
        left->setAccessibilityIdentifier("login.cancel");
    if (auto right = bar->rightButton()) {
        right->setStyle(kDoneButtonStyle);
        // Starts disabled; updateDoneButton at the end of viewDidLoad corrects this if the form
        // already counts as filled.
        right->setEnabled(false);
        right->setAccessibilityIdentifier("login.done");
    }
    bar->setTitle(localizedCapitals("sign_in_title"), false);
    bar->setAlpha(0);

    m_gridView = platform::ImageView::create(rq_gridImage());
    m_gridView->setFrame(view.bounds());
    m_gridView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    view.insertSubview(m_gridView, 0);

    m_facebookButton = RQButton::buttonWithStyle(kSocialButtonStyle);
    m_facebookButton->setFrame({ kSideMargin, facebookButtonTop(), width - 2 * kSideMargin, RQButton::height() });
    m_facebookButton->setHidden(m_forceHideFacebookButton);
    m_facebookButton->setAccessibilityIdentifier("login.facebook");
    m_facebookButton->addTarget(this, [](RQLoginViewController& self, platform::Control&) { self.facebookButtonTouchUpInside(); },
        platform::ControlEvent::TouchUpInside);
    m_facebookButton->setAlpha(0);
    view.addSubview(m_facebookButton);

    // The vertical layout is a chain: the divider hangs below the Facebook button and the form
    // below the divider, so these views must be created in this order.
    m_orLineBoundedLabel = RQLineBoundedLabel::create({ kSideMargin, m_facebookButton->frame().maxY() + kGap, width - 2 * kSideMargin, 0 });
    m_orLineBoundedLabel->setHidden(m_forceHideFacebookButton);
    m_orLineBoundedLabel->setTextColor(RQColor::tavoBlack60());
    m_orLineBoundedLabel->setLineAlpha(kDividerRuleOpacity);
    m_orLineBoundedLabel->setAlpha(0);
    m_orLineBoundedLabel->setAccessibilityIdentifier("login.or");
    view.addSubview(m_orLineBoundedLabel);

    std::string prefilled = m_email.value_or("");
    // An address handed in by the caller wins; a missing or empty one falls back to the name
    // stored by the last attempt in performLoginChecks.
    if (prefilled.empty())
        prefilled = platform::UserDefaults::standard().stringForKey(kUsernameDefaultsKey).value_or("");
    m_emailInput->setValueText(prefilled);
    m_passwordInput->setReturnKeyType(platform::ReturnKeyType::Done);

    // With the Facebook route hidden, the form takes the place right under the title bar that the
    // button would have had, instead of leaving a gap.
    const double formTop = m_forceHideFacebookButton ? RQTitleBar::height() + kGapBelowTitleBar : formTopBelowDivider();
    m_inputTableView = RQInputTableView::create({ kSideMargin, formTop, width - 2 * kSideMargin, 0 });
    m_inputTableView->setDelegate(weakAs<RQLoginViewController>());
    m_inputTableView->setAccessibilityIdentifier("login.form");
    m_inputTableView->setAlpha(0);
    view.addSubview(m_inputTableView);

    m_forgotPasswordButton = RQButton::buttonWithStyle(kForgotPasswordButtonStyle);
    if (auto label = m_forgotPasswordButton->titleLabel())
        label->setFont(RQFont::narrowNews10());
    m_forgotPasswordButton->setAccessibilityIdentifier("login.forgotPassword");
    m_forgotPasswordButton->addTarget(this,
        [](RQLoginViewController& self, platform::Control&) { self.forgotPasswordButtonAction(); },
        platform::ControlEvent::TouchUpInside);
    m_forgotPasswordButton->setAlpha(0);
    view.addSubview(m_forgotPasswordButton);

    // Runs before the inputs are handed to the table, and gives the forgotten-password button its
    // width and centred x, which the frame set below reads back.
    updateStrings();
    m_inputTableView->setInputs({ m_emailInput, m_passwordInput });
    // The table was created with height 0, so its lower edge is read only after setInputs. Only y
    // and height are decided here; x and width are those updateStrings computed.
    m_forgotPasswordButton->setFrame({ m_forgotPasswordButton->frame().x(), m_inputTableView->frame().maxY() + kGap,
        m_forgotPasswordButton->frame().width(), kForgotPasswordHeight });
    view.bringSubviewToFront(*bar);
    updateDoneButton();
    // Remembers the width used for this layout, so viewWillLayoutSubviews does nothing until the
    // width really differs.
    m_laidOutWidth = width;
}

void RQLoginViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
    const double width = view()->bounds().width();
    // Layout passes can come often; without this test each one would refresh the table and set all
    // the titles again.
    if (width == m_laidOutWidth)
        return;
    // The screen's width is known for sure only now: the rows and buttons follow it.
    m_laidOutWidth = width;
    // The clamp keeps a very narrow view from producing a negative width: 320 gives 320 - 18 =
    // 302, while 10 would give -8 and becomes 0. Below, only x and width change, so a form moved
    // up for the keyboard keeps its y.
    const double inner = std::max(0.0, width - 2 * kSideMargin);
    auto facebook = m_facebookButton->frame();
    m_facebookButton->setFrame({ kSideMargin, facebook.y(), inner, facebook.height() });
    auto divider = m_orLineBoundedLabel->frame();
    m_orLineBoundedLabel->setFrame({ kSideMargin, divider.y(), inner, divider.height() });
    m_orLineBoundedLabel->setText(localizedCapitals("or"));
    auto form = m_inputTableView->frame();
    m_inputTableView->setFrame({ kSideMargin, form.y(), inner, form.height() });
    m_inputTableView->refresh();
    // Also centres the forgotten-password button again, since its x depends on the view's width.
    updateStrings();
}

void RQLoginViewController::updateStrings()
{
    if (const auto& bar = titleBar()) {
        bar->setTitle(localizedCapitals("sign_in_title"), false);
        if (auto left = bar->leftButton())
            left->setTitle(localizedCapitals("cancel"), platform::ControlState::Normal);
        if (auto right = bar->rightButton())
            right->setTitle(localizedCapitals("done"), platform::ControlState::Normal);
    }
    m_emailInput->updateStrings();
    m_passwordInput->updateStrings();
    m_passwordInput->setPlaceholderText("");
    if (m_facebookButton)
        m_facebookButton->setTitle(localizedCapitals("connect_with_facebook"), platform::ControlState::Normal);
    if (m_orLineBoundedLabel)
        m_orLineBoundedLabel->setText(localizedCapitals("or"));
    // The title and frame below need both the button and a loaded view; before that there is
    // nothing to measure against.
    if (!m_forgotPasswordButton || !isViewLoaded())
        return;
    const std::string title = localizedCapitals("forgot_password_question");
    m_forgotPasswordButton->setTitle(title, platform::ControlState::Normal);
    // The button is made to fit its translated title, measured in the same font as its label. A
    // text 101.3 wide rounds up to 102, the button becomes 122, and on a 320 wide view it starts
    // at floor((320 - 122) / 2) = 99.
    const double textWidth = std::ceil(platform::TextLayout::measure(title, RQFont::narrowNews10()).width);
    const double buttonWidth = textWidth + kForgotPasswordPadding;
    auto frame = m_forgotPasswordButton->frame();
    m_forgotPasswordButton->setFrame(
        { std::floor((view()->bounds().width() - buttonWidth) / 2), frame.y(), buttonWidth, kForgotPasswordHeight });
}

double RQLoginViewController::facebookButtonTop() const
{
    return RQTitleBar::height() + kGapBelowTitleBar;
}

double RQLoginViewController::formTopBelowDivider() const
{
    // Before the divider exists this falls back to the top of the social block. keyboardWillHide
    // uses the same value to put the form back where it was.
    return m_orLineBoundedLabel ? m_orLineBoundedLabel->frame().maxY() + kGap : facebookButtonTop();
}

// MARK: Appearance

void RQLoginViewController::viewWillAppear(bool animated)
{
    RQViewController::viewWillAppear(animated);
    RQStatusBarController::sharedInstance()->setStatusBarStyle(platform::StatusBarStyle::Default, animated);
}

void RQLoginViewController::viewDidAppear(bool animated)
{
    RQViewController::viewDidAppear(animated);
    // Without the social button the rider has only the form to fill: its first empty row takes
    // the keyboard, once the screen is in its window.
    if (m_forceHideFacebookButton && !m_focusedOnce)
        m_inputTableView->becomeFirstResponderWithIndex(m_emailInput->valueText().empty() ? 0 : 1);
    // Set on the first appearance whether or not a row took the keyboard, so coming back to the
    // screen does not raise it again.
    m_focusedOnce = true;
    auto weak = weakAs<RQLoginViewController>();
    // Holds the screen weakly, so one that is gone within the delay is not kept alive just to be
    // faded in.
    platform::dispatchAfterMain(kFadeInDelay, [weak] {
        if (auto self = weak.lock())
            self->showViews(nullptr);
    });
}

void RQLoginViewController::viewDidDisappear(bool animated)
{
    RQViewController::viewDidDisappear(animated);
    // Covered by the social dialog it opened, the screen comes back as it was.
    if (presentedViewController())
        return;
    // Gone from the screen: nothing the rider typed into the password stays behind.
    wipePassword();
    if (m_locationTimeoutTimer) {
        m_locationTimeoutTimer->invalidate();
        m_locationTimeoutTimer.reset();
    }
    // With the flag down, a location notice already queued for the main thread finds nothing to do
    // and cannot send the form of a screen that has gone.
    m_waitingForLocation = false;
}

void RQLoginViewController::showViews(std::function<void()> completion)
{
    fadeViews(1, std::move(completion));
}

void RQLoginViewController::hideViews(std::function<void()> completion)
{
    // The keyboard is dismissed first, so that it does not stay up over a form that is fading
    // away.
    m_inputTableView->resignFirstResponder();
    fadeViews(0, std::move(completion));
}

void RQLoginViewController::fadeViews(double alpha, std::function<void()> completion)
{
    // A strong reference, held by the animation block, keeps the screen and its views alive while
    // the fade uses them.
    auto protector = sharedAs<RQLoginViewController>();
    platform::Animation::animate(
        kFadeDuration,
        [protector, alpha] {
            auto& self = *protector;
            if (const auto& bar = self.titleBar())
                bar->setAlpha(alpha);
            self.m_facebookButton->setAlpha(alpha);
            self.m_orLineBoundedLabel->setAlpha(alpha);
            self.m_inputTableView->setAlpha(alpha);
            self.m_forgotPasswordButton->setAlpha(alpha);
        },
        [completion = std::move(completion)](bool) {
            // Called whether or not the animation ran to its end, so a cancel still reaches the
            // delegate after an interrupted fade. An empty function is allowed here, as
            // showViews(nullptr) shows.
            if (completion)
                completion();
        });
}

// MARK: The form

void RQLoginViewController::updateDoneButton()
{
    // Asks only that both rows hold something. The password's length is left to
    // performLoginChecks, which can explain the refusal in an alert.
    if (const auto& bar = titleBar(); bar && bar->rightButton())
        bar->rightButton()->setEnabled(!m_emailInput->valueText().empty() && !m_passwordInput->valueText().empty());
}

bool RQLoginViewController::inputTableViewDidChangeCharactersInInput(RQInputTableView&, RQInput& input, const std::string& newString)
{
    // The value is stored before the button is updated, because updateDoneButton reads it back
    // from the inputs.
    input.setValueText(newString);
    updateDoneButton();
    return true;
}

bool RQLoginViewController::inputTableViewDidCompleteLastInput(RQInputTableView&, RQInput&)
{
    performLoginChecks();
    return true;
}

void RQLoginViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    auto weak = weakAs<RQLoginViewController>();
    // The delegate hears of the cancel only after the fade, so the screen is already invisible
    // when it is taken away.
    hideViews([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->wipePassword();
        if (auto delegate = self->m_delegate.lock())
            delegate->didCancelLogin(*self);
    });
}

void RQLoginViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    performLoginChecks();
}

// The title is a localization key but the message is finished text, because a refusal may carry
// words that come straight from the server.
void RQLoginViewController::showAlert(const std::string& titleKey, const std::string& message)
{
    RQAlertController::alertControllerWithTitle(localized(titleKey), message, 0)->show();
}

// MARK: Signing in with e-mail and password

void RQLoginViewController::performLoginChecks()
{
    auto& defaults = platform::UserDefaults::standard();
    // Stored before the checks, so even a failed attempt prefills the address the next time the
    // screen is built.
    defaults.setString(m_emailInput->valueText(), kUsernameDefaultsKey);
    defaults.synchronize();
    m_inputTableView->resignFirstResponder();

    if (characterCount(m_passwordInput->valueText()) < kMinimumPasswordLength) {
        showAlert("password_length_error_title", localized("password_length_error_message"));
        return;
    }
    // The Done button is disabled for an empty address, but the keyboard's last-row action arrives
    // here without passing through that button.
    if (m_emailInput->valueText().empty()) {
        showAlert("login_error_title", localized("login_email_error_message"));
        return;
    }

    // Drops a wait left from an earlier attempt, so that a second tap cannot end in two requests:
    // one from the old timer and one from this call.
    m_waitingForLocation = false;
    if (m_locationTimeoutTimer) {
        m_locationTimeoutTimer->invalidate();
        m_locationTimeoutTimer.reset();
    }
    // Waiting makes sense only if a location can still come: services are on, permission is not
    // denied and none is known yet. With permission denied, for example, the request goes out at
    // once without a location.
    const bool needsLocation = platform::LocationManager::locationServicesEnabled()
        && platform::LocationManager::authorizationStatus() != platform::AuthorizationStatus::Denied
        && !RQUserLocation::sharedInstance()->location();

    // Shown before the wait, so the rider sees progress during the location delay as well as
    // during the request.
    RQPaymentWindowSeam::shared().showLoading(localized("signing_in"));
    if (needsLocation) {
        m_waitingForLocation = true;
        m_locationTimeoutTimer = platform::Timer::scheduled(kLocationTimeout, platform::Timer::Repeats::No,
            platform::weakMethod(this, &RQLoginViewController::locationTimeout));
        return;
    }
    performLogin();
}

void RQLoginViewController::locationManagerLocationChanged(const platform::Notification&)
{
    // The notice may come from another thread; the flag is read on the main one.
    auto weak = weakAs<RQLoginViewController>();
    platform::dispatchAsyncMain([weak] {
        auto self = weak.lock();
        if (!self || !self->m_waitingForLocation)
            return;
        if (self->m_locationTimeoutTimer) {
            self->m_locationTimeoutTimer->invalidate();
            self->m_locationTimeoutTimer.reset();
        }
        // Cleared before the request is sent, so further location notices, or a timeout, do not
        // send it again.
        self->m_waitingForLocation = false;
        self->performLogin();
    });
}

void RQLoginViewController::locationTimeout(platform::Timer&)
{
    m_locationTimeoutTimer.reset();
    if (!m_waitingForLocation)
        return;
    m_waitingForLocation = false;
    // The wait is bounded: when no location came in time, the sign-in goes ahead without one.
    performLogin();
}

void RQLoginViewController::performLogin()
{
    // The identifier returned here travels into both answer blocks, so the logged response can be
    // matched to this request.
    const std::string guid = RQSharedAnalyticsRider()->logSignInRequest();
    m_signInRequestDate = platform::Clock::current().now();
    // The stored token stays: "Login" goes without one, and a refusal must not sign out a guest
    // who tried to sign in. A good answer brings the new rider's token.
    const platform::SecretText password(m_passwordInput->valueText());
    auto weak = weakAs<RQLoginViewController>();
    RQServiceRider::sharedInstance()->signInWithUsername(m_emailInput->valueText(), password.reveal(),
        RQDispatchLocationFromLocation(RQUserLocation::sharedInstance()->location()),
        [](const RQDispatchResponse& response) {
            // A request replaced before it was answered gets no other block: the panel goes.
            if (response.error && response.error->is(platform::kURLErrorDomain, platform::kURLErrorCancelled))
                RQPaymentWindowSeam::shared().hideLoading();
        },
        [weak, guid](const RQDispatchResponse& response) {
            auto self = weak.lock();
            // The loading panel is shared and not owned by this screen, so it must be taken down
            // even when the screen no longer exists.
            if (!self) {
                RQPaymentWindowSeam::shared().hideLoading();
                return;
            }
            self->logSignInRequest(guid, response.statusCode);
            RQPaymentWindowSeam::shared().hideLoading();
            const auto outcome = RQSignInAnswerOutcomeOf(response.json.get(), nullptr);
            // A refusal leaves the typed password in place, so the rider can correct it and try
            // again; it is wiped only once the sign-in is accepted.
            if (outcome.kind == RQSignInAnswerOutcome::Kind::Refused) {
                self->showAlert("login_error_title", outcome.refusalText);
                return;
            }
            RQSharedAnalyticsRider()->clearSeenMagicPages();
            // Wiped before the delegate is told, since the delegate may replace the screen from
            // within didLogin.
            self->wipePassword();
            if (auto delegate = self->m_delegate.lock())
                delegate->didLogin(*self);
        },
        [weak, guid](const RQDispatchResponse& response) {
            RQPaymentWindowSeam::shared().hideLoading();
            auto self = weak.lock();
            if (!self)
                return;
            self->logSignInRequest(guid, response.statusCode);
            self->showAlert("login_error_title", localized("network_error"));
        });
}

void RQLoginViewController::logSignInRequest(const std::string& requestGuid, long statusCode)
{
    // The date doubles as a marker that a measurement is open. It is cleared after use, so one
    // request gives at most one latency entry.
    if (!m_signInRequestDate)
        return;
    const double latency = std::chrono::duration<double>(platform::Clock::current().now() - *m_signInRequestDate).count();
    RQSharedAnalyticsRider()->logSignInResponseWithGuid(requestGuid, latency, statusCode);
    m_signInRequestDate.reset();
}

void RQLoginViewController::appDidEnterBackground(const platform::Notification&)
{
    // Time spent in the background would inflate the latency, so the measurement is dropped; an
    // answer that comes later is still handled but not logged.
    m_signInRequestDate.reset();
}

// MARK: Signing in with the social identity

void RQLoginViewController::facebookButtonTouchUpInside()
{
    m_inputTableView->resignFirstResponder();
    auto weak = weakAs<RQLoginViewController>();
    RQFacebookZero::sharedInstance()->openSession(
        [weak](const platform::SecretText& accessToken) {
            auto self = weak.lock();
            if (!self)
                return;
            // The panel appears only once a token is in hand, so a failed session needs to show
            // just its alert.
            RQPaymentWindowSeam::shared().showLoading(localized("signing_in"));
            self->performAuthenticateWithFacebookAccessToken(accessToken);
        },
        [weak](const platform::Error&) {
            if (auto self = weak.lock())
                self->showAlert("facebook_error_title", localized("facebook_error_message"));
        });
}

void RQLoginViewController::performAuthenticateWithFacebookAccessToken(const platform::SecretText& accessToken)
{
    // As with "Login", the stored token stays until an answer brings another.
    auto weak = weakAs<RQLoginViewController>();
    // The sign-up the answer may ask for sends the same token on; it is wiped with the request.
    auto secret = std::make_shared<platform::SecretText>(accessToken);
    RQServiceRider::sharedInstance()->authenticateThirdPartyWithType("facebook", accessToken.reveal(),
        RQUserLocation::sharedInstance()->location(),
        [](const RQDispatchResponse&) { RQPaymentWindowSeam::shared().hideLoading(); },
        [weak, secret](const RQDispatchResponse& response) {
            auto self = weak.lock();
            if (!self)
                return;
            // Passing the token is what lets the outcome be SignupRequired, and the record in that
            // outcome then carries the token to the delegate.
            const auto outcome = RQSignInAnswerOutcomeOf(response.json.get(), secret.get());
            if (outcome.kind == RQSignInAnswerOutcome::Kind::Refused) {
                self->showAlert("login_error_title", outcome.refusalText);
                return;
            }
            // Signed in: the ping's rider moves the application on.
            if (outcome.kind != RQSignInAnswerOutcome::Kind::SignupRequired)
                return;
            if (auto delegate = self->m_delegate.lock())
                delegate->loginViewControllerRequiresSignupWithAccountInfo(*self, outcome.accountInfo);
        },
        [weak](const RQDispatchResponse&) {
            if (auto self = weak.lock())
                self->showAlert("login_error_title", localized("network_error"));
        });
}

// MARK: Leaving the screen

void RQLoginViewController::forgotPasswordButtonAction()
{
    platform::Application::shared().openURL(kForgotPasswordURL);
}

// Clears both the input's value and the text in the field on screen, as either could still hold
// the password. It is called from several exits and may run before the table exists or more than
// once.
void RQLoginViewController::wipePassword()
{
    if (!m_passwordInput)
        return;
    m_passwordInput->setValueText("");
    if (m_inputTableView) {
        for (const auto& field : m_inputTableView->textFields()) {
            if (field->tag() == 1)
                field->setText("");
        }
    }
    // With the password empty, the Done button goes back to disabled.
    updateDoneButton();
}

// MARK: The keyboard

void RQLoginViewController::viewDidReceiveTap()
{
    // Must be set before the keyboard is dismissed, because keyboardWillHide reads it to decide
    // whether the Facebook button returns. A keyboard dismissed by other means, with the flag
    // down, leaves the form where it is.
    m_shouldShowFacebookButton = !m_forceHideFacebookButton;
    m_inputTableView->resignFirstResponder();
}

void RQLoginViewController::keyboardWillShow(const platform::Notification& notification)
{
    // When the Facebook route is hidden, the form already sits at the top and has nowhere to move.
    if (!isViewLoaded() || m_forceHideFacebookButton)
        return;
    auto protector = sharedAs<RQLoginViewController>();
    // The form slides up to the y of the Facebook button, which fades out beneath it. The button
    // is hidden only when the movement has ended, so the fade can be seen.
    moveFormWithKeyboard(notification, m_facebookButton->frame().y(), 0, [protector] {
        // Unless the keyboard went again meanwhile and brought them back.
        if (protector->m_facebookButton->alpha() == 0) {
            protector->m_facebookButton->setHidden(true);
            protector->m_orLineBoundedLabel->setHidden(true);
        }
    });
}

void RQLoginViewController::keyboardWillHide(const platform::Notification& notification)
{
    if (!isViewLoaded() || !m_shouldShowFacebookButton)
        return;
    // Unhidden before the animation starts, since a hidden view would not show the alpha rising
    // from 0 to 1.
    m_facebookButton->setHidden(false);
    m_orLineBoundedLabel->setHidden(false);
    auto protector = sharedAs<RQLoginViewController>();
    // The flag is lowered once the form is back, so the next dismissal needs a new background tap
    // to bring the button up again.
    moveFormWithKeyboard(notification, formTopBelowDivider(), 1, [protector] { protector->m_shouldShowFacebookButton = false; });
}

// Shared by both directions: the caller gives the form's target y and the alpha of the social
// views. The completion is called without a test, so unlike fadeViews this one needs a real
// function.
void RQLoginViewController::moveFormWithKeyboard(
    const platform::Notification& notification, double formTop, double socialAlpha, std::function<void()> completion)
{
    const auto& info = notification.userInfo();
    auto protector = sharedAs<RQLoginViewController>();
    // Duration and options come from the keyboard's own notification, so the form moves in step
    // with it.
    platform::Animation::animate(platform::Keyboard::animationDurationFromUserInfo(info), platform::Duration::zero(),
        platform::Keyboard::animationOptionsFromUserInfo(info),
        [protector, formTop, socialAlpha] {
            auto& self = *protector;
            auto form = self.m_inputTableView->frame();
            form.origin.y = formTop;
            self.m_inputTableView->setFrame(form);
            auto forgot = self.m_forgotPasswordButton->frame();
            // Placed from the form's new lower edge, which keeps the same gap as in viewDidLoad: a
            // form ending at y 180 puts the button at 200.
            forgot.origin.y = form.maxY() + kGap;
            self.m_forgotPasswordButton->setFrame(forgot);
            self.m_facebookButton->setAlpha(socialAlpha);
            self.m_orLineBoundedLabel->setAlpha(socialAlpha);
        },
        [completion = std::move(completion)](bool) { completion(); });
}

} // namespace rider
