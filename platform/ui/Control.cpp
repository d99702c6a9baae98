/*
 * Turns touch callbacks into control events and runs the actions registered for them.
 * touchesBegan() claims a touch and remembers it weakly; the later callbacks look for it with
 * tracks() and hand any other touches to View. Each handler brings the flags up to date first and
 * sends its events last, so actions see the settled state. The state setters do nothing when the
 * value is unchanged; otherwise they call stateDidChange() and then ask for a redraw.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace platform {

std::shared_ptr<Control> Control::create(const Rect& frame)
{
    return std::make_shared<Control>(frame);
}

Control::Control()
    : Control(Rect {})
{
}

Control::Control(const Rect& frame)
    : View(frame)
{
}

Control::~Control() = default;

void Control::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Cleared directly rather than through setHighlighted(), so that stateDidChange() runs once,
    // with both changes already made.
    if (!enabled)
        m_highlighted = false;
    stateDidChange();
    setNeedsDisplay();
}

void Control::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    stateDidChange();
    setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    stateDidChange();
    setNeedsDisplay();
}

// The bits combine freely: an enabled control that is pressed and selected gives 1 | 4 = 5.
unsigned Control::state() const
{
    unsigned s = ControlState::Normal;
    if (m_highlighted)
        s |= ControlState::Highlighted;
    if (!m_enabled)
        s |= ControlState::Disabled;
    if (m_selected)
        s |= ControlState::Selected;
    return s;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment a)
{
    if (m_horizontalAlignment == a)
        return;
    m_horizontalAlignment = a;
    setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment a)
{
    if (m_verticalAlignment == a)
        return;
    m_verticalAlignment = a;
    setNeedsLayout();
}

// MARK: Targets

void Control::addTarget(const std::shared_ptr<Object>& owner, Action action, unsigned events)
{
    // An empty action or event mask is ignored. `hasOwner` is stored because an expired weak
    // pointer looks the same as one that was never set. Duplicates are kept, so an action added
    // twice runs twice.
    if (action && events)
        m_targets.push_back({ owner, owner != nullptr, std::move(action), events });
}

void Control::removeTarget(const Object* owner, unsigned events)
{
    for (auto& target : m_targets) {
        // A null `owner` matches all entries, ownerless ones included; otherwise an entry whose
        // owner has gone does not match.
        if (!owner || (target.hasOwner && target.owner.lock().get() == owner))
            target.events &= ~events;
    }
    // An entry for TouchDown | TouchUpInside (65) that loses TouchUpInside stays with 1; it goes
    // once no bits are left.
    std::erase_if(m_targets, [](const Target& t) { return t.events == 0; });
}

void Control::removeAllTargets()
{
    m_targets.clear();
}

std::vector<std::shared_ptr<Object>> Control::allTargets() const
{
    std::vector<std::shared_ptr<Object>> owners;
    for (auto& target : m_targets) {
        // An owner with several entries is listed once, at its first place.
        if (auto owner = target.owner.lock();
            owner && std::find(owners.begin(), owners.end(), owner) == owners.end())
            owners.push_back(owner);
    }
    return owners;
}

unsigned Control::allControlEvents() const
{
    unsigned events = 0;
    for (auto& target : m_targets) {
        // Entries of dead owners can linger until the next send, so their events are left out
        // here.
        if (!target.hasOwner || !target.owner.expired())
            events |= target.events;
    }
    return events;
}

void Control::sendActionsForControlEvents(unsigned events)
{
    assertMainThread();
    auto protector = sharedAs<Control>(); // An action may remove this control.
    std::erase_if(m_targets, [](const Target& t) { return t.hasOwner && t.owner.expired(); });
    for (unsigned bit = 0; bit < 32; ++bit) {
        unsigned event = 1U << bit;
        if (!(events & event))
            continue;
        // Walks a copy, because an action may add or remove targets and so invalidate the
        // iteration. The copy is taken anew for each event: a target removed by an action still
        // runs for the current event, but not for the later ones.
        for (auto& target : std::vector(m_targets)) {
            if (!(target.events & event))
                continue;
            std::shared_ptr<Object> owner = target.owner.lock(); // Alive for the call.
            // The owner may have died during an earlier action of this same send.
            if (target.hasOwner && !owner)
                continue;
            target.action(*this);
        }
    }
}

// MARK: Touches

bool Control::tracks(const TouchSet& touches) const
{
    // Once the touch object is gone the lock gives null, and nothing counts as tracked.
    auto tracked = m_trackingTouch.lock();
    return tracked && std::find(touches.begin(), touches.end(), tracked) != touches.end();
}

bool Control::isInside(const Touch& touch) const
{
    // Negative insets grow the rectangle: bounds of 100 by 40 accept x from -70 to 170 and y from
    // -70 to 110.
    return bounds().insetBy(-kTouchInsideMargin, -kTouchInsideMargin).contains(touch.locationInView(this));
}

void Control::touchesBegan(const TouchSet& touches, const Event& event)
{
    if (!m_enabled || !m_trackingTouch.expired()) {
        View::touchesBegan(touches, event);
        return;
    }
    auto protector = sharedAs<Control>();
    // Only the first touch of the set is followed, so the set must not be empty.
    auto& touch = touches.front();
    m_trackingTouch = touch;
    m_touchInside = true;
    // The result only governs the tracking hooks; the touch is followed and its events are sent
    // even when it is false.
    m_tracking = beginTracking(*touch, event);
    setHighlighted(true);
    unsigned events = ControlEvent::TouchDown;
    if (touch->tapCount() > 1)
        events |= ControlEvent::TouchDownRepeat;
    sendActionsForControlEvents(events);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event)
{
    if (!tracks(touches)) {
        View::touchesMoved(touches, event);
        return;
    }
    auto protector = sharedAs<Control>();
    // Not null here: tracks() has just found this touch in `touches`, which holds it.
    auto touch = m_trackingTouch.lock();
    bool inside = isInside(*touch);
    unsigned events = inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside;
    // Crossing the edge adds a second event: leaving sends TouchDragOutside (8) and then
    // TouchDragExit (32).
    if (inside != m_touchInside)
        events |= inside ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit;
    m_touchInside = inside;
    setHighlighted(inside);
    if (m_tracking)
        m_tracking = continueTracking(*touch, event);
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (!tracks(touches)) {
        View::touchesEnded(touches, event);
        return;
    }
    auto protector = sharedAs<Control>();
    auto touch = m_trackingTouch.lock();
    bool inside = isInside(*touch);
    m_touchInside = inside;
    setHighlighted(false);
    // The hook runs before the tracking state is cleared, so isTracking() is still true inside it.
    if (m_tracking)
        endTracking(touch.get(), &event);
    m_tracking = false;
    // Released before the actions run, so the control can already take a new touch if an action
    // brings one about.
    m_trackingTouch.reset();
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside | ControlEvent::PrimaryActionTriggered
                                       : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(const TouchSet& touches, const Event& event)
{
    if (!tracks(touches)) {
        View::touchesCancelled(touches, event);
        return;
    }
    auto protector = sharedAs<Control>();
    setHighlighted(false);
    // A cancelled touch ends in cancelTracking() instead of endTracking(), and sends no touch-up
    // event.
    if (m_tracking)
        cancelTracking(&event);
    m_tracking = false;
    m_touchInside = false;
    m_trackingTouch.reset();
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

AccessibilityTraits Control::accessibilityTraits() const
{
    AccessibilityTraits traits = View::accessibilityTraits();
    if (!m_enabled)
        traits |= AccessibilityTrait::NotEnabled;
    if (m_selected)
        traits |= AccessibilityTrait::Selected;
    return traits;
}

bool Control::isAccessibilityElement() const
{
    // An explicitly set value wins; without one, a control counts as an element.
    return explicitIsAccessibilityElement().value_or(true);
}

} // namespace platform
