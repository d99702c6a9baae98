#pragma once

// The container the root screen shows once the rider is signed in: the request screen in front and,
// while the menu is open, a menu screen behind it (the account menu or the messages drawer).
// Opening slides the request screen down until only its 44-point title strip shows at the bottom
// (0.45 s); a transparent button over that strip closes the menu again (0.4 s). A temporary copy of
// the request screen's title bar leaves upward while the screen drops and comes back while it
// rises, so the bar seems to stay in place. While the menu is open its screens may push the request
// screen fully off screen and bring the strip back (0.2 s). Child screens that derive from
// RQPanelNavigationDelegate hear when the menu will and did show or close. An employee build update
// is handed to the request screen when it derives from RQPanelEmployeeAppUpdatePresenting.
//
//   auto panel = RQPanelNavigationViewController::create();
//   panel->setRequestViewController(requestScreen);   // before the view loads
//   window->setRootViewController(panel);
//   panel->showAccountMenu();                          // from the request screen's menu button
//
// Opening while open or moving, closing while closed or moving, and hiding or showing the strip
// while closed or moving are refused; opening and closing say so by returning false. Main thread
// only.

#include "rider/UI/RQPanelNavigation.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class GradientLayer;
class View;
}

namespace rider {

class RQButton;
class RQPanelNavigationViewController;
class RQTitleBar;
class RQViewController;

// Posted by the host around a change of the status bar's frame (an in-call bar, say).
inline constexpr const char* kRQApplicationWillChangeStatusBarFrameNotification
    = "UIApplicationWillChangeStatusBarFrameNotification";
inline constexpr const char* kRQApplicationDidChangeStatusBarFrameNotification
    = "UIApplicationDidChangeStatusBarFrameNotification";

// The dialogs the request screen shows for an employee build update.
class RQPanelEmployeeAppUpdatePresenting {
public:
    virtual ~RQPanelEmployeeAppUpdatePresenting() = default;
    virtual void showEmployeeRedirectAppModalViewWithRedirectURL(const std::optional<platform::Url>& redirectURL) = 0;
    virtual void showEmployeeGetNewAppModalViewWithDownloadURL(const std::optional<platform::Url>& downloadURL) = 0;
    virtual void showEmployeeUpgradeAppModalViewWithNewVersionNumber(const std::optional<std::string>& newVersionNumber,
        const std::optional<std::string>& releaseNotesHTML, const std::optional<platform::Url>& downloadURL)
        = 0;
};

// What the guest's account screen tells its delegate when it is done; any result closes the menu.
class RQNoAccountViewControllerDelegate {
public:
    virtual ~RQNoAccountViewControllerDelegate() = default;
    virtual void noAccountViewControllerDidFinishWithResult(platform::ViewController& noAccountViewController, int result)
        = 0;
};

class RQPanelNavigationViewController : public platform::ViewController,
                                        public RQPanelNavigation,
                                        public RQNoAccountViewControllerDelegate {
public:
    static constexpr platform::Duration kOpenDuration = std::chrono::milliseconds(450);
    static constexpr platform::Duration kCloseDuration = std::chrono::milliseconds(400);
    static constexpr platform::Duration kForegroundDuration = std::chrono::milliseconds(200);
    // The shadow above the dropped request screen.
    static constexpr double kShadowHeight = 7;

    static std::shared_ptr<RQPanelNavigationViewController> create();
    RQPanelNavigationViewController();
    ~RQPanelNavigationViewController() override;

    // Set at the start of an opening, cleared at the start of a closing.
    bool isShowingMenu() const override { return m_showingMenu; }
    // An opening, closing or hide/show movement is running.
    bool isAnimating() const { return m_animating; }
    // The request screen is pushed fully off screen.
    bool hidingForeground() const { return m_hidingForeground; }

    // The menu screen behind; none while the menu is closed.
    const std::shared_ptr<platform::ViewController>& backgroundViewController() const { return m_backgroundViewController; }
    // Detaches the previous menu screen; the new one is added when the menu opens.
    void setBackgroundViewController(std::shared_ptr<platform::ViewController>);

    const std::shared_ptr<RQViewController>& requestViewController() const { return m_requestViewController; }
    // Detaches the previous request screen; the new one is added when the view loads (at once when
    // it has loaded already).
    void setRequestViewController(std::shared_ptr<RQViewController>);

    // The transparent button over the visible strip while the menu is open.
    const std::shared_ptr<RQButton>& closeMenuButton() const { return m_closeMenuButton; }
    // The temporary copy of the request screen's title bar while an opening or closing runs.
    const std::shared_ptr<RQTitleBar>& imitatingTitleBar() const { return m_imitatingTitleBar; }
    // The shadow layer above the request view, once the view has loaded.
    const std::shared_ptr<platform::GradientLayer>& shadowLayer() const { return m_shadowLayer; }

    // Insets of the request view against the container: all 0 while closed; top d and bottom -d
    // while open, where d leaves the 44-point strip (or the whole height while hidden). They
    // follow the state when a movement starts, so a layout pass before it does not jump ahead.
    platform::EdgeInsets requestViewInsets() const;

    // The guest's account screen or the account menu, by the rider's registration status, in a
    // navigation controller; false when refused.
    bool showAccountMenu() override;
    // A new messages drawer linked to the request screen; false when refused.
    bool showMessagesMenu() override;
    // True when a closing started.
    bool closeMenu() override;
    void hideForegroundViewControllerCompletely(bool animated) override;
    void showForegroundViewControllerPartially(bool animated) override;

    void noAccountViewControllerDidFinishWithResult(platform::ViewController&, int result) override;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // The first container among the parents of `viewController` (starting with its parent), or none.
    static std::shared_ptr<RQPanelNavigationViewController> panelViewControllerOf(const platform::ViewController&);

private:
    bool showMenu();
    void addRequestViewController();
    void finishShowingMenu();
    void finishClosingMenu();
    void setForegroundHidden(bool hidden, bool animated);
    void layoutRequestView();
    void applyRequestViewInsets();
    void makeImitatingTitleBar(double y);
    void removeImitatingTitleBar();
    void makeCloseMenuButton();
    void removeCloseMenuButton();
    void detach(const std::shared_ptr<platform::ViewController>&);
    void tellChildren(void (RQPanelNavigationDelegate::*)(RQPanelNavigationViewController&));
    void handleEmployeeAppUpdateNotification(const platform::Notification&);
    void statusBarFrameWillChange();
    void statusBarFrameDidChange();
    void setUserInteraction(bool enabled);

    bool m_showingMenu { false };
    bool m_animating { false };
    bool m_hidingForeground { false };
    // While the status bar's frame changes, the request view keeps its frame (its top margin
    // flexible while open) instead of being pinned.
    bool m_pinned { true };
    // The state the request view's insets were last applied for.
    bool m_appliedOpen { false };
    bool m_appliedHidden { false };
    std::shared_ptr<platform::ViewController> m_backgroundViewController;
    std::shared_ptr<RQViewController> m_requestViewController;
    std::shared_ptr<RQButton> m_closeMenuButton;
    std::shared_ptr<RQTitleBar> m_imitatingTitleBar;
    std::shared_ptr<platform::GradientLayer> m_shadowLayer;
    platform::ObserverToken m_employeeUpdateObserver;
    platform::ObserverToken m_statusBarWillChangeObserver;
    platform::ObserverToken m_statusBarDidChangeObserver;
};

// The panel that encloses `viewController`, for the screens inside it.
inline std::shared_ptr<RQPanelNavigationViewController> rq_panelViewController(const platform::ViewController& viewController)
{
    return RQPanelNavigationViewController::panelViewControllerOf(viewController);
}

} // namespace rider
