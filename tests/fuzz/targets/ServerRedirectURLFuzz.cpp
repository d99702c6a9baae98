/*
 * Splits a fuzz input at its first newline into a redirect and an optional base URL, then asks the
 * ping controller whether that redirect is allowed. An allowed one must also pass
 * staysWithTheService, a second judgement written separately from the controller's. The same
 * redirect then travels inside a whole ping answer, and the URLs the application opened must agree
 * with the first verdict. The base URL has to be set before the verdict, because both judgements
 * depend on the service's address.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Url.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQPingControllerRider.h"
#include "rider/Networking/RQServiceRider.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

namespace tavo::fuzz {

namespace {

std::string lowered(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which bytes from 0x80 up become where char is signed.
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Whether an opened URL stays with the service: the application's own scheme, or https to the
// service's domain or to the dispatch server's host, without credentials that could dress another
// host up as ours.
bool staysWithTheService(const std::string& text, const std::string& baseURL)
{
    auto url = platform::Url::parse(text);
    if (!url)
        return false;
    const std::string scheme = lowered(url->scheme());
    if (scheme == "tavo")
        return true;
    if (scheme != "https" || url->user() || url->password())
        return false;
    const std::string host = lowered(url->host());
    // The suffix is 9 characters long, so the size test demands something before the dot:
    // "m.tavo.com" has 10 and passes, a bare ".tavo.com" does not. The dot itself keeps out
    // "nottavo.com".
    if (host == "tavo.com" || (host.size() > 9 && host.ends_with(".tavo.com")))
        return true;
    auto base = platform::Url::parse(baseURL);
    // An empty base host is ruled out first, since it would otherwise equal an empty host in the
    // URL.
    return base && !base->host().empty() && lowered(base->host()) == host;
}

} // namespace

int fuzzServerRedirectURL(const std::uint8_t* data, std::size_t size)
{
    startInput();
    const std::string_view input = asText(data, size);
    const auto cut = input.find('\n');
    const std::string redirect(input.substr(0, cut));
    const std::string current(cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1));
    if (!current.empty())
        rider::RQBaseURL::sharedInstance()->setBaseURL(current);
    const std::string baseURL = rider::RQBaseURL::sharedInstance()->baseURL();

    const bool allowed = rider::RQPingControllerRider::isAllowedRedirectURL(redirect);
    FUZZ_CHECK(!allowed || staysWithTheService(redirect, baseURL),
        "opens a redirect away from the service\n  " + redirect + "\n  base " + baseURL);

    // The same text as an answer's "redirectUrl": opened exactly when allowed, and nothing else.
    rider::RQInstallRiderApplicationHooks();
    rider::RQAppConfig::setSharedInstanceProvider([] { return rider::RQSharedAppConfigRider(); });
    rider::RQInstallServiceRider();
    auto controller = rider::RQPingControllerRider::create();
    platform::Json answer { { "client", platform::Json::object() }, { "redirectUrl", redirect } };
    controller->handlePingResponse(std::make_shared<const platform::Json>(std::move(answer)));
    const auto& opened = platform::Application::shared().openedURLsForTesting();
    FUZZ_CHECK(opened.size() == (allowed ? 1u : 0u) && (!allowed || opened[0] == redirect),
        "the answer's redirect was handled unlike the check\n  " + redirect);
    return 0;
}

} // namespace tavo::fuzz
