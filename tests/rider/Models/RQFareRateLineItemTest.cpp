/*
 * Feeds JSON objects to a fare line item and checks the description and the amount it keeps. The
 * amount comes back as decimal text, so the tests compare characters and not rounded numbers.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"
#include "rider/Models/RQFareRateLineItem.h"

#include <optional>
#include <string>

using namespace tavo::test;
using namespace rider;

namespace {

class RQFareRateLineItemTest : public PlatformTest {};

TEST_F(RQFareRateLineItemTest, ReadsTheDescriptionAndTheAmountAsExactDecimalText)
{
    struct Case {
        const char* json;
        std::optional<std::string> description;
        const char* amount;
    };
    // The two long integers are the largest unsigned and the smallest signed 64-bit values; a
    // detour through double would keep only about 17 digits and change the first. Negative zero
    // loses its sign, true counts as 1, and the text "4.00" is not read as a number. A description
    // that is not text, such as 7, is none.
    const Case cases[] = {
        { R"({"description": "Base fare", "amount": 12.34})", "Base fare", "12.34" },
        { R"({"description": "Tolls", "amount": 5})", "Tolls", "5" },
        { R"({"description": "Promotion", "amount": -3.5})", "Promotion", "-3.5" },
        { R"({"amount": 0.1})", std::nullopt, "0.1" },
        // Plain notation even where a number is written with an exponent.
        { R"({"amount": 1e-6})", std::nullopt, "0.000001" },
        { R"({"amount": 2.5e3})", std::nullopt, "2500" },
        { R"({"amount": 18446744073709551615})", std::nullopt, "18446744073709551615" },
        { R"({"amount": -9223372036854775808})", std::nullopt, "-9223372036854775808" },
        { R"({"amount": -0.0})", std::nullopt, "0" },
        { R"({"amount": true})", std::nullopt, "1" },
        // A missing amount, or one of another kind, is 0.
        { R"({"description": "Fee"})", "Fee", "0" },
        { R"({"description": "Fee", "amount": null})", "Fee", "0" },
        { R"({"description": "Fee", "amount": "4.00"})", "Fee", "0" },
        { R"({"description": 7, "amount": 1})", std::nullopt, "1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // A new item for each case, so no value from the case before can pass for a result.
        auto item = std::make_shared<RQFareRateLineItem>();
        auto json = platform::Json::parse(c.json);
        item->updateWithPingResponse(&json);
        EXPECT_EQ(item->lineDescription(), c.description);
        EXPECT_EQ(item->amount(), c.amount);
    }
}

TEST_F(RQFareRateLineItemTest, ANewUpdateReplacesTheEarlierValues)
{
    auto item = std::make_shared<RQFareRateLineItem>();
    auto first = platform::Json::parse(R"({"description": "Base fare", "amount": 12.34})");
    item->updateWithPingResponse(&first);
    // An empty object resets both values: each update describes the whole item, and absent keys do
    // not keep what was there.
    auto second = platform::Json::parse(R"({})");
    item->updateWithPingResponse(&second);
    EXPECT_EQ(item->lineDescription(), std::nullopt);
    EXPECT_EQ(item->amount(), "0");
}

} // namespace
