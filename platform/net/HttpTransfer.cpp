// The blocking transfer under every HTTP request, over libcurl.

#include "platform/net/HttpRequestOperation.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/Clock.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace platform::http {

namespace {

constexpr int kMaxRedirects = 16;
// How long a transfer waits for its sockets before it looks again; cancel() interrupts the wait.
constexpr int kPollMs = 1000;
// Channels kept for reuse beyond this many are closed with their connections.
constexpr std::size_t kMaxIdleChannels = 16;
// The connections a multi handle with one transfer keeps open at most: the library's default.
constexpr std::size_t kConnectionsKeptPerChannel = 4;

void initialiseLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("the HTTP library could not be initialised");
    });
}

// DNS answers and TLS sessions, shared by every transfer of the process. Connections are not put
// here: the library does not support sharing them between threads that transfer at once.
class Share {
public:
    static CURLSH* handle()
    {
        static Share* share = new Share; // Never destroyed: transfers may run during exit.
        return share->m_share;
    }

private:
    Share()
        : m_share(curl_share_init())
    {
        curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &Share::lock);
        curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &Share::unlock);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self)
    {
        static_cast<Share*>(self)->m_mutexes.at(static_cast<std::size_t>(data)).lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self)
    {
        static_cast<Share*>(self)->m_mutexes.at(static_cast<std::size_t>(data)).unlock();
    }

    CURLSH* m_share;
    std::array<std::mutex, CURL_LOCK_DATA_LAST>
        m_mutexes; // One per kind of shared data, as the library asks.
};

// "scheme://host:port" of a URL as written, lowercased: which server a connection goes to. URLs
// that name one server differently only miss the warm connection, never reach a wrong one.
std::string originKey(std::string_view url)
{
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return {};
    const auto end = url.find_first_of("/?#", scheme + 3);
    return asciiLowercase(url.substr(0, end));
}

// One easy handle driven through its own multi handle. The multi handle keeps the connections
// alive between transfers, so the next transfer on this channel reuses them; it also lets another
// thread end a wait at once (curl_multi_wakeup).
struct Channel {
    Channel()
        : multi(curl_multi_init())
        , easy(curl_easy_init())
    {
        if (!multi || !easy)
            throw std::runtime_error("the HTTP library could not make a transfer handle");
        curl_easy_setopt(easy, CURLOPT_SHARE, Share::handle());
    }
    ~Channel()
    {
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    bool keepsConnectionTo(const std::string& origin) const
    {
        return std::find(liveOrigins.begin(), liveOrigins.end(), origin) != liveOrigins.end();
    }
    // After an exchange with `origin`: whether its connection stayed open in this channel.
    void noteConnection(const std::string& origin, bool kept)
    {
        std::erase(liveOrigins, origin);
        if (!kept || origin.empty())
            return;
        // The multi handle's cache keeps a few connections and closes the oldest beyond them.
        if (liveOrigins.size() == kConnectionsKeptPerChannel)
            liveOrigins.erase(liveOrigins.begin());
        liveOrigins.push_back(origin);
    }

    CURLM* multi;
    CURL* easy;
    // Servers this channel's connections stay open to, most recently used last. A server may still
    // close one while it is idle; the transfer then connects anew, as it would have.
    std::vector<std::string> liveOrigins;
};

// Idle channels, most recently used last: the next transfer takes the most recent one that keeps a
// connection open to its server, else the most recent one, so sequential requests to one server
// travel over one connection whatever thread runs them. A channel whose last answer closed its
// connection (a collector that closes after each event, say) does not stand in front of one whose
// connection is still open.
class ChannelPool {
public:
    static ChannelPool& shared()
    {
        static ChannelPool* pool = new ChannelPool; // Never destroyed, like the share.
        return *pool;
    }
    std::unique_ptr<Channel> take(const std::string& origin)
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_idle.empty()) {
                auto warm = std::find_if(m_idle.rbegin(), m_idle.rend(),
                    [&](const auto& channel) { return channel->keepsConnectionTo(origin); });
                auto chosen = warm != m_idle.rend() ? std::prev(warm.base()) : std::prev(m_idle.end());
                auto channel = std::move(*chosen);
                m_idle.erase(chosen);
                return channel;
            }
        }
        return std::make_unique<Channel>();
    }
    void giveBack(std::unique_ptr<Channel> channel)
    {
        std::lock_guard lock(m_mutex);
        if (m_idle.size() < kMaxIdleChannels)
            m_idle.push_back(std::move(channel));
    }

