#pragma once

// The outcome of an HTTP request: the server's answer, or the error that kept it from coming.
// An answer with a status of 4xx or 5xx is an answer, not an error.

#include "platform/foundation/Error.h"
#include "platform/net/HttpRequest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct HttpResponse {
    // 0 when there is no answer (error is set then, and headers and body are empty).
    int statusCode { 0 };
    HttpHeaders headers;
    std::string body;
    // The MIME type of "Content-Type" without its parameters, lower-cased ("application/json");
    // empty when the answer names none.
    std::string contentType;
    // Set when the exchange failed: an error of the URL loading domain (kURLErrorDomain).
    std::optional<Error> error;
    // The URL that gave the answer (or failed), after any redirections followed.
    std::string url;
    // Wall-clock milliseconds since 1970 (the platform clock) when the request's body, or the
    // request itself when it has none, was first completely sent.
    std::optional<std::int64_t> bodySentAtMs;
    // Wall-clock milliseconds since 1970 when the answer had completely arrived; none when the
    // exchange failed.
    std::optional<std::int64_t> finishedLoadingAtMs;

    std::optional<std::string> header(std::string_view name) const { return httpHeaderValue(headers, name); }
    bool isCancelled() const { return error && error->code == kURLErrorCancelled; }
};

} // namespace platform
