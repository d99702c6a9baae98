/*
 * The application's window, which lays two kinds of overlay over its content: a single loading or
 * message panel and a banner for a lost network connection. Timers and animations finish after the
 * call that started them, so their blocks hold the window weakly and check that the panel or
 * banner they were started for is still the current one before removing it. The window also
 * adjusts the status bar and the banner around changes of the root screen. For administrators,
 * three quick shakes open a prompt whose text is uploaded with the logs, and a second alert
 * reports the outcome.
 */
#include "rider/App/RQWindow.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQErrorView.h"
#include "rider/UI/RQStatusBarController.h"
#include "rider/UI/RQTitleBar.h"

#include <cstdio>
#include <sstream>

namespace rider {

namespace {

constexpr platform::Duration kFadeDuration = std::chrono::milliseconds(200);
constexpr platform::Duration kFlashDuration = std::chrono::seconds(1);
// The position of "Send" in the prompt built by startSendLogsFlow, where the cancel button comes
// first as 0.
constexpr int kSendButtonIndex = 1;

// Both banner slides use these options. Starting from the current state lets a slide in take over
// from an unfinished slide out at the point the banner has reached, instead of jumping.
platform::AnimationOptions bannerSlideOptions()
{
    platform::AnimationOptions options;
    options.beginFromCurrentState = true;
    options.allowUserInteraction = true;
    return options;
}

// The signed-in rider, or none before the rider's hooks are installed.
std::shared_ptr<RQRider> signedInRider()
{
    // The cast also gives null when the shared person is not an RQRider, so callers must check the
    // result.
    return std::dynamic_pointer_cast<RQRider>(RQPersonWithCredentials::sharedInstance());
}

} // namespace

// Windows are made here rather than by the constructor alone, because the observer needs a weak
// reference to the window, which does not exist until a shared pointer owns it. Without a frame
// the window fills the main screen.
std::shared_ptr<RQWindow> RQWindow::create(std::optional<platform::Rect> frame)
{
    auto window = std::make_shared<RQWindow>(Passkey(), frame.value_or(platform::Screen::main().bounds()));
    window->m_reachabilityObserver = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kReachabilityChangedNotification, nullptr,
        platform::weakMethod(window.get(), &RQWindow::reachabilityChanged));
    return window;
}

RQWindow::RQWindow(Passkey, const platform::Rect& frame)
    : platform::Window(frame)
{
    setBackgroundColor(RQColor::blackColor());
}

// Stops both sources of later calls, the reachability observer and the hide timer, before the
// members go away.
RQWindow::~RQWindow()
{
    m_reachabilityObserver.reset();
    invalidateHideTimer();
}

// Gives null when there is no key window or when it is of another class.
std::shared_ptr<RQWindow> RQWindow::mainAppWindow()
{
    return std::dynamic_pointer_cast<RQWindow>(platform::Window::keyWindow());
}

// Loading panel ----------------------------------------------------------------------------------

void RQWindow::showLoadingWithText(const std::optional<std::string>& text)
{
    showLoadingWithText(text, false, true);
}

// Puts up the window's one panel. A panel already showing is taken down through hideLoading, so
// its dismiss block runs before the new panel appears.
void RQWindow::showLoadingWithText(const std::optional<std::string>& text, bool belowTitleBar, bool showBackground)
{
    if (m_loadingView)
        hideLoading();
    const double offset = belowTitleBar ? RQTitleBar::height() : 0;
    const auto size = bounds().size;
    // The height shrinks by the same offset that moves the panel down, so its bottom edge stays at
    // the window's: with a title bar of 64 in a window 640 high, the panel starts at 64 and is 576
    // high.
    auto panel = RQLoadingView::create(
        { 0, offset, size.width, size.height - offset }, RQLoadingView::kStyleSpinner, text, showBackground);
    m_loadingView = panel;
    if (text)
        platform::Accessibility::announce(*text);
    addSubview(panel);
}

// The common end of a panel, whether by time, tap, replacement or a direct call. The panel is
// forgotten before its dismiss block is called, so the block runs once however many of these
// follow each other.
void RQWindow::hideLoading()
{
    if (!m_loadingView)
        return;
    // Forgotten first, so that a dismiss block that shows a new panel keeps it.
    auto panel = std::move(m_loadingView);
    m_loadingView.reset();
    if (panel->dismissBlock())
        panel->dismissBlock()();
    panel->removeFromSuperview();
}

void RQWindow::flashMessage(const std::optional<std::string>& text, int style)
{
    flashMessage(text, style, 0, kFlashDuration, false, nullptr);
}

