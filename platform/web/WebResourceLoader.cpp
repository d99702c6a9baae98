#include "platform/web/WebResourceLoader.h"

#include "platform/foundation/OperationQueue.h"

namespace platform {

std::shared_ptr<WebResourceLoader> WebResourceLoader::standard()
{
    return std::shared_ptr<WebResourceLoader>(new WebResourceLoader());
}

WebResourceLoader::WebResourceLoader() = default;
WebResourceLoader::~WebResourceLoader() = default;

void WebResourceLoader::load(const HttpRequest& request, Completion completion)
{
    HttpResponse response;
    response.url = request.url;
    response.error = urlError(kURLErrorUnsupportedURL, request.url);
    completion(response);
}

} // namespace platform
