/*
 * Runs the state machine that turns touches into gestures and settles which recogniser wins when
 * several track the same touches. Touches come in through handleTouches(), which tracks them and
 * calls the phase hooks; a subclass answers with setState(), which may refuse, postpone or pass
 * the request to applyState(). That stores the state, fails rivals, tells dependents and runs the
 * actions. eventDidEnd() must follow a delivered event, since it drops lifted touches and lets a
 * finished recogniser return to Possible. Recognisers call each other synchronously, so state is
 * stored before others are told.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace platform {

namespace {

bool isActiveState(GestureRecognizerState s)
{
    return s == GestureRecognizerState::Began || s == GestureRecognizerState::Changed;
}

bool isFinalState(GestureRecognizerState s)
{
    // Ended also covers Recognized, which has the same enumerator value.
    return s == GestureRecognizerState::Ended || s == GestureRecognizerState::Cancelled
        || s == GestureRecognizerState::Failed;
}

} // namespace

GestureRecognizer::GestureRecognizer() = default;

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (!enabled && m_engaged) {
        // The actions run by setState() may drop the last outside reference, and members are still
        // used after it.
        auto protector = shared_from_this();
        setState(isActiveState(m_state) ? State::Cancelled : State::Failed);
        m_touches.clear();
        performReset();
    }
}

void GestureRecognizer::addTarget(const std::shared_ptr<Object>& owner, Action action)
{
    // hasOwner is stored because an expired owner and one never given both lock to null;
    // sendActions() skips the first and runs the second.
    if (action)
        m_targets.push_back({ owner, owner != nullptr, std::move(action) });
}

void GestureRecognizer::removeTarget(const Object* owner)
{
    std::erase_if(
        m_targets, [&](const Target& t) { return !owner || (t.hasOwner && t.owner.lock().get() == owner); });
}

void GestureRecognizer::requireToFail(const std::shared_ptr<GestureRecognizer>& other)
{
    if (!other || other.get() == this)
        return;
    // Both links are weak, so neither recogniser keeps the other alive.
    m_required.push_back(other);
    other->m_dependents.push_back(weakAs<GestureRecognizer>());
}

std::size_t GestureRecognizer::activeTouchCount() const
{
    return static_cast<std::size_t>(
        std::count_if(m_touches.begin(), m_touches.end(), [](auto& t) { return t->isActive(); }));
}

// Tries the active touches, then all tracked ones, then the last stored location, so there is an
// answer after the fingers lift. Active touches at (10, 20) and (30, 40) sum to (40, 60) and give
// (20, 30).
Point GestureRecognizer::centroidInWindow() const
{
    Point sum;
    int count = 0;
    for (auto& touch : m_touches) {
        if (touch->isActive()) {
            sum = sum + touch->locationInWindow();
            ++count;
        }
    }
    if (count == 0) {
        for (auto& touch : m_touches) {
            sum = sum + touch->locationInWindow();
            ++count;
        }
    }
    if (count == 0)
        return m_lastLocation;
    return sum * (1.0 / count);
}

Point GestureRecognizer::locationInView(const View* view) const
{
    Point p = centroidInWindow();
    if (!view)
        return p;
    auto window = m_window.lock();
    return view->convertPointFrom(p, window.get());
}

std::size_t GestureRecognizer::numberOfTouches() const
{
    return activeTouchCount();
}

// The index counts active touches in tracking order, so it shifts when an earlier one lifts. With
// the first of three touches ended, index 0 is the second; an index past the end gives the
// centroid.
Point GestureRecognizer::locationOfTouch(std::size_t index, const View* view) const
{
    std::size_t i = 0;
    for (auto& touch : m_touches) {
        if (!touch->isActive())
            continue;
        if (i++ == index)
            return touch->locationInView(view);
    }
    return locationInView(view);
}

void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&)
{
    setState(isActiveState(m_state) ? State::Cancelled : State::Failed);
}

// MARK: Delivery

void GestureRecognizer::attachToView(const std::shared_ptr<View>& view)
{
    m_view = view;
}

void GestureRecognizer::detachFromView(bool notify)
{
    if (m_engaged) {
        auto protector = shared_from_this();
        // Without notify the state is dropped unannounced: neither actions nor dependents hear of
        // it.
        if (notify)
            setState(isActiveState(m_state) ? State::Cancelled : State::Failed);
        m_touches.clear();
        performReset();
    }
    m_view.reset();
}

void GestureRecognizer::handleTouches(const Event& event)
{
    auto protector = shared_from_this();
    TouchSet began, moved, ended, cancelled;
    for (auto& touch : event.touchesForGestureRecognizer(*this)) {
        switch (touch->phase()) {
        case TouchPhase::Began:
            began.push_back(touch);
            break;
        case TouchPhase::Moved:
            moved.push_back(touch);
            break;
        case TouchPhase::Ended:
            ended.push_back(touch);
            break;
        case TouchPhase::Cancelled:
            cancelled.push_back(touch);
            break;
        case TouchPhase::Stationary:
            break;
        }
    }
    if (!m_enabled)
        return;
    // Once its gesture is over, a recogniser waits for its touches to lift and takes no new ones.
    bool listening = m_state == State::Possible || isActiveState(m_state);
    if (!began.empty()) {
        if (!listening)
            return;
        // Stays set after the touches lift while the state is Possible, so a gesture still
        // undecided between touches keeps holding back those that require it to fail.
        m_engaged = true;
        for (auto& touch : began) {
            m_touches.push_back(touch);
            m_window = touch->window();
        }
        m_lastLocation = centroidInWindow();
        touchesBegan(began, event);
    }
    m_lastLocation = centroidInWindow();
    // The state is tested again before each phase because the preceding hook may have ended the
    // gesture.
    if (!moved.empty() && (m_state == State::Possible || isActiveState(m_state)))
        touchesMoved(moved, event);
    if (!ended.empty() && (m_state == State::Possible || isActiveState(m_state)))
        touchesEnded(ended, event);
    if (!cancelled.empty() && (m_state == State::Possible || isActiveState(m_state)))
        touchesCancelled(cancelled, event);
}

void GestureRecognizer::eventDidEnd()
{
    // Taken before the ended touches go, because the centroid falls back on them once no finger is
    // down.
    m_lastLocation = centroidInWindow();
    std::erase_if(m_touches, [](auto& t) { return !t->isActive(); });
    resetIfDone();
}

void GestureRecognizer::resetIfDone()
{
    // Touches ended in an event stay tracked until the event is over (eventDidEnd), so a gesture
    // that ends during an event resets after it, and one ended by a timer resets at once.
    if (isFinalState(m_state) && m_touches.empty())
        performReset();
}

// Returns to Possible without running actions or telling dependents. reset() comes last so that a
// subclass finds the shared state already cleared.
void GestureRecognizer::performReset()
{
    auto protector = shared_from_this();
    m_state = State::Possible;
    m_pending.reset();
    m_pendingEnds = false;
    m_engaged = false;
    m_touches.clear();
    reset();
}

// MARK: States

std::vector<std::shared_ptr<GestureRecognizer>> GestureRecognizer::recognizersSharingTouches() const
{
    // The list is a snapshot with strong references, so callers can change other recognisers while
    // looping. With no tracked touches it is empty, and a gesture recognised then fails no rivals.
    std::vector<std::shared_ptr<GestureRecognizer>> result;
    for (auto& touch : m_touches) {
        for (auto& other : touch->gestureRecognizers()) {
            if (other.get() != this && std::find(result.begin(), result.end(), other) == result.end())
                result.push_back(other);
        }
    }
    return result;
}

bool GestureRecognizer::mayRecognizeWith(GestureRecognizer& other)
{
    if (auto d = delegate(); d && d->gestureRecognizerShouldRecognizeSimultaneously(*this, other))
        return true;
    if (auto d = other.delegate(); d && d->gestureRecognizerShouldRecognizeSimultaneously(other, *this))
        return true;
    return false;
}

bool GestureRecognizer::isWaitingForRequired() const
{
    // A required recogniser holds this one back while it is Possible and engaged; one that got no
    // touch, or has been reset, does not.
    for (auto& weak : m_required) {
        auto required = weak.lock();
        if (required && required->m_state == State::Possible && required->m_engaged)
            return true;
    }
    return false;
}

void GestureRecognizer::setState(State requested)
{
    auto protector = shared_from_this();
    // Recognized equals Ended, so asking for Ended straight from Possible goes through the same
    // checks as Began.
    bool leavingPossible
        = m_state == State::Possible && (requested == State::Began || requested == State::Recognized);
    if (m_pending) {
        // Still waiting for a required recogniser: keep the latest wish, act on it later.
        if (requested == State::Failed || requested == State::Cancelled) {
            m_pending.reset();
            m_pendingEnds = false;
            applyState(State::Failed);
        } else if (requested == State::Ended && *m_pending == State::Began) {
            // The gesture finished while waiting: requiredDidFail() will play Began and then
            // Ended. Changed requests made in the meantime are dropped.
            m_pendingEnds = true;
        }
        return;
    }
    // Repeats are ignored except Changed, which has to run the actions again for each movement
    // reported.
    if (requested == m_state && requested != State::Changed)
        return;
    if (leavingPossible) {
        if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(*this)) {
            applyState(State::Failed);
            return;
        }
        // A recogniser already running on these touches wins unless both may run together.
        for (auto& other : recognizersSharingTouches()) {
            if (isActiveState(other->m_state) && !mayRecognizeWith(*other)) {
                applyState(State::Failed);
                return;
            }
        }
        // Catches a required recogniser that succeeded before this one was engaged, when
        // requiredDidSucceed() had nothing to fail.
        for (auto& weak : m_required) {
            auto required = weak.lock();
            if (required && (isActiveState(required->m_state) || required->m_state == State::Ended)
                && required->m_engaged) {
                applyState(State::Failed);
                return;
            }
        }
        if (isWaitingForRequired()) {
            // The state stays Possible and no action runs; requiredDidFail() takes up the request
            // later.
            m_pending = requested;
            return;
        }
    } else if (m_state == State::Possible && requested == State::Changed) {
        return; // Changes before beginning mean nothing.
    }
    applyState(requested);
}

void GestureRecognizer::applyState(State state)
{
    auto protector = shared_from_this();
    bool recognized = m_state == State::Possible && (state == State::Began || state == State::Recognized);
    // Stored before anyone is told, because dependents read it: with Failed stored too late,
    // isWaitingForRequired() would still count this one as undecided.
    m_state = state;
    if (recognized) {
        for (auto& other : recognizersSharingTouches()) {
            if (other->m_state == State::Possible && !mayRecognizeWith(*other))
                other->setState(State::Failed);
        }
        if (m_cancelsTouchesInView)
            cancelTouchesInView();
        // Copied because these calls can lead to code that changes the list.
        for (auto& weak : std::vector(m_dependents)) {
            if (auto dependent = weak.lock())
                dependent->requiredDidSucceed();
        }
    }
    if (state == State::Failed) {
        for (auto& weak : std::vector(m_dependents)) {
            if (auto dependent = weak.lock())
                dependent->requiredDidFail();
        }
    } else {
        sendActions();
    }
    resetIfDone();
}

void GestureRecognizer::requiredDidFail()
{
    // Called for each requirement that fails; the request waits until none is left undecided.
    if (!m_pending || isWaitingForRequired())
        return;
    auto protector = shared_from_this();
    State wish = *m_pending;
    bool ends = m_pendingEnds;
    // Cleared first, since setState() swallows requests while one is pending, including those made
    // by the actions about to run.
    m_pending.reset();
    m_pendingEnds = false;
    applyState(wish);
    // An action may already have moved the state on from Began.
    if (ends && m_state == State::Began)
        applyState(State::Ended);
}

void GestureRecognizer::requiredDidSucceed()
{
    if (m_state != State::Possible || !m_engaged)
        return;
    m_pending.reset();
    m_pendingEnds = false;
    // This notifies the recogniser's own dependents in turn. If a third recogniser waits for this
    // one to fail, the success of the first also frees the third.
    applyState(State::Failed);
}

void GestureRecognizer::sendActions()
{
    auto protector = shared_from_this(); // An action may remove this recogniser.
    std::erase_if(m_targets, [](const Target& t) { return t.hasOwner && t.owner.expired(); });
    // Works on a copy, as an action may add or remove targets; one removed during this round still
    // runs if its owner lives.
    for (auto& target : std::vector(m_targets)) {
        if (target.hasOwner) {
            // Held through the call, so the owner cannot be destroyed inside its own action.
            auto owner = target.owner.lock();
            if (!owner)
                continue;
            target.action(*this);
        } else {
            target.action(*this);
        }
    }
}

void GestureRecognizer::cancelTouchesInView()
{
    // Grouped so that a view gets one touchesCancelled() with all its touches; the strong pointers
    // keep the views alive through those calls.
    std::vector<std::pair<std::shared_ptr<View>, TouchSet>> byView;
    for (auto& touch : m_touches) {
        if (touch->m_cancelledForView)
            continue;
        // Marked even when nothing is sent below, so another recogniser beginning on this touch
        // does not cancel it again.
        touch->m_cancelledForView = true;
        // A touch lifting in this event has not reached the view yet: it ends there as cancelled.
        if (!touch->m_deliveredToView || !(touch->isActive() || touch->phase() == TouchPhase::Ended))
            continue;
        auto view = touch->view();
        if (!view)
            continue;
        auto it = std::find_if(byView.begin(), byView.end(), [&](auto& e) { return e.first == view; });
        if (it == byView.end())
            byView.push_back({ view, { touch } });
        else
            it->second.push_back(touch);
    }
    for (auto& [view, touches] : byView)
        view->touchesCancelled(touches, Event(Clock::current().now(), touches));
}

} // namespace platform
