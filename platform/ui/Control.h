#pragma once

// A view that turns touches into actions: buttons, sliders and the like. It tracks one touch at a
// time, keeps its state (highlighted while pressed, selected, enabled) and sends actions for
// control events to its targets. A disabled control passes touches on to its next responder.
//
// An owner names its handler; the control holds the owner weakly, so an action never keeps it
// alive nor reaches it once it is gone:
//
//   button->addTarget(this, &Panel::confirmTapped, platform::ControlEvent::TouchUpInside);
//   field->addTarget(this, &Panel::textChanged, platform::ControlEvent::EditingChanged);
//   button->addTarget(this, [index](Panel& self, platform::Control&) { self.pick(index); },
//       platform::ControlEvent::TouchUpInside);

#include "platform/ui/TargetAction.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Touch;

namespace ControlEvent {
inline constexpr unsigned TouchDown = 1U << 0;
inline constexpr unsigned TouchDownRepeat = 1U << 1;
inline constexpr unsigned TouchDragInside = 1U << 2;
inline constexpr unsigned TouchDragOutside = 1U << 3;
inline constexpr unsigned TouchDragEnter = 1U << 4;
inline constexpr unsigned TouchDragExit = 1U << 5;
inline constexpr unsigned TouchUpInside = 1U << 6;
inline constexpr unsigned TouchUpOutside = 1U << 7;
inline constexpr unsigned TouchCancel = 1U << 8;
inline constexpr unsigned ValueChanged = 1U << 12;
inline constexpr unsigned PrimaryActionTriggered = 1U << 13;
inline constexpr unsigned EditingDidBegin = 1U << 16;
inline constexpr unsigned EditingChanged = 1U << 17;
inline constexpr unsigned EditingDidEnd = 1U << 18;
inline constexpr unsigned EditingDidEndOnExit = 1U << 19;
inline constexpr unsigned AllTouchEvents = 0x00000FFFU;
inline constexpr unsigned AllEditingEvents = 0x000F0000U;
inline constexpr unsigned ApplicationReserved = 0x0F000000U;
inline constexpr unsigned AllEvents = 0xFFFFFFFFU;
} // namespace ControlEvent

namespace ControlState {
inline constexpr unsigned Normal = 0;
inline constexpr unsigned Highlighted = 1U << 0;
inline constexpr unsigned Disabled = 1U << 1;
inline constexpr unsigned Selected = 1U << 2;
} // namespace ControlState

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;
    // How far outside its bounds a touch still counts as inside.
    static constexpr double kTouchInsideMargin = 70;

    static std::shared_ptr<Control> create(const Rect& frame = {});
    Control();
    explicit Control(const Rect& frame);
    ~Control() override;

    // Subclasses may wrap a state change (in a transition, say); tracking goes through these too.
    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool);
    // ControlState bits.
    unsigned state() const;
    ContentHorizontalAlignment contentHorizontalAlignment() const { return m_horizontalAlignment; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment);
    ContentVerticalAlignment contentVerticalAlignment() const { return m_verticalAlignment; }
    void setContentVerticalAlignment(ContentVerticalAlignment);

    // While a touch that began in the control is down.
    bool isTracking() const { return m_tracking; }
    bool isTouchInside() const { return m_touchInside; }

    // `owner` is held weakly; its actions stop when it is gone. A null owner never goes.
    void addTarget(const std::shared_ptr<Object>& owner, Action, unsigned events);
    // The same, run on the owner while it lives: `handler` is a member function taking the
    // sender or nothing, or a callable taking the owner first (see the top of this file).
    template <class Owner, TargetHandler<Owner, Control> Handler>
    void addTarget(Owner* owner, Handler handler, unsigned events)
    {
        addTarget(owner->shared_from_this(), weakTarget<Control>(owner, std::move(handler)), events);
    }
    // Removes `owner`'s actions for `events` (every owner's when null).
    void removeTarget(const Object* owner, unsigned events = ControlEvent::AllEvents);
    void removeAllTargets();
    // The live owners with actions (null owners left out).
    std::vector<std::shared_ptr<Object>> allTargets() const;
    // The events some action waits for.
    unsigned allControlEvents() const;
    // Runs the actions of each event in `events`, lowest bit first.
    void sendActionsForControlEvents(unsigned events);

    // Tracking, for subclasses: returning false stops the continuing calls for this touch.
    virtual bool beginTracking(const Touch&, const Event&) { return true; }
    virtual bool continueTracking(const Touch&, const Event&) { return true; }
    virtual void endTracking(const Touch*, const Event*) { }
    virtual void cancelTracking(const Event*) { }

    // Responder
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void touchesCancelled(const TouchSet&, const Event&) override;

    // View
    AccessibilityTraits accessibilityTraits() const override;
    bool isAccessibilityElement() const override;

protected:
    // After enabled, selected or highlighted changed.
    virtual void stateDidChange() { }

private:
    struct Target {
        std::weak_ptr<Object> owner;
        bool hasOwner;
        Action action;
        unsigned events;
    };
    bool tracks(const TouchSet&) const;
    bool isInside(const Touch&) const;

    bool m_enabled { true };
    bool m_selected { false };
    bool m_highlighted { false };
    bool m_tracking { false };
    bool m_touchInside { false };
    ContentHorizontalAlignment m_horizontalAlignment { ContentHorizontalAlignment::Center };
    ContentVerticalAlignment m_verticalAlignment { ContentVerticalAlignment::Center };
    std::weak_ptr<Touch> m_trackingTouch;
    std::vector<Target> m_targets;
};

} // namespace platform
