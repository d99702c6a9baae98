/*
 * Builds the guest prompt's views, lays them out by hand and turns taps and the pushed screens'
 * callbacks into one integer result for the delegate. The flag m_partiallyRegistered picks the
 * texts, the register button's action and whether a "not me" button exists; tapping that button
 * flips the flag and reshapes the row in place. Sign-up and log-in screens go onto the navigation
 * stack with this object as their delegate: a cancel pops back here, a log-in or a finished
 * sign-up goes through finish(). Closing the prompt is left to the delegate. Inside a panel
 * container, the prompt also asks for the request screen's strip to hide or return.
 */
#include "rider/App/RQNoAccountViewController.h"

#include "rider/Account/RQSignUpSubmission.h"
#include "rider/Analytics/RQControlAnalytics.h"
#include "rider/Account/RQAvatarHeaderView.h"
#include "rider/App/RQGuestScreenStyle.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQStatusBarController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <algorithm>
#include <cmath>

namespace rider {

namespace {

constexpr unsigned kNoAccountRegisterButtonStyle = 3;
constexpr unsigned kNoAccountNotMeButtonStyle = 2;
constexpr unsigned kNoAccountLogInButtonStyle = 7;
constexpr double kNoAccountSide = 20;
constexpr double kNoAccountLabelSide = 50;
constexpr double kNoAccountGap = 20;
constexpr double kNoAccountRegisterHeight = 50;
constexpr auto kNoAccountNotMeFade = std::chrono::milliseconds(200);
constexpr auto kNoAccountWidenDuration = std::chrono::milliseconds(200);

} // namespace

// The observer captures this plainly, so its token is kept in a member and goes away with the
// prompt. Since the handler is registered here and not in viewDidLoad, a sign-up is heard even
// before the view loads.
RQNoAccountViewController::RQNoAccountViewController(int style, bool partiallyRegistered)
    : m_style(style)
    , m_partiallyRegistered(partiallyRegistered)
{
    setTitleBarHidden(true);
    // Any sign-up step that finishes, wherever it was opened, finishes the prompt too.
    m_signUpObserver = platform::NotificationCenter::defaultCenter().addObserver(
        kRQLinkCardDidCompleteNotification, nullptr, [this](const platform::Notification&) { userDidSignUp(); });
}

RQNoAccountViewController::~RQNoAccountViewController() = default;

// m_delegate is weak, so a go-between that nobody else holds would die at once; the second, strong
// member keeps it alive. The weak one is set from that member because d has already been moved
// from.
void RQNoAccountViewController::setOwnedDelegate(std::shared_ptr<RQNoAccountViewControllerDelegate> d)
{
    m_ownedDelegate = std::move(d);
    m_delegate = m_ownedDelegate;
}

void RQNoAccountViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    const bool payment = m_style == kStylePayment;
    view()->setBackgroundColor(payment ? RQColor::tavoGrey20() : RQColor::tavoBlack100());
    RQGuestScreenStyle::configureTitleBar(*titleBar(), weakAs<RQNoAccountViewController>(), "", "no_account_cancel", "noAccount");
    titleBar()->setTitle(capitals(title()), false);

    m_avatarHeaderView = RQGuestScreenStyle::makeAvatarHeader(static_cast<unsigned>(m_style));
    view()->addSubview(m_avatarHeaderView);

    // A guest gets the same text in both styles. For the wallet rider the style decides: payment
    // uses the general description, menu uses the menu one.
    const char* description = !m_partiallyRegistered ? "sign_up_no_account_description"
        : payment                                     ? "sign_up_general_description"
                                                      : "sign_up_menu_description";
    m_descriptionLabel = RQGuestScreenStyle::makeMessageLabel(
        localized(description), payment ? RQColor::tavoBlack80() : platform::Color::white());
    view()->addSubview(m_descriptionLabel);

    m_registerButton = RQButton::buttonWithStyle(kNoAccountRegisterButtonStyle);
    m_registerButton->setAccessibilityIdentifier("noAccount.register");
    RQRegisterEventNameForControlEvents(*m_registerButton, "no_account_register", platform::ControlEvent::TouchUpInside);
    m_registerButton->addTarget(
        this, [](RQNoAccountViewController& self, platform::Control&) { self.registerButtonPressed(); },
        platform::ControlEvent::TouchUpInside);
    // The title has its own method because notMeButtonPressed must set it again after the flag
    // changes.
    setUpRegisterButtonTitle();
    view()->addSubview(m_registerButton);

