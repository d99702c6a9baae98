/*
 * Routes touches and target-less actions along the links that nextResponder() gives. Touches climb
 * by recursion: each default handler calls the same method one responder up, until a link is null.
 * Actions climb in a loop that asks each responder in turn and, unlike touches, falls back to the
 * application responder, which sits outside the links in a shared slot.
 */
#include "platform/ui/Responder.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// The end of every responder chain; a shared instance, so that each test starts without one.
struct ApplicationResponderSlot {
    std::weak_ptr<Responder> responder;
};

} // namespace

Responder::~Responder() = default;

void Responder::touchesBegan(const TouchSet& touches, const Event& event)
{
    // An override that does not call this default keeps the touches from going further up.
    if (auto next = nextResponder())
        next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const TouchSet& touches, const Event& event)
{
    if (auto next = nextResponder())
        next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (auto next = nextResponder())
        next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const TouchSet& touches, const Event& event)
{
    if (auto next = nextResponder())
        next->touchesCancelled(touches, event);
}

std::shared_ptr<Responder> Responder::targetForAction(std::string_view action, const std::shared_ptr<Object>& sender)
{
    for (auto responder = sharedAs<Responder>(); responder; responder = responder->nextResponder()) {
        if (responder->canPerformAction(action, sender))
            return responder;
    }
    if (auto application = applicationResponder(); application && application->canPerformAction(action, sender))
        return application;
    return nullptr;
}

bool Responder::sendActionToFirstResponder(std::string_view action, const std::shared_ptr<Object>& sender)
{
    assertMainThread();
    std::shared_ptr<Responder> start;
    if (auto window = Window::keyWindow()) {
        start = window->firstResponder();
        if (!start)
            start = window;
    }
    auto target = start ? start->targetForAction(action, sender) : applicationResponder();
    // With no key window the application responder has not been asked yet. A target found through
    // the chain is asked a second time here, so an answer that changes between the two calls drops
    // the action.
    if (!target || !target->canPerformAction(action, sender))
        return false;
    target->performAction(action, sender);
    return true;
}

void Responder::setApplicationResponder(std::weak_ptr<Responder> responder)
{
    SharedInstances::get<ApplicationResponderSlot>()->responder = std::move(responder);
}

std::shared_ptr<Responder> Responder::applicationResponder()
{
    auto slot = SharedInstances::existing<ApplicationResponderSlot>();
    // Null until a responder is set, and again once it is destroyed, since the slot does not own
    // it.
    return slot ? slot->responder.lock() : nullptr;
}

} // namespace platform
