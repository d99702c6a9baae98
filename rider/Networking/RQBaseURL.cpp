/*
 * Holds the dispatch server's address and builds URLs below it. The build's endpoint is copied
 * into the shared instance when that is made; after that a redirection can replace the stored
 * copy, and a chosen test server overrides it on reading without changing it. Two free functions
 * judge redirect targets and join paths, working on their arguments alone.
 */
#include "rider/Networking/RQBaseURL.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Url.h"
#include "rider/Developer/RQDeveloper.h"

#include <algorithm>
#include <utility>

namespace rider {

namespace {

// The endpoint this build talks to, kept with the shared instances so that every test starts at
// the production endpoint.
struct BuildBaseURL {
    std::mutex mutex;
    std::string url { RQBaseURL::kProductionBaseURL };
};

} // namespace

// Changes only what later instances start from: one that already exists copied the old endpoint in
// its constructor and keeps it.
void RQBaseURL::setBuildBaseURL(std::string url)
{
    auto build = platform::SharedInstances::get<BuildBaseURL>();
    std::lock_guard lock(build->mutex);
    build->url = std::move(url);
}

std::string RQBaseURL::buildBaseURL()
{
    auto build = platform::SharedInstances::get<BuildBaseURL>();
    std::lock_guard lock(build->mutex);
    return build->url;
}

std::shared_ptr<RQBaseURL> RQBaseURL::sharedInstance()
{
    // The registry guards creation, so a worker that asks first gets the same instance.
    return platform::SharedInstances::get<RQBaseURL>();
}

void RQBaseURL::destroySharedInstance()
{
    platform::SharedInstances::destroy<RQBaseURL>();
}

RQBaseURL::RQBaseURL()
    : m_baseURL(buildBaseURL())
{
}

RQBaseURL::~RQBaseURL() = default;

std::string RQBaseURL::baseURL() const
{
    platform::assertMainThread();
    // Checked on every call, so when the test server is no longer chosen, the stored value, with
    // any redirection saved meanwhile, shows again.
    if (auto testServer = RQDeveloper::sharedInstance()->testServer())
        return *testServer;
    return storedBaseURL();
}

void RQBaseURL::setBaseURL(std::string baseURL)
{
    std::lock_guard lock(m_mutex);
    m_baseURL = std::move(baseURL);
}

std::string RQBaseURL::storedBaseURL() const
{
    std::lock_guard lock(m_mutex);
    return m_baseURL;
}

bool RQBaseURL::isUsingTestServer() const
{
    platform::assertMainThread();
    return RQDeveloper::sharedInstance()->testServer().has_value();
}

platform::Result<std::string> RQBaseURL::urlForPath(std::string_view path) const
{
    return RQURLForPathBelow(baseURL(), path);
}

bool RQIsRedirectAcceptableAsBaseURL(std::string_view location, std::string_view currentBaseURL)
{
    auto target = platform::Url::parse(location);
    if (!target || target->host().empty())
        return false;
    if (target->scheme() == "https")
        return true;
    auto current = platform::Url::parse(currentBaseURL);
    return current && current->scheme() == target->scheme()
        && platform::equalIgnoringAsciiCase(current->host(), target->host());
}

platform::Result<std::string> RQURLForPathBelow(std::string_view base, std::string_view path)
{
    auto baseURL = platform::Url::parse(base);
    if (!baseURL || baseURL->host().empty())
        return platform::platformError(
            platform::kPlatformErrorMalformed, "not an absolute base URL: " + std::string(base));
    // Only the path itself says where below the base: never a scheme or a host of its own.
    std::string_view relative = path;
    // Drops a single leading "/", which would otherwise resolve from the host's root and lose the
    // base's folder. A "//" start is left in place so that the check below rejects it.
    while (relative.starts_with('/') && !relative.starts_with("//"))
        relative.remove_prefix(1);
    // A colon counts as a scheme only before the first "/", "?" or "#": "x:y/z" is refused, while
    // "rt/x:y" and "rt?t=1:2" pass.
    auto firstSeparator = relative.find_first_of("/?#");
    if (relative.starts_with("//") || relative.substr(0, firstSeparator).find(':') != std::string_view::npos)
        return platform::platformError(
            platform::kPlatformErrorMalformed, "not a path below the base URL: " + std::string(path));
    // The base is a folder: "https://h/api" holds "rt/config" as "https://h/api/rt/config".
    std::string folderText = baseURL->absoluteString();
    // The base's own query and fragment go first, so that the "/" lands at the end of the path.
    // With neither present the search gives npos, which erase() would throw on; the minimum turns
    // it into the text's size, erasing nothing.
    folderText.erase(std::min(folderText.find_first_of("?#"), folderText.size()));
    if (!folderText.ends_with('/'))
        folderText += '/';
    auto folderURL = platform::Url::parse(folderText);
    auto resolved = folderURL ? folderURL->resolve(relative) : std::nullopt;
    if (!resolved)
        return platform::platformError(
            platform::kPlatformErrorMalformed, "cannot resolve " + std::string(path) + " against " + std::string(base));
    return resolved->absoluteString();
}

} // namespace rider
