/*
 * Asks the payment service for the balance of a wallet profile and passes three fields of the
 * answer to the caller's block. RQInstallWalletBalanceRequest() has to run first for the payment
 * models to reach the sender through their balance fetcher. Base URL and token are read anew for
 * each request.
 */
#include "rider/Networking/RQWalletBalanceRequest.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQHttpClient.h"

#include <utility>

namespace rider {

namespace {

// None for a missing answer, one that is no object, or a missing key, so an answer without JSON
// still reaches the block, with three empty values.
std::optional<platform::Json> answerValue(const platform::Json* answer, const char* key)
{
    const platform::Json* value = answer && answer->is_object() ? platform::jsonFind(*answer, key) : nullptr;
    return value ? std::optional(*value) : std::nullopt;
}

} // namespace

void RQSendWalletBalanceRequest(const std::string& profileUUID, RQPaymentProfile::BalanceBlock block)
{
    platform::assertMainThread();
    // The uuid is the service's text: escaped, so that it stays one segment of the path.
    const std::string path = "/rt/payment/payment_profiles/"
        + platform::percentEncode(profileUUID, platform::UrlCharacterSet::pathAllowed().removing("/")) + "/balance";
    const std::string base = RQBaseURL::sharedInstance()->baseURL();
    auto baseURL = platform::Url::parse(base);
    auto url = baseURL ? baseURL->resolve(path) : std::nullopt;
    // A base URL that cannot be parsed or joined with the path ends here with a log line, and the
    // block is not called.
    if (!url) {
        platform::log("RQSendWalletBalanceRequest: cannot send " + path + " to " + base);
        return;
    }
    // Without a token the header is still sent, with an empty value.
    platform::HttpHeaders headers { { "x-tavo-token", RQSharedRider()->token().value_or("") } };
    // The request holds its client until it has answered.
    RQHttpClient::create()->send("GET", url->absoluteString(), nullptr, std::move(headers), nullptr,
        [block = std::move(block)](const RQHttpClientResponse& response) {
            if (!block)
                return;
            const platform::Json* answer = response.json.get();
            block(answerValue(answer, "amount"), answerValue(answer, "displayAmount"), answerValue(answer, "currencyCode"));
        },
        nullptr);
}

void RQInstallWalletBalanceRequest()
{
    RQPaytmPaymentProfile::balanceFetcher() = &RQSendWalletBalanceRequest;
}

} // namespace rider
