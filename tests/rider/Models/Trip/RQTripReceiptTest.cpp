/*
 * Reads trip receipts from the service's JSON through JSONAdapter and checks the properties, the
 * conversions behind them and the texts worked out from them. Bad input differs in weight: an
 * unknown status, a date in another pattern or a malformed duration costs only that property,
 * while a number in place of a name rejects the whole receipt. Merging lays a detailed receipt
 * over one from the trip list, and the star count and the normal fare are derived from the parsed
 * values.
 */
#include "rider/Models/Trip/RQTripReceipt.h"

#include "platform/foundation/Json.h"
#include "platform/model/JSONAdapter.h"
#include "rider/Models/RQCountryInfo.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQTripReceipt;
using rider::RQTripReceiptStatus;

class RQTripReceiptTest : public PlatformTest {
protected:
    // Gives null when the adapter rejects the JSON, so that a test can expect rejection with a
    // plain EXPECT_FALSE.
    static std::shared_ptr<RQTripReceipt> read(const Json& json)
    {
        auto receipt = platform::JSONAdapter::modelOfClass<RQTripReceipt>(json);
        return receipt ? *receipt : nullptr;
    }
    // Builds the smallest receipt that reads, an id plus one key under test. The key is placed at
    // the top level, so tests of nested values such as "stats" build their own JSON.
    static std::shared_ptr<RQTripReceipt> readWith(const char* key, Json value)
    {
        Json json { { "id", "trip-1" } };
        json[key] = std::move(value);
        return read(json);
    }
};

// The whole receipt of a surge trip as the service sends it.
const char* const kFullReceipt = R"({
    "id": "trip-9", "date": "2026-12-10T18:42:00-08:00", "status": "completed",
    "client_name": "Ann", "driver_name": "Dan", "vehicle_image_url": "https://p/v.png",
    "driver_picture_url": "https://p/d.png", "pickup_address": "Ferry Building",
    "dropoff_address": "Dolores Park", "driver_rating": 4, "route_map_url": "https://p/small.png",
    "map_url": "https://p/large.png", "territory_id": "sf", "make": "Toyota", "model": "Prius",
    "stats": {"duration": "0:18:30", "distance_label": "Miles", "distance": "4.1", "vehicle_type": "tavoX"},
    "is_surge_trip": true,
    "details": {"surge": {"name": "Surge x1.8", "amount": "$9.87"},
                "charge_modifiers": [{"name": "Booking fee", "amount": "$1.65"}],
                "primary_charges": [{"name": "Base fare", "amount": "$2.20", "variable_rate": null},
                                    {"name": "Distance", "amount": "$5.33", "variable_rate": "1.30",
                                     "input_type": "mi", "input_amount": "4.1"}],
                "subtotal": "$22.21", "split_deductions": []},
    "fare_local_string": "$23.86", "strings": {"total": "TOTAL", "subtotal": "Subtotal"},
    "amount_charged": "$23.86",
    "payment": {"card_display_name": "&bull;&bull;&bull;&bull; 4242", "card_icon": "visa"}
})";

