#pragma once

// Where the dispatch server is: the production endpoint, an employee's test server in its place,
// or the place a redirection of the dispatch server moved it to. Every dispatch message is posted
// to baseURL(), and other components resolve their own paths below it.
//
//   auto url = RQBaseURL::sharedInstance()->urlForPath("rt/config"); // never baseURL() + "/..."
//   if (!url)
//       return fail(url.error());
//
// The stored value lives for the run: the next start begins at the build's endpoint again.
// baseURL() and isUsingTestServer() read the developer settings and belong to the main thread;
// setBaseURL() may be called from any thread (the dispatch server's redirect hook runs on a
// worker).

#include "platform/foundation/Object.h"
#include "platform/foundation/Result.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace rider {

class RQBaseURL final : public platform::Object {
public:
    // Scheme, host and the explicit port, with no path and no trailing "/".
    static constexpr const char* kProductionBaseURL = "https://dispatch.tavo.com:443";

    // The endpoint the application was built for, where every run starts: production, unless the
    // program was made for another environment (a staging service, the local sandbox). Set before
    // the first sharedInstance(); any thread.
    static void setBuildBaseURL(std::string);
    static std::string buildBaseURL();

    // The one instance, made on first use. Safe from any thread.
    static std::shared_ptr<RQBaseURL> sharedInstance();
    // The next sharedInstance() starts again from the build's endpoint.
    static void destroySharedInstance();

    RQBaseURL();
    ~RQBaseURL() override;

    // The chosen test server when there is one (it wins over any redirection), else the stored
    // value. Main thread.
    std::string baseURL() const;
    // Replaces the stored value as a whole. Any thread.
    void setBaseURL(std::string);
    // The stored value, whatever the developer settings say. Any thread.
    std::string storedBaseURL() const;
    // Whether an employee chose a test server. Main thread.
    bool isUsingTestServer() const;
    // The URL of `path` below baseURL() (RQURLForPathBelow). Main thread.
    platform::Result<std::string> urlForPath(std::string_view path) const;

private:
    mutable std::mutex m_mutex; // Guards m_baseURL: redirect hooks write it from workers.
    std::string m_baseURL;
};

// Whether a redirection to `location` (an absolute URL, as resolved against the URL that answered)
// may become the dispatch base URL in place of `currentBaseURL`: an https URL, or one with the
// current base URL's own scheme and host. Anything else must not move where the rider's token
// goes. Any thread.
bool RQIsRedirectAcceptableAsBaseURL(std::string_view location, std::string_view currentBaseURL);

// The URL of `path` below `base`, resolved as a link is. The base counts as a folder, with or
// without its trailing "/", and a leading "/" of the path is read as below it too, so "rt/config"
// and "/rt/config" against "https://h:443" or "https://h/api/" give "https://h:443/rt/config" and
// "https://h/api/rt/config". A query or fragment of the path stays. Fails (malformed) when the
// base is no absolute URL, or when `path` names a place of its own (a scheme, or "//host"). Any
// thread.
platform::Result<std::string> RQURLForPathBelow(std::string_view base, std::string_view path);

} // namespace rider