private:
    std::mutex m_mutex; // Guards m_idle.
    std::vector<std::unique_ptr<Channel>> m_idle;
};

// Holds a channel for one transfer and lends its wake-up to the hooks; withdraws the wake-up
// before the channel goes back, so no other thread can reach a channel it no longer owns.
class ChannelLease {
public:
    ChannelLease(const TransferHooks& hooks, const std::string& origin)
        : m_hooks(hooks)
        , m_channel(ChannelPool::shared().take(origin))
    {
        if (m_hooks.setInterrupt)
            m_hooks.setInterrupt([multi = m_channel->multi] { curl_multi_wakeup(multi); });
    }
    ~ChannelLease()
    {
        if (m_hooks.setInterrupt)
            m_hooks.setInterrupt({});
        ChannelPool::shared().giveBack(std::move(m_channel));
    }
    ChannelLease(const ChannelLease&) = delete;
    ChannelLease& operator=(const ChannelLease&) = delete;
    Channel& channel() { return *m_channel; }

private:
    const TransferHooks& m_hooks;
    std::unique_ptr<Channel> m_channel;
};

std::string_view trimmed(std::string_view s)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// "Application/JSON; charset=utf-8" -> "application/json".
std::string mimeType(std::string_view contentType)
{
    return asciiLowercase(trimmed(contentType.substr(0, contentType.find(';'))));
}

// Scheme, host and port of a URL, for telling whether a redirection leaves the server.
std::optional<std::tuple<std::string, std::string, std::string>> originOf(const std::string& url)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    auto part = [&](CURLUPart which, unsigned flags) -> std::string {
        char* text = nullptr;
        if (curl_url_get(handle.get(), which, &text, flags) != CURLUE_OK || !text)
            return {};
        std::string result(text);
        curl_free(text);
        return result;
    };
    return std::tuple { part(CURLUPART_SCHEME, 0), asciiLowercase(part(CURLUPART_HOST, 0)),
        part(CURLUPART_PORT, CURLU_DEFAULT_PORT) };
}

bool isFollowedRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// What one exchange (one hop of a redirection chain) brought back.
struct Hop {
    CURLcode result { CURLE_OK };
    long status { 0 };
    HttpHeaders headers;
    std::string body;
    std::string url;
    std::string redirectUrl; // The "Location", made absolute; empty when there is none.
    long osErrno { 0 };
    long verifyResult { 0 };
    bool bodyTooLarge { false }; // The body went over the request's maxBodyBytes.
    bool connectionKept { false }; // Its connection stayed open for the next transfer.
};

// State the library's callbacks write to during one hop.
struct HopContext {
    const TransferHooks& hooks;
    Hop& hop;
    std::optional<std::int64_t>& bodySentAtMs;
    curl_off_t uploadSize;
    std::size_t maxBodyBytes; // 0: any.

    bool cancelled() const { return hooks.isCancelled && hooks.isCancelled(); }
    void recordBodySent()
    {
        if (!bodySentAtMs)
            bodySentAtMs = Clock::current().millisecondsSince1970();
    }
};

size_t onBody(char* data, size_t size, size_t count, void* context)
{
    auto& hop = static_cast<HopContext*>(context)->hop;
    const std::size_t maxBodyBytes = static_cast<HopContext*>(context)->maxBodyBytes;
    if (maxBodyBytes != 0 && size * count > maxBodyBytes - std::min(maxBodyBytes, hop.body.size())) {
        hop.bodyTooLarge = true;
        return 0; // Stops the transfer before more of it is held in memory.
    }
    hop.body.append(data, size * count);
    return size * count;
}

size_t onHeaderLine(char* data, size_t size, size_t count, void* context)
{
    auto& hop = static_cast<HopContext*>(context)->hop;
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        hop.headers.clear(); // A new answer begins (after "100 Continue", say).
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        hop.headers.emplace_back(
            std::string(trimmed(line.substr(0, colon))), std::string(trimmed(line.substr(colon + 1))));
    }
    return size * count;
}

int onProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    auto& hop = *static_cast<HopContext*>(context);
    if (hop.uploadSize > 0 && uploaded >= hop.uploadSize)
        hop.recordBodySent();
    return hop.cancelled() ? 1 : 0;
}

// Just before the request goes out on its connection: for a request without a body, that is
// when its "body" has been sent.
int onRequestReady(void* context, char*, char*, int, int)
{
    auto& hop = *static_cast<HopContext*>(context);
    if (hop.uploadSize == 0)
        hop.recordBodySent();
    return CURL_PREREQFUNC_OK;
}

