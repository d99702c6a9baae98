#pragma once

// One outcome of a dispatch message, handed alike to the clean-up, success and failure blocks of
// its sender; each block reads what it needs.
//
//   server->sendWithMode(RQDispatchMode::Reliable, true, message, location, token,
//       [](const RQDispatchResponse&) { hideSpinner(); },
//       [](const RQDispatchResponse& r) { if (r.json) show(*r.json); },
//       [](const RQDispatchResponse& r) { showError(r.statusCode, r.error); });
//
// A request that was cancelled or replaced gives its clean-up block an outcome with no JSON, no
// headers and status 0; its error is the cancellation (kURLErrorCancelled), which tells it apart
// from a request that never got an answer.

#include "platform/foundation/Error.h"
#include "platform/foundation/Forward.h"
#include "platform/net/Forward.h"

#include <functional>
#include <memory>
#include <optional>

namespace rider {

struct RQDispatchResponse {
    // The answer when it is a JSON object; none for an array, a bare value or no JSON at all.
    std::shared_ptr<const platform::Json> json;
    // The answer's HTTP headers; none when no HTTP answer came.
    std::optional<platform::HttpHeaders> headers;
    // The HTTP status; 0 when no HTTP answer came.
    int statusCode { 0 };
    // Why the request failed, when it did and there is a reason to give.
    std::optional<platform::Error> error;
};

using RQDispatchBlock = std::function<void(const RQDispatchResponse&)>;

} // namespace rider
