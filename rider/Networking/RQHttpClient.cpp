/*
 * Wraps each JSON request in an operation, runs it on the client's own queue and turns its result
 * into one response value for the caller. Both sending methods build the operation through
 * makeRequest, which ties its two outcomes to deliver. From there a later turn of the main queue
 * runs the caller's blocks and posts the notification. The closures hold the client strongly until
 * the operation has reported, so an owner may drop the client while a request is out.
 */
#include "rider/Networking/RQHttpClient.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "rider/Networking/RQJSONRequestOperation.h"

#include <utility>

namespace rider {

namespace {

// The header fields as a dictionary; fields that repeat a name are joined with ", ", as HTTP
// allows.
platform::Json headerDictionary(const platform::HttpHeaders& headers)
{
    auto dictionary = platform::Json::object();
    for (const auto& [name, value] : headers) {
        auto& entry = dictionary[name];
        // A name seen for the first time yields a null entry, which takes the value as it is; "a"
        // followed by "b" under one name becomes "a, b".
        entry = entry.is_string() ? entry.get<std::string>() + ", " + value : value;
    }
    return dictionary;
}

std::optional<std::string> pathOf(const std::string& url)
{
    if (auto parsed = platform::Url::parse(url))
        return parsed->path();
    return std::nullopt;
}

} // namespace

std::shared_ptr<RQHttpClient> RQHttpClient::create()
{
    return std::make_shared<RQHttpClient>();
}

RQHttpClient::RQHttpClient()
    : m_requestQueue(platform::OperationQueue::create("http-client"))
{
}

RQHttpClient::~RQHttpClient() = default;

std::shared_ptr<RQJSONRequestOperation> RQHttpClient::sendRequestWithMethod(const std::string& method,
    const std::string& url, const platform::Json* parameters, platform::HttpHeaders headers,
    OperationBlock cleanup, OperationBlock success, OperationBlock failure)
{
    auto operation = makeRequest(method, url, parameters, std::move(headers), std::move(cleanup), std::move(success),
        std::move(failure));
    m_requestQueue->addOperation(operation);
    return operation;
}

std::shared_ptr<RQJSONRequestOperation> RQHttpClient::makeRequest(const std::string& method, const std::string& url,
    const platform::Json* parameters, platform::HttpHeaders headers, OperationBlock cleanup, OperationBlock success,
    OperationBlock failure)
{
    platform::assertMainThread();
    auto operation = RQJSONRequestOperation::create(url, method, std::move(headers), parameters);
    auto self = sharedAs<RQHttpClient>();
    // The client's queue holds the operation and these closures hold the client; the cycle ends
    // when the operation reports, since it then clears both closures.
    operation->setCompletionBlockWithSuccess(
        [self, cleanup, success, failure](
            const std::shared_ptr<RQJSONRequestOperation>& op, const std::shared_ptr<const platform::Json>&) {
            self->deliver(op, true, std::nullopt, cleanup, success, failure);
        },
        [self, cleanup, success, failure](const std::shared_ptr<RQJSONRequestOperation>& op,
            const platform::Error& error) { self->deliver(op, false, error, cleanup, success, failure); });
    return operation;
}

std::shared_ptr<RQJSONRequestOperation> RQHttpClient::send(const std::string& method, const std::string& url,
    const platform::Json* parameters, platform::HttpHeaders headers, Block cleanup, Block success,
    Block failure, Delivery delivery)
{
    // An empty block must stay empty: wrapped, it would pass the test in deliver, and calling it
    // would throw std::bad_function_call.
    auto withoutOperation = [](Block block) -> OperationBlock {
        if (!block)
            return nullptr;
        return [block = std::move(block)](const std::shared_ptr<RQJSONRequestOperation>&,
                   const RQHttpClientResponse& response) { block(response); };
    };
    auto operation = makeRequest(method, url, parameters, std::move(headers), withoutOperation(std::move(cleanup)),
        withoutOperation(std::move(success)), withoutOperation(std::move(failure)));
    // Set before queueing, because a worker may start the operation as soon as it is added.
    if (delivery == Delivery::Once)
        operation->setSendOnce();
    m_requestQueue->addOperation(operation);
    return operation;
}

void RQHttpClient::cancelRequestsWithUrl(const std::string& url)
{
    platform::assertMainThread();
    auto path = pathOf(url);
    // Without this return, an unparsable `url` would equal every queued URL that does not parse
    // either, as two empty optionals compare equal.
    if (!path)
        return;
    for (const auto& queued : m_requestQueue->operations()) {
        auto operation = std::dynamic_pointer_cast<RQJSONRequestOperation>(queued);
        if (operation && pathOf(operation->request().url) == path)
            operation->cancel();
    }
}

void RQHttpClient::deliver(const std::shared_ptr<RQJSONRequestOperation>& operation, bool succeeded,
    std::optional<platform::Error> error, OperationBlock cleanup, OperationBlock success,
    OperationBlock failure)
{
    RQHttpClientResponse response;
    response.json = operation->responseJSON();
    response.statusCode = operation->response().statusCode;
    // Status 0 means no HTTP answer came, so the headers stay unset rather than an empty list, and
    // the notification leaves out their key.
    if (response.statusCode != 0)
        response.headers = operation->response().headers;
    response.error = std::move(error);
    // Always a later turn of the main queue, never inside the operation's own report.
    platform::dispatchAsyncMain(
        [self = sharedAs<RQHttpClient>(), operation, succeeded, response = std::move(response),
            cleanup = std::move(cleanup), success = std::move(success), failure = std::move(failure)] {
            // Exactly one of the two runs, chosen by the operation's outcome and not by whether an
            // error is set.
            if (const auto& block = succeeded ? success : failure)
                block(operation, response);
            if (cleanup)
                cleanup(operation, response);
            // The captured `self` keeps the client alive here even if a block above released its
            // owner's last reference.
            self->postResponseReceived(response);
        });
}

void RQHttpClient::postResponseReceived(const RQHttpClientResponse& response)
{
    platform::Json userInfo { { kRQHttpClientResponseStatusCodeKey, response.statusCode } };
    if (response.json)
        userInfo[kRQHttpClientResponseDictionaryKey] = *response.json;
    if (response.headers)
        userInfo[kRQHttpClientResponseHeadersKey] = headerDictionary(*response.headers);
    platform::NotificationCenter::defaultCenter().post(
        kRQHttpClientResponseReceivedNotification, shared_from_this(), userInfo);
}

} // namespace rider