using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

HeaderList makeHeaderList(const HttpRequest& request, bool sendsBody)
{
    HeaderList list(nullptr, &curl_slist_free_all);
    auto append = [&](const std::string& line) {
        auto* grown = curl_slist_append(list.get(), line.c_str());
        if (!grown)
            throw std::bad_alloc();
        list.release();
        list.reset(grown);
    };
    for (const auto& [name, value] : request.headers)
        append(value.empty() ? name + ";" : name + ": " + value); // "Name;" is how an empty value is sent.
    // The library would otherwise add these: a one-second wait for "100 Continue" on larger
    // bodies, and a form content type the caller never chose.
    if (!request.header("Expect"))
        append("Expect:");
    if (sendsBody && !request.header("Content-Type"))
        append("Content-Type:");
    return list;
}

Hop runHop(Channel& channel, const HttpRequest& request, std::chrono::milliseconds timeout,
    const TransferHooks& hooks, std::optional<std::int64_t>& bodySentAtMs)
{
    Hop hop;
    CURL* easy = channel.easy;
    curl_easy_reset(easy); // Keeps the live connections, the share and the TLS session cache.

    bool sendsBody = false;
    if (request.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (request.method == "GET" && request.body.empty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        if (request.method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (request.method == "POST" || !request.body.empty()) {
            sendsBody = true;
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        }
    }
    auto headerList = makeHeaderList(request, sendsBody);
    HopContext context { hooks, hop, bodySentAtMs,
        sendsBody ? static_cast<curl_off_t>(request.body.size()) : 0, request.maxBodyBytes };

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    if (request.sendOnce)
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A transfer stopped while its host name is still being looked up leaves the lookup to end on
    // its own thread. Otherwise the library waits for it, and a name server that does not answer
    // holds the stop (a cancel, a timeout, the end of a queue) for the resolver's whole timeout.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
        static_cast<long>(std::max<std::chrono::milliseconds::rep>(timeout.count(), 1)));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &context);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &context);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &context);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &onRequestReady);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &context);

    if (curl_multi_add_handle(channel.multi, easy) != CURLM_OK) {
        hop.result = CURLE_FAILED_INIT;
        return hop;
    }
    for (;;) {
        int running = 0;
        if (curl_multi_perform(channel.multi, &running) != CURLM_OK) {
            hop.result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(channel.multi, &left)) {
                if (message->msg == CURLMSG_DONE)
                    hop.result = message->data.result;
            }
            break;
        }
        if (context.cancelled()) {
            hop.result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (curl_multi_poll(channel.multi, nullptr, 0, kPollMs, nullptr) != CURLM_OK) {
            hop.result = CURLE_FAILED_INIT;
            break;
        }
    }
    // Asked while the handle is still in its multi handle, whose cache a finished exchange's
    // connection went back to unless it was closed; one stopped midway is closed on removal.
    curl_socket_t kept = CURL_SOCKET_BAD;
    hop.connectionKept = hop.result == CURLE_OK
        && curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &kept) == CURLE_OK && kept != CURL_SOCKET_BAD;
    curl_multi_remove_handle(channel.multi, easy);

    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &hop.status);
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &hop.osErrno);
    curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &hop.verifyResult);
    char* text = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &text) == CURLE_OK && text)
        hop.url = text;
    text = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &text) == CURLE_OK && text)
        hop.redirectUrl = text;
    if (hop.url.empty())
        hop.url = request.url;
    return hop;
}

// The request that follows a redirection to `location` with `status`.
HttpRequest redirected(const HttpRequest& request, const std::string& location, long status)
{
    HttpRequest next = request;
    next.url = location;
    // 303 always asks for the new place with GET; 301 and 302 turn a POST into a GET, as browsers
    // do; 307 and 308 repeat the request as it was.
    bool dropBody = false;
    if (status == 303) {
        if (next.method != "HEAD")
            next.method = "GET";
        dropBody = true;
    } else if ((status == 301 || status == 302) && next.method == "POST") {
        next.method = "GET";
        dropBody = true;
    }
    if (dropBody) {
        next.body.clear();
        removeHttpHeader(next.headers, "Content-Type");
        removeHttpHeader(next.headers, "Content-Length");
    }
    // Credentials meant for one server do not follow the rider to another.
    if (originOf(request.url) != originOf(location)) {
        removeHttpHeader(next.headers, "Authorization");
        removeHttpHeader(next.headers, "Cookie");
    }
    return next;
}

