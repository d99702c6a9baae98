#pragma once

// Manages one view and the screen it makes: loads it on first use, hears when it comes on and
// goes off the screen, contains child controllers, and presents other controllers modally over
// itself. Subclasses build their views in loadView() or viewDidLoad() and override the
// appearance callbacks, calling the base. Main thread only.
//
//   class ReceiptController : public platform::ViewController {
//       void viewDidLoad() override { ViewController::viewDidLoad(); view()->addSubview(m_total); }
//       void viewWillAppear(bool animated) override { ViewController::viewWillAppear(animated); refresh(); }
//   };
//   window->setRootViewController(std::make_shared<MapController>());
//   map->presentViewController(receipt, platform::Animated::Yes, [] { ... });
//
// Appearance: a controller is told viewWillAppear -> viewDidAppear as its view comes on a visible
// window, and viewWillDisappear -> viewDidDisappear as it goes; during a transition the will-calls
// come at its start and the did-calls at its end, the controller leaving first at each end. A
// controller whose state already matches is not told again. A parent passes its own appearance on
// to the children whose views are inside its view, after it has been told itself; a container
// that drives its children itself says so with shouldAutomaticallyForwardAppearanceMethods().
//
// Presentation covers the presenting controller's window: the presented view goes into a
// container view on top of the window, and once it is in place the presenting view leaves the
// window until the dismissal brings it back. The presenting controller is always the topmost
// ancestor of the one asked. An animated presentation or dismissal runs its completion when the
// transition has finished on the clock; one without animation does its work before returning and
// runs the completion on the next turn of the main queue, so a caller never re-enters its own code.
// A controller presented over the full screen (ModalPresentationStyle::OverFullScreen: a sheet
// over a dimmed screen) leaves the presenting view in the window, drawn under it.

#include "platform/foundation/Clock.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Responder.h"
#include "platform/ui/StatusBar.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class NavigationController;
class View;
class ViewControllerTransitioningDelegate;
class Window;

// The values of the phone platform's orientations; the application runs in portrait only.
enum class InterfaceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4
};

namespace InterfaceOrientationMask {
inline constexpr unsigned Portrait = 1U << 1;
inline constexpr unsigned PortraitUpsideDown = 1U << 2;
inline constexpr unsigned LandscapeRight = 1U << 3;
inline constexpr unsigned LandscapeLeft = 1U << 4;
inline constexpr unsigned All = Portrait | PortraitUpsideDown | LandscapeRight | LandscapeLeft;
} // namespace InterfaceOrientationMask

class ViewController : public Responder {
public:
    using Completion = std::function<void()>;
    enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

    // The built-in modal transition: the presented view slides up from the bottom edge, and back
    // down on dismissal.
    static constexpr Duration kModalTransitionDuration = std::chrono::milliseconds(400);

    ViewController();
    ~ViewController() override;

    // The view, loaded on first use: loadView(), then viewDidLoad().
    std::shared_ptr<View> view();
    std::shared_ptr<View> viewIfLoaded() const { return m_view; }
    bool isViewLoaded() const { return m_view != nullptr; }
    void loadViewIfNeeded();
    // Replaces the view (none unloads it; the next view() loads again).
    void setView(std::shared_ptr<View>);
    // Makes the view; the default is a plain view the size of the screen that follows its
    // superview's size. An override must end with setView().
    virtual void loadView();
    virtual void viewDidLoad() { }

    const std::string& title() const { return m_title; }
    virtual void setTitle(std::string);

    // Around the layout pass of the view, and in place of the view's own constraint update (the
    // default runs the view's).
    virtual void viewWillLayoutSubviews() { }
    virtual void viewDidLayoutSubviews() { }
    virtual void updateViewConstraints();