TEST_F(RQTripReceiptTest, ReadsEveryPropertyFromItsKeyPath)
{
    auto receipt = read(Json::parse(kFullReceipt));
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->tripId(), "trip-9");
    ASSERT_TRUE(receipt->date());
    // Compares instants rather than texts: 18:42 at eight hours behind UTC is 02:42 on the next
    // day, and the offset in the JSON must be applied to get there.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(receipt->date()->time_since_epoch()).count(),
        1796956920); // 2026-12-11T02:42:00Z
    EXPECT_EQ(receipt->status(), RQTripReceiptStatus::Completed);
    EXPECT_EQ(receipt->riderName(), "Ann");
    EXPECT_EQ(receipt->driverName(), "Dan");
    EXPECT_EQ(receipt->vehicleImageURL(), "https://p/v.png");
    EXPECT_EQ(receipt->driverImageURL(), "https://p/d.png");
    EXPECT_EQ(receipt->pickupAddress(), "Ferry Building");
    EXPECT_EQ(receipt->dropoffAddress(), "Dolores Park");
    EXPECT_EQ(receipt->rating(), 4);
    // The key names do not say which map is which: "route_map_url" is the small picture and
    // "map_url" the large one.
    EXPECT_EQ(receipt->smallMapImageURLString(), "https://p/small.png");
    EXPECT_EQ(receipt->largeMapImageURLString(), "https://p/large.png");
    EXPECT_EQ(receipt->territoryId(), "sf");
    EXPECT_EQ(receipt->vehicleMake(), "Toyota");
    EXPECT_EQ(receipt->vehicleModel(), "Prius");
    // In seconds: "0:18:30" is 18 * 60 + 30.
    EXPECT_EQ(receipt->tripDuration(), 1110);
    EXPECT_EQ(receipt->distanceText(), "Miles");
    EXPECT_EQ(receipt->distance(), "4.1");
    EXPECT_EQ(receipt->vehicleType(), "tavoX");
    EXPECT_TRUE(receipt->isSurgeTrip());
    ASSERT_TRUE(receipt->surgeLine());
    EXPECT_EQ(receipt->surgeLine()->name, "Surge x1.8");
    EXPECT_EQ(receipt->surgeLine()->amount, "$9.87");
    ASSERT_EQ(receipt->chargeModifierLines().size(), 1u);
    EXPECT_EQ(receipt->chargeModifierLines()[0].name, "Booking fee");
    ASSERT_EQ(receipt->primaryChargeLines().size(), 2u);
    // The first charge carries "variable_rate" as null, which counts as having none, just like a
    // missing key would leave nothing to show.
    EXPECT_FALSE(receipt->primaryChargeLines()[0].hasVariableRate());
    EXPECT_TRUE(receipt->primaryChargeLines()[1].hasVariableRate());
    EXPECT_EQ(receipt->primaryChargeLines()[1].inputAmount, "4.1");
    EXPECT_TRUE(receipt->splitDeductionLines().empty());
    EXPECT_EQ(receipt->fareTotal(), "$23.86");
    EXPECT_EQ(receipt->fareTotalString(), "TOTAL");
    EXPECT_EQ(receipt->fareSubtotal(), "$22.21");
    EXPECT_EQ(receipt->fareSubtotalString(), "Subtotal");
    EXPECT_EQ(receipt->amountCharged(), "$23.86");
    // The service writes the bullets as HTML entities; they are replaced by the character itself.
    EXPECT_EQ(receipt->creditCardName(), "\u2022\u2022\u2022\u2022 4242");
    EXPECT_EQ(receipt->creditCardType(), "Visa");
    // Parsing alone does not set this flag, even when the JSON holds the details.
    EXPECT_FALSE(receipt->fullReceiptDataAdded());
    // Pins the size of the property table, so a property added to or dropped from it fails here
    // until this test is brought up to date as well.
    EXPECT_EQ(RQTripReceipt::JSONKeyPathsByPropertyKey().size(), 29u);
}

TEST_F(RQTripReceiptTest, StatusTable)
{
    struct Case {
        std::optional<Json> status; // none: the key is missing
        RQTripReceiptStatus expected;
    };
    // A missing key and a null are told apart: without the key the trip counts as completed, but
    // an explicit null gives no status.
    const Case cases[] = {
        { std::nullopt, RQTripReceiptStatus::Completed },
        { Json("completed"), RQTripReceiptStatus::Completed },
        { Json("canceled"), RQTripReceiptStatus::Canceled },
        { Json("fare_split"), RQTripReceiptStatus::FareSplit },
        { Json("driver_canceled"), RQTripReceiptStatus::DriverCanceled },
        { Json(nullptr), RQTripReceiptStatus::None },
        // A status the client does not know keeps the trip in the history, with no status.
        { Json("refunded"), RQTripReceiptStatus::None },
        { Json(3), RQTripReceiptStatus::None },
    };
    for (const auto& c : cases) {
        Json json { { "id", "trip-1" } };
        // Json(nullptr) is an engaged optional and is written as null; only the nullopt row leaves
        // the key out.
        if (c.status)
            json["status"] = *c.status;
        auto receipt = read(json);
        ASSERT_TRUE(receipt) << json.dump();
        EXPECT_EQ(receipt->status(), c.expected) << json.dump();
    }
}

