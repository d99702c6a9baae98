/*
 * Builds the welcome screen's layers, plays them in and out, and turns a button tap into either a
 * web redirect or a call to the delegate. viewDidLoad creates the ring, the player and the logo,
 * while the buttons wait for the first showUIElements, which both appearance callbacks and the
 * return to the foreground go through. A tap on a choice ends in leaveAndTell, which runs the
 * fade-out first and calls the delegate from its completion. The redirect answer lives in the user
 * defaults rather than in the screen: refreshSignUpRedirectIfNeeded has it fetched after an
 * appearance, and openSignUpRedirect reads whatever is kept at the moment of the tap.
 */
#include "rider/Account/RQWelcomeVideoViewController.h"

#include "platform/audio/AudioSession.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Path.h"
#include "platform/media/MoviePlayer.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/View.h"
#include "rider/Analytics/RQControlAnalytics.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCancelableBlock.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Networking/RQCloudKitUtilitySeam.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQLogoSpriteImageView.h"

#include <numbers>

namespace rider {

namespace {

using namespace std::chrono_literals;

// The one account status that lets ride-now be offered; any other value leaves the rider with sign
// in and register.
constexpr std::int64_t kCloudAccountAvailable = 1;
constexpr double kButtonInset = 15;
// Does double duty: in the stacked layout it is both the space between the buttons and the margin
// below the lower one; side by side, each button stands this far back from the middle.
constexpr double kButtonGap = 5;

constexpr unsigned kSignInStyleWithRideNow = 8;
constexpr unsigned kSignInStyle = 2;
constexpr unsigned kRideNowStyle = 3;
constexpr unsigned kRegisterStyle = 3;

// The intro's steps, each counted from the end of the one before.
constexpr platform::Duration kRingBurstDelay = 300ms;
constexpr platform::Duration kRingBurstDuration = 1s;
// Counted from the moment the burst starts, not from its end, so the logo begins while the ring is
// still growing. From the start of the intro: ring at 0.3 s, logo at 0.8 s, video at 1.8 s,
// buttons at 2.55 s and fully visible at 2.95 s.
constexpr platform::Duration kLogoDelay = 500ms;
constexpr platform::Duration kVideoDelay = 1s;
constexpr platform::Duration kVideoFadeIn = 800ms;
constexpr platform::Duration kButtonsDelay = 750ms;
constexpr platform::Duration kButtonsFadeIn = 400ms;

// Leaving: three fades that start together.
constexpr platform::Duration kButtonsFadeOut = 400ms;
// The fades overlap: buttons run from 0 to 0.4 s, video from 0.2 to 0.8 s, logo from 0.6 to 1.4 s.
// The logo ends last, which is why hideUIElements hangs its completion on that fade; changing
// these times may move that role to another one.
constexpr platform::Duration kVideoFadeOutDelay = 200ms;
constexpr platform::Duration kVideoFadeOut = 600ms;
constexpr platform::Duration kLogoFadeOutDelay = 600ms;
constexpr platform::Duration kLogoFadeOut = 800ms;

platform::AnimationOptions easeIn()
{
    platform::AnimationOptions options;
    options.curve = platform::AnimationCurve::EaseIn;
    return options;
}

// The answer as it may be kept: whole when the settings can hold it, else only its address.
platform::Json keepableAnswer(const platform::Json& answer)
{
    auto& defaults = platform::UserDefaults::standard();
    // A trial write: the answer is stored and read back, and only an equal copy proves that the
    // settings can represent every value in it. The caller then writes the returned form over this
    // one, so a damaged trial copy does not stay.
    defaults.setObject(answer, kRQSignUpRedirectResponseKey);
    if (defaults.dictionaryForKey(kRQSignUpRedirectResponseKey) == answer)
        return answer;
    platform::Json onlyAddress = platform::Json::object();
    if (auto url = answer.find("redirectUrl"); url != answer.end() && url->is_string())
        onlyAddress["redirectUrl"] = *url;
    // Without a string address this is an empty object, which openSignUpRedirect treats as having
    // no redirect.
    return onlyAddress;
}

void keepSignUpRedirectAnswer(const RQDispatchResponse& response)
{
    const auto& answer = response.json;
    // An "Error" answer is the service failing to answer: what was kept stays, and the next
    // appearance asks again.
    if (!answer || !answer->is_object() || answer->value("messageType", "") == "Error")
        return;
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject(keepableAnswer(*answer), kRQSignUpRedirectResponseKey);
    // The time is stamped even when the answer holds no address, so "no redirect" is also
    // remembered for the full age limit instead of being asked for at each appearance.
    defaults.setDouble(platform::Clock::current().secondsSince1970(), kRQSignUpRedirectResponseTimeKey);
    defaults.synchronize();
}

} // namespace

bool RQWelcomeVideoViewController::showRideNowButtons()
{
    if (!RQApplePayPaymentProfile::isAvailable())
        return false;
    const auto config = RQAppConfigRider::sharedInstance();
    return config->enableApplePay() && config->enableRideNow()
        && RQCloudKitUtilitySeam::shared().accountStatus() == kCloudAccountAvailable;
}

RQWelcomeVideoViewController::RQWelcomeVideoViewController() = default;

RQWelcomeVideoViewController::~RQWelcomeVideoViewController()
{
    // The player exists only once the view has loaded. Stopping it here matters because the
    // fade-out's completion block holds its own reference and can keep the player alive after the
    // screen is gone.
    if (m_moviePlayer)
        m_moviePlayer->stop();
}

std::optional<std::string> RQWelcomeVideoViewController::analyticsImpressionEventName() const
{
    // This pairing, which the analytics consumers read, is the intended one.
    return showRideNowButtons() ? "welcome_screen" : "welcome_screen_ride_now";
}

void RQWelcomeVideoViewController::viewDidLoad()
{
    RQAnalyticsViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(RQColor::tavoBlack100());

    auto ring = platform::ShapeLayer::create();
    platform::Path circle;
    // The circle is drawn around the middle of a square of side 2 * kRingRadius, 280 points,
    // matching the bounds below. With the anchor at the centre, setting the layer's position
    // places the middle of the ring, and scaling grows it outwards from there.
    circle.addArc({ kRingRadius, kRingRadius }, kRingRadius, 0, 2 * std::numbers::pi, true);
    ring->setPath(circle);
    ring->setStrokeColor(RQColor::tavoAccentBlue100());
    ring->setLineWidth(kRingLineWidth);
    ring->setFillColor(RQColor::tavoAccentBlue100().withAlpha(0.3));
    ring->setAnchorPoint({ 0.5, 0.5 });
    ring->setBounds({ 0, 0, 2 * kRingRadius, 2 * kRingRadius });
    // Scaled to nothing, the ring stays invisible until the intro animates it to full size.
    ring->setTransform(platform::AffineTransform::scale(0, 0));
    m_dotExplodeLayer = ring;

    // The video's sound is background: it plays along with whatever else is playing, and the
    // silent switch silences it.
    platform::AudioSession::shared().setCategory(platform::AudioSessionCategory::Ambient);

    m_moviePlayer = platform::MoviePlayer::create();
    // Playback starts only when showUIElements asks for it, so nothing is heard while the view is
    // still transparent.
    m_moviePlayer->setShouldAutoplay(false);
    m_moviePlayer->setMovieSourceType(platform::MovieSourceType::File);
    m_moviePlayer->setAllowsAirPlay(false);
    m_moviePlayer->setScalingMode(platform::MovieScalingMode::AspectFill);
    m_moviePlayer->setControlStyle(platform::MovieControlStyle::None);
    m_moviePlayer->setRepeatMode(platform::MovieRepeatMode::One);
    m_moviePlayer->setCurrentPlaybackRate(kVideoPlaybackRate);
    // A missing file is the player's to report (once, in the log); the screen works without it.
    const auto video = platform::Bundle::main().pathForResource("welcome_video", "mp4");
    m_moviePlayer->setContentURL(video.value_or("welcome_video.mp4"));
    auto videoView = m_moviePlayer->view();
    // The video covers the whole screen, so it must not take touches.
    videoView->setUserInteractionEnabled(false);
    videoView->setAlpha(0);
    videoView->setAccessibilityIdentifier("welcome.video");
    videoView->setFrame(root->bounds());
    videoView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    root->addSubview(videoView);
    // Over the video, behind the logo it bursts out of.
    root->layer()->addSublayer(ring);

    m_logoImageView = std::make_shared<RQLogoSpriteImageView>();
    m_logoImageView->setAccessibilityIdentifier("welcome.logo");
    root->addSubview(m_logoImageView);
}

// Runs at each layout pass, including those before the buttons exist, when layOutButtons does
// nothing. The video needs no line here because its autoresizing mask follows the root view.
void RQWelcomeVideoViewController::viewWillLayoutSubviews()
{
    RQAnalyticsViewController::viewWillLayoutSubviews();
    const auto bounds = view()->bounds();
    // The shared centre of logo and ring, above the middle of the screen: in a 320 by 568 view it
    // is (160, 254).
    const platform::Point centre { bounds.size.width / 2, bounds.size.height / 2 + kLogoOffsetY };
    const auto logoSize = m_logoImageView->intrinsicContentSize();
    m_logoImageView->setFrame({ centre.x - logoSize.width / 2, centre.y - logoSize.height / 2, logoSize.width,
        logoSize.height });
    platform::Transaction::begin();
    // Changing a bare layer's position animates by default; with actions disabled the ring jumps
    // to its new place along with the logo.
    platform::Transaction::setDisableActions(true);
    m_dotExplodeLayer->setPosition(centre);
    platform::Transaction::commit();
    layOutButtons();
}

void RQWelcomeVideoViewController::viewWillAppear(bool animated)
{
    RQAnalyticsViewController::viewWillAppear(animated);
    auto& center = platform::NotificationCenter::defaultCenter();
    // Both observations last from here until viewDidDisappear resets the tokens, so a screen that
    // is not showing does not start its video when the application returns.
    m_foregroundObservation = center.addObserver(platform::kApplicationWillEnterForegroundNotification, nullptr,
        platform::weakMethod(this, &RQWelcomeVideoViewController::willEnterForeground));
    m_backgroundObservation = center.addObserver(platform::kApplicationDidEnterBackgroundNotification, nullptr,
        platform::weakMethod(this, &RQWelcomeVideoViewController::didEnterBackground));
    if (!m_animateLogo)
        showUIElements(false, nullptr);
}

void RQWelcomeVideoViewController::viewDidAppear(bool animated)
{
    RQAnalyticsViewController::viewDidAppear(animated);
    if (m_animateLogo)
        showUIElements(true, nullptr);
    refreshSignUpRedirectIfNeeded();
}

void RQWelcomeVideoViewController::viewDidDisappear(bool animated)
{
    RQAnalyticsViewController::viewDidDisappear(animated);
    m_foregroundObservation.reset();
    m_backgroundObservation.reset();
}

// Both the immediate path and the last step of the intro come here. If a return to the foreground
// has already built the buttons during the intro, that last step finds the flag set and does not
// build a second set.
void RQWelcomeVideoViewController::setUpButtonsIfNeeded()
{
    if (m_loginButtonsSetUp)
        return;
    m_loginButtonsSetUp = true;
    // Kept because showRideNowButtons may answer differently later, whereas layOutButtons must
    // match the buttons that were really built: it uses the ride-now or the register button
    // without checking it for null.
    m_rideNowOffered = showRideNowButtons();

    auto make = [this](unsigned style, const std::string& identifier, const char* tapEvent,
                    void (RQWelcomeVideoViewController::*action)()) {
        auto button = RQButton::buttonWithStyle(style);
        // Built transparent; the caller decides whether they appear at once or fade in.
        button->setAlpha(0);
        button->setAccessibilityIdentifier(identifier);
        button->addTarget(
            this, [action](RQWelcomeVideoViewController& self, platform::Control&) { (self.*action)(); },
            platform::ControlEvent::TouchUpInside);
        RQRegisterEventNameForControlEvents(*button, tapEvent, platform::ControlEvent::TouchUpInside);
        view()->addSubview(button);
        return button;
    };
    m_signInButton = make(m_rideNowOffered ? kSignInStyleWithRideNow : kSignInStyle, "welcome.signIn", "sign_in",
        &RQWelcomeVideoViewController::loginButtonAction);
    if (m_rideNowOffered) {
        m_signInButton->setTitle(localized("sign_in_title"));
        m_signInButton->titleLabel()->setFont(RQFont::narrowMedium12());
        m_rideNowButton = make(kRideNowStyle, "welcome.rideNow", "ride_now", &RQWelcomeVideoViewController::rideNowButtonAction);
        m_rideNowButton->setTitle(localizedCapitals("ride_now"));
    } else {
        m_signInButton->setTitle(localizedCapitals("sign_in_title"));
        m_registerButton = make(kRegisterStyle, "welcome.register", "sign_up",
            &RQWelcomeVideoViewController::registerButtonAction);
        m_registerButton->setTitle(localizedCapitals("register_button_title"));
    }
    layOutButtons();
}

void RQWelcomeVideoViewController::layOutButtons()
{
    if (!m_signInButton)
        return;
    const auto size = view()->bounds().size;
    const double height = RQButton::height();
    if (m_rideNowOffered) {
        // Two full-width buttons, ride now above sign in.
        const double width = size.width - 2 * kButtonInset;
        // Placed from the bottom up. In a view 568 high with buttons 44 high, sign in starts at
        // 568 - 5 - 44 = 519 and ride now at 519 - 5 - 44 = 470.
        m_signInButton->setFrame({ kButtonInset, size.height - kButtonGap - height, width, height });
        m_rideNowButton->setFrame({ kButtonInset, m_signInButton->frame().origin.y - kButtonGap - height, width, height });
        return;
    }
    // Side by side, 10 points apart.
    const double middle = size.width / 2;
    const double top = size.height - kButtonInset - height;
    // In a view 320 wide, sign in spans 15 to 155 and register 165 to 305, both 140 wide.
    m_signInButton->setFrame({ kButtonInset, top, middle - kButtonGap - kButtonInset, height });
    m_registerButton->setFrame({ middle + kButtonGap, top, size.width - kButtonInset - middle - kButtonGap, height });
}

void RQWelcomeVideoViewController::setButtonsAlpha(double alpha)
{
    // Goes through pointers to the members so that no shared pointer is copied; the button that
    // was not built is null and is skipped.
    for (const auto* button : { &m_signInButton, &m_rideNowButton, &m_registerButton }) {
        if (*button)
            (*button)->setAlpha(alpha);
    }
}

// The unanimated path puts everything in its final state and calls the completion before
// returning. The animated path only schedules the first step, and the completion follows when the
// buttons have faded in.
void RQWelcomeVideoViewController::showUIElements(bool animated, Completion completion)
{
    // Holds a bare this, so within the delayed steps it may be called only where the weak
    // reference has just been locked.
    auto buttonsAlpha = [this](double alpha) { setButtonsAlpha(alpha); };
    if (!animated) {
        setUpButtonsIfNeeded();
        platform::Transaction::begin();
        platform::Transaction::setDisableActions(true);
        // Hides the ring at whatever stage of its burst it happens to be, with no fade of its own.
        m_dotExplodeLayer->setOpacity(0);
        platform::Transaction::commit();
        m_moviePlayer->view()->setAlpha(1);
        // Also what resumes the video after didEnterBackground paused it.
        m_moviePlayer->play();
        m_logoImageView->setAlpha(1);
        m_logoImageView->goToEnd();
        buttonsAlpha(1);
        if (completion)
            completion();
        return;
    }
    // Each step schedules the next; none is cancelled, and each finds the screen, if it still
    // lives, through a weak reference.
    auto weak = weakAs<RQWelcomeVideoViewController>();
    // Wraps a step's body so that it runs only if the screen still exists. Each body captures the
    // wrapper by value in order to wrap the step after it, since this function has long returned
    // by then.
    auto step = [weak](auto body) {
        return [weak, body] {
            if (auto self = weak.lock())
                body(*self);
        };
    };
    RQCancelableBlock::dispatchAfter(kRingBurstDelay, step([step, buttonsAlpha, completion](RQWelcomeVideoViewController& self) {
        // The layer changes up to the commit animate together: the ring grows to full size while
        // its outline thins from 8 to 0 and its fill fades from 0.3 to 0, so nothing of it remains
        // visible at the end.
        platform::Transaction::begin();
        platform::Transaction::setAnimationDuration(kRingBurstDuration);
        platform::Transaction::setAnimationTimingFunction(platform::TimingFunction(0.1, 0.5, 0.53, 0.89));
        self.m_dotExplodeLayer->setTransform(platform::AffineTransform::identity());
        self.m_dotExplodeLayer->setLineWidth(0);
        self.m_dotExplodeLayer->setFillColor(RQColor::tavoAccentBlue100().withAlpha(0));
        platform::Transaction::commit();
        RQCancelableBlock::dispatchAfter(kLogoDelay, step([step, buttonsAlpha, completion](RQWelcomeVideoViewController& self) {
            self.m_logoImageView->startAnimating();
            RQCancelableBlock::dispatchAfter(kVideoDelay, step([step, buttonsAlpha, completion](RQWelcomeVideoViewController& self) {
                self.m_moviePlayer->play();
                platform::Animation::animate(kVideoFadeIn, {}, easeIn(), [&] { self.m_moviePlayer->view()->setAlpha(1); });
                RQCancelableBlock::dispatchAfter(kButtonsDelay, step([buttonsAlpha, completion](RQWelcomeVideoViewController& self) {
                    // Must come before the fade, which has nothing to act on until the buttons
                    // exist.
                    self.setUpButtonsIfNeeded();
                    platform::Animation::animate(kButtonsFadeIn, {}, easeIn(), [&] { buttonsAlpha(1); },
                        [completion](bool) {
                            if (completion)
                                completion();
                        });
                }));
            }));
        }));
    }));
}

void RQWelcomeVideoViewController::hideUIElements(bool animated, Completion completion)
{
    auto buttonsAlpha = [this](double alpha) { setButtonsAlpha(alpha); };
    if (!animated) {
        platform::Transaction::begin();
        platform::Transaction::setDisableActions(true);
        m_dotExplodeLayer->setOpacity(0);
        platform::Transaction::commit();
        m_moviePlayer->view()->setAlpha(0);
        m_moviePlayer->stop();
        m_logoImageView->setAlpha(0);
        m_logoImageView->goToEnd();
        buttonsAlpha(0);
        if (completion)
            completion();
        return;
    }
    platform::Animation::animate(kButtonsFadeOut, [&] { buttonsAlpha(0); });
    // A separate reference, so the fade's completion can stop the player without needing the
    // screen to be alive.
    auto player = m_moviePlayer;
    platform::Animation::animate(kVideoFadeOut, kVideoFadeOutDelay, {}, [&] { player->view()->setAlpha(0); },
        [player](bool) { player->stop(); });
    platform::Animation::animate(kLogoFadeOut, kLogoFadeOutDelay, {}, [&] { m_logoImageView->setAlpha(0); },
        [completion](bool) {
            if (completion)
                completion();
        });
}

void RQWelcomeVideoViewController::leaveAndTell(
    void (RQWelcomeVideoViewControllerDelegate::*tell)(RQWelcomeVideoViewController&))
{
    // The buttons stay enabled while the screen fades; one choice is all the delegate hears.
    if (m_leaving)
        return;
    m_leaving = true;
    // The weak reference keeps the pending fade from prolonging the screen's life. The delegate is
    // looked up only once the fade has ended; if either is gone by then, the choice is dropped.
    hideUIElements(true, [weak = weakAs<RQWelcomeVideoViewController>(), tell] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto delegate = self->delegate())
            ((*delegate).*tell)(*self);
    });
}

