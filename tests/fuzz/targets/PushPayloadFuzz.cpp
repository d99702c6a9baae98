/*
 * Uses the same bytes twice: first as a pushed link, then, if they parse as JSON, as a whole
 * notification payload. A hook collects the links that the handler passes on, and each goes
 * through the same link check as the raw text.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Url.h"
#include "rider/App/RQRemoteNotificationHandler.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tavo::fuzz {

namespace {

// The "&"-separated pairs of a pushed link's query, without the prefix.
std::size_t pairCount(std::string_view pushed)
{
    if (pushed.starts_with(rider::kRQTavoURLPrefix))
        pushed.remove_prefix(std::string_view(rider::kRQTavoURLPrefix).size());
    // Counting starts at one because separators stand between pairs: "a=1&b=2" gives 2. Empty text
    // also gives 1, which is why checkLink excuses an empty query.
    std::size_t count = 1;
    for (const char c : pushed)
        count += c == '&';
    return count;
}

void checkLink(const std::string& pushed, const std::string& link)
{
    FUZZ_CHECK(link.starts_with(rider::kRQTavoURLPrefix), link);
    const std::string query = link.substr(std::string_view(rider::kRQTavoURLPrefix).size());
    // Printable ASCII without the space; read as unsigned, bytes from 0x80 up fail the upper
    // bound.
    for (const unsigned char c : query)
        FUZZ_CHECK(c > 0x20 && c < 0x7f, link);
    // The link parses, and the pushed pairs stay as many as they were: no value splits the query.
    const auto url = platform::Url::parse("tavo://link/?" + query);
    FUZZ_CHECK(url.has_value(), link);
    FUZZ_CHECK(url->queryItems().size() == pairCount(pushed) || query.empty(), link);
    // Handling a link twice changes nothing more.
    FUZZ_CHECK(rider::RQRemoteNotificationHandler::tavoURLFromPushURL(link) == link, link);
}

} // namespace

int fuzzPushPayload(const std::uint8_t* data, std::size_t size)
{
    startInput();
    const std::string text(asText(data, size));
    checkLink(text, rider::RQRemoteNotificationHandler::tavoURLFromPushURL(text));

    // With exceptions turned off, malformed text comes back as a discarded value.
    const auto payload = platform::Json::parse(text, nullptr, false);
    if (payload.is_discarded())
        return 0;
    std::vector<std::string> links;
    rider::RQRemoteNotificationHandler::hooks().handleTavoURL = [&](const std::string& url) { links.push_back(url); };
    for (const auto state : { platform::ApplicationState::Active, platform::ApplicationState::Background })
        rider::RQRemoteNotificationHandler::processRemoteNotificationWithApplicationState(state, payload);
    const bool hasURL = payload.is_object() && payload.contains("url") && payload["url"].is_string();
    // One link for each of the two application states, so a string "url" must be handed on in
    // both; any other payload gives none.
    FUZZ_CHECK(links.size() == (hasURL ? 2U : 0U), text);
    for (const auto& link : links)
        checkLink(payload["url"].get<std::string>(), link);
    return 0;
}

} // namespace tavo::fuzz
