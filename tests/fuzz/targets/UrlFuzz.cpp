#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Url.h"
#include "rider/Networking/RQBaseURL.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <utility>

namespace tavo::fuzz {

namespace {

// "<first>\n<second>"; without a line break the second part is empty.
std::pair<std::string_view, std::string_view> splitAtLineBreak(std::string_view text)
{
    auto cut = text.find('\n');
    if (cut == std::string_view::npos)
        return { text, {} };
    return { text.substr(0, cut), text.substr(cut + 1) };
}

std::string describe(const platform::Url& url)
{
    auto optional = [](const std::optional<std::string>& v) { return v ? "\"" + *v + "\"" : std::string("none"); };
    return "scheme \"" + url.scheme() + "\" user " + optional(url.user()) + " password " + optional(url.password())
        + " host \"" + url.host() + "\" port " + (url.port() ? std::to_string(*url.port()) : "none") + " path \""
        + url.path() + "\" query " + optional(url.query()) + " fragment " + optional(url.fragment());
}

// A URL that the platform hands out reads back as itself: what is sent, logged or stored as its
// text is that URL and no other.
void checkRoundTrip(const platform::Url& url, std::string_view how)
{
    const std::string text = url.absoluteString();
    auto again = platform::Url::parse(text);
    FUZZ_CHECK(again.has_value(), std::string(how) + " gave a URL whose text does not parse\n  " + text);
    FUZZ_CHECK(*again == url, std::string(how) + " gave a URL that reads back differently\n  " + text + "\n  was  "
            + describe(url) + "\n  read " + describe(*again));
}

std::string urlLowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace

int fuzzUrl(const std::uint8_t* data, std::size_t size)
{
    startInput();
    auto [baseText, reference] = splitAtLineBreak(asText(data, size));

    // Percent-encoding: any text comes back from its encoding, whatever characters are kept.
    if (auto decoded = platform::percentDecode(reference)) {
        for (const auto* allowed : { &platform::UrlCharacterSet::queryAllowed(), &platform::UrlCharacterSet::pathAllowed(),
                 &platform::UrlCharacterSet::hostAllowed(), &platform::UrlCharacterSet::alphanumerics() }) {
            auto encoded = platform::percentEncode(*decoded, *allowed);
            FUZZ_CHECK(platform::percentDecode(encoded) == decoded, "percent-encoding does not come back\n  " + encoded);
        }
    }

    auto base = platform::Url::parse(baseText);
    if (!base)
        return 0;
    checkRoundTrip(*base, "parsing");
    if (auto resolved = base->resolve(reference))
        checkRoundTrip(*resolved, "resolving");

    // The query items come back from the query written from them.
    auto items = base->queryItems();
    platform::Url rebuilt = *base;
    rebuilt.setQueryItems(items);
    FUZZ_CHECK(rebuilt.queryItems() == items, "query items do not come back from their query");
    checkRoundTrip(rebuilt, "setting query items");

    // A part that a setter accepts leaves a URL that reads back as itself.
    using Setter = std::function<bool(platform::Url&)>;
    const std::string part(reference);
    const std::pair<const char*, Setter> setters[] = {
        { "setScheme", [&](platform::Url& u) { return u.setScheme(part); } },
        { "setUser", [&](platform::Url& u) { return u.setUser(part); } },
        { "setPassword", [&](platform::Url& u) { return u.setPassword(part); } },
        { "setHost", [&](platform::Url& u) { return u.setHost(part); } },
        { "setPath", [&](platform::Url& u) { return u.setPath(part); } },
        { "setQuery", [&](platform::Url& u) { return u.setQuery(part); } },
        { "setFragment", [&](platform::Url& u) { return u.setFragment(part); } },
        { "setPort", [&](platform::Url& u) { return u.setPort(static_cast<int>(part.size()) * 997 - 1); } },
    };
    for (const auto& [name, set] : setters) {
        platform::Url changed = *base;
        if (set(changed))
            checkRoundTrip(changed, name);
        else
            FUZZ_CHECK(changed == *base, std::string(name) + " refused the part yet changed the URL");
    }
    return 0;
}

int fuzzRedirect(const std::uint8_t* data, std::size_t size)
{
    startInput();
    auto [location, current] = splitAtLineBreak(asText(data, size));

    // The redirection's Location as the transfer hands it over: resolved against the URL that
    // answered.
    std::string target(location);
    if (auto answered = platform::Url::parse(current)) {
        if (auto resolved = answered->resolve(location))
            target = resolved->absoluteString();
    }
    if (!rider::RQIsRedirectAcceptableAsBaseURL(target, current))
        return 0;

    // Only a place reached over TLS, or the server the token already goes to, may receive it.
    auto accepted = platform::Url::parse(target);
    FUZZ_CHECK(accepted && !accepted->host().empty(), "accepted a redirection without a host\n  " + target);
    if (accepted->scheme() != "https") {
        auto base = platform::Url::parse(current);
        FUZZ_CHECK(base && base->scheme() == accepted->scheme() && urlLowered(base->host()) == urlLowered(accepted->host()),
            "accepted a redirection in the clear to another server\n  " + target);
    }

    auto baseURL = rider::RQBaseURL::sharedInstance();
    baseURL->setBaseURL(target);
    FUZZ_CHECK(baseURL->storedBaseURL() == target, "the base URL did not take the redirection");
    return 0;
}

} // namespace tavo::fuzz
