#include "rider/Networking/RQJSONRequestOperation.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Url.h"
#include "rider/Models/RQAppVersionRider.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace rider {

namespace {

constexpr const char* kJSONContentType = "application/json; charset=utf-8";

bool putsBodyInQuery(const std::string& method)
{
    return method == "GET" || method == "HEAD" || method == "DELETE";
}

// Query components keep only unreserved characters, "/" and "?": everything that could be read as
// a separator or a bracket of a nested key is escaped.
const platform::UrlCharacterSet& queryComponentAllowed()
{
    static const auto allowed = platform::UrlCharacterSet::queryAllowed().removing(":#[]@!$&'()*+,;=");
    return allowed;
}

std::string escaped(std::string_view text)
{
    return platform::percentEncode(text, queryComponentAllowed());
}

std::string queryValueText(const platform::Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_boolean())
        return value.get<bool>() ? "1" : "0";
    return platform::jsonCompact(value);
}

// "key=value" pairs of a dictionary, keys sorted; a nested dictionary gives "key[sub]", a list
// "key[]" per element, and null a bare "key".
void appendQueryPairs(const std::string& key, const platform::Json& value, std::vector<std::string>& pairs)
{
    if (value.is_object()) {
        std::vector<std::string> keys;
        for (const auto& [name, _] : value.items())
            keys.push_back(name);
        std::ranges::sort(keys);
        for (const auto& name : keys)
            appendQueryPairs(key.empty() ? name : key + "[" + name + "]", value.at(name), pairs);
    } else if (value.is_array()) {
        for (const auto& element : value)
            appendQueryPairs(key + "[]", element, pairs);
    } else if (value.is_null()) {
        pairs.push_back(escaped(key));
    } else {
        pairs.push_back(escaped(key) + "=" + escaped(queryValueText(value)));
    }
}

std::string queryString(const platform::Json& body)
{
    std::vector<std::string> pairs;
    appendQueryPairs({}, body, pairs);
    std::string query;
    for (const auto& pair : pairs) {
        if (!query.empty())
            query += '&';
        query += pair;
    }
    return query;
}

bool isAcceptableContentType(const std::string& mimeType)
{
    return mimeType == "application/json" || mimeType == "text/json" || mimeType == "text/javascript";
}

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

platform::Error serializationError(long code, std::string description, const std::string& url)
{
    platform::Error error { platform::kURLErrorDomain, code, std::move(description), {} };
    if (!url.empty())
        error.userInfo[platform::kURLErrorFailingURLStringKey] = url;
    return error;
}

platform::HttpRequest makeRequest(const std::string& url, const std::string& method,
    platform::HttpHeaders headers, const platform::Json* body, std::optional<platform::Duration> timeoutInterval)
{
    platform::HttpRequest request;
    request.url = url;
    auto appVersion = RQSharedAppVersionRider();
    request.setHeader("User-Agent", appVersion->appType() + "/iphone/" + appVersion->appVersion());
    request.method = method;
    for (auto& [name, value] : headers)
        request.setHeader(std::move(name), std::move(value));
    request.timeout = timeoutInterval.value_or(RQJSONRequestOperation::kDefaultTimeoutInterval);
    if (!body)
        return request;
    if (!body->is_object())
        throw std::invalid_argument("RQJSONRequestOperation: the body must be a JSON object");
    if (putsBodyInQuery(method)) {
        if (auto query = queryString(*body); !query.empty())
            request.url += (request.url.find('?') == std::string::npos ? "?" : "&") + query;
    } else {
        request.body = platform::jsonCompact(*body);
        if (!request.header("Content-Type"))
            request.setHeader("Content-Type", kJSONContentType);
    }
    return request;
}

} // namespace

std::shared_ptr<RQJSONRequestOperation> RQJSONRequestOperation::create(const std::string& url,
    const std::string& method, platform::HttpHeaders headers, const platform::Json* body,
    std::optional<platform::Duration> timeoutInterval)
{
    return createWithRequest(makeRequest(url, method, std::move(headers), body, timeoutInterval));
}

std::shared_ptr<RQJSONRequestOperation> RQJSONRequestOperation::createWithRequest(
    platform::HttpRequest request)
{
    return std::make_shared<RQJSONRequestOperation>(std::move(request));
}

RQJSONRequestOperation::RQJSONRequestOperation(platform::HttpRequest request)
    : platform::HttpRequestOperation(std::move(request))
{
}

RQJSONRequestOperation::~RQJSONRequestOperation() = default;

