#pragma once

// Something that takes part in event handling: views (and, later, their controllers) are
// responders. Touches a responder does not handle go to its next responder (a view's superview),
// and keyboard input goes to the window's first responder. Main thread only.

#include "platform/foundation/Object.h"

#include <memory>
#include <vector>

namespace platform {

class Event;
class Touch;

using TouchSet = std::vector<std::shared_ptr<Touch>>;

class Responder : public Object {
public:
    ~Responder() override;

    // The next responder up the chain; none by default.
    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    // Touches in each phase. Each default passes the touches on to the next responder.
    virtual void touchesBegan(const TouchSet&, const Event&);
    virtual void touchesMoved(const TouchSet&, const Event&);
    virtual void touchesEnded(const TouchSet&, const Event&);
    virtual void touchesCancelled(const TouchSet&, const Event&);

    // The first responder receives keyboard input; one per window.
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder() { return true; }
    virtual bool isFirstResponder() const { return false; }

protected:
    Responder() = default;
};

} // namespace platform
