/*
 * Runs one parsed answer through the general error handler and then through the promotion
 * confirmation reader. The handler is called twice, with alerts asked for and without, and both
 * calls share one alert counter, so their order matters to the counts.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "rider/Networking/RQApiResponseError.h"
#include "rider/Networking/RQServiceRider.h"

#include <string>

namespace tavo::fuzz {

int fuzzApiCommandAnswer(const std::uint8_t* data, std::size_t size)
{
    startInput();
    auto answer = platform::parseJson(asText(data, size));
    if (!answer)
        return 0;

    int alerts = 0;
    rider::RQAlertControllerHooks::shared().showAlert
        = [&alerts](const std::string&, const std::string&, std::int32_t style) {
              FUZZ_CHECK(style == 0, "an alert of style " + std::to_string(style));
              ++alerts;
          };
    auto kind = rider::RQHandleApiResponseError(*answer, true);
    FUZZ_CHECK(
        kind >= rider::RQApiResponseErrorKind::None && kind <= rider::RQApiResponseErrorKind::RateLimited,
        "kind " + std::to_string(static_cast<int>(kind)));
    // Only these three kinds show an alert; the others must be recognized silently even when
    // alerts are asked for.
    const bool alerting = kind == rider::RQApiResponseErrorKind::General
        || kind == rider::RQApiResponseErrorKind::NotAcceptable
        || kind == rider::RQApiResponseErrorKind::RateLimited;
    FUZZ_CHECK(alerts == (alerting ? 1 : 0), "alerts shown: " + std::to_string(alerts));
    FUZZ_CHECK(rider::RQHandleApiResponseError(*answer, false) == kind, "the kind depends on the alert");
    // The counter is not reset between the calls, so an unchanged total proves that the second one
    // showed nothing.
    FUZZ_CHECK(alerts == (alerting ? 1 : 0), "an alert without being asked");

    // The marker is neither empty nor a likely text, so a string left alone can be told from one
    // that was cleared. On a yes all three must be filled; on a no all three must still hold the
    // marker.
    std::string message = "\x01", confirm = "\x01", cancel = "\x01";
    if (rider::RQServiceRider::handlePromoWithConfirmation(*answer, message, confirm, cancel))
        FUZZ_CHECK(
            !message.empty() && !confirm.empty() && !cancel.empty(), "a confirmation with an empty text");
    else
        FUZZ_CHECK(message == "\x01" && confirm == "\x01" && cancel == "\x01", "texts handed out with no");
    return 0;
}

} // namespace tavo::fuzz