// Signing in does not consult the redirect; only the other two choices do.
void RQWelcomeVideoViewController::loginButtonAction()
{
    leaveAndTell(&RQWelcomeVideoViewControllerDelegate::didSelectLogin);
}

void RQWelcomeVideoViewController::registerButtonAction()
{
    // The leaving check comes first so that a tap during the fade cannot still open the web page.
    // When the redirect opens, the screen neither fades nor marks itself as leaving, so its
    // buttons still work when the rider comes back.
    if (m_leaving || openSignUpRedirect())
        return;
    leaveAndTell(&RQWelcomeVideoViewControllerDelegate::didSelectSignUp);
}

void RQWelcomeVideoViewController::rideNowButtonAction()
{
    if (m_leaving || openSignUpRedirect())
        return;
    leaveAndTell(&RQWelcomeVideoViewControllerDelegate::didSelectRideNow);
}

// False means the caller goes on with its normal choice, which happens when no answer is kept,
// when the address is missing, empty or not a string, and when it does not parse or is not a web
// address.
bool RQWelcomeVideoViewController::openSignUpRedirect()
{
    const auto answer = platform::UserDefaults::standard().dictionaryForKey(kRQSignUpRedirectResponseKey);
    if (!answer)
        return false;
    const auto found = answer->find("redirectUrl");
    if (found == answer->end() || !found->is_string() || found->get_ref<const std::string&>().empty())
        return false;
    const auto& text = found->get_ref<const std::string&>();
    // The address comes from the service: only a web page leaves the application, never another
    // scheme that would start some other program.
    const auto url = platform::Url::parse(text);
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) {
        platform::log("RQWelcomeVideoViewController: ignoring the sign-up redirect to a non-web address");
        return false;
    }
    platform::Application::shared().openURL(url->absoluteString());
    return true;
}

