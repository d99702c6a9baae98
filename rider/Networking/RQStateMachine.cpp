/*
 * Keeps transitions in a list and, for each event, scans it for the first one that fits the
 * current state. Taking it changes the state, runs the action and then tells the delegate. Targets
 * and the delegate are held weakly and locked only when they are needed.
 */
#include "rider/Networking/RQStateMachine.h"

namespace rider {

std::shared_ptr<RQStateMachineTransition> RQStateMachineTransition::transitionWithFromState(
    std::int32_t fromState, std::int32_t toState, std::optional<std::string> event,
    const std::shared_ptr<platform::Object>& target, Action action)
{
    return std::make_shared<RQStateMachineTransition>(
        fromState, toState, std::move(event), target, std::move(action));
}

RQStateMachineTransition::RQStateMachineTransition(std::int32_t fromState, std::int32_t toState,
    std::optional<std::string> event, std::weak_ptr<platform::Object> target, Action action)
    : m_fromState(fromState)
    , m_toState(toState)
    , m_event(std::move(event))
    , m_target(std::move(target))
    , m_action(std::move(action))
{
}

bool RQStateMachineTransition::matches(std::int32_t state, std::string_view event) const
{
    // Without an event the first test fails, so even an empty event text cannot match.
    return m_event && *m_event == event && m_fromState == state;
}

std::shared_ptr<RQStateMachine> RQStateMachine::create(std::int32_t state)
{
    return std::make_shared<RQStateMachine>(state);
}

RQStateMachine::RQStateMachine(std::int32_t state)
    : m_currentState(state)
{
}

void RQStateMachine::addTransition(std::int32_t fromState, std::int32_t toState,
    std::optional<std::string> event, const std::shared_ptr<platform::Object>& target,
    RQStateMachineTransition::Action action)
{
    m_transitions.push_back(RQStateMachineTransition::transitionWithFromState(
        fromState, toState, std::move(event), target, std::move(action)));
}

void RQStateMachine::dispatchEvent(std::string_view event)
{
    std::shared_ptr<RQStateMachineTransition> taken;
    for (const auto& transition : m_transitions) {
        if (transition->matches(m_currentState, event)) {
            // Copies the pointer because an action that adds transitions may reallocate the list.
            taken = transition;
            break;
        }
    }
    if (!taken)
        return;

    // The action or the delegate may add transitions, dispatch again or let the owner drop the
    // machine; hold what the rest of this transition still needs.
    auto protector = weak_from_this().lock();
    // Set before the action runs, so a nested event starts from the new state. With 0 to 1 on
    // "search" and 1 to 0 on "cancel", a search action that dispatches "cancel" ends in 0.
    m_currentState = taken->toState();
    if (auto target = taken->target(); target && taken->action())
        taken->action()(*target);
    // Locked after the action, so a delegate the action has just set is the one told.
    if (auto delegate = m_delegate.lock())
        delegate->stateMachine(*this, taken->fromState(), taken->toState());
}

} // namespace rider
