#pragma once

// A stack of view controllers of which the top one is on screen: push slides a new one in, pop
// slides it back out. The controllers on the stack are its children. The stack changes at once
// (viewControllers() and topViewController() answer the new stack before any animation ends);
// the views follow with a transition, and a change made while one runs is shown when it ends.
// A delegate hears which controller is shown and may supply the animator of a push or a pop.
// Main thread only.
//
//   auto navigation = platform::NavigationController::create(accountMenu);
//   window->setRootViewController(navigation);
//   navigation->pushViewController(profile, platform::Animated::Yes);
//   navigation->popViewControllerAnimated(platform::Animated::Yes);
//
// Appearance: the controller leaving hears viewWillDisappear and the one arriving
// viewWillAppear as the transition starts; at its end the leaving one hears viewDidDisappear,
// then the arriving one viewDidAppear. Only while the navigation controller itself is on screen.

#include "platform/ui/ViewController.h"

#include <chrono>
#include <memory>
#include <vector>

namespace platform {

class NavigationBar;
class NavigationController;
class TransitionContext;
class View;
class ViewControllerAnimatedTransitioning;

enum class NavigationOperation { None = 0, Push = 1, Pop = 2 };

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;

    virtual void navigationControllerWillShowViewController(
        NavigationController&, const std::shared_ptr<ViewController>&, bool /*animated*/)
    {
    }
    virtual void navigationControllerDidShowViewController(
        NavigationController&, const std::shared_ptr<ViewController>&, bool /*animated*/)
    {
    }
    // The animator of an animated push or pop; none for the built-in slide.
    virtual std::shared_ptr<ViewControllerAnimatedTransitioning>
    navigationControllerAnimationControllerForOperation(NavigationController&, NavigationOperation,
        const std::shared_ptr<ViewController>& /*from*/, const std::shared_ptr<ViewController>& /*to*/)
    {
        return nullptr;
    }
};

class NavigationController : public ViewController {
public:
    // The built-in slide of a push or a pop.
    static constexpr Duration kTransitionDuration = std::chrono::milliseconds(350);

    // A navigation controller with `root` (if any) as its only controller.
    static std::shared_ptr<NavigationController> create(std::shared_ptr<ViewController> root = nullptr);
    NavigationController();
    ~NavigationController() override;

    // Bottom to top.
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
    // Replaces the stack; animated as a push when the new top is new to the stack, as a pop
    // otherwise. A controller twice in the list, or a navigation controller in it, is a
    // programmer error (std::invalid_argument).
    virtual void setViewControllers(std::vector<std::shared_ptr<ViewController>>, Animated = Animated::No);
    std::shared_ptr<ViewController> topViewController() const;
    // What the user sees: the top controller, or what the navigation controller presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    // Pushing a controller already on the stack, or a navigation controller, is a programmer
    // error (std::invalid_argument).
    virtual void pushViewController(std::shared_ptr<ViewController>, Animated);
    // The popped controller; none (and nothing happens) at the root.
    virtual std::shared_ptr<ViewController> popViewControllerAnimated(Animated);
    // The popped controllers, bottom to top.
    virtual std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(Animated);
    // Popping to a controller not on the stack is a programmer error (std::invalid_argument).
    virtual std::vector<std::shared_ptr<ViewController>> popToViewController(
        const std::shared_ptr<ViewController>&, Animated);

    bool isNavigationBarHidden() const { return m_navigationBarHidden; }
    void setNavigationBarHidden(bool, Animated = Animated::No);
    std::shared_ptr<NavigationBar> navigationBar();

    std::weak_ptr<NavigationControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> d) { m_delegate = std::move(d); }

    // Whether a push or pop is being animated.
    bool isInTransition() const { return m_transition != nullptr; }

    // ViewController
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // It tells the controller on screen itself, and no other child.
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }
    std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const override;
    std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const override;

private:
    struct Transition;

    // Stack bookkeeping: a controller joins as a child at once and hears didMoveToParent once the
    // transition that follows has ended; one that leaves hears willMoveToParent(nullptr) at once
    // and leaves the children then.
    void adopt(const std::shared_ptr<ViewController>&);
    void release(const std::shared_ptr<ViewController>&);
    void settleContainment();
    bool contains(const ViewController&) const;
    void replaceStack(std::vector<std::shared_ptr<ViewController>>);

    // Brings the view on screen in line with the stack's top.
    void showTop(Animated);
    void startTransition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to,
        NavigationOperation, Animated);
    void finishTransition(bool completed);
    void updateNavigationBar();
    Rect contentFrame() const;

    std::vector<std::shared_ptr<ViewController>> m_stack;
    // The controller whose view is in the content view.
    std::shared_ptr<ViewController> m_shown;
    std::vector<std::shared_ptr<ViewController>> m_pendingAdded;
    std::vector<std::shared_ptr<ViewController>> m_pendingRemoved;
    std::unique_ptr<Transition> m_transition;
    std::weak_ptr<NavigationControllerDelegate> m_delegate;
    // Holds the shown controller's view; the transitions happen in it.
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<NavigationBar> m_navigationBar;
    bool m_navigationBarHidden { false };
};

} // namespace platform
