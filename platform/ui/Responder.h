#pragma once

// Something that takes part in event handling: views (and, later, their controllers) are
// responders. Touches a responder does not handle go to its next responder (a view's superview),
// and keyboard input goes to the window's first responder. Main thread only.
//
// Target-less actions (a menu's "copy", a toolbar's "done") travel up the chain from the first
// responder to the first responder that can perform them:
//
//   bool canPerformAction(std::string_view action, const std::shared_ptr<Object>&) const override
//   {
//       return action == "dismissKeyboard";
//   }
//   platform::Responder::sendActionToFirstResponder("dismissKeyboard");

#include "platform/foundation/Object.h"

#include <memory>
#include <string_view>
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

    // Target-less actions. The defaults perform none.
    virtual bool canPerformAction(std::string_view /*action*/, const std::shared_ptr<Object>& /*sender*/) const
    {
        return false;
    }
    // Runs an action that canPerformAction() accepted.
    virtual void performAction(std::string_view /*action*/, const std::shared_ptr<Object>& /*sender*/) { }
    // This responder or the nearest next responder that can perform `action`, then the
    // application's responder; null when none can.
    std::shared_ptr<Responder> targetForAction(std::string_view action, const std::shared_ptr<Object>& sender);
    // Sends `action` up the chain from the key window's first responder (from the key window when
    // it has none). False when nobody performed it.
    static bool sendActionToFirstResponder(std::string_view action, const std::shared_ptr<Object>& sender = nullptr);
    // Ends every chain: the application's own responder (its delegate), held weakly.
    static void setApplicationResponder(std::weak_ptr<Responder>);
    static std::shared_ptr<Responder> applicationResponder();

protected:
    Responder() = default;
};

} // namespace platform