// Shows an ordinary loading panel and then turns it into a message by changing its style, offset
// and dismiss block. It removes itself after the duration, or earlier on a tap if the caller
// allows that.
void RQWindow::flashMessage(const std::optional<std::string>& text, int style, float offsetY,
    platform::Duration duration, bool tapToDismiss, std::function<void()> dismissBlock)
{
    showLoadingWithText(text);
    auto panel = m_loadingView;
    panel->setStyle(style);
    panel->setOffsetY(offsetY);
    panel->setDismissBlock(std::move(dismissBlock));
    // The window hears of taps only as the panel's delegate; without this, loadingViewDidTap is
    // not reached through this panel.
    if (tapToDismiss)
        panel->setDelegate(weakAs<RQWindow>());
    // The wait is not cancelled when the panel goes early, so the block must recognize its own
    // panel. If message A is shown at 0 s and B at 0.5 s, both for one second, A's block runs at 1
    // s, finds B and does nothing, and B fades at 1.5 s.
    platform::dispatchAfterMain(duration,
        [weakSelf = weakAs<RQWindow>(), weakPanel = std::weak_ptr<RQLoadingView>(panel)] {
            auto self = weakSelf.lock();
            auto panel = weakPanel.lock();
            // A panel shown meanwhile is not ours to remove.
            if (!self || !panel || self->m_loadingView != panel)
                return;
            platform::Animation::animate(
                kFadeDuration, [panel] { panel->setAlpha(0); },
                [weakSelf, weakPanel](bool) {
                    // Checked again because the panel may have been replaced, or hidden by a tap,
                    // during the 200 ms fade.
                    auto self = weakSelf.lock();
                    if (self && self->m_loadingView && self->m_loadingView == weakPanel.lock())
                        self->hideLoading();
                });
        });
    if (style == RQLoadingView::kStyleSuccess || style == RQLoadingView::kStyleFailure)
        vibrate();
}

// Fades the tapped panel and then hides it if it is still the current one. The timed fade from
// flashMessage may run at the same time; whichever finishes first clears m_loadingView and the
// other then does nothing.
void RQWindow::loadingViewDidTap(RQLoadingView& tapped)
{
    auto panel = std::static_pointer_cast<RQLoadingView>(tapped.shared_from_this());
    platform::Animation::animate(
        kFadeDuration, [panel] { panel->setAlpha(0); },
        [weakSelf = weakAs<RQWindow>(), weakPanel = std::weak_ptr<RQLoadingView>(panel)](bool) {
            auto self = weakSelf.lock();
            if (self && self->m_loadingView && self->m_loadingView == weakPanel.lock())
                self->hideLoading();
        });
}

// Only counts the requests; flashMessage calls it for the success and failure styles.
void RQWindow::vibrate()
{
    ++m_vibrationCount;
}

// Network banner ---------------------------------------------------------------------------------

void RQWindow::didAddSubview(platform::View& view)
{
    platform::Window::didAddSubview(view);
    if (m_networkErrorView && &view != m_networkErrorView.get())
        bringNetworkErrorViewToFront();
}

void RQWindow::bringNetworkErrorViewToFront()
{
    // The superview check matters because the banner can be raised only among this window's own
    // subviews.
    if (m_networkErrorView && m_networkErrorView->superview().get() == this)
        bringSubviewToFront(*m_networkErrorView);
}

bool RQWindow::isHideNetworkErrorViewScheduled() const
{
    return m_hideNetworkErrorViewTimer && m_hideNetworkErrorViewTimer->isValid();
}

// Stops a pending hide and forgets the timer. It may be called when there is none.
void RQWindow::invalidateHideTimer()
{
    if (m_hideNetworkErrorViewTimer)
        m_hideNetworkErrorViewTimer->invalidate();
    m_hideNetworkErrorViewTimer.reset();
}

