/*
 * Feeds arbitrary JSON to the reader of set-password answers and compares the kind it reports with
 * what the JSON really holds. Input that does not parse ends the run early, so the checks see
 * parsed values only.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "rider/Account/RQSetPasswordAlert.h"

#include <string>

namespace tavo::fuzz {

int fuzzSetPasswordAnswer(const std::uint8_t* data, std::size_t size)
{
    startInput();
    auto answer = platform::parseJson(asText(data, size));
    if (!answer)
        return 0;
    using Kind = rider::RQSetPasswordAnswer::Kind;
    const auto read = rider::RQReadSetPasswordAnswer(&*answer);
    FUZZ_CHECK(read == rider::RQReadSetPasswordAnswer(&*answer), "a second reading differs");

    const platform::Json& json = *answer;
    // Stays null when the answer is no object or lacks the key; a present value of another type
    // gives a pointer but still counts as unreadable below.
    const platform::Json* apiResponse = json.is_object() && json.contains("apiResponse") ? &json.at("apiResponse") : nullptr;
    const bool readable = apiResponse && apiResponse->is_object();
    // Without an "apiResponse" object nothing was said: never stored, never locked for good.
    FUZZ_CHECK(readable || read.kind == Kind::Unreadable, "an answer without apiResponse read as said");
    // The dereference relies on the check above, which ties every kind but Unreadable to an
    // "apiResponse" object.
    if (read.kind == Kind::Stored)
        FUZZ_CHECK(!apiResponse->contains("error") || apiResponse->at("error").is_null(), "stored despite an error");
    if (read.kind == Kind::Refused)
        FUZZ_CHECK(apiResponse->contains("error") && !apiResponse->at("error").is_null(), "refused without an error");
    // An explanation is a refusal's, never empty, and comes from the answer.
    FUZZ_CHECK(!read.explanation || (read.kind == Kind::Refused && !read.explanation->empty()), "an explanation out of place");
    // Serialized JSON is at least as long as any string inside it, since quotes and escapes only
    // add characters.
    FUZZ_CHECK(!read.explanation || read.explanation->size() <= json.dump().size(), "an explanation from nowhere");
    return 0;
}

} // namespace tavo::fuzz
