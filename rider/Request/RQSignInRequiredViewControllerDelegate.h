#pragma once

// What the sign-in-required screen tells its host, the request screen: the rider cancelled, said
// the known account is someone else's, signed into it, or opened the forgot-password page. The
// screen lives in the application folder; the request screen answers through this interface.
// Main thread only.

namespace platform {
class ViewController;
}

namespace rider {

class RQSignInRequiredViewControllerDelegate {
public:
    virtual ~RQSignInRequiredViewControllerDelegate() = default;
    virtual void signInRequiredViewControllerDidCancel(platform::ViewController& screen) = 0;
    virtual void signInRequiredViewControllerDidPressNotMe(platform::ViewController& screen) = 0;
    virtual void signInRequiredViewControllerDidSignIn(platform::ViewController& screen) = 0;
    // Optional: a delegate that wants to hear of the forgot-password page says so.
    virtual bool respondsToSignInRequiredViewControllerDidPressForgotPassword() const { return false; }
    virtual void signInRequiredViewControllerDidPressForgotPassword(platform::ViewController&) { }
};

} // namespace rider