platform::Json RQJSONRequestOperation::responseAnalytics() const
{
    auto analytics = platform::Json::object();
    if (m_response.bodySentAtMs)
        analytics[kRQConnectionDidSendBodyDataTimeKey] = *m_response.bodySentAtMs;
    if (m_response.finishedLoadingAtMs)
        analytics[kRQConnectionDidFinishLoadingTimeKey] = *m_response.finishedLoadingAtMs;
    return analytics;
}

void RQJSONRequestOperation::setCompletionBlockWithSuccess(SuccessBlock success, FailureBlock failure)
{
    m_successBlock = std::move(success);
    m_failureBlock = std::move(failure);
    // The platform calls its completion only while it holds the operation, so `this` is alive.
    setCompletion([this](const platform::HttpResponse& response) { finish(response); });
}

void RQJSONRequestOperation::reportCancellation()
{
    reportFailureNow(platform::kURLErrorCancelled);
}

void RQJSONRequestOperation::reportTimeout()
{
    reportFailureNow(platform::kURLErrorTimedOut);
}

void RQJSONRequestOperation::reportFailureNow(long urlErrorCode)
{
    platform::assertMainThread();
    if (m_reportedOutcome)
        return;
    m_response = {};
    m_response.url = request().url;
    m_response.error = platform::urlError(urlErrorCode, request().url);
    report(m_response.error);
}

void RQJSONRequestOperation::didReceiveResponseOnWorker(platform::HttpResponse& response)
{
    m_worker.ran = true;
    m_worker.blank = isBlank(response.body);
    if (response.error || !isAcceptableContentType(response.contentType) || m_worker.blank)
        return;
    // The platform's parse bounds what it accepts (nesting depth), as for anything from outside.
    if (auto json = platform::parseJson(response.body, false)) {
        m_worker.json = std::make_shared<const platform::Json>(std::move(*json));
        // The text as received is what the logs show: writing the parsed answer out again would
        // cost as much as parsing it. Nothing on the main thread reads the body after this.
        m_worker.text = std::make_shared<const std::string>(std::move(response.body));
    }
}

void RQJSONRequestOperation::finish(const platform::HttpResponse& response)
{
    if (m_reportedOutcome)
        return;
    // Everything but the body, which lives on as the parsed answer.
    m_response.statusCode = response.statusCode;
    m_response.headers = response.headers;
    m_response.contentType = response.contentType;
    m_response.error = response.error;
    m_response.url = response.url;
    m_response.bodySentAtMs = response.bodySentAtMs;
    m_response.finishedLoadingAtMs = response.finishedLoadingAtMs;
    if (response.error) {
        report(response.error);
        return;
    }
    if (!m_worker.ran) {
        platform::HttpResponse copy = response;
        didReceiveResponseOnWorker(copy);
    }

    bool jsonType = isAcceptableContentType(response.contentType);
    std::optional<platform::Error> error;
    if (jsonType && !m_worker.blank) {
        if (m_worker.json)
            m_responseJSON = m_worker.json;
        else
            error = serializationError(kRQURLErrorCannotParseResponse,
                "The data couldn't be read because it isn't in the correct format.", response.url);
    }
    // The status speaks first: a 404 page in HTML is a 404, not a content-type problem.
    if (response.statusCode < 200 || response.statusCode > 299) {
        error = serializationError(platform::kURLErrorBadServerResponse,
            "Request failed: unacceptable status code (" + std::to_string(response.statusCode) + ")",
            response.url);
    } else if (!jsonType) {
        // Only a JSON answer is one: an empty 200 of a captive portal's page says nothing about
        // the server, and must neither pass as an answer nor end the captive state.
        error = serializationError(kRQURLErrorCannotDecodeContentData,
            "Request failed: unacceptable content-type: "
                + (response.contentType.empty() ? std::string("(none)") : response.contentType),
            response.url);
    }
    report(error);
}

void RQJSONRequestOperation::report(const std::optional<platform::Error>& error)
{
    m_reportedOutcome = true;
    auto self = sharedAs<RQJSONRequestOperation>(); // A block may drop the owner's last reference.
    // The blocks stay readable while they run (an owner may send the request again with them), and
    // are let go of here, on the main thread: the last reference to the operation may well be a
    // worker's, and what the blocks hold must not be released there.
    auto success = m_successBlock;
    auto failure = m_failureBlock;
    if (error) {
        if (failure)
            failure(self, *error);
    } else if (success) {
        success(self, m_responseJSON);
    }
    m_successBlock = nullptr;
    m_failureBlock = nullptr;
}

} // namespace rider
