#include "sandbox/ApplePayService.h"

#include "platform/foundation/Digest.h"

namespace tavo::sandbox {

namespace {

constexpr const char* kWalletTokenVersion = "tavo-sandbox-1";
constexpr const char* kWalletRefusal = "Your Apple Pay payment could not be processed. Please try again or choose another payment method.";

// The non-empty text of `key` in `object`.
std::optional<std::string> walletText(const platform::Json& object, const char* key)
{
    const platform::Json* value = platform::jsonFind(object, key);
    if (!value || !value->is_string() || value->get_ref<const std::string&>().empty())
        return std::nullopt;
    return value->get<std::string>();
}

} // namespace

bool ApplePayService::acceptsTokenData(const std::string& paymentData)
{
    const auto token = platform::Json::parse(paymentData, nullptr, false);
    if (!token.is_object())
        return false;
    const auto version = walletText(token, "version");
    const auto transaction = walletText(token, "transactionIdentifier");
    const auto merchant = walletText(token, "merchantIdentifier");
    const auto amount = walletText(token, "amount");
    const auto currency = walletText(token, "currencyCode");
    const auto signature = walletText(token, "signature");
    if (!version || *version != kWalletTokenVersion || !transaction || !merchant || !amount || !currency || !signature)
        return false;
    if (currency->size() != 3)
        return false;
    return *signature == platform::sha256Hex(*version + "|" + *transaction + "|" + *merchant + "|" + *amount + "|" + *currency);
}

std::optional<std::string> ApplePayService::refusalOfRideRequest(const platform::Json& message)
{
    const platform::Json* extra = platform::jsonFind(message, "extraPaymentData");
    if (!extra || !extra->is_object() || walletText(*extra, "paymentType") != "apple_pay")
        return std::nullopt;
    const platform::Json* bundle = platform::jsonFind(*extra, "paymentBundle");
    const platform::Json* token = bundle && bundle->is_object() ? platform::jsonFind(*bundle, "token") : nullptr;
    const auto data = token && token->is_object() ? walletText(*token, "data") : std::nullopt;
    if (!data || !acceptsTokenData(*data))
        return std::string(kWalletRefusal);
    return std::nullopt;
}

} // namespace tavo::sandbox
