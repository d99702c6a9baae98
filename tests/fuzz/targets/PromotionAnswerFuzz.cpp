#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Promotions/RQPromotionAnswer.h"

#include <string>

namespace tavo::fuzz {

int fuzzPromotionAnswer(const std::uint8_t* data, std::size_t size)
{
    startInput();
    auto answer = platform::parseJson(asText(data, size));
    if (!answer)
        return 0;
    const auto read = rider::RQPromotionAnswer::fromResponse(&*answer);
    const auto failure = rider::RQPromotionAnswer::failureFromResponse(&*answer);
    const bool failedCommand = rider::RQPromotionAnswer::isFailedCommand(&*answer);
    std::string message, confirm, cancel;
    const bool asks = rider::RQServiceRider::handlePromoWithConfirmation(*answer, message, confirm, cancel);

    const auto dumped = answer->dump();
    // A refusal carries no accepted code's texts, and every text read is a non-empty piece of the answer.
    if (read.refused)
        FUZZ_CHECK(!read.description && !read.promotionValueString && !read.inviterFirstName && !read.inviterPictureURL,
            "a refusal with an accepted code's texts");
    FUZZ_CHECK(!read.errorText || read.refused, "an error text without a refusal");
    for (const auto* text : { &read.errorText, &read.description, &read.promotionValueString, &read.inviterFirstName,
             &read.inviterPictureURL, &failure.message }) {
        FUZZ_CHECK(!*text || (!(*text)->empty() && (*text)->size() <= dumped.size()), "a text from nowhere");
    }
    // Without "apiResponse", only the dispatch service's own refusal is a failure with words.
    const bool refusedByDispatch = answer->is_object() && answer->value("messageType", platform::Json()) == "Error";
    FUZZ_CHECK(!failure.message || failure.hasApiResponse || refusedByDispatch, "a failure message without apiResponse");
    FUZZ_CHECK(!failedCommand || failure.hasApiResponse || refusedByDispatch, "a failed command without apiResponse");
    // The confirmation question needs all three texts.
    if (asks)
        FUZZ_CHECK(!message.empty() && !confirm.empty() && !cancel.empty(), "a question without its texts");
    return 0;
}

} // namespace tavo::fuzz
