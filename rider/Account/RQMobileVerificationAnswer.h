#pragma once

// What an answer to one of the mobile verification calls (request a code, confirm it, change the
// number; each tunnelled as "ApiCommand") says. The kind is RQHandleApiResponseError's, with one
// difference: a dispatch "Error" answer, or an answer that is no JSON object, carries no
// "apiResponse" but is not a success, so it is a general failure (`refused` set) rather than the
// kind of an accepted call.
//
//   auto answer = RQReadMobileVerificationAnswer(response, true);   // alerts as the kind says
//   if (answer.kind == RQApiResponseErrorKind::None) ...            // accepted

#include "rider/Networking/RQApiResponseError.h"

#include <optional>
#include <string>

namespace rider {

struct RQDispatchResponse;

struct RQMobileVerificationAnswer {
    RQApiResponseErrorKind kind { RQApiResponseErrorKind::None };
    // The service refused the message itself ("Error", or no answer object): its "description",
    // or empty when it gave none.
    std::optional<std::string> refused;
    // "apiResponse" > "error" > "message".
    std::optional<std::string> errorMessage;
    // "apiResponse" > "data" > "mobile": why a new number was not taken.
    std::optional<std::string> mobileRefusal;
};

// `showAlert`: RQHandleApiResponseError shows its alert for the general, 406 and rate-limit kinds
// of an "apiResponse" error (a refused message has none; the caller tells the rider of it).
RQMobileVerificationAnswer RQReadMobileVerificationAnswer(const RQDispatchResponse&, bool showAlert);

} // namespace rider
