/*
 * Answers a web view's request in one of three ways, tried in order: an error for a scheme it does
 * not fetch, a cached body, or an operation on the loader's own queue. The first two call the
 * completion inside load(), so a caller must have its state ready before it calls.
 */
#include "platform/web/WebResourceLoader.h"

#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/CachedURLResponse.h"
#include "platform/net/HttpRequestOperation.h"
#include "platform/net/URLCache.h"

#include <string_view>

namespace platform {

namespace {

bool webLoaderIsFetchable(std::string_view url)
{
    auto startsWith = [&](std::string_view prefix) {
        if (url.size() < prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            const char c = url[i] >= 'A' && url[i] <= 'Z' ? static_cast<char>(url[i] - 'A' + 'a') : url[i];
            if (c != prefix[i])
                return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

} // namespace

std::shared_ptr<WebResourceLoader> WebResourceLoader::standard()
{
    // The constructor is protected, so std::make_shared could not call it.
    return std::shared_ptr<WebResourceLoader>(new WebResourceLoader());
}

WebResourceLoader::WebResourceLoader()
    : m_queue(OperationQueue::create("web resources"))
{
    // A page asks for its style sheets and pictures at once; a few at a time keep connections few.
    m_queue->setMaxConcurrentOperationCount(4);
}

WebResourceLoader::~WebResourceLoader() = default;

void WebResourceLoader::load(const HttpRequest& request, Completion completion)
{
    assertMainThread();
    if (!webLoaderIsFetchable(request.url)) {
        HttpResponse response;
        response.url = request.url;
        response.error = urlError(kURLErrorUnsupportedURL, request.url);
        completion(response);
        return;
    }
    // Decides both the lookup here and the store after the fetch; a request with a body or another
    // method bypasses the cache both ways.
    const bool cacheable = request.method == "GET" && request.body.empty();
    if (cacheable) {
        // The application's cache answers for its bundled web assets here.
        if (auto cached = URLCache::shared()->cachedResponseForRequest(request)) {
            HttpResponse response;
            // The entry is stored without its status, so a page first answered with 203 comes back
            // as 200.
            response.statusCode = 200;
            response.url = request.url;
            response.body = cached->data;
            response.contentType = cached->mimeType;
            completion(response);
            return;
        }
    }
    // Only the copy carries the size cap; the untouched request is used for both cache lookup and
    // store.
    HttpRequest bounded = request;
    bounded.maxBodyBytes = kMaxResourceBytes;
    auto operation = HttpRequestOperation::create(std::move(bounded));
    operation->setCompletion([completion = std::move(completion), cacheable, request](const HttpResponse& response) {
        // Integer division keeps 200 to 299: 204 / 100 is 2, 304 / 100 is 3.
        if (cacheable && !response.error && response.statusCode / 100 == 2) {
            URLCache::shared()->storeCachedResponse(std::make_shared<const CachedURLResponse>(CachedURLResponse::make(
                                                        response.url, response.contentType, response.body)),
                request);
        }
        completion(response);
    });
    m_queue->addOperation(operation);
}

} // namespace platform
