#pragma once

// The program's only window. Besides holding the root container it offers every screen a
// full-window loading panel and short flash messages, slides a network banner down from the top
// when the connection is lost (gone again 4 seconds after it arrived), keeps the status bar in
// step with the root screen, and lets an employee shake three times within 4 seconds to upload
// the in-memory logs with a description. Screens reach it as the key window. Main thread only.
//
//   auto window = rider::RQWindow::create();
//   window->makeKeyAndVisible();
//   rider::RQWindow::mainAppWindow()->showLoadingWithText("Loading");
//   rider::RQWindow::mainAppWindow()->hideLoading();

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"
#include "rider/App/RQRootContainerViewController.h"
#include "rider/UI/RQLoadingView.h"
#include "rider/UI/RQStatusBar.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Timer;
class ViewController;
} // namespace platform

namespace rider {

class RQErrorView;

class RQWindow : public platform::Window,
                 public RQLoadingViewDelegate,
                 public platform::AlertViewDelegate,
                 public RQRootContainerViewControllerDelegate {
public:
    // The banner's stay once it has slid in, and each slide.
    static constexpr platform::Duration kNetworkErrorViewVisibleDuration = std::chrono::seconds(4);
    static constexpr platform::Duration kNetworkErrorViewSlideDuration = std::chrono::milliseconds(300);
    // Three shakes closer together than this open the "Send Logs" alert.
    static constexpr platform::Duration kShakeWindow = std::chrono::seconds(4);

    static std::shared_ptr<RQWindow> create(std::optional<platform::Rect> frame = std::nullopt);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQWindow(Passkey, const platform::Rect& frame);
    // Stops observing and invalidates the banner's hide timer.
    ~RQWindow() override;

    // The key window when it is an RQWindow, else none.
    static std::shared_ptr<RQWindow> mainAppWindow();

    // Loading panel. A new panel first hides the one shown (running its dismiss block); it
    // covers the window below the title bar when `belowTitleBar`, and dims what is beneath when
    // `showBackground`. The network banner stays in front of it.
    void showLoadingWithText(const std::optional<std::string>& text);
    void showLoadingWithText(const std::optional<std::string>& text, bool belowTitleBar, bool showBackground);
    void hideLoading();
    const std::shared_ptr<RQLoadingView>& loadingView() const { return m_loadingView; }

    // A panel of `style` (RQLoadingView's) that goes after `duration`, unless another panel has
    // replaced it by then. Success and failure vibrate.
    void flashMessage(const std::optional<std::string>& text, int style);
    void flashMessage(const std::optional<std::string>& text, int style, float offsetY, platform::Duration duration,
        bool tapToDismiss, std::function<void()> dismissBlock);

    // Whether a lost connection may show the banner; the root container sets it on every root
    // change (false over the splash screen).
    bool canHandleReachabilityChanges() const { return m_canHandleReachabilityChanges; }
    void setCanHandleReachabilityChanges(bool can) { m_canHandleReachabilityChanges = can; }
    // The network banner while it exists.
    const std::shared_ptr<RQErrorView>& networkErrorView() const { return m_networkErrorView; }
    // The banner's pending hide, if any.
    bool isHideNetworkErrorViewScheduled() const;

    // Root container changes: the status bar follows the new root, a screen presented over the
    // old root goes, and the banner stays in front.
    void rootContainerWillChangeRootViewController(const std::shared_ptr<platform::ViewController>& currentRoot,
        const std::shared_ptr<platform::ViewController>& newRoot);
    void rootContainerDidChangeRootViewController(const std::shared_ptr<platform::ViewController>& newRoot);
    // RQRootContainerViewControllerDelegate: the two above, the container telling.
    void rootContainerViewControllerWillChangeRootViewController(
        RQRootContainerViewController&, const std::shared_ptr<platform::ViewController>& newRoot) override;
    void rootContainerViewControllerDidChangeRootViewController(
        RQRootContainerViewController&, const std::shared_ptr<platform::ViewController>& newRoot) override;

    // Opens the "Send Logs" alert; "Send" uploads the in-memory logs with the typed description.
    void startSendLogsFlow();
    // The alert shown last by the logs flow (the prompt, then the result), for the host and tests.
    const std::shared_ptr<platform::AlertView>& sendLogsAlert() const { return m_sendLogsAlert; }

    // The text shown after `bytes` of logs were uploaded, in kilobytes rounded to the nearest.
    static std::string uploadedLogsMessage(std::size_t bytes);

    // How often the window asked for a vibration (there is no vibrator on a desktop).
    std::size_t vibrationCount() const { return m_vibrationCount; }

    // platform::Window
    void motionEnded(platform::Motion) override;

    // RQLoadingViewDelegate
    void loadingViewDidTap(RQLoadingView&) override;
    // platform::AlertViewDelegate
    void alertViewDidDismissWithButtonIndex(platform::AlertView&, int buttonIndex) override;

protected:
    void didAddSubview(platform::View&) override;

private:
    void reachabilityChanged(const platform::Notification&);
    void hideNetworkErrorView();
    void bringNetworkErrorViewToFront();
    void invalidateHideTimer();
    void vibrate();
    void showLogsResultAlert(const std::string& title);

    std::shared_ptr<RQLoadingView> m_loadingView;
    std::shared_ptr<RQErrorView> m_networkErrorView;
    std::shared_ptr<platform::Timer> m_hideNetworkErrorViewTimer;
    std::deque<platform::TimePoint> m_shakeEvents;
    bool m_canHandleReachabilityChanges { false };
    // Set while the banner slides out; a loss meanwhile brings it back instead.
    bool m_networkErrorViewLeaving { false };
    platform::ObserverToken m_reachabilityObserver;
    std::shared_ptr<platform::AlertView> m_sendLogsAlert;
    std::size_t m_vibrationCount { 0 };
};

} // namespace rider
