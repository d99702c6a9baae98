#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "rider/Models/RQCityRider.h"
#include "rider/Payment/RQApplePayUtilities.h"
#include "sandbox/ApplePayService.h"

#include "platform/foundation/Json.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace tavo::fuzz {

int fuzzWalletPayment(const std::uint8_t* data, std::size_t size)
{
    startInput();
    const std::string_view input = asText(data, size);
    const auto firstCut = input.find('\n');
    const auto currency = input.substr(0, std::min(firstCut, input.size()));
    const auto rest = firstCut == std::string_view::npos ? std::string_view() : input.substr(firstCut + 1);
    const auto secondCut = rest.find('\n');
    const auto fare = rest.substr(0, std::min(secondCut, rest.size()));
    const auto token = secondCut == std::string_view::npos ? std::string_view() : rest.substr(secondCut + 1);

    // The fare text of a product read as an amount of the city's currency: exact decimal text of a
    // finite number, "1" for no text.
    auto city = std::make_shared<rider::RQCityRider>();
    city->setCurrencyCode(std::string(currency));
    const auto amount = rider::RQApplePayUtilities::currencyAmountForCity(city, std::string(fare));
    FUZZ_CHECK(!amount.empty(), "no amount");
    char* end = nullptr;
    const double value = std::strtod(amount.c_str(), &end);
    FUZZ_CHECK(end && *end == '\0', "the amount " + amount + " is no decimal text");
    FUZZ_CHECK(std::isfinite(value), "the amount " + amount + " is not finite");
    if (fare.empty())
        FUZZ_CHECK(amount == "1", "no fare text read as " + amount);

    // The sandbox's check of a wallet token: a token it accepts is an object of its version, and a
    // ride paying with the wallet is refused exactly when its token is not accepted.
    const std::string tokenData(token);
    const bool accepted = sandbox::ApplePayService::acceptsTokenData(tokenData);
    if (accepted) {
        const auto parsed = platform::Json::parse(tokenData, nullptr, false);
        FUZZ_CHECK(parsed.is_object() && parsed.value("version", "") == "tavo-sandbox-1", "accepted a token of no known version");
    }
    const platform::Json ride { { "extraPaymentData",
        { { "paymentType", "apple_pay" }, { "paymentBundle", { { "token", { { "data", tokenData } } } } } } } };
    FUZZ_CHECK(sandbox::ApplePayService::refusalOfRideRequest(ride).has_value() != accepted, "the ride check and the token check disagree");
    return 0;
}

} // namespace tavo::fuzz
