/*
 * Swaps the one child screen of a container and keeps the parent-child steps in order around the
 * swap. The two short forms of setRootViewController fill in defaults and end in the long one,
 * which is virtual, so a subclass overriding it takes part in each swap. There the delegate hears
 * of the change first, the new root is recorded, and the views are exchanged at once or inside a
 * transition whose completion finishes the remaining steps.
 */
#include "rider/App/RQRootContainerViewController.h"

#include "platform/ui/View.h"
#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/ViewAdditions.h"

namespace rider {

bool RQRootContainerViewController::setRootViewController(const std::shared_ptr<platform::ViewController>& screen)
{
    return setRootViewController(screen, false, platform::Duration::zero(), {}, {}, {}, {});
}

bool RQRootContainerViewController::setRootViewController(
    const std::shared_ptr<platform::ViewController>& screen, bool animated, Completion completion)
{
    platform::AnimationOptions options;
    options.transition = platform::ViewTransition::CrossDissolve;
    return setRootViewController(screen, animated, defaultAnimationSpeed(), options, {}, {}, std::move(completion));
}

void RQRootContainerViewController::pinToEdges(const std::shared_ptr<platform::View>& child)
{
    rq_installConstraints(rq_constraintsWithVisualFormats({ "H:|[child]|", "V:|[child]|" }, 0, {}, { { "child", child } }));
}

bool RQRootContainerViewController::setRootViewController(const std::shared_ptr<platform::ViewController>& screen,
    bool animate, platform::Duration duration, const platform::AnimationOptions& options, const Block& setup,
    const Block& animations, Completion completion)
{
    platform::assertMainThread();
    if (screen == m_rootViewController)
        return false;

    auto container = std::static_pointer_cast<RQRootContainerViewController>(shared_from_this());
    auto old = m_rootViewController;
    const auto containerView = view();
    // The new view starts at the old one's frame, so a dissolve does not begin from another place
    // or size. The first screen starts with an empty frame and gets its size from the edge
    // constraints.
    screen->view()->setFrame(old ? old->view()->frame() : platform::Rect {});

    if (auto delegate = m_delegate.lock())
        delegate->rootContainerViewControllerWillChangeRootViewController(*this, screen);

    if (old)
        old->willMoveToParentViewController(nullptr);
    addChildViewController(screen);
    // Recorded before the blocks run: setup, animations and completion already get the new screen
    // from rootViewController(), while the will-change call above still got the old one.
    m_rootViewController = screen;

    if (animate && old) {
        if (setup)
            setup();
        auto newView = screen->view();
        auto oldView = old->view();
        platform::Animation::transition(*containerView, duration, options,
            [&] {
                containerView->addSubview(newView);
                if (animations)
                    animations();
                oldView->removeFromSuperview();
            },
            [container, screen, old, newView, completion = std::move(completion)](bool finished) {
                // A root change made while this one dissolved has already taken the view away.
                if (newView->superview() == container->view())
                    container->pinToEdges(newView);
                // The old screen leaves its parent only after its view is out, which completes the
                // willMoveToParentViewController(nullptr) sent before the transition. The captured
                // container keeps this object alive until then.
                old->removeFromParentViewController();
                screen->didMoveToParentViewController(container);
                if (completion)
                    completion(finished);
            });
        return true;
    }

    if (setup)
        setup();
    containerView->addSubview(screen->view());
    if (animations)
        animations();
    if (old)
        old->view()->removeFromSuperview();
    pinToEdges(screen->view());
    if (old)
        old->removeFromParentViewController();
    screen->didMoveToParentViewController(container);
    if (auto delegate = m_delegate.lock())
        delegate->rootContainerViewControllerDidChangeRootViewController(*this, screen);
    if (completion)
        completion(true);
    return true;
}

} // namespace rider
