#pragma once

// The JSON REST client for every server other than the dispatch channel (the configuration
// request, wallet, location search, support and partner services). Each component that talks to
// such a server owns one client; the client's requests run side by side on its own queue. Unlike
// the dispatch server it has no modes, no retries and no logging: it runs a request, hands the
// outcome to the caller on the main thread and announces every answer with a notification.
//
//   m_client = RQHttpClient::create();
//   m_client->send("GET", baseURL + "/rt/config/app-config", &query, {},
//       [](const RQHttpClientResponse&) { hideSpinner(); },                 // always, second
//       [](const RQHttpClientResponse& r) { apply(*r.json); },              // 2xx JSON answer
//       [](const RQHttpClientResponse& r) { showError(r.statusCode); });    // anything else
//
// For one outcome, in this order on the main thread: the caller's success or failure block, the
// clean-up block with the same values, then "rq-http-client-response-received-notification" with
// the client as sender. A failing status (outside 200 to 299) reaches the failure block with the
// answer's JSON when it had one; a cancelled request ends in the failure block too. A request in
// flight keeps its client alive until its outcome. Main thread only.

#include "platform/foundation/Error.h"
#include "platform/foundation/Forward.h"
#include "platform/foundation/Object.h"
#include "platform/net/Forward.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQJSONRequestOperation;

inline constexpr const char* kRQHttpClientResponseReceivedNotification
    = "rq-http-client-response-received-notification";
// User information of the notification: the status code as a number (0 without an HTTP answer),
// always; the answer's JSON and its header fields (an object), each only when there is one.
inline constexpr const char* kRQHttpClientResponseStatusCodeKey = "rq-http-client-response-status-code-key";
inline constexpr const char* kRQHttpClientResponseDictionaryKey = "rq-http-client-response-dictionary-key";
inline constexpr const char* kRQHttpClientResponseHeadersKey = "rq-http-client-response-headers-key";

// One outcome of a request, handed alike to the clean-up, success and failure blocks.
struct RQHttpClientResponse {
    // The parsed answer, of any JSON kind; none when the answer had no JSON.
    std::shared_ptr<const platform::Json> json;
    // The answer's header fields; none when no HTTP answer came.
    std::optional<platform::HttpHeaders> headers;
    // The HTTP status; 0 when no HTTP answer came.
    int statusCode { 0 };
    // Why the request failed, when it did: a transport failure, a failing status, an answer that
    // is not JSON, or the cancellation (kURLErrorCancelled).
    std::optional<platform::Error> error;
};

class RQHttpClient final : public platform::Object {
public:
    using OperationBlock
        = std::function<void(const std::shared_ptr<RQJSONRequestOperation>&, const RQHttpClientResponse&)>;
    using Block = std::function<void(const RQHttpClientResponse&)>;

    static std::shared_ptr<RQHttpClient> create();
    RQHttpClient();
    // Cancels the requests still queued (unreachable while one is out: requests hold the client).
    ~RQHttpClient() override;

    // Sends a request made by RQJSONRequestOperation (its User-Agent, JSON body or query and
    // 45-second time-out) with `method` ("GET", "POST", "PUT", "DELETE"), `url`, `parameters` (a
    // JSON object, or none) and `headers`, and returns its operation. Any block may be empty.
    std::shared_ptr<RQJSONRequestOperation> sendRequestWithMethod(const std::string& method,
        const std::string& url, const platform::Json* parameters, platform::HttpHeaders headers,
        OperationBlock cleanup, OperationBlock success, OperationBlock failure);
    // The same, for blocks that do not need the operation. `Delivery::Once` for a request the
    // server could not tell from a repeat (platform::HttpRequest::sendOnce).
    enum class Delivery { Repeatable, Once };
    std::shared_ptr<RQJSONRequestOperation> send(const std::string& method, const std::string& url,
        const platform::Json* parameters, platform::HttpHeaders headers, Block cleanup, Block success,
        Block failure, Delivery delivery = Delivery::Repeatable);

    // Cancels every request of this client whose URL has the same path as `url` (compared as
    // text; scheme, host and query play no part). Each ends in its failure block.
    void cancelRequestsWithUrl(const std::string& url);

private:
    // The operation of sendRequestWithMethod, not yet queued.
    std::shared_ptr<RQJSONRequestOperation> makeRequest(const std::string& method, const std::string& url,
        const platform::Json* parameters, platform::HttpHeaders headers, OperationBlock cleanup, OperationBlock success,
        OperationBlock failure);
    // Queues the caller's blocks and the notification for the outcome of `operation`.
    void deliver(const std::shared_ptr<RQJSONRequestOperation>& operation, bool succeeded,
        std::optional<platform::Error> error, OperationBlock cleanup, OperationBlock success,
        OperationBlock failure);
    void postResponseReceived(const RQHttpClientResponse&);

    std::shared_ptr<platform::OperationQueue> m_requestQueue;
};

} // namespace rider
