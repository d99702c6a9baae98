#pragma once

// A small event-driven state machine. The owner picks integer states, names events with texts
// and lists the transitions; an event takes the first listed transition that leaves the current
// state on it, moves to its state, runs its action on its target and then tells the delegate.
// Main thread only; it takes no lock.
//
//   auto machine = RQStateMachine::create(kIdle);
//   machine->addTransition(kIdle, kSearching, "search", this, &Screen::startSearch);
//   machine->addTransition(kSearching, kIdle, "cancel", nullptr, nullptr);
//   machine->setDelegate(weakAs<RQStateMachineDelegate>());
//   machine->dispatchEvent("search");   // kSearching, then startSearch(), then the delegate.
//
// An event dispatched from an action or from the delegate is handled at once, against the state
// as it then is; the outer transition finishes afterwards (its delegate call comes last and still
// names the outer transition's states).

#include "platform/foundation/Object.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace rider {

class RQStateMachine;

// A transition's target and action: the action runs on the target while the target lives, with
// nothing passed in. Immutable once made.
class RQStateMachineTransition final : public platform::Object {
public:
    using Action = std::function<void(platform::Object& target)>;

    // A transition that holds `target` weakly. No event means it never matches; no target or no
    // action means taking it runs nothing.
    static std::shared_ptr<RQStateMachineTransition> transitionWithFromState(std::int32_t fromState,
        std::int32_t toState, std::optional<std::string> event,
        const std::shared_ptr<platform::Object>& target, Action action);
    // The same with an owner and its handler: a member function taking nothing, or a callable
    // taking the owner. The owner is held weakly.
    template <class Owner, class Handler>
    requires std::invocable<Handler&, Owner&>
    static std::shared_ptr<RQStateMachineTransition> transitionWithFromState(std::int32_t fromState,
        std::int32_t toState, std::optional<std::string> event, Owner* owner, Handler handler)
    {
        return transitionWithFromState(
            fromState, toState, std::move(event), owned(owner), action<Owner>(std::move(handler)));
    }

    RQStateMachineTransition(std::int32_t fromState, std::int32_t toState, std::optional<std::string> event,
        std::weak_ptr<platform::Object> target, Action);

    std::int32_t fromState() const { return m_fromState; }
    std::int32_t toState() const { return m_toState; }
    const std::optional<std::string>& event() const { return m_event; }
    // None when there was none or it is gone.
    std::shared_ptr<platform::Object> target() const { return m_target.lock(); }
    const Action& action() const { return m_action; }

    // Whether `event` taken in `state` takes this transition.
    bool matches(std::int32_t state, std::string_view event) const;

private:
    template <class Owner> static std::shared_ptr<platform::Object> owned(Owner* owner)
    {
        return owner ? owner->shared_from_this() : nullptr;
    }
    template <class Owner, class Handler> static Action action(Handler handler)
    {
        if constexpr (std::is_pointer_v<Handler> || std::is_member_pointer_v<Handler>) {
            if (!handler)
                return nullptr;
        }
        return [handler = std::move(handler)](
                   platform::Object& target) { std::invoke(handler, static_cast<Owner&>(target)); };
    }

    std::int32_t m_fromState;
    std::int32_t m_toState;
    std::optional<std::string> m_event;
    std::weak_ptr<platform::Object> m_target;
    Action m_action;
};

// Told of every transition taken, after its action ran. Held weakly by the machine.
class RQStateMachineDelegate {
public:
    virtual ~RQStateMachineDelegate() = default;

    virtual void stateMachine(RQStateMachine&, std::int32_t /*fromState*/, std::int32_t /*toState*/) { }
};

class RQStateMachine final : public platform::Object {
public:
    static std::shared_ptr<RQStateMachine> create(std::int32_t state = 0);
    explicit RQStateMachine(std::int32_t state = 0);

    // Read and set directly: setting runs no action and tells no delegate.
    std::int32_t currentState() const { return m_currentState; }
    void setCurrentState(std::int32_t state) { m_currentState = state; }
    std::shared_ptr<RQStateMachineDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQStateMachineDelegate> delegate) { m_delegate = std::move(delegate); }

    // Appends a transition; every one is accepted, duplicates and self-transitions included.
    void addTransition(std::int32_t fromState, std::int32_t toState, std::optional<std::string> event,
        const std::shared_ptr<platform::Object>& target, RQStateMachineTransition::Action action);
    template <class Owner, class Handler>
    requires std::invocable<Handler&, Owner&>
    void addTransition(std::int32_t fromState, std::int32_t toState, std::optional<std::string> event,
        Owner* owner, Handler handler)
    {
        m_transitions.push_back(RQStateMachineTransition::transitionWithFromState(
            fromState, toState, std::move(event), owner, std::move(handler)));
    }
    const std::vector<std::shared_ptr<RQStateMachineTransition>>& transitions() const
    {
        return m_transitions;
    }

    // Takes the first transition, in the order they were added, that leaves the current state on
    // `event`; does nothing at all when none does.
    void dispatchEvent(std::string_view event);

private:
    std::vector<std::shared_ptr<RQStateMachineTransition>> m_transitions;
    std::int32_t m_currentState;
    std::weak_ptr<RQStateMachineDelegate> m_delegate;
};

} // namespace rider
