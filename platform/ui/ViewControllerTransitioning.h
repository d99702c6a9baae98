#pragma once

// The protocols of custom transitions between view controllers. A transitioning delegate hands
// out an animator for a presentation or a dismissal (a navigation controller's delegate does the
// same for a push or a pop); the animator moves the views inside the context's container view
// and calls completeTransition() exactly once when it is done. Main thread only.
//
//   class SlideUp final : public platform::ViewControllerAnimatedTransitioning {
//       platform::Duration transitionDuration(const platform::ViewControllerContextTransitioning*) const
//       override
//       {
//           return 400ms;
//       }
//       void animateTransition(const std::shared_ptr<platform::ViewControllerContextTransitioning>& context)
//       override
//       {
//           auto to = context->view(platform::TransitionKey::To);
//           auto container = context->containerView();
//           to->setFrame(container->bounds().offsetBy(0, container->bounds().height()));
//           container->addSubview(to);
//           platform::Animation::animate(transitionDuration(context.get()),
//               [&] { to->setFrame(container->bounds()); },
//               [context](bool) { context->completeTransition(true); });
//       }
//   };

#include "platform/foundation/Clock.h"
#include "platform/graphics/Geometry.h"

#include <memory>

namespace platform {

class View;
class ViewController;

// The two sides of a transition: the controller leaving the screen and the one arriving.
enum class TransitionKey { From, To };

// What an animator is given: where to animate, what moves, and how to say it has finished.
class ViewControllerContextTransitioning {
public:
    virtual ~ViewControllerContextTransitioning() = default;

    // The view the transition happens in; the arriving view is to be added to it.
    virtual std::shared_ptr<View> containerView() const = 0;
    virtual std::shared_ptr<ViewController> viewController(TransitionKey) const = 0;
    // The view of that controller which the animator is to move; none when the animator should
    // leave it where it is.
    virtual std::shared_ptr<View> view(TransitionKey) const = 0;
    // Frames in the container's space; an empty rectangle when the controller is not placed there
    // at that end.
    virtual Rect initialFrame(const ViewController&) const = 0;
    virtual Rect finalFrame(const ViewController&) const = 0;
    virtual bool isAnimated() const = 0;
    // Always false: no transition here follows a finger.
    virtual bool isInteractive() const { return false; }
    // Whether completeTransition(false) was called.
    virtual bool transitionWasCancelled() const = 0;
    // Ends the transition: true when the arriving controller is now on screen, false to go back
    // to where it started. Later calls are ignored.
    virtual void completeTransition(bool didComplete) = 0;
};

class ViewControllerAnimatedTransitioning {
public:
    virtual ~ViewControllerAnimatedTransitioning() = default;

    virtual Duration transitionDuration(const ViewControllerContextTransitioning*) const = 0;
    // Runs the animation, which must end with context->completeTransition().
    virtual void animateTransition(const std::shared_ptr<ViewControllerContextTransitioning>&) = 0;
    // After the transition has ended and the views are in their final places.
    virtual void animationEnded(bool /*transitionCompleted*/) { }
};

// Held weakly by the presented controller: whoever sets it keeps it alive.
class ViewControllerTransitioningDelegate {
public:
    virtual ~ViewControllerTransitioningDelegate() = default;

    // Animators for the presentation of `presented` by `presenting` (asked of `source`, the
    // controller presentViewController was called on), and for its dismissal; none for the
    // built-in transition.
    virtual std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForPresentedController(
        const std::shared_ptr<ViewController>& /*presented*/,
        const std::shared_ptr<ViewController>& /*presenting*/,
        const std::shared_ptr<ViewController>& /*source*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForDismissedController(
        const std::shared_ptr<ViewController>& /*dismissed*/)
    {
        return nullptr;
    }
};

} // namespace platform
