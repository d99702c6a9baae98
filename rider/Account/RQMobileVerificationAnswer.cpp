/*
 * Sorts an answer into a refused message or an "apiResponse" verdict, and copies the texts out of
 * the JSON, so the result can outlive the response.
 */
#include "rider/Account/RQMobileVerificationAnswer.h"

#include "rider/Networking/RQApiAnswerEntries.h"
#include "rider/Networking/RQDispatchResponse.h"

#include "platform/foundation/Json.h"

namespace rider {

RQMobileVerificationAnswer RQReadMobileVerificationAnswer(const RQDispatchResponse& response, bool showAlert)
{
    RQMobileVerificationAnswer answer;
    // A missing body and a body of another type both become null here, so one pointer test covers
    // them below.
    const platform::Json* json = response.json && response.json->is_object() ? response.json.get() : nullptr;
    const auto messageType = RQApiAnswerText(json, "messageType");
    // Comes before RQHandleApiResponseError, which would report such an answer, having no
    // "apiResponse", as an accepted call.
    if (!json || messageType == "Error") {
        answer.kind = RQApiResponseErrorKind::General;
        answer.refused = RQApiAnswerText(json, "description").value_or("");
        return answer;
    }
    answer.kind = RQHandleApiResponseError(*json, showAlert);
    const platform::Json* apiResponse = platform::jsonFind(*json, "apiResponse");
    const platform::Json* error = apiResponse && apiResponse->is_object() ? platform::jsonFind(*apiResponse, "error") : nullptr;
    answer.errorMessage = RQApiAnswerText(error && error->is_object() ? error : nullptr, "message");
    const platform::Json* data = apiResponse && apiResponse->is_object() ? platform::jsonFind(*apiResponse, "data") : nullptr;
    answer.mobileRefusal = RQApiAnswerText(data && data->is_object() ? data : nullptr, "mobile");
    return answer;
}

} // namespace rider