    m_logInButton = RQButton::buttonWithStyle(kNoAccountLogInButtonStyle);
    m_logInButton->setTitle(localized("log_into_existing_account"));
    if (auto label = m_logInButton->titleLabel())
        label->setShadowOffset({ 0, 0 });
    m_logInButton->setAccessibilityIdentifier("noAccount.logIn");
    RQRegisterEventNameForControlEvents(*m_logInButton, "no_account_log_in", platform::ControlEvent::TouchUpInside);
    m_logInButton->addTarget(
        this, [](RQNoAccountViewController& self, platform::Control&) { self.logInMeButtonPressed(); },
        platform::ControlEvent::TouchUpInside);
    view()->addSubview(m_logInButton);

    // Only the wallet rider gets a "not me" button and sees an email in the header, blank when the
    // rider has none. The button is held weakly here and owned by the view tree, so an empty
    // m_notMeButton tells the layout code that the register button has the row to itself.
    if (m_partiallyRegistered) {
        m_avatarHeaderView->label()->setText(RQSharedRider()->email().value_or(""));
        auto notMe = RQButton::buttonWithStyle(kNoAccountNotMeButtonStyle);
        notMe->setTitle(localizedCapitals("not_me_title"));
        notMe->setAccessibilityIdentifier("noAccount.notMe");
        RQRegisterEventNameForControlEvents(*notMe, "no_account_not_me", platform::ControlEvent::TouchUpInside);
        notMe->addTarget(
            this, [](RQNoAccountViewController& self, platform::Control&) { self.notMeButtonPressed(); },
            platform::ControlEvent::TouchUpInside);
        view()->addSubview(notMe);
        m_notMeButton = notMe;
    } else {
        m_avatarHeaderView->label()->setText(localized("create_account"));
    }
    // The subviews added above would otherwise lie over the title bar where they overlap it.
    view()->bringSubviewToFront(*titleBar());
}

// Stacks header, description, button row and log-in button from top to bottom, each placed from
// the bottom edge of the one before, so the order of the setFrame calls matters. The widths are
// clamped at zero for a view narrower than its margins.
void RQNoAccountViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
    const auto bounds = view()->bounds();
    const double w = bounds.width();
    // With the title bar hidden the header starts at the very top and is told that it lies beneath
    // the status bar; otherwise it starts below the bar.
    const double top = titleBarHidden() ? 0 : RQTitleBar::height();
    m_avatarHeaderView->setUnderneathStatusBar(titleBarHidden());
    m_avatarHeaderView->setFrame({ 0, top, w, std::round(bounds.height() * RQGuestScreenStyle::kHeaderHeightRatio) });
    const double labelWidth = std::max(0.0, w - 2 * kNoAccountLabelSide);
    // The 1000 is just a generous height limit for measuring the text; the label gets the height
    // that comes back.
    const double labelHeight = m_descriptionLabel->sizeThatFits({ labelWidth, 1000 }).height;
    m_descriptionLabel->setFrame({ kNoAccountLabelSide, m_avatarHeaderView->frame().maxY() + kNoAccountGap, labelWidth, labelHeight });
    const double rowTop = m_descriptionLabel->frame().maxY() + kNoAccountGap;
    const double rowWidth = std::max(0.0, w - 2 * kNoAccountSide);
    // In a view 320 wide the row is 280, so each button is 135 wide: "not me" spans 20 to 155 and
    // register 165 to 300. Without "not me" the register button spans 20 to 300.
    if (auto notMe = m_notMeButton.lock()) {
        // Not me and the register button share the row, 10 points apart.
        const double half = std::max(0.0, (rowWidth - 10) / 2);
        notMe->setFrame({ kNoAccountSide, rowTop, half, kNoAccountRegisterHeight });
        m_registerButton->setFrame({ w - kNoAccountSide - half, rowTop, half, kNoAccountRegisterHeight });
    } else {
        m_registerButton->setFrame({ kNoAccountSide, rowTop, rowWidth, kNoAccountRegisterHeight });
    }
    const auto logInSize = m_logInButton->sizeThatFits({ rowWidth, RQButton::height() });
    // The button hugs its title with 20 points to spare, but never exceeds the row. A measured
    // width of 100.4 gives 121, which in a 320-wide view is centred at x 99.5.
    const double logInWidth = std::min(rowWidth, std::ceil(logInSize.width) + 20);
    m_logInButton->setFrame({ (w - logInWidth) / 2, m_registerButton->frame().maxY() + kNoAccountGap, logInWidth, RQButton::height() });
}

