/*
 * Reads the input first as a leading number and then as the JSON of a trip receipt, and lays the
 * receipt out as breakdown rows and as a details card. Text that is no JSON, or JSON that makes no
 * receipt, stops after the number check.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "rider/Models/Trip/RQTripReceipt.h"
#include "rider/Trip/RQTripDetailsCollectionViewCell.h"
#include "rider/Trip/RQTripReceiptBreakdown.h"

#include "platform/foundation/Json.h"
#include "platform/graphics/AttributedString.h"
#include "platform/model/JSONAdapter.h"
#include "platform/ui/Label.h"

#include <cmath>
#include <cstdint>

namespace tavo::fuzz {

int fuzzTripReceiptBreakdown(const std::uint8_t* data, std::size_t size)
{
    startInput();
    const auto text = asText(data, size);
    // Runs on the raw text before any parsing, so inputs that are not JSON still test the number
    // reader.
    FUZZ_CHECK(std::isfinite(rider::RQLeadingDecimalValue(text)), "a leading number reads as no finite number");
    const auto json = platform::parseJson(text, false);
    if (!json)
        return 0;
    auto read = platform::JSONAdapter::modelOfClass<rider::RQTripReceipt>(*json);
    if (!read)
        return 0;
    // The first dereference opens the result, the second the model it holds.
    const auto& receipt = **read;
    using Group = rider::RQTripReceiptBreakdownGroup;
    for (int group = 0; group < rider::kRQTripReceiptBreakdownGroupCount; ++group) {
        const auto kind = static_cast<Group>(group);
        const int count = rider::RQTripReceiptBreakdownRowCount(receipt, kind);
        FUZZ_CHECK(count >= 0, "a group has fewer than no rows");
        for (int row = 0; row < count; ++row)
            static_cast<void>(rider::RQTripReceiptBreakdownRowAt(receipt, kind, row));
        // The index equal to the count is the first one past the end, and index 0 for an empty
        // group; it must give a default row.
        FUZZ_CHECK(rider::RQTripReceiptBreakdownRowAt(receipt, kind, count) == rider::RQTripReceiptBreakdownRow {},
            "a row past the group's end has content");
    }
    FUZZ_CHECK(rider::RQTripReceiptBreakdownRowCount(receipt, Group::Charged) == 2, "the charged group is not two rows");
    FUZZ_CHECK(rider::RQTripReceiptBreakdownRowCount(receipt, Group::SubtotalAndModifiers) >= 1, "the subtotal row is missing");

    // The details card shows the receipt; a rating from the service darkens at most five stars.
    auto card = rider::RQTripDetailsCollectionViewCell::create({ 0, 0, 375, rider::RQTripDetailsCollectionViewCell::cellHeight() });
    card->updateWithTripReceipt(receipt);
    // The attributed text may be absent. When present, its characters must be the same five stars
    // for any rating, so a rating can show only in their attributes.
    if (const auto& stars = card->ratingLabel()->attributedText())
        FUZZ_CHECK(stars->string() == "★★★★★", "the stars' text changed");
    return 0;
}

} // namespace tavo::fuzz
