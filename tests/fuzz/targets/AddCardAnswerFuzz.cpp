/*
 * Parses the input as the answer to adding a card and checks that three views of it agree: the
 * error kind, the number of alerts shown, and the success test. A counting hook stands in for the
 * alert display and has to be installed before the handler runs.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "rider/Networking/RQAddCardResponseError.h"
#include "rider/Networking/RQApiResponseError.h"

#include <string>

namespace tavo::fuzz {

int fuzzAddCardAnswer(const std::uint8_t* data, std::size_t size)
{
    startInput();
    auto answer = platform::parseJson(asText(data, size));
    if (!answer)
        return 0;

    int alerts = 0;
    // The hook holds a reference to the local counter, so it is usable only while this call is
    // running.
    rider::RQAlertControllerHooks::shared().showAlert
        = [&alerts](const std::string&, const std::string& message, std::int32_t style) {
              FUZZ_CHECK(style == 0, "an alert of style " + std::to_string(style));
              ++alerts;
              (void)message;
          };
    const auto kind = rider::RQHandleAddCardResponseError(*answer);
    FUZZ_CHECK(kind >= rider::RQAddCardErrorKind::None && kind <= rider::RQAddCardErrorKind::ServerCode90002,
        "kind " + std::to_string(static_cast<unsigned>(kind)));
    // One alert for every error, none for success.
    FUZZ_CHECK(alerts == (kind == rider::RQAddCardErrorKind::None ? 0 : 1), "alerts shown: " + std::to_string(alerts));
    // The success test agrees with the error kinds.
    FUZZ_CHECK(rider::RQIsPaymentResponseSuccessful(*answer) == (kind == rider::RQAddCardErrorKind::None),
        "the success test and the error kind disagree");
    // This call may show the alert once more, so it comes after the count has been compared.
    FUZZ_CHECK(rider::RQHandleAddCardResponseError(*answer) == kind, "a second look gives another kind");
    return 0;
}

} // namespace tavo::fuzz