void RQNoAccountViewController::viewWillAppear(bool animated)
{
    RQViewController::viewWillAppear(animated);
    // Dark status-bar content suits the grey payment background, light content the black menu one.
    RQStatusBarController::sharedInstance()->setStatusBarStyle(
        m_style == kStylePayment ? platform::StatusBarStyle::Default : platform::StatusBarStyle::LightContent, animated);
}

void RQNoAccountViewController::viewDidAppear(bool animated)
{
    RQViewController::viewDidAppear(animated);
    // Back from a pushed screen, the request screen's strip shows again beside the menu.
    if (auto panel = RQPanelNavigationViewController::panelViewControllerOf(*this))
        panel->showForegroundViewControllerPartially(animated);
}

void RQNoAccountViewController::setUpRegisterButtonTitle()
{
    m_registerButton->setTitle(localizedCapitals(m_partiallyRegistered ? "sign_in_title" : "register_button_title"));
}

// Reports the result and leaves the navigation stack as it is. If the delegate has gone, the
// result is dropped.
void RQNoAccountViewController::finish(int result)
{
    if (auto delegate = m_delegate.lock())
        delegate->noAccountViewControllerDidFinishWithResult(*this, result);
}

void RQNoAccountViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    finish(kResultCancelled);
}

void RQNoAccountViewController::userDidSignUp()
{
    finish(kResultSignedUp);
}

// The flag picks one of two routes. A wallet rider stays on this screen and gets the set-password
// alert, while a guest is taken to the create-account screen.
void RQNoAccountViewController::registerButtonPressed()
{
    if (m_partiallyRegistered) {
        // The completion may arrive after the prompt has gone, hence the weak capture. When the
        // password was not stored the prompt simply stays up.
        RQNoAccountScreenSeam::shared().showSetPasswordAlertController(
            [weak = weakAs<RQNoAccountViewController>()](bool stored) {
                auto self = weak.lock();
                if (self && stored)
                    self->finish(kResultSignedUp);
            });
        return;
    }
    auto signUp = std::make_shared<RQCreateAccountViewController>();
    signUp->setDelegate(std::weak_ptr<RQCreateAccountViewControllerDelegate>(sharedAs<RQNoAccountViewController>()));
    pushCovering(signUp);
}

void RQNoAccountViewController::logInMeButtonPressed()
{
    // No email is passed here, unlike the log-in opened from the verify screen, which hands one
    // over.
    auto login = std::make_shared<RQLoginViewController>(std::nullopt, true);
    login->setDelegate(std::weak_ptr<RQLoginViewControllerDelegate>(sharedAs<RQNoAccountViewController>()));
    pushCovering(login);
}

// Used for the first screen pushed over the prompt. Later pushes go straight to the navigation
// controller because the strip is already hidden by then; viewDidAppear brings it back once the
// prompt is on top again.
void RQNoAccountViewController::pushCovering(std::shared_ptr<platform::ViewController> screen)
{
    if (auto navigation = navigationController())
        navigation->pushViewController(std::move(screen), platform::Animated::Yes);
    // The pushed screen takes the whole window: the request screen's strip goes.
    if (auto panel = RQPanelNavigationViewController::panelViewControllerOf(*this))
        panel->hideForegroundViewControllerCompletely(true);
}

