/*
 * Turns one input into one of two checks on linking a wallet. Either the client reads the input as
 * a wallet creation answer and its uuid is compared with a separate lookup in the same JSON, or
 * the sandbox's code endpoints get a request whose path, token and body are drawn from the input.
 * Each such request builds its own services, so a wallet linked for one input is not there for the
 * next.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "rider/Networking/RQAddCardResponseError.h"
#include "rider/Networking/RQApiResponseError.h"
#include "rider/Payment/RQAddWalletLinking.h"
#include "sandbox/DispatchService.h"
#include "sandbox/PaymentService.h"
#include "sandbox/WalletService.h"

#include <string>

namespace tavo::fuzz {

namespace {

constexpr const char* kWalletLinkFuzzToken = "fuzz-wallet";

// The client's reading of a wallet creation answer: its error kind and the new profile's uuid.
void walletLinkCreationAnswer(std::string_view text)
{
    auto answer = platform::parseJson(text);
    if (!answer)
        return;
    // The hook is shared state, so it is set before the error handler runs: an alert raised
    // through it then does nothing.
    rider::RQAlertControllerHooks::shared().showAlert
        = [](const std::string&, const std::string&, std::int32_t) {};
    const auto kind = rider::RQHandleAddCardResponseError(*answer);
    const std::string uuid = rider::RQAddWalletLinking::createdProfileUUID(*answer);
    // Each step tests the type before it looks further, so an array, a null or a text on the way
    // gives no uuid. With {"apiResponse":{"data":{"uuid":7}}} the 7 is found but is no string, so
    // the client must return an empty text.
    const platform::Json* data
        = answer->is_object() && answer->contains("apiResponse") && (*answer)["apiResponse"].is_object()
        ? platform::jsonFind((*answer)["apiResponse"], "data")
        : nullptr;
    const platform::Json* found = data && data->is_object() ? platform::jsonFind(*data, "uuid") : nullptr;
    FUZZ_CHECK(uuid == (found && found->is_string() ? found->get<std::string>() : std::string()),
        "the uuid read is not the answer's \"apiResponse.data.uuid\" text");
    (void)kind;
}

// The sandbox's code endpoints with any path and body, before and after a wallet is linked.
void walletLinkCodeRequest(ByteReader& reader)
{
    sandbox::DispatchService service;
    service.seedRider(kWalletLinkFuzzToken);
    sandbox::WalletService wallet(service);
    std::string uuid;
    if (reader.flag()) {
        int added = 0;
        service.changeRider(kWalletLinkFuzzToken, [&](sandbox::Rider& rider) {
            const platform::Json account { { "paytm_email", "fuzz@sandbox.example" },
                { "paytm_mobile", "919876543210" } };
            auto answer = sandbox::createPaytmProfile(
                rider, { { "token_type", "paytm" }, { "token_data", account.dump() } }, added);
            uuid = answer.data.value("uuid", "");
        });
        FUZZ_CHECK(!uuid.empty(), "a linked wallet without a uuid");
    }
    const bool validate = reader.flag();
    const bool ownProfile = reader.flag();
    // The wallet's own uuid can be used only if one was linked above. In that case no path bytes
    // are drawn, and the token flag and the body follow directly in the input.
    const std::string pathUuid = ownProfile && !uuid.empty() ? uuid : reader.bytes(40);
    const std::string path = "/rt/payment/payment_profiles/" + pathUuid
        + (validate ? "/validation_code/validate" : "/validation_code/send");
    const std::optional<std::string> token
        = reader.flag() ? std::optional<std::string>(kWalletLinkFuzzToken) : std::nullopt;
    const std::string body = reader.bytes(4096);

    const auto answer = wallet.answer(path, token, body);
    const bool known = answer.status == 200 || answer.status == 400 || answer.status == 401
        || answer.status == 404 || answer.status == 410;
    FUZZ_CHECK(known, "status " + std::to_string(answer.status));
    FUZZ_CHECK(answer.body.is_object(), "an answer that is no object");
    // This holds one way only: without a token the status must be 401, but a request with the
    // token may get 401 too.
    FUZZ_CHECK(token || answer.status == 401, "an answer without the rider's token");
    if (answer.status == 200 && validate) {
        // Only the live code activates, and it does so once.
        FUZZ_CHECK(!wallet.walletCode(kWalletLinkFuzzToken, pathUuid), "an activated wallet keeps its code");
        // The very same request is sent again, so only the state left by the first success can
        // turn its 200 into a 404.
        FUZZ_CHECK(wallet.answer(path, token, body).status == 404, "a code activated a wallet twice");
    }
    FUZZ_CHECK(wallet.requests().size() >= 1, "a request not logged");
}

} // namespace

int fuzzWalletLink(const std::uint8_t* data, std::size_t size)
{
    startInput();
    // An empty input must stop here, because size - 1 below would wrap around to a huge length.
    if (size == 0)
        return 0;
    ByteReader reader(data, size);
    if (reader.below(2) == 0)
        walletLinkCreationAnswer(asText(data + 1, size - 1));
    else
        walletLinkCodeRequest(reader);
    return 0;
}

} // namespace tavo::fuzz
