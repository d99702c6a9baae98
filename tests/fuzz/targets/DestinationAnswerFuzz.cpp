/*
 * Parses the input as the answer to setting a destination and checks that its reading is
 * consistent: a refusal carries a description but no estimate, and estimate texts appear only with
 * an estimate. The refusal flag and the fare text are also compared with the JSON itself. A second
 * reading and a null answer complete the checks.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "rider/Request/RQRequestViewController.h"

#include <string>

namespace tavo::fuzz {

int fuzzDestinationAnswer(const std::uint8_t* data, std::size_t size)
{
    startInput();
    auto answer = platform::parseJson(asText(data, size));
    if (!answer)
        return 0;
    const auto read = rider::RQReadDestinationAnswer(&*answer);
    const platform::Json& json = *answer;
    const bool error = json.is_object() && json.contains("messageType") && json.at("messageType") == "Error";
    FUZZ_CHECK(read.refused == error, "a refusal misread");
    FUZZ_CHECK(!read.refused || (!read.hasEstimate && !read.fareEstimate && !read.fareTagline), "an estimate from a refusal");
    FUZZ_CHECK(read.refused || read.description.empty(), "a description without a refusal");
    FUZZ_CHECK(read.hasEstimate || (!read.fareEstimate && !read.fareTagline), "estimate texts without an estimate");
    if (read.fareEstimate) {
        // Each at() throws when its key is missing, and an uncaught exception also stops the
        // fuzzer, so a fare text without this path behind it cannot go unnoticed.
        const auto& shown = json.at("client").at("lastEstimatedTrip").at("fareEstimateString");
        FUZZ_CHECK(shown.is_string() && shown.get<std::string>() == *read.fareEstimate, "an estimate from elsewhere");
    }
    const auto again = rider::RQReadDestinationAnswer(&*answer);
    FUZZ_CHECK(again.refused == read.refused && again.description == read.description && again.fareEstimate == read.fareEstimate
            && again.fareTagline == read.fareTagline,
        "a second reading differs");
    // No answer at all reads as none.
    const auto none = rider::RQReadDestinationAnswer(nullptr);
    FUZZ_CHECK(!none.refused && !none.hasEstimate, "something read from nothing");
    return 0;
}

} // namespace tavo::fuzz
