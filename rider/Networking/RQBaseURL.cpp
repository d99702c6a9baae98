#include "rider/Networking/RQBaseURL.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Url.h"
#include "rider/Developer/RQDeveloper.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace rider {

namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

} // namespace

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
    : m_baseURL(kProductionBaseURL)
{
}

RQBaseURL::~RQBaseURL() = default;

std::string RQBaseURL::baseURL() const
{
    platform::assertMainThread();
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

bool RQIsRedirectAcceptableAsBaseURL(std::string_view location, std::string_view currentBaseURL)
{
    auto target = platform::Url::parse(location);
    if (!target || target->host().empty())
        return false;
    if (target->scheme() == "https")
        return true;
    auto current = platform::Url::parse(currentBaseURL);
    return current && current->scheme() == target->scheme()
        && equalIgnoringCase(current->host(), target->host());
}

} // namespace rider