void RQNoAccountViewController::notMeButtonPressed()
{
    // The wallet rider starts over as a ride-now guest, without the wallet account's token.
    auto rider = RQSharedRider();
    rider->clearToken();
    rider->rideNow();
    // The flag must change before setUpRegisterButtonTitle runs, which reads it, and it also sends
    // the next register tap to the create-account screen.
    m_partiallyRegistered = false;
    m_avatarHeaderView->label()->setText(localized("create_account"));
    view()->layoutIfNeeded();
    auto notMe = m_notMeButton.lock();
    // With no button to fade out there is nothing to animate, so just the title changes.
    if (!notMe) {
        setUpRegisterButtonTitle();
        return;
    }
    // Two steps of 200 ms each: the button fades while the register title changes, then the
    // register button widens. Both blocks hold notMe strongly, so it outlives its removal from the
    // view tree, and hold the prompt weakly, so a running animation does not prolong its life.
    platform::Animation::animate(
        kNoAccountNotMeFade,
        [weak = weakAs<RQNoAccountViewController>(), notMe] {
            notMe->setAlpha(0);
            if (auto self = weak.lock())
                self->setUpRegisterButtonTitle();
        },
        [weak = weakAs<RQNoAccountViewController>(), notMe](bool) {
            platform::Animation::animate(kNoAccountWidenDuration, [weak, notMe] {
                notMe->removeFromSuperview();
                if (auto self = weak.lock()) {
                    // The block's own strong reference would still let m_notMeButton lock, and the
                    // layout pass below would split the row again. Resetting it first makes that
                    // pass give the register button the full row, from 135 to 280 points in a
                    // 320-wide view.
                    self->m_notMeButton.reset();
                    self->view()->setNeedsLayout();
                    self->view()->layoutIfNeeded();
                }
            });
        });
}

// The prompt is the root of its stack, so popping to the root returns here however many screens
// lie above, for example from a log-in opened on top of the verify screen.
void RQNoAccountViewController::popToThis()
{
    if (auto navigation = navigationController())
        navigation->popToRootViewControllerAnimated(platform::Animated::Yes);
}

// Both the create-account and the log-in screen end up here when the account still needs sign-up
// details; the record they collected is passed on to the verify screen.
void RQNoAccountViewController::pushSignUpCompletion(const std::shared_ptr<RQAccountInfo>& record)
{
    auto verify = RQVerifyAccountViewController::create(record);
    verify->setDelegate(std::weak_ptr<RQVerifyAccountViewControllerDelegate>(sharedAs<RQNoAccountViewController>()));
    if (auto navigation = navigationController())
        navigation->pushViewController(verify, platform::Animated::Yes);
}

void RQNoAccountViewController::createAccountViewControllerDidClickCancel(RQCreateAccountViewController&)
{
    popToThis();
}

void RQNoAccountViewController::createAccountViewControllerRequiresSignupWithAccountInfo(
    RQCreateAccountViewController&, const std::shared_ptr<RQAccountInfo>& record)
{
    pushSignUpCompletion(record);
}

void RQNoAccountViewController::didCancelLogin(RQLoginViewController&)
{
    popToThis();
}

// The log-in screen stays on the stack; taking the whole stack down is up to the delegate that
// gets the result.
void RQNoAccountViewController::didLogin(RQLoginViewController&)
{
    finish(kResultLoggedIn);
}

void RQNoAccountViewController::loginViewControllerRequiresSignupWithAccountInfo(
    RQLoginViewController&, const std::shared_ptr<RQAccountInfo>& record)
{
    pushSignUpCompletion(record);
}

void RQNoAccountViewController::verifyAccountViewControllerDidClickCancel(RQVerifyAccountViewController&)
{
    popToThis();
}

// The log-in screen goes on top of the verify screen rather than replacing it. Cancelling it still
// leads back to the prompt, since didCancelLogin pops to the root.
void RQNoAccountViewController::verifyAccountViewControllerRequiresSignInWithEmail(
    RQVerifyAccountViewController&, const std::optional<std::string>& email)
{
    auto login = std::make_shared<RQLoginViewController>(email, false);
    login->setDelegate(std::weak_ptr<RQLoginViewControllerDelegate>(sharedAs<RQNoAccountViewController>()));
    if (auto navigation = navigationController())
        navigation->pushViewController(login, platform::Animated::Yes);
}

} // namespace rider
