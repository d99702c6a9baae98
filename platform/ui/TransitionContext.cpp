#include "platform/ui/TransitionContext.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <utility>

namespace platform {

TransitionContext::TransitionContext(
    std::shared_ptr<View> container, Side from, Side to, bool animated, Handler handler)
    : m_container(std::move(container))
    , m_from(std::move(from))
    , m_to(std::move(to))
    , m_animated(animated)
    , m_handler(std::move(handler))
{
}

// A context dropped before completeTransition() leaves its transition unfinished, as an animator
// that never finishes would; the handler is released without running.
TransitionContext::~TransitionContext() = default;

std::shared_ptr<ViewController> TransitionContext::viewController(TransitionKey key) const
{
    return side(key).controller;
}

std::shared_ptr<View> TransitionContext::view(TransitionKey key) const
{
    return side(key).view;
}

Rect TransitionContext::initialFrame(const ViewController& controller) const
{
    if (m_from.controller.get() == &controller)
        return m_from.initialFrame;
    if (m_to.controller.get() == &controller)
        return m_to.initialFrame;
    return {};
}

Rect TransitionContext::finalFrame(const ViewController& controller) const
{
    if (m_from.controller.get() == &controller)
        return m_from.finalFrame;
    if (m_to.controller.get() == &controller)
        return m_to.finalFrame;
    return {};
}

void TransitionContext::completeTransition(bool didComplete)
{
    assertMainThread();
    if (m_completed)
        return;
    m_completed = true;
    m_cancelled = !didComplete;
    if (auto handler = std::exchange(m_handler, nullptr))
        handler(didComplete);
    // An animation still in flight may hold this context after the transition was finished for
    // it; letting go of the views and controllers here keeps that from holding them in a cycle.
    m_container.reset();
    m_from = {};
    m_to = {};
}

} // namespace platform
