/*
 * Declares the networking types without their definitions; the HttpHeaders alias must stay
 * identical to the one in HttpRequest.h.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;
struct HttpRequest;
struct HttpResponse;
class HttpRequestOperation;
struct CachedURLResponse;
class URLCache;
struct ImageLoadResult;
class ImageLoader;

} // namespace platform