TEST_F(RQTripReceiptTest, ANullOrStrangeSurgeFlagReadsAsNoSurge)
{
    // None of these rejects the receipt. The text "yes" is not taken for true, so only booleans
    // and numbers can raise the flag.
    const Json values[] = { Json(nullptr), Json(false), Json(0), Json("yes") };
    for (const auto& value : values) {
        auto receipt = readWith("is_surge_trip", value);
        ASSERT_TRUE(receipt) << value.dump();
        EXPECT_FALSE(receipt->isSurgeTrip()) << value.dump();
    }
    // A number works as a flag here: 1 reads as true, as 0 above reads as false.
    EXPECT_TRUE(readWith("is_surge_trip", 1)->isSurgeTrip());
}

TEST_F(RQTripReceiptTest, DurationTransformer)
{
    // Exactly three parts are needed, read as hours, minutes and seconds: "0:12:05" is 12 * 60 + 5
    // = 725. "12:05" is not taken for minutes and seconds, and a bare number is no duration even
    // though it could pass for seconds. In all these cases the receipt itself still reads.
    const std::pair<Json, std::optional<double>> cases[] = {
        { "0:12:05", 725 },
        { "1:00:00", 3600 },
        { "12:05", std::nullopt },
        { "1:2:3:4", std::nullopt },
        { "", std::nullopt },
        { 725, std::nullopt },
    };
    for (const auto& [text, seconds] : cases) {
        Json json { { "id", "trip-1" }, { "stats", { { "duration", text } } } };
        auto receipt = read(json);
        ASSERT_TRUE(receipt) << text.dump();
        EXPECT_EQ(receipt->tripDuration(), seconds) << text.dump();
    }
}

TEST_F(RQTripReceiptTest, CardTypesNameTheBrandsThePicturesAreFoundBy)
{
    // Known icons map to the shared brand constants. For others the text before the first
    // underscore is used, with its first letter in upper case and the rest in lower case, so
    // "PAYPAL" becomes "Paypal".
    const std::pair<const char*, std::string_view> cases[] = {
        { "amex", rider::kCardBrandAmericanExpress },
        { "visa", rider::kCardBrandVisa },
        { "mastercard", rider::kCardBrandMasterCard },
        { "diners_club", rider::kCardBrandDinersClub },
        { "discover", rider::kCardBrandDiscover },
        { "jcb", rider::kCardBrandJCB },
        // A brand the table does not know: its first part, capitalised.
        { "union_pay", "Union" },
        { "PAYPAL", "Paypal" },
    };
    for (const auto& [icon, brand] : cases) {
        Json json { { "id", "trip-1" }, { "payment", { { "card_icon", icon } } } };
        auto receipt = read(json);
        ASSERT_TRUE(receipt) << icon;
        EXPECT_EQ(receipt->creditCardType(), std::string(brand)) << icon;
    }
}

TEST_F(RQTripReceiptTest, CardNameBulletsAndDates)
{
    // The last "&bull" lacks its semicolon and must come through untouched, so only the complete
    // entity is replaced. The date has a space where the service sends "T" and carries neither
    // seconds nor an offset.
    Json json { { "id", "trip-1" }, { "payment", { { "card_display_name", "&bull;&bull;&bull;&bull;1005 &bull" } } },
        { "date", "2026-12-10 18:42" } };
    auto receipt = read(json);
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->creditCardName(), "\u2022\u2022\u2022\u20221005 &bull");
    EXPECT_FALSE(receipt->date()); // Not the service's pattern: no date, the trip stays.
}

TEST_F(RQTripReceiptTest, AValueOfAnotherKindMakesTheReceiptUnreadable)
{
    // A plain text property has no fallback for a value of another kind, unlike the status, the
    // duration or the surge flag, whose conversions absorb it.
    EXPECT_FALSE(readWith("driver_name", 12));
    EXPECT_FALSE(read(Json::array()));
}

