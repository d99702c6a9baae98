/*
 * Reads one parsed answer in three roles: as the refusal of a ride request, as a single bill, and
 * as the answer to paying a bill. The bills found in the first role are carried into the second,
 * where their identifiers and amounts are checked. The expected answer type is worked out here
 * from the JSON itself, so the reader is compared with a separate calculation.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "rider/Payment/RQArrearsAnswer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tavo::fuzz {

int fuzzArrearsAnswer(const std::uint8_t* data, std::size_t size)
{
    startInput();
    auto answer = platform::parseJson(asText(data, size));
    if (!answer)
        return 0;

    // As the refusal of a ride request.
    const auto arrears = rider::RQReadArrearsAnswer(&*answer);
    const platform::Json& read = *answer;
    const auto* code = read.is_object() && read.contains("errorCode") ? &read.at("errorCode") : nullptr;
    // The code is compared as a number, so 431 and 431.0 both count, while the string "431" does
    // not.
    const bool is431 = code && code->is_number() && code->get<double>() == 431;
    FUZZ_CHECK(arrears.type == (is431 ? 1u : 0u), "type " + std::to_string(arrears.type));
    FUZZ_CHECK(arrears.type == 0 || arrears.unpaidBills.empty(), "bills in a type-1 answer");
    FUZZ_CHECK(arrears.type == 1 || arrears.unavailablePaymentProfileIds.empty(), "profiles in a type-0 answer");
    const auto again = rider::RQReadArrearsAnswer(&*answer);
    FUZZ_CHECK(again.unpaidBills == arrears.unpaidBills && again.unavailablePaymentProfileIds == arrears.unavailablePaymentProfileIds,
        "a second reading differs");

    // Every bill, and the answer itself, as a bill: a pay-bill call names a whole number or nothing.
    auto bills = arrears.unpaidBills;
    // Adding the whole answer gives the bill reader something to read even when no bills were
    // found, and lets it meet values that are not shaped like a bill.
    bills.push_back(*answer);
    for (const auto& element : bills) {
        const auto bill = rider::RQReadArrearsBill(element);
        if (bill.id) {
            const auto path = std::to_string(*bill.id);
            // A leading minus sign is skipped, so "-12" is tested as "12". Reading path[0] is fine
            // because a number's text has at least one character.
            FUZZ_CHECK(!path.empty() && std::all_of(path.begin() + (path[0] == '-' ? 1 : 0), path.end(), [](char c) {
                return c >= '0' && c <= '9';
            }),
                "bill id " + path);
        }
        FUZZ_CHECK(!bill.displayAmount || bill.displayAmount->size() <= element.dump().size(), "an amount from nowhere");
        const double due = rider::RQArrearsWholeAmountDue(bill.amount);
        FUZZ_CHECK(std::isfinite(due) && due >= 0 && std::floor(due) == due, "amount due " + std::to_string(due));
        // With the check above, an amount of 12.30 must give a whole number of at least 13.
        // Missing, infinite, zero and negative amounts are held only to the check above.
        if (bill.amount && std::isfinite(*bill.amount) && *bill.amount > 0)
            FUZZ_CHECK(due >= *bill.amount, "a top-up short of the amount due");
    }

    // As the answer to paying a bill.
    const auto outcome = rider::RQReadPayBillAnswer(&*answer);
    // Both may be false, for an answer that says neither.
    FUZZ_CHECK(!(outcome.paid && outcome.refused), "paid and refused at once");
    FUZZ_CHECK(!outcome.message || (outcome.refused && !outcome.message->empty()), "a message without a refusal");
    if (outcome.paid) {
        // A missing messageType reads as null, which differs from "Error" and so passes. The
        // object test comes first because value() works only on objects.
        FUZZ_CHECK(read.is_object() && read.value("messageType", platform::Json()) != platform::Json("Error"), "an Error answer paid");
        FUZZ_CHECK(read.is_object() && read.contains("apiResponse") && read.at("apiResponse").is_object(), "paid without apiResponse");
    }
    return 0;
}

} // namespace tavo::fuzz