HttpResponse failure(long code, const std::string& url, std::optional<std::int64_t> bodySentAtMs)
{
    HttpResponse response;
    response.error = urlError(code, url);
    response.url = url;
    response.bodySentAtMs = bodySentAtMs;
    return response;
}

} // namespace

long urlErrorCodeForTransfer(int transferResult, long osErrno, long certificateVerifyResult)
{
    // The network itself is unreachable (no interface, no route), as opposed to one server.
    bool offline = osErrno == ENETUNREACH || osErrno == EHOSTUNREACH || osErrno == ENETDOWN;
    bool certificateBadDate = certificateVerifyResult == X509_V_ERR_CERT_HAS_EXPIRED
        || certificateVerifyResult == X509_V_ERR_CERT_NOT_YET_VALID;
    bool certificateFailed = certificateVerifyResult != X509_V_OK;

    switch (static_cast<CURLcode>(transferResult)) {
    case CURLE_OK:
        return 0;
    case CURLE_ABORTED_BY_CALLBACK:
        return kURLErrorCancelled;
    case CURLE_OPERATION_TIMEDOUT:
        return kURLErrorTimedOut;
    case CURLE_URL_MALFORMAT:
        return kURLErrorBadURL;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return kURLErrorUnsupportedURL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return offline ? kURLErrorNotConnectedToInternet : kURLErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return offline ? kURLErrorNotConnectedToInternet : kURLErrorCannotConnectToHost;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return offline ? kURLErrorNotConnectedToInternet : kURLErrorNetworkConnectionLost;
    case CURLE_PEER_FAILED_VERIFICATION:
        return certificateBadDate ? kURLErrorServerCertificateHasBadDate
                                  : kURLErrorServerCertificateUntrusted;
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return kURLErrorServerCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        // A handshake that failed on the peer's certificate says so in the verification result.
        if (certificateBadDate)
            return kURLErrorServerCertificateHasBadDate;
        if (certificateFailed)
            return kURLErrorServerCertificateUntrusted;
        return kURLErrorSecureConnectionFailed;
    case CURLE_TOO_MANY_REDIRECTS:
        return kURLErrorHTTPTooManyRedirects;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
        return kURLErrorBadServerResponse;
    default:
        return kURLErrorUnknown;
    }
}

HttpResponse performBlocking(const HttpRequest& original, const TransferHooks& hooks)
{
    initialiseLibraryOnce();
    auto deadline = std::chrono::steady_clock::now() + original.timeout;
    std::optional<std::int64_t> bodySentAtMs;
    ChannelLease lease(hooks, originKey(original.url));

    HttpRequest request = original;
    for (int redirects = 0;;) {
        if (hooks.isCancelled && hooks.isCancelled())
            return failure(kURLErrorCancelled, request.url, bodySentAtMs);
        auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (remaining.count() < 1)
            return failure(kURLErrorTimedOut, request.url, bodySentAtMs);

        Hop hop = runHop(lease.channel(), request, remaining, hooks, bodySentAtMs);
        lease.channel().noteConnection(originKey(request.url), hop.connectionKept);
        if (hop.bodyTooLarge)
            return failure(kURLErrorDataLengthExceedsMaximum, hop.url, bodySentAtMs);
        if (hop.result != CURLE_OK)
            return failure(
                urlErrorCodeForTransfer(hop.result, hop.osErrno, hop.verifyResult), hop.url, bodySentAtMs);

        if (isFollowedRedirect(hop.status) && !hop.redirectUrl.empty()) {
            if (redirects == kMaxRedirects)
                return failure(kURLErrorHTTPTooManyRedirects, hop.url, bodySentAtMs);
            bool follow = !hooks.redirect || hooks.redirect(hop.redirectUrl, static_cast<int>(hop.status));
            if (follow) {
                ++redirects;
                request = redirected(request, hop.redirectUrl, hop.status);
                continue;
            }
        }

        HttpResponse response;
        response.statusCode = static_cast<int>(hop.status);
        response.contentType = mimeType(httpHeaderValue(hop.headers, "Content-Type").value_or(""));
        response.headers = std::move(hop.headers);
        response.body = std::move(hop.body);
        response.url = std::move(hop.url);
        response.bodySentAtMs = bodySentAtMs ? bodySentAtMs : Clock::current().millisecondsSince1970();
        response.finishedLoadingAtMs = Clock::current().millisecondsSince1970();
        return response;
    }
}

} // namespace platform::http