TEST_F(RQTripReceiptTest, MergeKeepsTheStatusAndTheValuesTheDetailsLack)
{
    // Stands for the trip as the list shows it; the next receipt holds the details that are merged
    // into it.
    auto listed = read(Json::parse(
        R"({"id": "trip-9", "status": "canceled", "driver_rating": 5, "fare_local_string": "$5.00", "make": "Toyota"})"));
    auto details = read(Json::parse(R"({"id": "trip-9", "status": "completed", "fare_local_string": "$5.50",
        "is_surge_trip": true, "details": {"subtotal": "$5.50"}})"));
    ASSERT_TRUE(listed && details);
    listed->mergeNonNilValuesForKeysFromModel(*details);
    // A receipt without a status reads as Completed, so if the merge took the status over, details
    // that lack one would turn a canceled trip into a completed one.
    EXPECT_EQ(listed->status(), RQTripReceiptStatus::Canceled);
    // The details have neither a rating nor a make, so the listed values survive; the fare is
    // present in both, and there the details win.
    EXPECT_EQ(listed->rating(), 5);
    EXPECT_EQ(listed->vehicleMake(), "Toyota");
    EXPECT_EQ(listed->fareTotal(), "$5.50");
    EXPECT_EQ(listed->fareSubtotal(), "$5.50");
    EXPECT_TRUE(listed->isSurgeTrip());
    // Flags always count as present: the details' false replaces a true.
    auto surgeListed = readWith("is_surge_trip", true);
    // A plain bool has no absent state, so the merge cannot tell "not sent" from false.
    surgeListed->mergeNonNilValuesForKeysFromModel(*readWith("is_surge_trip", false));
    EXPECT_FALSE(surgeListed->isSurgeTrip());
}

TEST_F(RQTripReceiptTest, RatingStarsStayWithinZeroToFive)
{
    // Rounds to the nearest whole star and then limits the result: 4.6 gives 5, 7 is cut to 5 and
    // -2 is raised to 0. A missing rating counts as no stars.
    const std::pair<Json, int> cases[] = { { nullptr, 0 }, { 0, 0 }, { 3, 3 }, { 4.6, 5 }, { 7, 5 }, { -2, 0 } };
    for (const auto& [rating, stars] : cases)
        EXPECT_EQ(readWith("driver_rating", rating)->ratingStars(), stars) << rating.dump();
}

TEST_F(RQTripReceiptTest, NormalFareSumsTheAmountsAsMoneyOfTheirCurrency)
{
    struct Case {
        std::vector<Json> amounts;
        std::optional<std::string> expected;
    };
    // The sum is written in the style of its amounts: "12,50 €" and "3,10 €" use a decimal comma
    // and a sign at the end, and so does "15,60 €". In "¥1,200" the comma groups thousands
    // instead. "$999.99" and "$0.02" show that grouping appears when the sum grows past a
    // thousand. Mixed currencies, an unreadable or null amount and an empty list give no text at
    // all rather than a partial sum.
    const Case cases[] = {
        // A currency sign in front no longer reads as 0.
        { { "$2.20", "$5.33", "$4.81" }, "$12.34" },
        { { "2.20", "5.33" }, "7.53" },
        { { "12,50 €", "3,10 €" }, "15,60 €" },
        { { "¥1,200", "¥300" }, "¥1,500" },
        { { "$999.99", "$0.02" }, "$1,000.01" },
        { { "-$3.00", "$5.00" }, "$2.00" },
        { { "$2.20", "€5.00" }, std::nullopt },
        { { "$2.20", "free" }, std::nullopt },
        { { "$2.20", nullptr }, std::nullopt },
        { {}, std::nullopt },
    };
    for (const auto& c : cases) {
        // Starts as an explicit array, because a default Json is null and the row without amounts
        // would then send null instead of an empty list.
        Json charges = Json::array();
        for (const auto& amount : c.amounts)
            charges.push_back({ { "name", "Line" }, { "amount", amount } });
        Json json { { "id", "trip-1" }, { "details", { { "primary_charges", charges } } } };
        auto receipt = read(json);
        ASSERT_TRUE(receipt);
        EXPECT_EQ(receipt->normalFareText(), c.expected) << charges.dump();
    }
}

} // namespace
} // namespace tavo::test
