/*
 * Reads the input as JSON, runs the account validation over it, and hands the outcome to a fresh
 * account record. Input that does not parse ends the run at once. The dictionary from the first
 * reading feeds both message lists and the record, so it is checked to be an object and to be
 * repeatable before anything else uses it.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "rider/Account/RQAccountInfo.h"
#include "rider/Account/RQAccountValidation.h"

namespace tavo::fuzz {

int fuzzAccountValidation(const std::uint8_t* data, std::size_t size)
{
    startInput();
    auto answer = platform::parseJson(asText(data, size));
    if (!answer)
        return 0;
    namespace Validation = rider::RQAccountValidation;
    const auto read = Validation::read(*answer);
    FUZZ_CHECK(read.data.is_object(), "data that is no dictionary");
    const auto again = Validation::read(*answer);
    FUZZ_CHECK(again.kind == read.kind && again.data == read.data, "a second reading differs");
    const auto accountMessages = Validation::accountStepMessages(read.data);
    FUZZ_CHECK(accountMessages.size() <= 3, "more banner messages than fields");
    const auto completionMessages = Validation::completionMessages(read.data);
    FUZZ_CHECK(completionMessages.size() <= 2, "more completion messages than fields");
    for (const auto& message : accountMessages)
        FUZZ_CHECK(!message.empty(), "an empty banner message");

    // The record takes what it can of the same answer, as promotion data and as social fields.
    auto account = rider::RQAccountInfo::create();
    account->updateWithValidationData(read.data);
    if (account->promoCode())
        FUZZ_CHECK(read.data.contains("promotion_code"), "a code from nowhere");
    account->updateWithPingResponse(&read.data);
    // The raw answer has not been checked to be a dictionary, as read.data was, so this update has
    // to cope with whatever value the parser accepts.
    account->updateWithPingResponse(answer.operator->());
    return 0;
}

} // namespace tavo::fuzz
