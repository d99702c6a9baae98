/*
 * Wraps the input as the body of a dispatch response and reads it twice, first with alerts off and
 * then with alerts on, counting them through a replaced hook. Both readings must agree on the
 * kind. Text that is not JSON leaves the response without a body, which is read as well.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "rider/Account/RQMobileVerificationAnswer.h"
#include "rider/Networking/RQDispatchResponse.h"

#include <memory>
#include <string>

namespace tavo::fuzz {

// The answers of the mobile verification calls: a kind for every answer, the service's refusal of
// the message itself never read as an accepted call, and alerts only where the kind shows them.
int fuzzMobileVerificationAnswer(const std::uint8_t* data, std::size_t size)
{
    startInput();
    auto parsed = platform::parseJson(asText(data, size));
    rider::RQDispatchResponse response;
    if (parsed)
        response.json = std::make_shared<const platform::Json>(std::move(*parsed));
    // Fixed, so that only the body varies between inputs.
    response.statusCode = 200;

    int alerts = 0;
    // Set before the first reading, since the hook is shared and has to count into this call's own
    // variable.
    rider::RQAlertControllerHooks::shared().showAlert
        = [&alerts](const std::string&, const std::string&, std::int32_t) { ++alerts; };
    const auto quiet = rider::RQReadMobileVerificationAnswer(response, false);
    FUZZ_CHECK(alerts == 0, "an alert without being asked");
    const auto answer = rider::RQReadMobileVerificationAnswer(response, true);
    FUZZ_CHECK(answer.kind == quiet.kind, "the kind depends on the alert");
    // Relies on None being the first enumerator and RateLimited the last.
    FUZZ_CHECK(answer.kind >= rider::RQApiResponseErrorKind::None && answer.kind <= rider::RQApiResponseErrorKind::RateLimited,
        "kind " + std::to_string(static_cast<int>(answer.kind)));
    const bool object = response.json && response.json->is_object();
    const platform::Json* type = object ? platform::jsonFind(*response.json, "messageType") : nullptr;
    // A missing body, an array and {"messageType":"Error"} all land here; a messageType of 5 does
    // not, as it is no string.
    if (!object || (type && type->is_string() && *type == "Error")) {
        FUZZ_CHECK(answer.kind == rider::RQApiResponseErrorKind::General && answer.refused,
            "a refused message read as another kind");
        FUZZ_CHECK(alerts == 0, "an alert for a refused message");
    }
    // Holds one way only: a kind other than None may come with or without a refusal.
    if (answer.kind == rider::RQApiResponseErrorKind::None)
        FUZZ_CHECK(!answer.refused, "an accepted call that was refused");
    return 0;
}

} // namespace tavo::fuzz
