#pragma once

// Turns a view's touches into a gesture: a tap, a long press, a pan, a swipe. A recogniser
// attached to a view sees the touches that begin in the view or its subviews before the view
// does, and moves through states:
//
//   discrete (tap, swipe):      Possible -> Recognized | Failed
//   continuous (pan, long press): Possible -> Began -> Changed* -> Ended | Cancelled, or Failed
//
// Its actions run on Began, Changed, Ended (Recognized) and Cancelled. When it begins or is
// recognised, recognisers of the same touches that may not run alongside it fail, and (with
// cancelsTouchesInView, the default) the view gets touchesCancelled for those touches. A
// recogniser that requires another to fail waits, still Possible, until that one fails. Main
// thread only; times (long press, velocity, double taps) come from platform::Clock.
//
//   auto tap = std::make_shared<platform::TapGestureRecognizer>();
//   tap->addTarget(this, &Panel::tapped);      // held weakly: nothing runs once the panel is gone
//   view->addGestureRecognizer(tap);

#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TargetAction.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Event;
class GestureRecognizer;
class Touch;
class View;
class Window;

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

// Every method is optional.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    // Asked as the recogniser leaves Possible; false makes it fail.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    // Asked when a touch begins; false keeps the touch from this recogniser.
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    // Whether the two may recognise at the same time; either delegate saying yes is enough.
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(
        GestureRecognizer&, GestureRecognizer& /*other*/)
    {
        return false;
    }
};

class GestureRecognizer : public Object {
public:
    using State = GestureRecognizerState;
    using Action = std::function<void(GestureRecognizer&)>;

    ~GestureRecognizer() override;

    // Possible while waiting for a required recogniser to fail.
    State state() const { return m_state; }
    std::shared_ptr<View> view() const { return m_view.lock(); }
    bool isEnabled() const { return m_enabled; }
    // Turning it off ends a gesture in progress (cancelled, or failed before it began).
    void setEnabled(bool);
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool c) { m_cancelsTouchesInView = c; }

    // `owner` is held weakly: the action stops when the owner is gone. A null owner never goes.
    void addTarget(const std::shared_ptr<Object>& owner, Action);
    // The same, run on the owner while it lives: `handler` is a member function taking the
    // recogniser or nothing, or a callable taking the owner first.
    //   swipe->addTarget(this, &List::swiped);
    template <class Owner, TargetHandler<Owner, GestureRecognizer> Handler>
    void addTarget(Owner* owner, Handler handler)
    {
        addTarget(owner->shared_from_this(), weakTarget<GestureRecognizer>(owner, std::move(handler)));
    }
    // Removes the actions of `owner` (every action when null).
    void removeTarget(const Object* owner);
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { m_delegate = std::move(d); }
    // This recogniser waits for `other` to fail before it begins, and fails if `other` succeeds.
    void requireToFail(const std::shared_ptr<GestureRecognizer>& other);

    // The centroid of the touches, in `view`'s space (the window's when null). Past the end of
    // the gesture: where it last was.
    Point locationInView(const View* view) const;
    std::size_t numberOfTouches() const;
    Point locationOfTouch(std::size_t index, const View* view) const;

protected:
    GestureRecognizer();

    // Subclasses read the touches and call setState(). Touches are those delivered to this
    // recogniser in the phase; trackedTouches() has every touch it has, ended ones included
    // until the event is over.
    virtual void touchesBegan(const TouchSet&, const Event&) { }
    virtual void touchesMoved(const TouchSet&, const Event&) { }
    virtual void touchesEnded(const TouchSet&, const Event&) { }
    // Ends the gesture: Cancelled once begun, Failed before.
    virtual void touchesCancelled(const TouchSet&, const Event&);
    // Back to the start, after a gesture ends and its touches have lifted.
    virtual void reset() { }

    void setState(State);
    const TouchSet& trackedTouches() const { return m_touches; }
    std::size_t activeTouchCount() const;
    // The centroid of the active touches in window coordinates (of the ended ones when none).
    Point centroidInWindow() const;
    std::shared_ptr<Window> touchWindow() const { return m_window.lock(); }

private:
    friend class View;
    friend class Window;

    struct Target {
        std::weak_ptr<Object> owner;
        bool hasOwner;
        Action action;
    };

    void attachToView(const std::shared_ptr<View>&);
    // Ends a gesture in progress; its actions hear of it only when `notify` (not while the view
    // is being destroyed).
    void detachFromView(bool notify);
    // Called by the window for each event with touches of this recogniser.
    void handleTouches(const Event&);
    // Called by the window once the event is delivered everywhere.
    void eventDidEnd();
    void applyState(State);
    void sendActions();
    void cancelTouchesInView();
    void requiredDidFail();
    void requiredDidSucceed();
    bool isWaitingForRequired() const;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizersSharingTouches() const;
    bool mayRecognizeWith(GestureRecognizer& other);
    void resetIfDone();
    void performReset();

    State m_state { State::Possible };
    std::optional<State> m_pending;
    bool m_pendingEnds { false };
    bool m_engaged { false };
    bool m_enabled { true };
    bool m_cancelsTouchesInView { true };
    std::weak_ptr<View> m_view;
    std::weak_ptr<Window> m_window;
    TouchSet m_touches;
    Point m_lastLocation;
    std::vector<Target> m_targets;
    std::weak_ptr<GestureRecognizerDelegate> m_delegate;
    std::vector<std::weak_ptr<GestureRecognizer>> m_required;
    std::vector<std::weak_ptr<GestureRecognizer>> m_dependents;
};

} // namespace platform
