#pragma once

// The context the presentation and navigation code hand to an animator: the container, the two
// controllers with their views and frames, and the handler that finishes the transition. The
// handler runs once, on the first completeTransition(); the context holds what it needs alive
// until then, and lets go of it afterwards (its views and controllers then read as none).
// Main thread only.

#include "platform/ui/ViewControllerTransitioning.h"

#include <functional>
#include <memory>

namespace platform {

class TransitionContext final : public ViewControllerContextTransitioning {
public:
    struct Side {
        std::shared_ptr<ViewController> controller;
        // The view the animator moves (none when it stays where it is).
        std::shared_ptr<View> view;
        Rect initialFrame;
        Rect finalFrame;
    };
    using Handler = std::function<void(bool didComplete)>;

    TransitionContext(std::shared_ptr<View> container, Side from, Side to, bool animated, Handler);
    ~TransitionContext() override;

    bool hasCompleted() const { return m_completed; }

    // ViewControllerContextTransitioning
    std::shared_ptr<View> containerView() const override { return m_container; }
    std::shared_ptr<ViewController> viewController(TransitionKey) const override;
    std::shared_ptr<View> view(TransitionKey) const override;
    Rect initialFrame(const ViewController&) const override;
    Rect finalFrame(const ViewController&) const override;
    bool isAnimated() const override { return m_animated; }
    bool transitionWasCancelled() const override { return m_cancelled; }
    void completeTransition(bool didComplete) override;

private:
    const Side& side(TransitionKey key) const { return key == TransitionKey::From ? m_from : m_to; }

    std::shared_ptr<View> m_container;
    Side m_from;
    Side m_to;
    bool m_animated;
    bool m_cancelled { false };
    bool m_completed { false };
    Handler m_handler;
};

} // namespace platform
