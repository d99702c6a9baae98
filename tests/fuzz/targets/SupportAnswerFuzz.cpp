/*
 * Runs one JSON value through each of the support server's answer readers in turn: category trees,
 * a problem form, trip receipts, a single receipt and plain text fields. The value need not suit
 * any of them, so a reader may return nothing, but what it does return must stay within the ranges
 * its enums and screens expect. Category trees are walked recursively, and receipts from either
 * reader go through the same checks. A single receipt is also merged into a fresh one to see which
 * fields the merge may touch.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "rider/Models/Support/RQSupportCategory.h"
#include "rider/Models/Support/RQSupportComponent.h"
#include "rider/Models/Support/RQSupportComponentSection.h"
#include "rider/Models/Support/RQSupportProblem.h"
#include "rider/Models/Trip/RQTripReceipt.h"
#include "rider/Networking/RQSupportServer.h"

#include <cmath>
#include <memory>
#include <string>

namespace tavo::fuzz {

namespace {

bool isSupportCategoryType(rider::RQSupportCategoryType type)
{
    // The enum is compared as a number because a cast from JSON can leave it holding a value that
    // no enumerator names.
    const auto value = static_cast<std::int64_t>(type);
    return value >= 0 && value <= 3;
}

// Every category of the tree has a type of its table; the depth is bounded by the JSON's.
void checkSupportCategory(const rider::RQSupportCategory& category, int depth)
{
    FUZZ_CHECK(depth < 1000, "a tree deeper than its JSON");
    FUZZ_CHECK(isSupportCategoryType(category.type()),
        "category type " + std::to_string(static_cast<std::int64_t>(category.type())));
    for (const auto& child : category.children()) {
        FUZZ_CHECK(child != nullptr, "an empty child");
        // The child is tested for null just before it is dereferenced here, and the depth grows by
        // one per level from 0 at the root.
        checkSupportCategory(*child, depth + 1);
    }
}

void checkSupportReceipt(const rider::RQTripReceipt& receipt)
{
    const auto status = static_cast<std::int64_t>(receipt.status());
    // The range starts at -1, so a status below zero is legal, but only that one.
    FUZZ_CHECK(status >= -1 && status <= 3, "status " + std::to_string(status));
    FUZZ_CHECK(receipt.ratingStars() >= 0 && receipt.ratingStars() <= 5,
        "stars " + std::to_string(receipt.ratingStars()));
    // The duration is optional; when present it must be neither infinite nor NaN.
    if (receipt.tripDuration())
        FUZZ_CHECK(std::isfinite(*receipt.tripDuration()), "a duration that is no number");
    const auto lines = receipt.primaryChargeLines();
    // These results are dropped on purpose: the calls only have to survive whatever receipt the
    // answer produced.
    receipt.chargeModifierLines();
    receipt.splitDeductionLines();
    receipt.surgeLine();
    if (auto normalFare = receipt.normalFareText()) {
        FUZZ_CHECK(!lines.empty() && lines[0].amount, "a normal fare without charges");
        // The first charge line's amount is the source the fare is compared with, and the check
        // above ensures that the line and its amount exist before they are read.
        auto first = rider::RQParseMoneyText(*lines[0].amount);
        FUZZ_CHECK(first.has_value(), "a normal fare from an amount that is no money");
        // A leading minus is skipped so that the currency sign comes first: "-$5.00" is compared
        // as "$5.00" with the prefix "$". The view is made before substr, since std::string's own
        // substr would return a temporary and leave the view dangling.
        const std::string_view text
            = normalFare->starts_with('-') ? std::string_view(*normalFare).substr(1) : *normalFare;
        FUZZ_CHECK(
            text.starts_with(first->prefix), "the normal fare " + *normalFare + " lost its currency sign");
    }
}

} // namespace

int fuzzSupportAnswer(const std::uint8_t* data, std::size_t size)
{
    startInput();
    // As the HTTP client reads an answer: any JSON value.
    auto answer = platform::parseJson(asText(data, size), false);
    if (!answer)
        return 0;
    using rider::RQSupportServer;

    for (const auto& category : RQSupportServer::categoriesFromTreesAnswer(*answer))
        checkSupportCategory(*category, 0);
    if (auto tree = RQSupportServer::firstCategoryFromTreesAnswer(*answer)) {
        const platform::Json* trees = platform::jsonFind(*answer, "trees");
        // A first category can only come from a non-empty "trees" array, which is looked up here
        // separately from the reader.
        FUZZ_CHECK(trees && trees->is_array() && !trees->empty(), "a trip tree from no trees");
        checkSupportCategory(*tree, 0);
    }

    if (auto problem = RQSupportServer::problemFromAnswer(*answer)) {
        const auto type = static_cast<std::int64_t>(problem->type());
        FUZZ_CHECK(type >= 0 && type <= 2, "problem type " + std::to_string(type));
        FUZZ_CHECK(problem->componentSections().size() <= 1, "more than one section");
        for (const auto& section : problem->componentSections()) {
            for (const auto& component : section->components()) {
                // The accepted component types form two runs, 0 to 8 and 13 to 15; 9 to 12 must
                // never come out of an answer.
                const auto kind = static_cast<std::int64_t>(component->type());
                FUZZ_CHECK((kind >= 0 && kind <= 8) || (kind >= 13 && kind <= 15),
                    "component type " + std::to_string(kind));
                // Input objects are filled in by the rider, so a component fresh from an answer
                // must have none.
                FUZZ_CHECK(component->optionalInputObjects().empty(), "photos nobody added");
            }
        }
    }

    const auto receipts = RQSupportServer::receiptsFromTripsAnswer(*answer);
    const platform::Json* trips = platform::jsonFind(*answer, "trips");
    // Trips may be dropped but not invented: three trips may give three receipts or fewer. With no
    // receipts, "trips" may be missing or of any type.
    FUZZ_CHECK(receipts.empty() || (trips && trips->is_array() && receipts.size() <= trips->size()),
        "more receipts than trips");
    for (const auto& receipt : receipts)
        checkSupportReceipt(*receipt);

    if (auto details = RQSupportServer::receiptFromAnswer(*answer)) {
        checkSupportReceipt(*details);
        // A default receipt plays the listed one. After the merge it must keep its own Completed
        // status and incomplete mark, whatever the details say, yet take over their trip id.
        auto listed = std::make_shared<rider::RQTripReceipt>();
        listed->mergeNonNilValuesForKeysFromModel(*details);
        FUZZ_CHECK(listed->status() == rider::RQTripReceiptStatus::Completed,
            "the merge replaced the listed status");
        FUZZ_CHECK(!listed->fullReceiptDataAdded(), "the merge marked the record complete");
        FUZZ_CHECK(listed->tripId() == details->tripId(), "the merge lost the trip id");
        checkSupportReceipt(*listed);
    }

    for (const char* key : { "token", "email" }) {
        auto text = RQSupportServer::textFromAnswer(*answer, key);
        const platform::Json* value = platform::jsonFind(*answer, key);
        // The equality works both ways: a string value must be returned, even an empty one, and a
        // missing key or another type must give nothing.
        FUZZ_CHECK(text.has_value() == (value && value->is_string()),
            std::string("the ") + key + " taken from no text");
    }
    return 0;
}

} // namespace tavo::fuzz
