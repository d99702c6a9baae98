/*
 * Splits the input into lines, takes each as the minimum fare of a product, and checks the amounts
 * and gauge values worked out from them. The texts are views into the input, which stays valid for
 * the whole call. The list of products is completed before the second loop, because each product
 * is compared with all of them.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Request/RQFareComparisonModule.h"

#include "platform/foundation/Json.h"

#include <cmath>
#include <string>
#include <vector>

namespace tavo::fuzz {

namespace {

// The fare goes in through a ping response, so the product takes it along the same path as a
// server's answer.
std::shared_ptr<rider::RQVehicleViewRider> fareComparisonProduct(int id, std::string_view minimum)
{
    auto product = std::make_shared<rider::RQVehicleViewRider>();
    const platform::Json view { { "id", id }, { "fare", { { "minimum", std::string(minimum) } } } };
    product->updateWithPingResponse(&view);
    return product;
}

} // namespace

int fuzzFareComparison(const std::uint8_t* data, std::size_t size)
{
    startInput();
    rider::RQInstallRiderApplicationHooks();
    const std::string_view input = asText(data, size);
    std::vector<std::string_view> texts;
    std::size_t start = 0;
    // Using <= lets a final line break produce one more, empty fare: "5\n7\n" gives "5", "7" and
    // "". Empty input likewise gives one empty fare. The limit of 16 bounds the comparisons, as
    // each product is measured against the whole list.
    while (start <= input.size() && texts.size() < 16) {
        const auto cut = input.find('\n', start);
        texts.push_back(input.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
        if (cut == std::string_view::npos)
            break;
        start = cut + 1;
    }
    rider::RQFareComparisonModule::VehicleViews city;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto amount = rider::RQFareComparisonModule::fareAmount(std::string(texts[i]));
        FUZZ_CHECK(!amount || (std::isfinite(*amount) && *amount >= 0), "a fare's amount is finite and not negative");
        city.push_back(fareComparisonProduct(static_cast<int>(i + 1), texts[i]));
    }
    for (const auto& product : city) {
        const auto value = rider::RQFareComparisonModule::comparisonValue(*product, city);
        // No value is a valid result, for instance for a fare text without an amount.
        FUZZ_CHECK(!value || (*value >= 0 && *value <= 1), "the gauge's share lies within the bar");
    }
    return 0;
}

} // namespace tavo::fuzz