void RQWelcomeVideoViewController::refreshSignUpRedirectIfNeeded()
{
    const auto stored = platform::UserDefaults::standard().objectForKey(kRQSignUpRedirectResponseTimeKey);
    // A missing or non-numeric time counts as no kept answer and goes straight to the request.
    if (stored && stored->is_number()) {
        const double elapsedMinutes = (platform::Clock::current().secondsSince1970() - stored->get<double>()) / 60;
        // Only an age strictly above the limit asks again: an answer kept at second 1000 is still
        // used at 1600, exactly 10 minutes later, and is asked for again at 1601.
        if (!(elapsedMinutes > std::chrono::duration<double, std::ratio<60>>(kSignUpRedirectMaxAge).count()))
            return;
    }
    // The handler is a free function that touches only the user defaults, so the answer can arrive
    // after the screen has gone.
    RQServiceRider::sharedInstance()->signUpRedirectWithCleanup(nullptr, keepSignUpRedirectAnswer, nullptr);
}

void RQWelcomeVideoViewController::willEnterForeground(const platform::Notification&)
{
    // Takes the immediate path even if the intro was requested, so a rider who left midway comes
    // back to a complete screen.
    showUIElements(false, nullptr);
}

void RQWelcomeVideoViewController::didEnterBackground(const platform::Notification&)
{
    // Paused rather than stopped, because showUIElements plays it again on return.
    m_moviePlayer->pause();
}

} // namespace rider