    // Appearance callbacks; overrides call the base.
    virtual void viewWillAppear(bool /*animated*/) { }
    virtual void viewDidAppear(bool /*animated*/) { }
    virtual void viewWillDisappear(bool /*animated*/) { }
    virtual void viewDidDisappear(bool /*animated*/) { }
    AppearanceState appearanceState() const { return m_appearance; }
    // For containers that drive their children's appearance: begin calls the will-callback,
    // end the did-callback of the transition begun; calls that change nothing are ignored.
    void beginAppearanceTransition(bool isAppearing, Animated);
    void endAppearanceTransition();
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }
    // True during the appearance callbacks of the transition named.
    bool isBeingPresented() const { return m_beingPresented; }
    bool isBeingDismissed() const { return m_beingDismissed; }
    bool isMovingToParentViewController() const { return m_movingToParent; }
    bool isMovingFromParentViewController() const { return m_movingFromParent; }

    // Containment. addChildViewController tells the child willMoveToParentViewController(this)
    // (leaving an earlier parent first); the container adds the child's view and then calls
    // didMoveToParentViewController(this). To remove: willMoveToParentViewController(nullptr),
    // take the view out, then removeFromParentViewController(), which tells the child
    // didMoveToParentViewController(nullptr). Overrides of the two callbacks call the base.
    std::shared_ptr<ViewController> parentViewController() const { return m_parent.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return m_children; }
    void addChildViewController(std::shared_ptr<ViewController>);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(const std::shared_ptr<ViewController>& parent);
    virtual void didMoveToParentViewController(const std::shared_ptr<ViewController>& parent);
    // The nearest navigation controller among the ancestors.
    std::shared_ptr<NavigationController> navigationController() const;

    // Modal presentation (see above). Presenting a controller that is already presented or has a
    // parent is a programmer error (std::invalid_argument); presenting from a controller whose
    // view is not in a window, or that already presents one, is refused and logged, and its
    // completion does not run. A call made while a transition of the same presentation is still
    // running first finishes that transition at once.
    virtual void presentViewController(std::shared_ptr<ViewController>, Animated, Completion = {});
    // Dismisses what this controller (or its topmost ancestor) presents, with everything that
    // presents in turn; when it presents nothing, dismisses the controller itself from its
    // presenter. Only the lowest of several presented controllers animates; the ones above it
    // leave at once. With nothing to dismiss the completion still runs, on the next turn.
    virtual void dismissViewControllerAnimated(Animated, Completion = {});
    std::shared_ptr<ViewController> presentedViewController() const;
    std::shared_ptr<ViewController> presentingViewController() const;
    // How this controller, once presented, covers its presenter: FullScreen takes the presenting
    // view off the window when the presented view is in place; OverFullScreen leaves it there, for
    // a presented view that lets the screen under it show. Read when the presentation starts.
    enum class ModalPresentationStyle { FullScreen, OverFullScreen };
    ModalPresentationStyle modalPresentationStyle() const { return m_modalPresentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_modalPresentationStyle = style; }
    // Supplies the animators of this controller's presentation and dismissal; held weakly.
    std::weak_ptr<ViewControllerTransitioningDelegate> transitioningDelegate() const
    {
        return m_transitioningDelegate;
    }
    void setTransitioningDelegate(std::weak_ptr<ViewControllerTransitioningDelegate> d)
    {
        m_transitioningDelegate = std::move(d);
    }

    // What this controller would like of the status bar; they count when the view controllers
    // decide the bar (see StatusBar).
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    virtual bool prefersStatusBarHidden() const { return false; }
    // A child whose preferences count instead of this controller's; none by default.
    virtual std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const { return nullptr; }
    virtual std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const { return nullptr; }
    void setNeedsStatusBarAppearanceUpdate();

    // Orientation: portrait only.
    virtual unsigned supportedInterfaceOrientations() const { return InterfaceOrientationMask::Portrait; }
    virtual bool shouldAutorotate() const { return false; }
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const
    {
        return o == InterfaceOrientation::Portrait;
    }
    InterfaceOrientation interfaceOrientation() const { return InterfaceOrientation::Portrait; }

    // Responder: the view's superview, else the parent.
    std::shared_ptr<Responder> nextResponder() const override;

private:
    friend class View;
    friend class Window;
    struct Presentation;

    // Called by the view as it moves between windows, and by a window whose visibility changed.
    void viewWillMoveToWindow(const std::shared_ptr<Window>&);
    void viewDidMoveToWindow();
    static void windowVisibilityDidChange(Window&);
    // Whether the view's moves between windows decide this controller's appearance.
    bool appearsWithItsWindow() const;
    void forwardAppearanceEnd(Animated);

    std::shared_ptr<ViewController> presentationRoot() const;
    void finishPresentation(bool completed, Animated);
    void dismissPresented(Animated, Completion);
    void finishDismissal(bool completed, Animated);
    // Finishes a transition of this controller's presentation that is still running.
    void finishRunningTransition();
    // Takes everything this controller presents off the screen at once, without animation.
    void dismissPresentedAtOnce();

    std::shared_ptr<View> m_view;
    std::string m_title;
    std::weak_ptr<ViewController> m_parent;
    std::vector<std::shared_ptr<ViewController>> m_children;
    std::weak_ptr<ViewControllerTransitioningDelegate> m_transitioningDelegate;

    AppearanceState m_appearance { AppearanceState::Disappeared };
    Animated m_appearanceAnimated { Animated::No };
    // Set when a move between windows began the appearance transition, so that the move ends it.
    bool m_appearanceBegunByWindow { false };
    bool m_beingPresented { false };
    bool m_beingDismissed { false };
    bool m_movingToParent { false };
    bool m_movingFromParent { false };
    // Set on the presenting controller while one of its presentations is in transition.
    bool m_presentingInTransition { false };

    // What this controller presents (it is the presentation's owner); the presented controller
    // points back weakly.
    std::unique_ptr<Presentation> m_presentation;
    ModalPresentationStyle m_modalPresentationStyle { ModalPresentationStyle::FullScreen };
    std::weak_ptr<ViewController> m_presenting;
};

} // namespace platform
