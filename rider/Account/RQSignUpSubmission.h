#pragma once

// Sending the sign-up form and telling what came of it: what the card step and the wallet step of
// sign-up share. It records "SignUpRequest" (with the card-scan count and the time since the form
// first showed), shows the loading panel "signing_up", sends "SignUpClient" (answered as a ping, so
// the new token and status are the rider's before the blocks run), and then:
// - a good answer: the record goes to the root container, the seen sign-up pages are forgotten,
//   "SignUpSuccess" is recorded and "RQLinkCardDidCompleteNotification" is posted with the screen;
// - a refused answer ("Error", or an error inside "apiResponse"): the payment answer's alert; the
//   screen stays with everything entered and nothing is posted, since nothing was linked;
// - no answer: the network error alert (the service's words when the failure carries them).
// "SignUpResponse" is recorded for the answer unless the application went to the background
// meanwhile. The rider's token is left alone: the message goes without one, a good answer brings
// the new one, and a guest whose sign-up failed keeps riding as before.
//
//   m_submission.send(form, cardScanGuaranteed, cardioAttempts, *this, [](bool signedUp) { ... });
//
// Main thread only.

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Object;
}

namespace rider {

class RQAccountInfo;

inline constexpr const char* kRQLinkCardDidCompleteNotification = "RQLinkCardDidCompleteNotification";

class RQSignUpSubmission final {
public:
    explicit RQSignUpSubmission(std::shared_ptr<RQAccountInfo> account);
    ~RQSignUpSubmission();
    RQSignUpSubmission(const RQSignUpSubmission&) = delete;
    RQSignUpSubmission& operator=(const RQSignUpSubmission&) = delete;

    // Whether a sign-up is on its way (a second submission is ignored meanwhile).
    bool sending() const { return m_state->sending; }

    // Sends `form`. `screen` is the notification's object. `answered` hears whether the rider is
    // signed up (false also for a transport failure), after everything above was done.
    void send(platform::Json form, bool cardScanGuaranteed, long cardioAttempts, std::shared_ptr<platform::Object> screen,
        std::function<void(bool signedUp)> answered);

private:
    struct State {
        std::shared_ptr<RQAccountInfo> account;
        std::optional<std::string> requestGuid;
        bool awaitingResponseLog { false }; // signUpRequestDate is set
        double requestSeconds { 0 };
        bool sending { false };
    };
    std::shared_ptr<State> m_state;
    platform::ObserverToken m_backgroundObservation;
};

} // namespace rider
