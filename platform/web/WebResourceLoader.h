#pragma once

// Fetches what web views show: pages, style sheets and pictures. The standard loader asks the
// shared URL cache first (the application's cache serves its bundled web assets there) and then
// the network; a 2xx answer to a GET is kept in that cache. The application can install its own
// loader for every web view made afterwards (setShared), and a test plugs one into a single web
// view (WebView::setResourceLoader) to serve pages from elsewhere. Main thread only.
//
//   loader->load(request, [](const platform::HttpResponse& response) {   // main thread, once
//       if (!response.error && response.statusCode / 100 == 2) use(response.body);
//   });

#include "platform/foundation/Object.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

class OperationQueue;

class WebResourceLoader : public Object {
public:
    using Completion = std::function<void(const HttpResponse&)>;

    // The largest page, style sheet or picture accepted, in bytes.
    static constexpr std::size_t kMaxResourceBytes = 8 * 1024 * 1024;

    // A new loader of the standard kind.
    static std::shared_ptr<WebResourceLoader> standard();
    // The loader new web views start with: a standard one unless the application installed
    // another. A shared instance, destroyed with the others.
    static std::shared_ptr<WebResourceLoader> shared();
    static void setShared(std::shared_ptr<WebResourceLoader>);
    ~WebResourceLoader() override;

    // Runs `completion` once on the main thread with the outcome: possibly before load() returns
    // (a cached or local answer), otherwise later from the main queue. A URL whose scheme is not
    // http or https fails with kURLErrorUnsupportedURL.
    virtual void load(const HttpRequest&, Completion completion);

protected:
    WebResourceLoader();

private:
    std::shared_ptr<OperationQueue> m_queue;
};

} // namespace platform
