#pragma once

// The process's URL cache as the application installs it: the web pages shown in the application
// (surge and confirmation pages) load their script library, the brand fonts, close buttons,
// vehicle pictures and the callout picture from the files shipped with the application, whatever
// host the page names. Requests are matched by the last component of the URL's path; every other
// request goes to the ordinary cache.
//
//   platform::URLCache::setShared(std::make_shared<rider::RQURLCache>());
//
// The shipped files live in the resources' "web" folder. The brand fonts are drawn by the fonts
// the kit uses (RQFont.h), so they are served from those system font files (Inter, Open Sans)
// under the brand face's file name, unless the resources hold a file of that name. A name whose
// file is missing is not served. Thread-safe, as the base is.

#include "platform/net/URLCache.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rider {

class RQURLCache : public platform::URLCache {
public:
    // The default capacities, in the cache directory in force.
    RQURLCache();
    ~RQURLCache() override;

    // The file names served: the script library, nine brand fonts, four close buttons each at
    // both resolutions, a map and a mono picture of each of seven vehicle kinds, and the callout.
    static const std::vector<std::string>& servedFileNames();
    // The names served by this instance, each with its file (looked for at the first call).
    const std::map<std::string, std::filesystem::path>& cachedObjects() const;

    // For a served name, the shipped file (kept once read: the same response every time); for
    // any other name the ordinary cache's answer.
    std::shared_ptr<const platform::CachedURLResponse> cachedResponseForRequest(const platform::HttpRequest&) override;
    // Drops the kept files too (they are read again on the next request).
    void removeAllCachedResponses() override;

    // The last component of the URL's path, decoded; "" for none.
    static std::string lastPathComponent(std::string_view url);

private:
    static std::map<std::string, std::filesystem::path> findCachedObjects();

    mutable std::once_flag m_cachedObjectsFound;
    mutable std::map<std::string, std::filesystem::path> m_cachedObjects; // Set once, by cachedObjects().
    std::mutex m_mutex; // Guards m_cachedResponses.
    std::map<std::string, std::shared_ptr<const platform::CachedURLResponse>> m_cachedResponses;
};

} // namespace rider