// Shows the banner when the connection is lost. Other states are ignored, so a connection that
// returns does not take the banner down; it leaves when its time is up.
void RQWindow::reachabilityChanged(const platform::Notification& notification)
{
    auto notifier = std::dynamic_pointer_cast<platform::Reachability>(notification.sender());
    if (!notifier || notifier->currentReachabilityStatus() != platform::Reachability::Status::NotReachable
        || !m_canHandleReachabilityChanges)
        return;
    // A loss while the banner is up or sliding out keeps the same banner: the pending hide is
    // cancelled, and clearing the leaving flag stops the completion of an unfinished slide out
    // from removing it.
    invalidateHideTimer();
    m_networkErrorViewLeaving = false;
    if (!m_networkErrorView) {
        auto banner = RQErrorView::create(
            platform::Image::named("error_network"), localized("network_connection_fail"));
        auto frame = banner->frame();
        frame.size.width = bounds().size.width;
        banner->setFrame(frame);
        // The layout runs at the window's width before the frame is read again, because the height
        // read next sets the starting position. A banner 50 high starts at y = -50, just above the
        // top edge.
        banner->layoutIfNeeded();
        frame = banner->frame();
        frame.origin.y = -frame.size.height;
        banner->setFrame(frame);
        m_networkErrorView = banner;
        addSubview(banner);
    }
    // Asked for on every loss, also when the banner already exists, since hideNetworkErrorView
    // drops the temporary style as soon as the slide out begins.
    RQStatusBarController::sharedInstance()->setTemporaryStatusBarStyle(platform::StatusBarStyle::LightContent, true);
    auto banner = m_networkErrorView;
    platform::Animation::animate(
        kNetworkErrorViewSlideDuration, platform::Duration::zero(), bannerSlideOptions(),
        [banner] {
            auto frame = banner->frame();
            frame.origin.y = 0;
            banner->setFrame(frame);
        },
        [weakSelf = weakAs<RQWindow>()](bool) {
            // The visible time is counted from the end of the slide in, not from the loss of the
            // connection.
            platform::dispatchAsyncMain([weakSelf] {
                auto self = weakSelf.lock();
                if (!self)
                    return;
                // Two losses close together give two completions. Each replaces the timer of the
                // one before, so a single timer remains and the banner stays for the full time
                // after the last.
                self->invalidateHideTimer();
                self->m_hideNetworkErrorViewTimer = platform::Timer::scheduled(kNetworkErrorViewVisibleDuration,
                    platform::Timer::Repeats::No, [weakSelf](platform::Timer&) {
                        if (auto self = weakSelf.lock())
                            self->hideNetworkErrorView();
                    });
            });
        });
}

// Slides the banner out and removes it when the slide ends. The temporary status bar style is
// dropped first, even when there is no banner to hide.
void RQWindow::hideNetworkErrorView()
{
    m_hideNetworkErrorViewTimer.reset();
    RQStatusBarController::sharedInstance()->removeTemporaryStatusBarStyleAnimated(true);
    auto banner = m_networkErrorView;
    if (!banner)
        return;
    // Marks this slide as an exit. Only reachabilityChanged clears it before the end, and the
    // completion below then leaves the banner in place.
    m_networkErrorViewLeaving = true;
    platform::Animation::animate(
        kNetworkErrorViewSlideDuration, platform::Duration::zero(), bannerSlideOptions(),
        [banner] {
            auto frame = banner->frame();
            frame.origin.y = -frame.size.height;
            banner->setFrame(frame);
        },
        // The banner's own layer holds this block until the slide ends: holding the banner here
        // too would keep both alive for good when the window goes away in the middle of it.
        [weakSelf = weakAs<RQWindow>(), weakBanner = std::weak_ptr<RQErrorView>(banner)](bool) {
            auto self = weakSelf.lock();
            auto banner = weakBanner.lock();
            // A loss during the slide out brought this banner back; it stays.
            if (!self || !banner || self->m_networkErrorView != banner || !self->m_networkErrorViewLeaving)
                return;
            self->m_networkErrorViewLeaving = false;
            banner->removeFromSuperview();
            // Forgotten after removal, so the next loss builds a new banner at the width the
            // window has then.
            self->m_networkErrorView.reset();
        });
}

// Root changes -----------------------------------------------------------------------------------

void RQWindow::rootContainerWillChangeRootViewController(
    const std::shared_ptr<platform::ViewController>& currentRoot, const std::shared_ptr<platform::ViewController>& newRoot)
{
    // A screen that does not implement RQStatusBar gets a visible status bar, whatever it prefers.
    // A null new root also gives false here, before the second test could use it.
    const bool hidden = dynamic_cast<RQStatusBar*>(newRoot.get()) && newRoot->prefersStatusBarHidden();
    // Not animated, so that the presented screen does not linger over the swap that follows.
    if (currentRoot && currentRoot->presentedViewController())
        currentRoot->dismissViewControllerAnimated(platform::Animated::No);
    RQStatusBarController::sharedInstance()->setStatusBarHidden(hidden, platform::StatusBarAnimation::Fade);
}

void RQWindow::rootContainerDidChangeRootViewController(const std::shared_ptr<platform::ViewController>&)
{
    // The new root's view may have been placed above the banner during the swap.
    bringNetworkErrorViewToFront();
}

