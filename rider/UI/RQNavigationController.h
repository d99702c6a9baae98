#pragma once

// The stack container of the rider's multi-screen flows. Pushes and pops slide horizontally; one
// shared background picture lies behind the kit's screens (background schema 0; schema 1 shows
// none); and a kit screen pushed over a screen that is not one (an account menu at the root of
// its stack) slides in over it by hand, 0.3 seconds whatever the animated flag says, ignoring
// touches for its first 0.15 seconds and hearing viewDidSlideIn once in place. Popping back to
// such a screen slides the kit screen out the same way. Main thread only.
//
//   auto flow = RQNavigationController::create(accountMenu, RQNavigationController::kBackgroundPicture);
//   flow->pushViewController(profile, platform::Animated::Yes);

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewControllerTransitioning.h"

#include <memory>
#include <vector>

namespace platform {
class ImageView;
}

namespace rider {

class RQNavigationController : public platform::NavigationController, public platform::NavigationControllerDelegate {
public:
    static constexpr int kBackgroundPicture = 0;
    static constexpr int kBackgroundNone = 1;
    static constexpr platform::Duration kHandOverDuration = std::chrono::milliseconds(300);
    static constexpr platform::Duration kTouchesIgnoredAfterHandOver = std::chrono::milliseconds(150);
    static constexpr platform::Duration kBackgroundDelayAfterPush = std::chrono::milliseconds(700);

    static std::shared_ptr<RQNavigationController> create(
        std::shared_ptr<platform::ViewController> root, int backgroundSchema);
    explicit RQNavigationController(int backgroundSchema);

    int backgroundSchema() const { return m_backgroundSchema; }
    // The shared background picture while it is installed.
    const std::shared_ptr<platform::ImageView>& backgroundImageView() const { return m_backgroundImageView; }
    // Views move below the status bar only on systems whose bars overlap the content; kept for
    // the screens that set it.
    bool dontAdjustForStatusBar() const { return m_dontAdjustForStatusBar; }
    void setDontAdjustForStatusBar(bool d) { m_dontAdjustForStatusBar = d; }

    void pushViewController(std::shared_ptr<platform::ViewController>, platform::Animated) override;
    std::shared_ptr<platform::ViewController> popViewControllerAnimated(platform::Animated) override;
    std::vector<std::shared_ptr<platform::ViewController>> popToRootViewControllerAnimated(platform::Animated) override;

    // The slide for pushes and pops; none for any other operation.
    std::shared_ptr<platform::ViewControllerAnimatedTransitioning> navigationControllerAnimationControllerForOperation(
        platform::NavigationController&, platform::NavigationOperation,
        const std::shared_ptr<platform::ViewController>& from,
        const std::shared_ptr<platform::ViewController>& to) override;

    // The shared background picture: "bg_profile".
    static std::shared_ptr<platform::ImageView> makeBackgroundImageView(const platform::Rect& frame);

private:
    void addBackgroundImageView();
    void removeBackgroundImageView();

    int m_backgroundSchema;
    std::shared_ptr<platform::ImageView> m_backgroundImageView;
    bool m_dontAdjustForStatusBar { false };
};

// The horizontal slide of a push (the new screen comes in from the right) or a pop (from the left).
class RQNavigationControllerSlideTransition final : public platform::ViewControllerAnimatedTransitioning {
public:
    static constexpr platform::Duration kDuration = std::chrono::milliseconds(300);

    explicit RQNavigationControllerSlideTransition(platform::NavigationOperation operation)
        : m_operation(operation)
    {
    }
    platform::NavigationOperation operation() const { return m_operation; }
    void setOperation(platform::NavigationOperation o) { m_operation = o; }

    platform::Duration transitionDuration(const platform::ViewControllerContextTransitioning*) const override
    {
        return kDuration;
    }
    void animateTransition(const std::shared_ptr<platform::ViewControllerContextTransitioning>&) override;

private:
    platform::NavigationOperation m_operation;
};

// A presented screen slides up from the bottom edge; on dismissal the presenting screen gets back
// the frame it chose (the container's bounds when none is set), so a view that the open side menu
// had moved returns there.
class RQFramePreservingModalAnimationController final : public platform::ViewControllerAnimatedTransitioning {
public:
    static constexpr platform::Duration kDuration = std::chrono::milliseconds(400);

    bool isDismiss() const { return m_dismiss; }
    void setDismiss(bool d) { m_dismiss = d; }
    const std::optional<platform::Rect>& frameToPreserve() const { return m_frameToPreserve; }
    void setFrameToPreserve(std::optional<platform::Rect> f) { m_frameToPreserve = f; }

    platform::Duration transitionDuration(const platform::ViewControllerContextTransitioning*) const override
    {
        return kDuration;
    }
    void animateTransition(const std::shared_ptr<platform::ViewControllerContextTransitioning>&) override;

private:
    bool m_dismiss { false };
    std::optional<platform::Rect> m_frameToPreserve;
};

// Made once by the presenting screen, which sets the frame and makes it the presented screen's
// transitioning delegate before each presentation; each transition gets a new animator.
class RQFramePreservingModalTransitioningDelegate final : public platform::ViewControllerTransitioningDelegate {
public:
    const std::optional<platform::Rect>& frameToPreserve() const { return m_frameToPreserve; }
    void setFrameToPreserve(std::optional<platform::Rect> f) { m_frameToPreserve = f; }

    std::shared_ptr<platform::ViewControllerAnimatedTransitioning> animationControllerForPresentedController(
        const std::shared_ptr<platform::ViewController>& presented,
        const std::shared_ptr<platform::ViewController>& presenting,
        const std::shared_ptr<platform::ViewController>& source) override;
    std::shared_ptr<platform::ViewControllerAnimatedTransitioning> animationControllerForDismissedController(
        const std::shared_ptr<platform::ViewController>& dismissed) override;

private:
    // None stands for the null rectangle.
    std::optional<platform::Rect> m_frameToPreserve;
};

} // namespace rider
