#pragma once

// The service's confirmation of a rider's mobile number, tunnelled as "ApiCommand" (the answer's
// "apiResponse" carries "data" and, on a refusal, "error" > "statusCode" and "message"):
//
//   PUT "/clients/{uuid}/request_mobile_confirmation"  "sends" a new 4-digit code by SMS: the
//       sandbox keeps it instead, and the control interface reads it back. 418 when the number is
//       confirmed already (it is closed with a message). A refusal chosen through the control
//       interface (400, 406, 418, 420, or any status) answers the next request instead.
//   PUT "/clients/{uuid}/confirm_mobile" {"mobile_token"}  the code last sent confirms the number
//       (the next ping's client says "hasConfirmedMobile" true); 400 for any other code or none.
//   PUT "/clients/{uuid}" {"mobile", "mobile_country_iso2"}  a new number, unconfirmed until its
//       own code comes back; 406 with "data" > "mobile" for a number of fewer than 6 digits.
//
// A ride request ("Pickup") of a rider with an unconfirmed number is refused, and a code "sent".
//
// Control (the rider's state under the dispatch service's mutex):
//   POST /sandbox/mobile?token=T[&confirmed=false][&optIn=true][&number=4155550123][&country=US]
//   POST /sandbox/mobile/refuse-request?token=T&status=418[&message=M]  (message "" for none)
//   GET  /sandbox/mobile/code?token=T  {"code"}, 404 when no code was sent
//   GET  /sandbox/mobile?token=T  {"mobile", "country", "confirmed", "requests"}

#include "sandbox/SandboxModel.h"

#include "platform/foundation/Json.h"

#include <optional>
#include <string>

namespace tavo::sandbox {

class DispatchService;

struct MobileAnswer {
    platform::Json data = platform::Json::object();
    std::optional<int> errorStatus;
    std::optional<std::string> errorMessage;
};

MobileAnswer requestMobileConfirmation(Rider&);
MobileAnswer confirmMobileNumber(Rider&, const platform::Json& parameters);
// The refusal of a number update that names an unusable "mobile"; none when the update may go on
// (the rider then holds the new number, unconfirmed, and its country).
std::optional<MobileAnswer> updateMobileNumber(Rider&, const platform::Json& parameters);

// A ride request of a rider whose number is unconfirmed is refused (the answer's client says
// "hasConfirmedMobile" false) and a code is "sent" when none waits; none for a confirmed rider.
std::optional<std::string> unconfirmedMobileRefusal(Rider&);

// A refusal for the next confirmation request: its status and the error's "message" (none for
// an error without one).
struct MobileRequestRefusal {
    int status { 400 };
    std::optional<std::string> message;
};

// The rider's number as the control interface sets it; each value left out stays as it is.
struct MobileSetting {
    std::optional<bool> confirmed;
    std::optional<bool> hasToOptInSMSNotifications;
    std::optional<std::string> number;
    std::optional<std::string> countryIso2;
};

class MobileConfirmation {
public:
    explicit MobileConfirmation(DispatchService& service) : m_service(service) { }

    // False for an unknown rider.
    bool set(const std::string& token, const MobileSetting&);
    bool refuseNextRequest(const std::string& token, MobileRequestRefusal);
    // The code last sent to the rider; none before a request or for an unknown rider.
    std::optional<std::string> code(const std::string& token) const;
    // "mobile", "country", "confirmed", "requests" (how many codes were asked for); null for an
    // unknown rider.
    platform::Json state(const std::string& token) const;

private:
    DispatchService& m_service;
};

} // namespace tavo::sandbox