void RQWindow::rootContainerViewControllerWillChangeRootViewController(
    RQRootContainerViewController& container, const std::shared_ptr<platform::ViewController>& newRoot)
{
    // Told before the swap: the container's root is still the old screen.
    rootContainerWillChangeRootViewController(container.rootViewController(), newRoot);
}

void RQWindow::rootContainerViewControllerDidChangeRootViewController(
    RQRootContainerViewController&, const std::shared_ptr<platform::ViewController>& newRoot)
{
    rootContainerDidChangeRootViewController(newRoot);
}

// Shake to send logs -----------------------------------------------------------------------------

void RQWindow::motionEnded(platform::Motion)
{
    auto rider = signedInRider();
    if (!rider || !rider->isAdmin())
        return;
    auto& clock = platform::Clock::current();
    RQLogs::logString("shake event at "
        + platform::DateFormatter::string(clock.secondsSince1970(), "yyyy-MM-dd HH:mm:ss ZZZ", "en_US_POSIX", "UTC"));
    // At most three times are kept, the oldest dropped first, so the test below compares the
    // newest shake with the one two before it. Shakes at 0, 10, 11 and 12 s leave 10, 11 and 12, a
    // span of 2 s, which must be strictly less than kShakeWindow.
    if (m_shakeEvents.size() >= 3)
        m_shakeEvents.pop_front();
    m_shakeEvents.push_back(clock.now());
    if (m_shakeEvents.size() == 3 && m_shakeEvents[2] - m_shakeEvents[0] < kShakeWindow)
        startSendLogsFlow();
}

// Asks for a description in a text prompt. The window is its delegate, so the answer arrives in
// alertViewDidDismissWithButtonIndex.
void RQWindow::startSendLogsFlow()
{
    auto alert = platform::AlertView::create("Send Logs", "Enter the time and description of the bug",
        weakAs<RQWindow>(), localized("cancel"), { "Send" });
    alert->setAlertViewStyle(platform::AlertViewStyle::PlainTextInput);
    auto field = alert->textFieldAtIndex(0);
    field->setPlaceholder("time and description");
    field->setAutocorrectionType(platform::TextAutocorrectionType::Yes);
    m_sendLogsAlert = alert;
    alert->show();
}

void RQWindow::alertViewDidDismissWithButtonIndex(platform::AlertView& alert, int buttonIndex)
{
    // The style is tested as well as the button, because the text field read below belongs to the
    // plain text prompt.
    if (buttonIndex != kSendButtonIndex || alert.alertViewStyle() != platform::AlertViewStyle::PlainTextInput)
        return;
    auto rider = signedInRider();
    // Uploading goes on without a signed-in rider; the uuid and token are then simply left out.
    std::optional<std::string> uuid = rider ? rider->uuid() : std::nullopt;
    std::optional<std::string> token = rider ? rider->token() : std::nullopt;
    auto weakSelf = weakAs<RQWindow>();
    RQServiceRider::sharedInstance()->uploadLogsWithDescription(
        alert.textFieldAtIndex(0)->text(), uuid, token, nullptr,
        [weakSelf](std::size_t bytes) {
            // The outcome is logged before the window is looked up, so it is recorded even if the
            // window has gone by then; only the alert needs the window.
            const std::string text = uploadedLogsMessage(bytes);
            RQLogs::logString(text);
            if (auto self = weakSelf.lock())
                self->showLogsResultAlert(text);
        },
        [weakSelf](const RQDispatchResponse& response) {
            std::ostringstream reason;
            // A failure may come without an error text, and the message then says "(null)" after
            // the status code.
            if (response.error)
                reason << *response.error;
            else
                reason << "(null)";
            std::string text = "Log uploading failed with status code " + std::to_string(response.statusCode)
                + ": " + reason.str();
            RQLogs::logString(text);
            if (auto self = weakSelf.lock())
                self->showLogsResultAlert(text);
        });
}

std::string RQWindow::uploadedLogsMessage(std::size_t bytes)
{
    // Adding 500 rounds to the nearest thousand: 1499 bytes give 1, 1500 give 2, and fewer than
    // 500 give 0.
    const auto kilobytes = static_cast<unsigned long>((bytes + 500) / 1000);
    // Large enough for the longest result: the fixed text takes 41 characters and a 64-bit number
    // at most 20.
    char text[96];
    std::snprintf(text, sizeof text, "Your logs (%luKB) were uploaded successfully", kilobytes);
    return text;
}

void RQWindow::showLogsResultAlert(const std::string& title)
{
    // Created without a delegate, so dismissing it does not lead back into the upload.
    auto alert = platform::AlertView::create(title, std::nullopt, {}, "OK");
    m_sendLogsAlert = alert;
    alert->show();
}

} // namespace rider
