/*
 * Builds a message model from any input, then checks the title and height that the request screen
 * takes from it.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "rider/App/RQRequestScreenMessageViews.h"
#include "rider/Models/Messages/RQMessage.h"
#include "rider/Request/RQRequestViewController.h"

#include <string>

namespace tavo::fuzz {

int fuzzInAppMessage(const std::uint8_t* data, std::size_t size)
{
    startInput();
    const std::string text(asText(data, size));
    // A message object as a ping carries it; any other text is the header page of one.
    auto json = platform::parseJson(text);
    // Valid JSON that is no object, such as [1], is wrapped as page text too.
    if (!json || !json->is_object())
        json = platform::Json { { "id", "m" }, { "modules", platform::Json::array({ { { "content", { text } } } }) } };
    auto message = rider::RQMessage::initWithMessageDictionary(*json);
    FUZZ_CHECK(message != nullptr, text);

    const auto title = rider::RQMessageStandInTitle(*message);
    // Emptiness is tested first because front() and back() are undefined on an empty string.
    FUZZ_CHECK(title.empty() || (title.front() != ' ' && title.back() != ' '), title);
    // Inner runs of spaces must be collapsed: "A B" passes, "A  B" fails.
    FUZZ_CHECK(title.find("  ") == std::string::npos, title);
    FUZZ_CHECK(rider::RQRequestViewController::messageViewHeight(*message) >= 0, text);
    return 0;
}

} // namespace tavo::fuzz
