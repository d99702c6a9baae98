/*
 * Runs a local HTTP server that plays the back end of a ride service, driven by C++ calls or by
 * control requests under /sandbox/. A request reaches a route registered in start(), may be
 * logged, and usually goes through respond(), where the first matching fault decides whether it is
 * carried out and how its answer is spoilt. Faults, logs and held answers share one mutex and one
 * condition variable, which the waiting methods use too. start() binds the port before it hands
 * out a base URL, and stop() wakes blocked answers before it joins the server thread.
 */
#include "sandbox/Sandbox.h"

#include "platform/foundation/Json.h"
#include "sandbox/ConnectionSockets.h"
#include "sandbox/DispatchService.h"
#include "sandbox/HttpServer.h"
#include "sandbox/PayPalConsent.h"
#include "sandbox/SandboxLegalPages.h"
#include "sandbox/PlaceService.h"
#include "sandbox/SandboxMobileConfirmation.h"
#include "sandbox/SandboxTripBalances.h"
#include "platform/foundation/Clock.h"
#include "sandbox/SandboxPromotions.h"
#include "sandbox/SandboxUpgrades.h"
#include "sandbox/SandboxMessages.h"
#include "sandbox/SandboxRealtime.h"
#include "sandbox/SupportService.h"
#include "sandbox/WalletService.h"
#include "sandbox/WalletTopUp.h"
#include "sandbox/MapContent.h"

#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace tavo::sandbox {

namespace {

using platform::Json;

constexpr const char* kControlPrefix = "/sandbox/";

// One row serves both directions, faultKindName and faultKindNamed, so a kind is written and read
// under the same name.
struct FaultName {
    FaultKind kind;
    const char* name;
};

// A new kind needs a row here before /sandbox/fault accepts it; a kind without one is named by an
// empty string. The refusal text of /sandbox/fault lists the names by hand and has to follow this
// table.
constexpr FaultName kFaultNames[] = {
    { FaultKind::Refuse, "refuse" },
    { FaultKind::Stall, "stall" },
    { FaultKind::ResetMidBody, "reset" },
    { FaultKind::Truncate, "truncate" },
    { FaultKind::Unavailable, "503" },
    { FaultKind::ServerError, "5xx" },
    { FaultKind::MalformedJson, "malformed" },
    { FaultKind::Error, "error" },
    { FaultKind::SlowDrip, "drip" },
    { FaultKind::Redirect, "redirect" },
    { FaultKind::Hold, "hold" },
};

// What goes back for one request, before any fault has its way with it.
struct Reply {
    int status { 200 };
    std::string contentType { "application/json" };
    // Kept as one whole text and not written out at once, since respond() may halve it, drip it or
    // not send it.
    std::string body;

    static Reply json(const Json& value, int status = 200)
    {
        return { status, "application/json", platform::jsonCompact(value) };
    }
};

// Ends the connection with a reset once what was written has left: the peer reads the bytes
// sent so far and then "connection reset". Disconnecting (rather than closing) leaves the
// descriptor to the server library, which closes it as usual.
void resetConnection(int fd)
{
    // Waits at most about 200 ms (200 rounds of 1 ms) for the send queue to empty, because a reset
    // discards what is still queued and the peer would then miss the first part of the body.
    // SIOCOUTQ reports the bytes still outstanding; if the call fails, the wait ends at once.
    for (int wait = 0; wait < 200; ++wait) {
        int unsent = 0;
        if (::ioctl(fd, SIOCOUTQ, &unsent) != 0 || unsent == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Connecting a TCP socket to an AF_UNSPEC address dissolves its connection on Linux. Where
    // that fails, a linger time of zero makes the later close send the reset instead.
    sockaddr unspecified {};
    unspecified.sa_family = AF_UNSPEC;
    if (::connect(fd, &unspecified, sizeof(unspecified)) != 0) {
        linger abort { 1, 0 };
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
    }
}

// The fallback stands only for a missing parameter. One that is present but empty ("name=") gives
// an empty string.
std::string param(const httplib::Request& req, const char* name, std::string fallback = {})
{
    return req.has_param(name) ? req.get_param_value(name) : fallback;
}

// Missing, unreadable and out-of-range values all give none, so a caller that adds value_or treats
// "count=abc" like no count at all. Where the difference matters the caller asks has_param itself,
// as the handlers for surge and credits do.
std::optional<long long> integerParam(const httplib::Request& req, const char* name)
{
    if (!req.has_param(name))
        return std::nullopt;
    try {
        // std::stoll skips leading blanks and stops at the first character after the digits, so
        // "12abc" reads as 12. It throws when no number stands at the front or when the number
        // does not fit.
        return std::stoll(req.get_param_value(name));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Dollars with at most two decimals ("12", "12.5", "12.50") in cents; none for anything else or
// more than a million dollars.
std::optional<std::int64_t> dollarsToCents(const std::string& text)
{
    // Without a point, find returns npos: the whole text becomes the dollars and the fraction
    // stays empty.
    auto point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    auto digits = [](const std::string& part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Signs, blanks and exponents fail the digit check, ".5" fails for its empty whole part, and
    // "12." for a point with nothing after it. The limit of seven digits also keeps std::stoll and
    // the multiplication far from overflow: the largest possible sum is 999,999,999 cents.
    if (whole.empty() || whole.size() > 7 || !digits(whole) || fraction.size() > 2 || !digits(fraction)
        || (point != std::string::npos && fraction.empty()))
        return std::nullopt;
    // Padding makes the fraction count in cents: "12.5" gets the fraction "50" and gives 12 * 100
    // + 50 = 1250, where a bare "5" would give 1205.
    while (fraction.size() < 2)
        fraction += '0';
    const std::int64_t cents = std::stoll(whole) * 100 + std::stoll(fraction);
    // The limit is exact to the cent: "1000000" gives 100,000,000 and passes, "1000000.01" does
    // not.
    return cents <= 100'000'000 ? std::optional(cents) : std::nullopt;
}

// An "ApiCommand" message's method and path ("PUT /clients/12/confirm_mobile"), its query left
// out; empty when it names none.
std::string apiCommandOf(const Json& message)
{
    // A field that is missing or no text gives the empty string, which namesApiCommand takes as no
    // command. Such a message is then hit only by faults for its plain type or for "*".
    const Json* method = platform::jsonFind(message, "apiMethod");
    const Json* url = platform::jsonFind(message, "apiUrl");
    if (!method || !method->is_string() || !url || !url->is_string())
        return {};
    const std::string& path = url->get_ref<const std::string&>();
    return method->get<std::string>() + " " + path.substr(0, path.find('?'));
}

// Whether a fault's key names this API command: "ApiCommand METHOD PATTERN", the pattern as the
// service's routes write them ("ApiCommand PUT /clients/{id}/confirm_mobile").
bool namesApiCommand(std::string_view faultKey, std::string_view apiCommand)
{
    // The trailing blank belongs to the prefix. A bare "ApiCommand" key fails here but equals the
    // message type in takeFault, where it covers every command.
    constexpr std::string_view prefix = "ApiCommand ";
    if (apiCommand.empty() || !faultKey.starts_with(prefix))
        return false;
    faultKey.remove_prefix(prefix.size());
    // Both texts are split at their first blank into method and path. For the key "ApiCommand PUT
    // /clients/{id}/confirm_mobile" and the command "PUT /clients/12/confirm_mobile" the methods
    // agree, and the pattern "/clients/{id}/confirm_mobile" is then tried on
    // "/clients/12/confirm_mobile". Methods are compared with their case.
    const auto wantedSpace = faultKey.find(' ');
    const auto space = apiCommand.find(' ');
    if (wantedSpace == std::string_view::npos || space == std::string_view::npos
        || faultKey.substr(0, wantedSpace) != apiCommand.substr(0, space))
        return false;
    // Only the yes or no of apiRouteMatches counts here; the text it is given to fill is not read
    // afterwards.
    std::string id;
    return apiRouteMatches(faultKey.substr(wantedSpace + 1), apiCommand.substr(space + 1), id);
}

} // namespace

const char* faultKindName(FaultKind kind)
{
    for (const auto& entry : kFaultNames) {
        if (entry.kind == kind)
            return entry.name;
    }
    return "";
}

// Names are compared exactly, case included, so "Reset" names no kind and gives none.
std::optional<FaultKind> faultKindNamed(std::string_view name)
{
    for (const auto& entry : kFaultNames) {
        if (name == entry.name)
            return entry.kind;
    }
    return std::nullopt;
}

// Holds everything the server's threads work on. Requests run on several pool threads at once: the
// members declared below the mutex need its lock, while the services above it are called without
// it. The route handlers keep a reference or pointer to this object, so it has to outlive the
// server thread.
struct Sandbox::Impl {
    Options options;
    // Has to be declared before the members that are built from it, since members are constructed
    // in the order of their declaration and destroyed in reverse.
    DispatchService service;
    SupportService support { service };
    WalletService walletLinks { service };
    MobileConfirmation mobile { service };
    WalletTopUp wallets { service };
    SandboxPromotions promotions { service };
    SandboxMessages inAppMessages;
    SandboxRealtime realtime;
    HttpServer server;
    // Joinable from start() until stop(), and both use that to tell whether the sandbox runs. It
    // must be joined before destruction, as destroying a joinable std::thread ends the program.
    std::thread thread;
    // 0 before the first start(), then the bound port, or -1 after a failed bind. stop() leaves it
    // alone and needs it to find the open connections.
    int port { 0 };

    // An answer that waits to be released.
    struct Waiter {
        // The message type or request path the answer is held under, which a release has to name.
        std::string key;
        // Set by releaseWaiting. The waiting thread takes the entry out itself, so a released
        // entry is still in the list for a moment.
        bool released { false };
    };

    mutable std::mutex mutex; // Guards everything below.
    mutable std::condition_variable changed; // A message arrived, an answer was released, or stopping.
    // Ends the waits in waitForRelease and pause. start() sets it back to false, or else no answer
    // could be held.
    bool stopping { false };
    // The order matters, because takeFault uses the first match: two faults of one key are used up
    // one after the other, and an earlier "*" goes before a later exact key.
    std::vector<std::pair<std::string, Fault>> faults; // In the order given.
    // A list and not a vector, because each waiting thread keeps an iterator to its own entry
    // while others insert and erase theirs.
    std::list<Waiter> waiters;
    std::vector<LoggedMessage> log;
    std::vector<std::string> legacyEvents; // Bodies posted to the named-event collector, in order.
    std::vector<CollectedEventBatch> eventBatches;
    PlaceService places;
    std::vector<PlaceRequest> placeRequests;
    std::vector<std::string> mapRequests; // Paths of tiles and routes asked for, with their queries.
    std::vector<SupportRequest> supportRequests;
    bool routesAvailable { true };

    // Caller holds `mutex`.
    std::size_t countEventBatches(const std::string& path) const
    {
        // An empty path counts the batches of all collectors.
        return static_cast<std::size_t>(std::count_if(eventBatches.begin(), eventBatches.end(),
            [&](const CollectedEventBatch& batch) { return path.empty() || batch.path == path; }));
    }

    void addFault(std::string key, Fault fault)
    {
        // No notification follows, since no wait in this class depends on the faults.
        std::lock_guard lock(mutex);
        faults.emplace_back(std::move(key), std::move(fault));
    }

    // Caller holds `mutex`.
    std::size_t countWaiting(const std::string& key) const
    {
        // Released entries are left out although they may still be in the list, so a count taken
        // right after a release does not include answers that are already on their way.
        return static_cast<std::size_t>(std::count_if(waiters.begin(), waiters.end(),
            [&](const Waiter& w) { return !w.released && (key.empty() || w.key == key); }));
    }

    // Marks the matching entries and wakes the threads, each of which then finds its own flag set
    // and removes its own entry. Only answers waiting at this moment are let go: one that arrives
    // later under the same key waits for another release. An empty key matches every entry. The
    // result is the number of answers newly let go.
    std::size_t releaseWaiting(const std::string& key)
    {
        std::size_t released = 0;
        {
            std::lock_guard lock(mutex);
            for (auto& waiter : waiters) {
                if (!waiter.released && (key.empty() || waiter.key == key)) {
                    waiter.released = true;
                    ++released;
                }
            }
        }
        // All waits share one condition variable, so notify_one could wake a thread whose
        // condition has not changed and leave the released one asleep.
        changed.notify_all();
        return released;
    }

    void resetAll()
    {
        service.reset();
        support.reset();
        walletLinks.reset();
        wallets.reset();
        inAppMessages.reset();
        realtime.reset();
        {
            // The faults go before the held answers are released, so a client that gets its answer
            // and asks again at once does not meet an old fault.
            std::lock_guard lock(mutex);
            faults.clear();
            log.clear();
            legacyEvents.clear();
            eventBatches.clear();
            placeRequests.clear();
            mapRequests.clear();
            supportRequests.clear();
            routesAvailable = true;
        }
        // Has to stay outside the block above: releaseWaiting locks the same mutex, which is not
        // recursive, and would deadlock.
        releaseWaiting({});
    }

    // The next fault for a message of type `key`; for an "ApiCommand", also one that names the
    // command (`apiCommand`: its method and path).
    std::optional<Fault> takeFault(const std::string& key, const std::string& apiCommand = {})
    {
        std::lock_guard lock(mutex);
        // A fault matches by its exact key, as "*" or by naming the API command. Keys that start
        // with a slash are request paths, such as a tile or a support call, and "*" passes them
        // over, so a fault for any message leaves them alone.
        auto it = std::find_if(faults.begin(), faults.end(), [&](const auto& entry) {
            return entry.first == key || (entry.first == "*" && !key.starts_with('/'))
                || namesApiCommand(entry.first, apiCommand);
        });
        if (it == faults.end())
            return std::nullopt;
        // Copied first, because the erase below ends the life of the entry.
        Fault fault = it->second;
        // With a count of 2 the first use leaves 1, and the second reaches 0 and removes the
        // fault. A count of 0 or less is not touched, so such a fault stays until clearFaults or a
        // reset.
        if (it->second.times > 0 && --it->second.times == 0)
            faults.erase(it);
        return fault;
    }

    // Blocks until released; false when the sandbox stops first.
    bool waitForRelease(const std::string& key)
    {
        std::unique_lock lock(mutex);
        auto waiter = waiters.insert(waiters.end(), Waiter { key });
        // Wakes waitForWaiting, through which a test learns that the answer is really held before
        // it goes on.
        changed.notify_all();
        // The mutex is given up during the wait, so other requests go on, but the pool thread of
        // this request stays occupied until a release or a stop.
        changed.wait(lock, [&] { return waiter->released || stopping; });
        // Read before the erase ends the entry. An answer that was released just as the sandbox
        // stops still counts as released.
        bool released = waiter->released;
        waiters.erase(waiter);
        return released;
    }

    // Sleeps for a slow answer's pause; false when the sandbox stops first.
    bool pause(std::chrono::milliseconds duration)
    {
        std::unique_lock lock(mutex);
        // wait_for returns the predicate's value, which is true only when the sandbox stops, hence
        // the negation. Other notifications on the shared variable wake the thread too, but the
        // predicate sends it back to wait for the rest of the time.
        return !changed.wait_for(lock, duration, [&] { return stopping; });
    }

    // Finds the server's descriptors of this connection by the two port numbers. shutdown ends the
    // connection for the peer at once but leaves the descriptor open for the server library to
    // close.
    void closeConnection(const httplib::Request& req)
    {
        for (int fd : connectionSockets(port, req.remote_port))
            ::shutdown(fd, SHUT_RDWR);
    }

    void send(httplib::Response& res, const Reply& reply)
    {
        res.status = reply.status;
        res.set_content(reply.body, reply.contentType.c_str());
    }

    // Answers one request: `answer` acts on it and gives the reply; `refusal` gives the
    // application-level refusal without acting. A fault of `key` changes what goes back.
    void respond(const httplib::Request& req, httplib::Response& res, const std::string& key,
        const std::function<Reply()>& answer, const std::function<Reply(const std::string&)>& refusal,
        const std::string& apiCommand = {})
    {
        // Uses the fault up, once per request and before anything is carried out.
        auto fault = takeFault(key, apiCommand);
        if (!fault) {
            send(res, answer());
            return;
        }
        // Two switches divide the faults by one question: has the service acted by the time the
        // client sees the failure? The kinds handled in this one leave without calling answer(),
        // so the service's state stays as it was and a repeated request is the first to take
        // effect. The other kinds pass through default and call answer() below, so a repeated
        // request reaches a service that has already acted once.
        switch (fault->kind) {
        // The request is lost on the way: nothing is done.
        case FaultKind::Refuse:
            closeConnection(req);
            return;
        case FaultKind::Unavailable:
        case FaultKind::ServerError: {
            // Unavailable gives 503 whatever the fault's status says. ServerError keeps a status
            // of 500 or more, such as 502, and turns anything lower, such as an unset 0, into 500.
            int status = fault->kind == FaultKind::Unavailable ? 503 : (fault->status >= 500 ? fault->status : 500);
            send(res, Reply::json({ { "messageType", "Error" }, { "description", "The service is unavailable." } },
                          status));
            return;
        }
        case FaultKind::Redirect:
            // Only 301, 302, 307 and 308 go out. Any other status, such as 0 or 303, becomes 307,
            // which tells the client to repeat the same method and body at the new address.
            res.status = fault->status == 302 || fault->status == 301 || fault->status == 308 ? fault->status : 307;
            // Without a text the target is a host under .invalid, a domain reserved never to
            // resolve, so a client that follows it fails to connect.
            res.set_header("Location",
                fault->text.empty() ? "http://sandbox-elsewhere.invalid:" + std::to_string(port) + "/" : fault->text);
            return;
        case FaultKind::Error: {
            Reply reply = refusal(fault->text.empty() ? "Something went wrong. Please try again." : fault->text);
            // The service names some refusals by code too: arrears (430, 431), a low balance (402).
            if (fault->status != 0) {
                // The code goes into the body and not into the HTTP status, which stays as
                // refusal() gave it. A body that is no JSON object goes out without the code.
                if (auto answer = platform::parseJson(reply.body); answer && answer->is_object()) {
                    (*answer)["errorCode"] = fault->status;
                    reply = Reply::json(*answer, reply.status);
                }
            }
            send(res, reply);
            return;
        }
        default:
            break;
        }
        // The request is carried out; its answer is lost or spoilt on the way back.
        Reply reply = answer();
        switch (fault->kind) {
        case FaultKind::Hold:
            // The request has been carried out by now, so its effect shows in the service while
            // the client still waits. A release sends the finished answer; a stop closes the
            // connection without one.
            if (!waitForRelease(key))
                return closeConnection(req);
            send(res, reply);
            return;
        case FaultKind::Stall:
            // The result is not needed: released or stopping, the client gets a closed connection.
            // A release therefore ends the waiting here but delivers nothing, unlike with Hold.
            waitForRelease(key);
            closeConnection(req);
            return;
        case FaultKind::MalformedJson:
            // Sends half of the text, rounded down, as a complete HTTP answer: of 101 bytes, 50 go
            // out with a matching length and status 200. The failure shows only when the client
            // parses the JSON.
            send(res, Reply { 200, "application/json", reply.body.substr(0, reply.body.size() / 2) });
            return;
        case FaultKind::ResetMidBody:
            // Announces the full length but writes only the first half before the reset. The
            // library calls the provider after respond() has returned, so it owns copies of the
            // body and the client's port; a reference to the local reply would dangle.
            res.status = reply.status;
            res.set_content_provider(reply.body.size(), reply.contentType.c_str(),
                [this, body = reply.body, clientPort = req.remote_port](size_t, size_t, httplib::DataSink& sink) {
                    sink.write(body.data(), body.size() / 2);
                    for (int fd : connectionSockets(port, clientPort))
                        resetConnection(fd);
                    // False tells the library to give the answer up, so it does not ask the
                    // provider for the other half.
                    return false;
                });
            return;
        case FaultKind::Truncate:
            // Announces 64 bytes more than there are. The first call, at offset 0, writes the
            // whole body; the next comes with the offset at the body's size and gives up, so the
            // client is left short of 64 bytes when the connection ends. With an empty body the
            // first call gives up already.
            res.status = reply.status;
            res.set_content_provider(reply.body.size() + 64, reply.contentType.c_str(),
                [body = reply.body](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset >= body.size())
                        return false; // The connection closes short of the announced length.
                    return sink.write(body.data(), body.size());
                });
            return;
        case FaultKind::SlowDrip: {
            res.status = reply.status;
            // An eighth of the body, rounded up and at least one byte. For 100 bytes that is 107 /
            // 8 = 13, so seven pieces of 13 bytes and a last one of 9 go out, with seven pauses
            // between them.
            const std::size_t piece = std::max<std::size_t>(1, (reply.body.size() + 7) / 8);
            res.set_content_provider(reply.body.size(), reply.contentType.c_str(),
                [this, body = reply.body, piece, drip = fault->drip](size_t offset, size_t, httplib::DataSink& sink) {
                    // The first piece leaves at once and each later one waits for the fault's drip
                    // time. A stop during a pause ends the body early, so that the thread does not
                    // hold up the shutdown.
                    if (offset > 0 && !pause(drip))
                        return false;
                    return sink.write(body.data() + offset, std::min(piece, body.size() - offset));
                });
            return;
        }
        default:
            send(res, reply);
        }
    }

    // Logs a message, then has the service answer it under its message type as the fault key. A
    // body that is no JSON object is logged and handed to the service as well, with an empty type,
    // so it is the service that decides about it.
    void dispatch(const httplib::Request& req, httplib::Response& res)
    {
        LoggedMessage message;
        message.receivedAt = std::chrono::steady_clock::now();
        message.path = req.path;
        message.body = req.body;
        // Pairs in a list and not a map, so a header sent twice is logged twice.
        for (const auto& [name, value] : req.headers)
            message.headers.emplace_back(name, value);
        std::string apiCommand;
        if (auto parsed = platform::parseJson(req.body); parsed && parsed->is_object()) {
            if (const Json* type = platform::jsonFind(*parsed, "messageType"); type && type->is_string())
                message.messageType = type->get<std::string>();
            if (const Json* token = platform::jsonFind(*parsed, "token"); token && token->is_string())
                message.token = token->get<std::string>();
            if (message.messageType == "ApiCommand")
                apiCommand = apiCommandOf(*parsed);
        }
        // Copied now, because the message is moved into the log just below and its fields cannot
        // be relied on after that.
        const std::string key = message.messageType;
        {
            std::lock_guard lock(mutex);
            // Logged before a fault is looked up, so a message that is then dropped or held
            // appears in messages() as well.
            log.push_back(std::move(message));
        }
        changed.notify_all();

        // Stays none when the header is missing, so the service can tell that from an empty token.
        std::optional<std::string> headerToken;
        if (req.has_header("X-Tavo-Token"))
            headerToken = req.get_header_value("X-Tavo-Token");
        // The lambdas capture by reference, which holds because respond() calls them before it
        // returns and does not store them.
        respond(
            req, res, key, [&] { return Reply::json(service.handle(req.body, headerToken)); },
            [&](const std::string& description) { return Reply::json(service.refuse(req.body, description)); },
            apiCommand);
    }

    // The analytics collectors: every batch is kept for the tests and acknowledged.
    void collectEvents(const httplib::Request& req, httplib::Response& res)
    {
        // The events start as null and stay so when the body is no JSON object or has no "events".
        // The raw body is kept in either case, so a malformed batch can still be examined.
        CollectedEventBatch batch { req.path, req.body, nullptr };
        if (auto parsed = platform::parseJson(req.body); parsed && parsed->is_object()) {
            if (const Json* events = platform::jsonFind(*parsed, "events"))
                batch.events = *events;
        }
        {
            std::lock_guard lock(mutex);
            eventBatches.push_back(std::move(batch));
        }
        changed.notify_all();
        // The path is the key here, so a fault or a release for a collector has to name its path,
        // such as "/event/user/".
        respond(
            req, res, req.path, [] { return Reply::json({ { "status", "ok" } }); },
            [](const std::string& description) { return Reply::json({ { "error", description } }, 400); });
    }

    // The place endpoints: every request is kept for the tests. A fault of the path changes the
    // answer.
    void answerPlaces(const httplib::Request& req, httplib::Response& res)
    {
        PlaceRequest request { req.path, req.target, {}, {} };
        // A parameter given twice keeps its last value here, while the dialog pages, which fill
        // their map with emplace, keep the first.
        for (const auto& [name, value] : req.params)
            request.parameters[name] = value;
        for (const auto& [name, value] : req.headers)
            request.headers.emplace_back(name, value);
        {
            std::lock_guard lock(mutex);
            // A copy goes into the log, because the answer below still reads the request after the
            // lock is gone.
            placeRequests.push_back(request);
        }
        changed.notify_all();
        respond(
            req, res, req.path,
            [&] {
                // header() ignores case, so the spelling of the name in the request does not
                // matter; without the header the service gets none.
                PlaceAnswer answer = places.answer(request.path, request.parameters, request.header("x-tavo-token"));
                return Reply::json(answer.body, answer.status);
            },
            [](const std::string& description) { return Reply::json({ { "error", description } }, 400); });
    }

    // The support service: every request is kept for the tests, with its query or JSON body as
    // its parameters. A fault of the path (without the query) changes the answer.
    void answerSupport(const httplib::Request& req, httplib::Response& res)
    {
        SupportRequest request { req.method, req.path, platform::Json::object(), {} };
        // A GET's parameters are all texts, while a body keeps its JSON types. A body that cannot
        // be parsed becomes null, which differs from the empty object of a GET without a query.
        if (req.method == "GET") {
            for (const auto& [name, value] : req.params)
                request.parameters[name] = value;
        } else {
            auto body = platform::parseJson(req.body);
            request.parameters = body ? *body : platform::Json();
        }
        for (const auto& [name, value] : req.headers)
            request.headers.emplace_back(name, value);
        {
            std::lock_guard lock(mutex);
            supportRequests.push_back(request);
        }
        changed.notify_all();
        respond(
            req, res, req.path,
            [&] {
                // A missing Idempotency-Key reaches the support service as an empty string.
                SupportAnswer answer = support.answer(request.method, request.path, request.parameters,
                    req.get_header_value("Idempotency-Key"));
                return Reply { answer.status, answer.contentType, answer.body };
            },
            [](const std::string& description) {
                return Reply::json({ { "error", description } }, 400);
            });
    }

    // The wallet's one-time code endpoints, called directly with the rider's token in a header. A
    // fault of the path changes the answer.
    void answerWallet(const httplib::Request& req, httplib::Response& res)
    {
        // None for a missing header, which the wallet service can tell from an empty token. Unlike
        // place and support requests, these are not kept in a list here.
        std::optional<std::string> token;
        if (req.has_header("x-tavo-token"))
            token = req.get_header_value("x-tavo-token");
        respond(
            req, res, req.path,
            [&] {
                WalletCodeAnswer answer = walletLinks.answer(req.path, token, req.body);
                return Reply::json(answer.body, answer.status);
            },
            [](const std::string& description) { return Reply::json({ { "error", description } }, 400); });
    }
    // The wallets' balance and deposit requests and the provider's pages (WalletTopUp.h); a fault
    // of a request's path changes its answer.
    void installWalletTopUp();
    void installPromotions();

    // Serves the GET requests that no other route takes. An Error fault gives its JSON with status
    // 200 here, whereas the collectors, places and support send theirs with 400.
    void serveFile(const httplib::Request& req, httplib::Response& res)
    {
        respond(
            req, res, req.path,
            [&] {
                Resource file = service.resource(req.path);
                return Reply { file.status, file.contentType, file.body };
            },
            [](const std::string& description) {
                return Reply::json({ { "messageType", "Error" }, { "description", description } });
            });
    }

    // Tiles and routes: each request is logged for the tests; a fault of the path (without the
    // query) changes the answer.
    void serveMap(const httplib::Request& req, httplib::Response& res)
    {
        const bool isRoute = req.path.starts_with("/route/");
        bool available = true;
        {
            // routesAvailable is copied out under the lock, so the answer lambda needs none. The
            // lock has to end before respond(), which takes the same mutex to look for a fault.
            std::lock_guard lock(mutex);
            std::string logged = req.path;
            // The first parameter finds the text still as long as the path and gets "?", the later
            // ones get "&". The library keeps parameters decoded and sorted by name, so a request
            // for "/route/v1/x?b=2&a=1" is logged as "/route/v1/x?a=1&b=2".
            for (const auto& [name, value] : req.params)
                logged += (logged.size() == req.path.size() ? "?" : "&") + name + "=" + value;
            mapRequests.push_back(std::move(logged));
            available = routesAvailable;
        }
        changed.notify_all();
        respond(
            req, res, req.path,
            [&] {
                Resource answer = isRoute ? routeAnswer(req.path, available) : tileResource(req.path);
                return Reply { answer.status, answer.contentType, answer.body };
            },
            [](const std::string& description) { return Reply::json({ { "code", "Error" }, { "message", description } }, 500); });
    }

    void installControl();
};

namespace {

// A body that parses is nested as JSON, and any other is given as a plain text so that it can
// still be read. Headers become an object, in which a repeated name keeps its last value.
Json loggedMessageJson(const LoggedMessage& message)
{
    Json headers = Json::object();
    for (const auto& [name, value] : message.headers)
        headers[name] = value;
    auto body = platform::parseJson(message.body);
    return { { "messageType", message.messageType },
        { "token", message.token ? Json(*message.token) : Json(nullptr) }, { "path", message.path },
        { "body", body ? *body : Json(message.body) }, { "headers", headers } };
}

void answerJson(httplib::Response& res, const Json& value, int status = 200)
{
    res.status = status;
    res.set_content(platform::jsonCompact(value), "application/json");
}

void answerError(httplib::Response& res, const std::string& error, int status = 400)
{
    answerJson(res, { { "error", error } }, status);
}

} // namespace

void Sandbox::Impl::installWalletTopUp()
{
    // The handlers below capture copies of these local lambdas, because they live as long as the
    // server while the locals end with this method. The answer passed in may refer to the
    // handler's own arguments, since it runs before reply returns.
    auto reply = [this](const httplib::Request& req, httplib::Response& res, const std::function<WalletAnswer()>& answer) {
        respond(
            req, res, req.path,
            [&] {
                WalletAnswer wallet = answer();
                return Reply { wallet.status, wallet.contentType, wallet.body };
            },
            [](const std::string& description) { return Reply::json({ { "error", description } }, 400); });
    };
    // header and query tell a missing value from an empty one by giving none. The pay and decline
    // pages fold the two together again with value_or.
    auto header = [](const httplib::Request& req, const char* name) {
        return req.has_header(name) ? std::optional(req.get_header_value(name)) : std::nullopt;
    };
    auto query = [](const httplib::Request& req, const char* name) {
        return req.has_param(name) ? std::optional(req.get_param_value(name)) : std::nullopt;
    };
    // The captured group is the path segment that names the payment profile; [^/]+ stops it from
    // reaching over a slash.
    server.Get(R"(^/rt/payment/payment_profiles/([^/]+)/balance$)", [this, reply, header](const httplib::Request& req, httplib::Response& res) {
        reply(req, res, [&] { return wallets.balanceRequest(header(req, "x-tavo-token"), req.matches[1]); });
    });
    server.Get(R"(^/rt/payment/payment_profiles/([^/]+)/deposit_request$)",
        [this, reply, header, query](const httplib::Request& req, httplib::Response& res) {
            reply(req, res, [&] {
                return wallets.depositRequest(header(req, "x-tavo-token"), req.matches[1], query(req, "amount"), query(req, "currency_code"));
            });
        });
    server.Post(kWalletProviderDepositPath, [this, reply](const httplib::Request& req, httplib::Response& res) {
        reply(req, res, [&] { return wallets.depositPage(req.body); });
    });
    server.Get(kWalletProviderPayPath, [this, reply, query](const httplib::Request& req, httplib::Response& res) {
        reply(req, res, [&] { return wallets.pay(query(req, "deposit_id").value_or(""), query(req, "signature").value_or("")); });
    });
    server.Get(kWalletProviderDeclinePath, [this, reply, query](const httplib::Request& req, httplib::Response& res) {
        reply(req, res, [&] { return wallets.decline(query(req, "deposit_id").value_or(""), query(req, "signature").value_or("")); });
    });
    server.Post("/sandbox/wallet", [this](const httplib::Request& req, httplib::Response& res) {
        // "balance" in whole rupees; the rider's wallet becomes its selected payment.
        const auto rupees = integerParam(req, "balance").value_or(0);
        // A missing or unreadable balance counts as 0. giveWallet gives none for any failure, so
        // the sign of the amount decides what to answer: 400 for a negative balance, 404 for the
        // token otherwise.
        auto uuid = wallets.giveWallet(param(req, "token"), rupees);
        if (!uuid)
            return answerError(res, rupees < 0 ? "balance must be whole rupees, 0 or more"
                                               : "no rider with token \"" + param(req, "token") + "\"",
                rupees < 0 ? 400 : 404);
        answerJson(res, { { "uuid", *uuid }, { "balance", rupees } });
    });
}

// The control endpoints. Every one takes its arguments in the query, so that a line of curl
// drives the sandbox.
void Sandbox::Impl::installPromotions()
{
    server.Get("/sandbox/promotions", [this](const httplib::Request& req, httplib::Response& res) {
        Json state = promotions.state(param(req, "token"));
        if (state.is_null())
            return answerError(res, "no rider with token \"" + param(req, "token") + "\"", 404);
        answerJson(res, state);
    });
    server.Post("/sandbox/promotions/fail-next", [this](const httplib::Request& req, httplib::Response& res) {
        auto status = integerParam(req, "status");
        // The range is checked before the conversion to int, so a huge number cannot wrap round to
        // an accepted status.
        if (!status || *status < 400 || *status > 599)
            return answerError(res, "status must be an error status such as 503");
        // An empty message counts as none given.
        std::optional<std::string> message;
        if (req.has_param("message") && !req.get_param_value("message").empty())
            message = req.get_param_value("message");
        if (!promotions.failNext(param(req, "token"), static_cast<int>(*status), std::move(message)))
            return answerError(res, "no rider with token \"" + param(req, "token") + "\"", 404);
        answerJson(res, { { "status", *status } });
    });
}

void Sandbox::Impl::installControl()
{
    // Shared by the handlers that end by showing the rider. The service gives null for a token
    // without a rider, which becomes a 404.
    auto summary = [this](httplib::Response& res, const std::string& token) {
        Json rider = service.riderSummary(token);
        if (rider.is_null())
            return answerError(res, "no rider with token \"" + token + "\"", 404);
        answerJson(res, rider);
    };
    server.Post("/sandbox/riders", [this, summary](const httplib::Request& req, httplib::Response& res) {
        std::string token = param(req, "token");
        if (token.empty())
            return answerError(res, "token is required");
        // The result is not looked at; the summary that follows answers with 404 if there is still
        // no such rider.
        service.seedRider(token);
        summary(res, token);
    });
    server.Get("/sandbox/riders", [summary](const httplib::Request& req, httplib::Response& res) {
        summary(res, param(req, "token"));
    });
    // Sign-in: an account "Login" accepts, and who the social network's dialog says the rider is.
    server.Post("/sandbox/accounts", [this](const httplib::Request& req, httplib::Response& res) {
        if (!service.addAccount(param(req, "email"), param(req, "password")))
            return answerError(res, "an e-mail address and a password of at least 5 characters are required");
        answerJson(res, { { "email", param(req, "email") } });
    });
    server.Post("/sandbox/social-identity", [this](const httplib::Request& req, httplib::Response& res) {
        // Only the e-mail address is required. Names that are left out stay empty.
        SocialIdentity identity;
        identity.email = param(req, "email");
        if (identity.email.empty())
            return answerError(res, "email is required");
        identity.firstName = param(req, "first");
        identity.lastName = param(req, "last");
        service.setNextSocialIdentity(identity);
        answerJson(res, { { "email", identity.email } });
    });
    // The rider's profile as the service keeps it, and a lock that refuses its changes (401).
    server.Get("/sandbox/profile", [this](const httplib::Request& req, httplib::Response& res) {
        Json profile = service.profile(param(req, "token"));
        if (profile.is_null())
            return answerError(res, "no rider with that token");
        answerJson(res, profile);
    });
    server.Post("/sandbox/profile-lock", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string message = param(req, "message");
        // An empty or missing message is passed on as none and not as an empty text.
        if (!service.setProfileLock(param(req, "token"), message.empty() ? std::nullopt : std::optional(message)))
            return answerError(res, "no rider with that token");
        answerJson(res, { { "message", message } });
    });
    server.Post("/sandbox/picture-refusal", [this](const httplib::Request& req, httplib::Response& res) {
        const int count = std::atoi(param(req, "count").c_str());
        if (!service.refusePictures(param(req, "token"), count == 0 && param(req, "count").empty() ? 1 : count))
            return answerError(res, "no rider with that token");
        answerJson(res, { { "count", count } });
    });
    server.Post("/sandbox/sign-up-redirect", [this](const httplib::Request& req, httplib::Response& res) {
        service.setSignUpRedirect(param(req, "url"));
        answerJson(res, { { "redirectUrl", param(req, "url") } });
    });
    server.Post("/sandbox/advance", [this, summary](const httplib::Request& req, httplib::Response& res) {
        std::string token = param(req, "token");
        bool known = true;
        // "to" asks for a named state, and its absence for the service's own next step. A misspelt
        // state is refused before the service is touched.
        if (req.has_param("to")) {
            auto state = rideStateNamed(req.get_param_value("to"));
            if (!state)
                return answerError(res, "unknown state \"" + req.get_param_value("to") + "\"");
            known = service.advanceTo(token, *state);
        } else {
            known = service.advance(token);
        }
        if (!known)
            return answerError(res, "no rider with token \"" + token + "\"", 404);
        // An empty token is handed to the service like any other, but then there is no single
        // rider to show, so the answer is a plain ok.
        if (token.empty())
            return answerJson(res, { { "ok", true } });
        summary(res, token);
    });
    // Matches the rider's ride with a pool partner, who rides along at the discount "promo" ("20%
    // off"); an empty partner ends the pooling.
    server.Post("/sandbox/pool", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string token = param(req, "token");
        if (!service.setPoolPartner(token, param(req, "partner"), param(req, "promo")))
            return answerError(res, "no ride of a rider with token \"" + token + "\"", 404);
        answerJson(res, { { "ok", true } });
    });
    server.Get("/sandbox/account-invitations", [this](const httplib::Request&, httplib::Response& res) {
        answerJson(res, service.accountInvitations());
    });
    server.Get("/sandbox/support/tickets", [this](const httplib::Request&, httplib::Response& res) {
        answerJson(res, support.filedTicketsJson());
    });
    server.Get("/sandbox/ratings", [this](const httplib::Request& req, httplib::Response& res) {
        answerJson(res, service.ratings(param(req, "token")));
    });
    server.Post("/sandbox/refuse-ratings", [this](const httplib::Request& req, httplib::Response& res) {
        service.refuseNextRatings(static_cast<int>(integerParam(req, "count").value_or(1)));
        answerJson(res, { { "ok", true } });
    });
    server.Post("/sandbox/surge", [this](const httplib::Request& req, httplib::Response& res) {
        double multiplier = 1.0;
        // "multiplier=" is refused as well, because the fallback "1" stands only for a missing
        // parameter and std::stod throws for an empty text.
        try {
            multiplier = std::stod(param(req, "multiplier", "1"));
        } catch (const std::exception&) {
            return answerError(res, "multiplier must be a number");
        }
        // How it is offered: "expires" in seconds or "none", "screen" "native" or "web", "type"
        // "standard" or "sobriety", "notify" 1 or 0.
        SurgeDetails details;
        // Without "expires" the default of SurgeDetails stays: the "120" only has to differ from
        // "none", and integerParam reads nothing for a missing parameter. "none" removes the
        // expiry, "30" sets 30 seconds, and a given value that is 0, negative or unreadable is
        // refused.
        const std::string expires = param(req, "expires", "120");
        if (expires == "none")
            details.expirationSeconds.reset();
        else if (auto seconds = integerParam(req, "expires"); seconds && *seconds > 0)
            details.expirationSeconds = static_cast<int>(*seconds);
        else if (req.has_param("expires"))
            return answerError(res, "expires must be a number of seconds or none");
        // Only the exact words count: any "screen" but "web" is native, and "notify" is on unless
        // it is "0".
        details.webPage = param(req, "screen", "native") == "web";
        details.screenType = param(req, "type", "standard");
        details.dropNotification = param(req, "notify", "1") != "0";
        if (!service.setSurge(static_cast<int>(integerParam(req, "product").value_or(8)), multiplier,
                integerParam(req, "fareId").value_or(0), details))
            return answerError(res, "no such product", 404);
        answerJson(res, { { "ok", true } });
    });
    server.Post("/sandbox/nearby", [this](const httplib::Request& req, httplib::Response& res) {
        if (!service.setNearby(static_cast<int>(integerParam(req, "product").value_or(8)),
                static_cast<int>(integerParam(req, "count").value_or(3)),
                static_cast<int>(integerParam(req, "eta").value_or(3))))
            return answerError(res, "no such product", 404);
        answerJson(res, { { "ok", true } });
    });
    server.Post("/sandbox/auto", [this](const httplib::Request& req, httplib::Response& res) {
        service.setAutoAdvance(static_cast<int>(integerParam(req, "pings").value_or(0)));
        answerJson(res, { { "ok", true } });
    });
    server.Post("/sandbox/ping-interval", [this](const httplib::Request& req, httplib::Response& res) {
        auto milliseconds = integerParam(req, "ms");
        // One text covers two refusals: no readable number, and a number the service does not
        // take.
        if (!milliseconds || !service.setPingInterval(*milliseconds))
            return answerError(res, "ms must be a positive number of milliseconds");
        answerJson(res, { { "ok", true } });
    });
    server.Post("/sandbox/slider-style", [this](const httplib::Request& req, httplib::Response& res) {
        auto style = integerParam(req, "style");
        if (!style || !service.setSliderStyle(static_cast<int>(*style)))
            return answerError(res, "style must be 0, 1, 2 or 3");
        answerJson(res, { { "ok", true } });
    });
    // The body is one in-app message ({"id": ..., "modules": [...], "displayProps": {...}});
    // "clear=1" instead forgets every message.
    server.Post("/sandbox/in-app-messages", [this](const httplib::Request& req, httplib::Response& res) {
        // clear is read from the query, and the body is then not looked at.
        if (param(req, "clear") == "1") {
            service.clearInAppMessages();
            return answerJson(res, { { "ok", true } });
        }
        auto message = platform::parseJson(req.body);
        if (!message || !service.publishInAppMessage(*message))
            return answerError(res, "the body must be a message object with a text \"id\" and a \"modules\" list");
        answerJson(res, { { "ok", true } });
    });
    server.Post("/sandbox/rider-config", [this](const httplib::Request& req, httplib::Response& res) {
        // "value" is JSON: "apple" with its quotes, true, null to remove.
        auto value = platform::Json::parse(param(req, "value"), nullptr, false);
        // The parser is told not to throw, so bad JSON arrives here as a discarded value. A
        // missing value is an empty text, which is no JSON either, so removing a key takes a
        // written "null".
        if (value.is_discarded() || !service.setRiderConfig(param(req, "key"), std::move(value)))
            return answerError(res, "key is required and value must be JSON");
        answerJson(res, { { "ok", true } });
    });
    server.Post("/sandbox/coordinate-system", [this](const httplib::Request& req, httplib::Response& res) {
        if (!service.setCoordinateSystem(param(req, "system")))
            return answerError(res, "system must be GCJ02 or WGS84");
        answerJson(res, { { "ok", true } });
    });
    server.Post("/sandbox/experiment", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string name = param(req, "name");
        if (name.empty())
            return answerError(res, "name is required");
        // group=0 takes the rider out; no group puts it in treatment group 1.
        const auto group = integerParam(req, "group").value_or(1);
        // A group of 0 or less goes on as none. An unreadable group counts like a missing one and
        // becomes 1.
        if (!service.setExperiment(param(req, "token"), name, group > 0 ? std::optional(static_cast<int>(group)) : std::nullopt))
            return answerError(res, "no rider with token \"" + param(req, "token") + "\"", 404);
        answerJson(res, { { "ok", true } });
    });
    server.Post("/sandbox/credits", [this](const httplib::Request& req, httplib::Response& res) {
        // "amount" in dollars with at most two decimals ("12.50"), "free_rides" a count.
        std::optional<std::int64_t> cents;
        if (req.has_param("amount")) {
            cents = dollarsToCents(req.get_param_value("amount"));
            // A given but unreadable amount is refused, so a typing error cannot pass for an
            // amount left out, which goes to the service as none.
            if (!cents)
                return answerError(res, "amount must be dollars such as 12.50");
        }
        std::optional<int> freeRides;
        if (req.has_param("free_rides")) {
            auto count = integerParam(req, "free_rides");
            if (!count || *count < 0 || *count > 1000)
                return answerError(res, "free_rides must be a count from 0 to 1000");
            freeRides = static_cast<int>(*count);
        }
        if (!service.setCredits(param(req, "token"), cents, freeRides))
            return answerError(res, "no rider with token \"" + param(req, "token") + "\"", 404);
        answerJson(res, { { "ok", true } });
    });
    server.Post("/sandbox/trip-balances", [this](const httplib::Request& req, httplib::Response& res) {
        std::optional<Json> balances;
        // sample=1 goes before clear=1, and clear=1 before the body. With clear=1 neither branch
        // sets anything and the service gets none.
        if (param(req, "sample") == "1") {
            balances = sampleTripBalances(platform::Clock::current().secondsSince1970());
        } else if (param(req, "clear") != "1") {
            auto body = platform::parseJson(req.body);
            // A body that is no JSON is checked as null, and the dereference below depends on
            // tripBalancesRefusal refusing that.
            if (auto refusal = tripBalancesRefusal(body ? *body : Json()))
                return answerError(res, *refusal);
            balances = std::move(*body);
        }
        if (!service.setTripBalances(param(req, "token"), std::move(balances)))
            return answerError(res, "no rider with token \"" + param(req, "token") + "\"", 404);
        answerJson(res, { { "ok", true } });
    });
    server.Post("/sandbox/wallet/offer", [this](const httplib::Request& req, httplib::Response& res) {
        service.setPaytmOffered(param(req, "enabled") != "0");
        answerJson(res, { { "ok", true } });
    });
    server.Get("/sandbox/wallet/code", [this](const httplib::Request& req, httplib::Response& res) {
        auto code = walletLinks.walletCode(param(req, "token"), param(req, "uuid"));
        if (!code)
            return answerError(res, "no one-time code waits for that rider's wallet", 404);
        answerJson(res, { { "code", *code } });
    });
    server.Post("/sandbox/wallet/clock", [this](const httplib::Request& req, httplib::Response& res) {
        auto seconds = integerParam(req, "seconds");
        // Zero is accepted; the clock cannot be turned back.
        if (!seconds || *seconds < 0)
            return answerError(res, "seconds must be a count of seconds");
        if (!walletLinks.advanceWalletClock(param(req, "token"), std::chrono::seconds(*seconds)))
            return answerError(res, "no rider with token \"" + param(req, "token") + "\"", 404);
        answerJson(res, { { "ok", true } });
    });
    server.Post("/sandbox/mobile", [this](const httplib::Request& req, httplib::Response& res) {
        // None stands for a setting the request does not mention, so a request can name just one
        // of them.
        const auto given = [&req](const char* name) { return req.has_param(name) ? std::optional(req.get_param_value(name)) : std::nullopt; };
        MobileSetting setting;
        setting.number = given("number");
        setting.countryIso2 = given("country");
        // Any text but "false" means true, so "confirmed=" and "confirmed=0" both confirm.
        if (auto confirmed = given("confirmed"))
            setting.confirmed = *confirmed != "false";
        if (auto optIn = given("optIn"))
            setting.hasToOptInSMSNotifications = *optIn != "false";
        if (!mobile.set(param(req, "token"), setting))
            return answerError(res, "no rider with token \"" + param(req, "token") + "\"", 404);
        answerJson(res, mobile.state(param(req, "token")));
    });
    server.Get("/sandbox/mobile", [this](const httplib::Request& req, httplib::Response& res) {
        Json state = mobile.state(param(req, "token"));
        if (state.is_null())
            return answerError(res, "no rider with token \"" + param(req, "token") + "\"", 404);
        answerJson(res, state);
    });
    server.Post("/sandbox/mobile/refuse-request", [this](const httplib::Request& req, httplib::Response& res) {
        auto status = integerParam(req, "status");
        if (!status || *status < 400 || *status > 599)
            return answerError(res, "status must be an error status such as 418");
        MobileRequestRefusal refusal { static_cast<int>(*status), std::nullopt };
        if (req.has_param("message") && !req.get_param_value("message").empty())
            refusal.message = req.get_param_value("message");
        if (!mobile.refuseNextRequest(param(req, "token"), refusal))
            return answerError(res, "no rider with token \"" + param(req, "token") + "\"", 404);
        answerJson(res, { { "status", refusal.status } });
    });
    server.Get("/sandbox/mobile/code", [this](const httplib::Request& req, httplib::Response& res) {
        auto code = mobile.code(param(req, "token"));
        if (!code)
            return answerError(res, "no code was sent to that rider", 404);
        answerJson(res, { { "code", *code } });
    });
    server.Post("/sandbox/arrears", [this](const httplib::Request& req, httplib::Response& res) {
        // "bills" a comma-separated list of amounts ("12.50,3") in "currency" (USD by default),
        // "unavailable" a comma-separated list of profile uuids; an empty list clears, a missing
        // one leaves as it is.
        const auto arrearsList = [&req](const char* name) {
            std::vector<std::string> items;
            std::string all = req.get_param_value(name);
            // Empty parts are skipped: "12.50,,3" gives "12.50" from positions 0 to 5, nothing at
            // 6, and "3" from 7 to the end at 8. The min turns the npos of the last search into
            // the text's length, and an empty text gives an empty list.
            for (std::size_t start = 0; start <= all.size();) {
                const auto comma = std::min(all.find(',', start), all.size());
                if (comma > start)
                    items.push_back(all.substr(start, comma - start));
                start = comma + 1;
            }
            return items;
        };
        const std::string token = param(req, "token");
        // The rider is looked up first, so a refusal by one of the setters below can be answered
        // as a matter of its values and not as an unknown token.
        if (service.arrears(token).is_null())
            return answerError(res, "no rider with token \"" + token + "\"", 404);
        if (req.has_param("bills") && !service.setUnpaidBills(token, arrearsList("bills"), param(req, "currency", "USD")))
            return answerError(res, "bills must be amounts such as 12.50 and currency a code such as USD");
        if (req.has_param("unavailable") && !service.setUnavailablePaymentProfiles(token, arrearsList("unavailable")))
            return answerError(res, "unavailable must name the rider's payment profiles");
        answerJson(res, service.arrears(token));
    });
    server.Get("/sandbox/arrears", [this](const httplib::Request& req, httplib::Response& res) {
        Json arrears = service.arrears(param(req, "token"));
        if (arrears.is_null())
            return answerError(res, "no rider with token \"" + param(req, "token") + "\"", 404);
        answerJson(res, arrears);
    });
    // The fare split (SandboxFareSplit.h): the accept error switch and the split of a rider.
    server.Post("/sandbox/fare-split/accept-error", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string description = param(req, "description");
        service.setFareSplitAcceptError(description.empty() ? std::nullopt : std::optional(description));
        answerJson(res, { { "ok", true } });
    });
    server.Get("/sandbox/fare-split", [this](const httplib::Request& req, httplib::Response& res) {
        Json split = service.fareSplit(param(req, "token"));
        if (split.is_null())
            return answerError(res, "that rider takes part in no fare split", 404);
        answerJson(res, split);
    });
    server.Post("/sandbox/expense-service", [this](const httplib::Request& req, httplib::Response& res) {
        // "linked" true (the default) or false.
        const bool linked = param(req, "linked", "true") != "false";
        if (!service.setExpenseServiceLinked(param(req, "token"), linked))
            return answerError(res, "no rider with token \"" + param(req, "token") + "\"", 404);
        answerJson(res, { { "ok", true } });
    });
    server.Post("/sandbox/destination", [this](const httplib::Request& req, httplib::Response& res) {
        double latitude = 0;
        double longitude = 0;
        // Neither coordinate has a default: a missing one is an empty text, for which std::stod
        // throws.
        try {
            latitude = std::stod(param(req, "lat"));
            longitude = std::stod(param(req, "lng"));
        } catch (const std::exception&) {
            return answerError(res, "lat and lng must be numbers");
        }
        if (!service.setRideDestination(param(req, "token"), latitude, longitude, param(req, "name", "Destination")))
            return answerError(res, "no ride of a rider with token \"" + param(req, "token") + "\"", 404);
        answerJson(res, { { "ok", true } });
    });
    server.Post("/sandbox/apple-pay-rider", [this](const httplib::Request& req, httplib::Response& res) {
        if (!service.setWalletOnly(param(req, "token"), true))
            return answerError(res, "no rider with token \"" + param(req, "token") + "\"", 404);
        answerJson(res, { { "ok", true } });
    });
    server.Post("/sandbox/employee", [this](const httplib::Request& req, httplib::Response& res) {
        // "employee" true (the default) or false.
        const bool employee = param(req, "employee", "true") != "false";
        if (!service.setEmployee(param(req, "token"), employee))
            return answerError(res, "no rider with token \"" + param(req, "token") + "\"", 404);
        answerJson(res, { { "ok", true } });
    });
    server.Post("/sandbox/organisation-profile", [this](const httplib::Request& req, httplib::Response& res) {
        auto uuid = service.addOrganisationProfile(param(req, "token"), param(req, "name", "Acme"));
        if (!uuid)
            return answerError(res, "no rider with token \"" + param(req, "token") + "\"", 404);
        answerJson(res, { { "ok", true }, { "uuid", *uuid } });
    });
    server.Post("/sandbox/permitted-payment", [this](const httplib::Request& req, httplib::Response& res) {
        std::vector<std::string> methods;
        std::string listed = param(req, "methods");
        // Empty parts are skipped, so "a,,b" gives two methods. An empty or missing list is handed
        // on as a list with no methods.
        for (std::size_t start = 0; start < listed.size();) {
            const auto comma = std::min(listed.find(',', start), listed.size());
            if (comma > start)
                methods.push_back(listed.substr(start, comma - start));
            start = comma + 1;
        }
        if (!service.setPermittedPaymentMethods(static_cast<int>(integerParam(req, "product").value_or(0)), std::move(methods)))
            return answerError(res, "no product " + param(req, "product"), 404);
        answerJson(res, { { "ok", true } });
    });
    server.Post("/sandbox/amex-pending-enrollment", [this](const httplib::Request& req, httplib::Response& res) {
        auto uuid = service.addAmexCardPendingEnrollment(param(req, "token"));
        if (!uuid)
            return answerError(res, "no rider with token \"" + param(req, "token") + "\"", 404);
        answerJson(res, { { "ok", true }, { "uuid", *uuid } });
    });
    server.Post("/sandbox/expired-card", [this](const httplib::Request& req, httplib::Response& res) {
        // "points" true gives an American Express enrolled in the points programme.
        auto uuid = service.addExpiredCard(param(req, "token"), param(req, "points", "false") == "true");
        if (!uuid)
            return answerError(res, "no rider with token \"" + param(req, "token") + "\"", 404);
        answerJson(res, { { "ok", true }, { "uuid", *uuid } });
    });
    server.Post("/sandbox/fault", [this](const httplib::Request& req, httplib::Response& res) {
        auto kind = faultKindNamed(param(req, "kind"));
        std::string type = param(req, "type");
        // The type is the fault's key: a message type, "*", a request path, or "ApiCommand METHOD
        // PATTERN". It is not checked against anything, so a misspelt key stays in the list
        // without matching.
        if (!kind || type.empty())
            return answerError(res, "type and kind (refuse, stall, reset, truncate, 503, 5xx, malformed, error, "
                                    "drip, redirect, hold) are required");
        Fault fault;
        fault.kind = *kind;
        // Read by the kinds 5xx, redirect and error only. Left at 0 it gives 500 for the first,
        // 307 for the second and no error code for the third.
        fault.status = static_cast<int>(integerParam(req, "status").value_or(0));
        fault.text = param(req, "text");
        // Without "times" the fault hits once; "times=0" makes it last until it is cleared.
        fault.times = static_cast<int>(integerParam(req, "times").value_or(1));
        // The pause between two pieces of a dripped answer. With the default of 20 ms a body of
        // 100 bytes, sent in eight pieces, takes about 7 * 20 = 140 ms.
        fault.drip = std::chrono::milliseconds(integerParam(req, "dripMs").value_or(20));
        addFault(type, std::move(fault));
        answerJson(res, { { "ok", true } });
    });
    server.Post("/sandbox/release", [this](const httplib::Request& req, httplib::Response& res) {
        // Without a type every held answer is let go. The number tells how many were, so 0 shows
        // that none was waiting yet.
        answerJson(res, { { "released", releaseWaiting(param(req, "type")) } });
    });
    server.Get("/sandbox/messages", [this](const httplib::Request&, httplib::Response& res) {
        Json list = Json::array();
        // Held while the log is walked, since other pool threads append to it.
        std::lock_guard lock(mutex);
        for (const auto& message : log)
            list.push_back(loggedMessageJson(message));
        answerJson(res, list);
    });
    server.Post("/sandbox/routes", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string available = param(req, "available", "true");
        if (available != "true" && available != "false")
            return answerError(res, "available must be true or false");
        {
            std::lock_guard lock(mutex);
            routesAvailable = available == "true";
        }
        answerJson(res, { { "ok", true } });
    });
    server.Get("/sandbox/events", [this](const httplib::Request& req, httplib::Response& res) {
        Json list = Json::array();
        std::string path = param(req, "path");
        std::lock_guard lock(mutex);
        for (const auto& batch : eventBatches) {
            if (path.empty() || batch.path == path)
                list.push_back({ { "path", batch.path }, { "events", batch.events } });
        }
        answerJson(res, list);
    });
    server.Post("/sandbox/reset", [this](const httplib::Request&, httplib::Response& res) {
        // Does not pass through respond(), so no fault can get in the way of a reset.
        resetAll();
        answerJson(res, { { "ok", true } });
    });
}

Sandbox::Sandbox()
    : Sandbox(Options {})
{
}

// Only hands the options on; nothing listens before start().
Sandbox::Sandbox(Options options)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->options = options;
    m_impl->service.setAutoAdvance(options.autoAdvancePings);
    // The option goes to the dispatch service and to the PlaceService behind the search endpoints,
    // so both follow the same setting.
    m_impl->service.setStreetsEverywhere(options.streetsEverywhere);
    m_impl->places = PlaceService(options.streetsEverywhere);
}

// The server thread works on the Impl and has to end before that is destroyed. When the sandbox is
// not running, the call does nothing.
Sandbox::~Sandbox()
{
    stop();
}

void Sandbox::start()
{
    Impl& impl = *m_impl;
    // A second call while the sandbox runs returns here, before any route is registered again.
    if (impl.thread.joinable())
        return;
    auto& server = impl.server;
    // Without it every kept-alive answer waits for the delayed acknowledgement.
    server.set_tcp_nodelay(true);
    // The library's default shares the port (SO_REUSEPORT): a second sandbox on a port already
    // taken would listen beside the first and get half its requests. SO_REUSEADDR alone lets a
    // restarted sandbox take its port back at once and still refuses a port that is listened on.
    server.set_socket_options([](int socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server.set_keep_alive_max_count(1000);
    // A held answer blocks its pool thread, so with a single thread the request that releases it
    // could not be served.
    const int threads = std::max(2, impl.options.threads);
    // The library owns the pool and deletes it. It calls this function from the server thread, so
    // the number is captured by value.
    server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // The library tries the routes in the order of their registration and takes the first that
    // matches. The special routes therefore come before the two catch-all patterns further down,
    // which would otherwise take those outside /sandbox/.
    impl.installControl();
    impl.installWalletTopUp();
    impl.installPromotions();
    // The base URL is passed as a function because the port is not known until the bind below.
    impl.inAppMessages.install(server, impl.service, [this] { return baseUrl(); });
    impl.realtime.start();
    // A token counts as known when the service has a profile for it.
    impl.realtime.install(server, [&impl](const std::string& token) { return !impl.service.profile(token).is_null(); });
    installSandboxLegalPages(server);
    installSandboxUpgrades(server, impl.service);
    auto dispatch = [&impl](const httplib::Request& req, httplib::Response& res) { impl.dispatch(req, res); };
    auto files = [&impl](const httplib::Request& req, httplib::Response& res) { impl.serveFile(req, res); };
    // The named-event collector: every body is kept as it arrived. Each connection is closed after
    // its answer, so that an idle one holds none of the few threads the dispatch messages need.
    server.Post("/mobile/event/", [&impl](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(impl.mutex);
            impl.legacyEvents.push_back(req.body);
        }
        impl.changed.notify_all();
        res.set_header("Connection", "close");
        answerJson(res, { { "ok", true } });
    });
    auto collect = [&impl](const httplib::Request& req, httplib::Response& res) { impl.collectEvents(req, res); };
    server.Post("/event/user/", collect);
    server.Post("/event/monitoring/", collect);
    auto support = [&impl](const httplib::Request& req, httplib::Response& res) { impl.answerSupport(req, res); };
    server.Post("^/support/.*", support);
    server.Get("^/support/.*", support);
    // Only these two endings go to the wallet service, and they have to stand before the POST
    // pattern below, which matches them as well.
    server.Post("^/rt/payment/payment_profiles/[^/]+/validation_code/(validate|send)$",
        [&impl](const httplib::Request& req, httplib::Response& res) { impl.answerWallet(req, res); });
    // Takes the POST requests that are left. The negative lookahead keeps out /sandbox/, so a
    // misspelt control request gets the library's 404 and does not appear among the logged
    // messages.
    server.Post("^(?!/sandbox/).*", dispatch);
    auto map = [&impl](const httplib::Request& req, httplib::Response& res) { impl.serveMap(req, res); };
    server.Get("^/tiles/.*", map);
    server.Get("^/route/v1/.*", map);
    // Answers directly and not through respond(), so faults do not touch this page.
    server.Get(kSocialDialogPath, [&impl](const httplib::Request& req, httplib::Response& res) {
        std::map<std::string, std::string> query;
        for (const auto& [key, value] : req.params)
            query.emplace(key, value);
        auto page = impl.service.socialDialogPage(query);
        res.status = page.status;
        // Each page holds a new token: never to be kept.
        res.set_header("Cache-Control", "no-store");
        res.set_content(page.html, "text/html; charset=utf-8");
    });
    server.Get(kMusicPartnerAuthorizePath, [&impl](const httplib::Request& req, httplib::Response& res) {
        std::map<std::string, std::string> query;
        for (const auto& [key, value] : req.params)
            query.emplace(key, value);
        auto page = impl.service.musicPartnerAuthorizePage(query);
        res.status = page.status;
        // Each page holds a new code: never to be kept.
        res.set_header("Cache-Control", "no-store");
        res.set_content(page.html, "text/html; charset=utf-8");
    });
    // Each request gets a page with a newly made code, so two visits do not share one.
    server.Get(kPayPalConsentPath, [](const httplib::Request&, httplib::Response& res) {
        res.set_content(payPalConsentPageHtml(newSandboxPayPalCode()), "text/html; charset=utf-8");
    });
    // Takes the GET requests that are left. The place endpoints are told apart by their path, and
    // everything else is asked of the service as a file.
    server.Get("^(?!/sandbox/).*", [&impl, files](const httplib::Request& req, httplib::Response& res) {
        if (PlaceService::handles(req.path))
            return impl.answerPlaces(req, res);
        files(req, res);
    });

    // Cleared so that a value left by an earlier call is not taken for the reason of a failed
    // bind.
    errno = 0;
    // Port 0 lets the system choose a free one, and the number it chose is kept. For a fixed port
    // the library only says yes or no, so -1 is put in for a failure.
    impl.port = impl.options.port == 0 ? server.bind_to_any_port("127.0.0.1")
                                       : (server.bind_to_port("127.0.0.1", impl.options.port) ? impl.options.port : -1);
    if (impl.port <= 0) {
        // The library closes the socket after a failed bind, which leaves errno as bind set it.
        const int error = errno;
        std::string why = error == EADDRINUSE ? "another program listens there"
            : error != 0                      ? std::strerror(error)
                                              : "the port cannot be bound";
        // Thrown before the server thread exists, so the sandbox still counts as stopped and the
        // destructor has nothing to join.
        throw std::runtime_error("cannot listen on 127.0.0.1 port " + std::to_string(impl.options.port) + ": " + why);
    }
    // The port is known only now. The services get the URL before the accept loop starts, so no
    // request is answered without it.
    impl.service.setBaseUrl(baseUrl());
    impl.support.setBaseUrl(baseUrl());
    impl.wallets.setBaseUrl(baseUrl());
    {
        // Cleared before the thread starts; a value left from an earlier stop() would end every
        // hold and drip at once.
        std::lock_guard lock(impl.mutex);
        impl.stopping = false;
    }
    // listen_after_bind blocks this thread until stop(). The socket is bound already, so a port
    // that is taken is reported to the caller of start() and not lost in here.
    impl.thread = std::thread([&server] { server.listen_after_bind(); });
    // stop() does nothing until the accept loop runs.
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The order counts. Setting stopping wakes the answers blocked in waitForRelease and pause, then
// the server stops accepting, then the open connections are cut, and only then is the thread
// joined. The server thread waits for its pool threads, so a join while one of them is still
// blocked would not return.
void Sandbox::stop()
{
    Impl& impl = *m_impl;
    if (!impl.thread.joinable())
        return;
    {
        // Set under the mutex, so a thread that has just tested its condition and is about to
        // sleep cannot miss the notification.
        std::lock_guard lock(impl.mutex);
        impl.stopping = true;
    }
    impl.changed.notify_all();
    impl.server.stop();
    impl.realtime.stop();
    // Kept-alive connections would hold the pool's threads until their idle time-out.
    for (int fd : connectionSockets(impl.port, std::nullopt))
        ::shutdown(fd, SHUT_RDWR);
    impl.thread.join();
}

int Sandbox::port() const
{
    return m_impl->port;
}

// Call it after start(): before that the port is still 0. When the system chooses the port, the
// URL can differ from run to run.
std::string Sandbox::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_impl->port);
}

bool Sandbox::seedRider(const std::string& token)
{
    return m_impl->service.seedRider(token);
}

bool Sandbox::addAccount(const std::string& email, std::string_view password)
{
    return m_impl->service.addAccount(email, password);
}

bool Sandbox::setProfileLock(const std::string& token, std::optional<std::string> message)
{
    return m_impl->service.setProfileLock(token, std::move(message));
}

bool Sandbox::refusePictures(const std::string& token, int count)
{
    return m_impl->service.refusePictures(token, count);
}

platform::Json Sandbox::profile(const std::string& token) const
{
    return m_impl->service.profile(token);
}

void Sandbox::setNextSocialIdentity(SocialIdentity identity)
{
    m_impl->service.setNextSocialIdentity(std::move(identity));
}

void Sandbox::setSignUpRedirect(std::string url)
{
    m_impl->service.setSignUpRedirect(std::move(url));
}

bool Sandbox::advance(const std::string& token)
{
    return m_impl->service.advance(token);
}

bool Sandbox::advanceTo(const std::string& token, RideState state)
{
    return m_impl->service.advanceTo(token, state);
}

std::optional<RideState> Sandbox::rideState(const std::string& token) const
{
    return m_impl->service.rideState(token);
}

int Sandbox::ridesCreated(const std::string& token) const
{
    return m_impl->service.ridesCreated(token);
}

platform::Json Sandbox::fareSplit(const std::string& token) const
{
    return m_impl->service.fareSplit(token);
}

bool Sandbox::setSurge(int productId, double multiplier, std::int64_t fareId, const SurgeDetails& details)
{
    return m_impl->service.setSurge(productId, multiplier, fareId, details);
}

bool Sandbox::setPoolPartner(const std::string& token, const std::string& partner, const std::string& promo)
{
    return m_impl->service.setPoolPartner(token, partner, promo);
}

bool Sandbox::setRideDestination(const std::string& token, double latitude, double longitude, const std::string& nickname)
{
    return m_impl->service.setRideDestination(token, latitude, longitude, nickname);
}

bool Sandbox::setRidePickup(const std::string& token, double latitude, double longitude)
{
    return m_impl->service.setRidePickup(token, latitude, longitude);
}

bool Sandbox::setRideDestination(const std::string& token, platform::Json place)
{
    return m_impl->service.setRideDestination(token, std::move(place));
}

std::optional<std::string> Sandbox::addOrganisationProfile(const std::string& token, const std::string& organisation)
{
    return m_impl->service.addOrganisationProfile(token, organisation);
}

std::optional<std::string> Sandbox::addAmexCardPendingEnrollment(const std::string& token)
{
    return m_impl->service.addAmexCardPendingEnrollment(token);
}

std::optional<std::string> Sandbox::addExpiredCard(const std::string& token, bool enrolledInPoints)
{
    return m_impl->service.addExpiredCard(token, enrolledInPoints);
}

bool Sandbox::setExpenseServiceLinked(const std::string& token, bool linked)
{
    return m_impl->service.setExpenseServiceLinked(token, linked);
}

bool Sandbox::setPermittedPaymentMethods(int productId, std::vector<std::string> methods)
{
    return m_impl->service.setPermittedPaymentMethods(productId, std::move(methods));
}

bool Sandbox::setEmployee(const std::string& token, bool employee)
{
    return m_impl->service.setEmployee(token, employee);
}

bool Sandbox::setPicture(const std::string& token, std::optional<std::string> pictureUrl)
{
    return m_impl->service.setPicture(token, std::move(pictureUrl));
}

bool Sandbox::setWalletOnly(const std::string& token, bool walletOnly)
{
    return m_impl->service.setWalletOnly(token, walletOnly);
}

bool Sandbox::setNearby(int productId, int vehicleCount, int etaMinutes)
{
    return m_impl->service.setNearby(productId, vehicleCount, etaMinutes);
}

void Sandbox::setAutoAdvance(int pings)
{
    m_impl->service.setAutoAdvance(pings);
}

bool Sandbox::setPingInterval(std::chrono::milliseconds interval)
{
    // The service takes a bare number, so the unit is fixed here by the parameter's type: two
    // seconds arrive as 2000.
    return m_impl->service.setPingInterval(interval.count());
}

bool Sandbox::publishInAppMessage(const Json& message)
{
    return m_impl->service.publishInAppMessage(message);
}

bool Sandbox::setRiderConfig(const std::string& key, platform::Json value)
{
    return m_impl->service.setRiderConfig(key, std::move(value));
}

bool Sandbox::setCoordinateSystem(const std::string& system)
{
    return m_impl->service.setCoordinateSystem(system);
}

bool Sandbox::setSliderStyle(int style)
{
    return m_impl->service.setSliderStyle(style);
}

bool Sandbox::setExperiment(const std::string& token, const std::string& name, std::optional<int> treatmentGroup)
{
    return m_impl->service.setExperiment(token, name, treatmentGroup);
}

// Hands the balances on as they are, whereas the control endpoint asks tripBalancesRefusal about a
// body first.
bool Sandbox::setTripBalances(const std::string& token, std::optional<Json> balances)
{
    return m_impl->service.setTripBalances(token, std::move(balances));
}

bool Sandbox::setCredits(const std::string& token, std::optional<std::int64_t> cents, std::optional<int> freeRides)
{
    return m_impl->service.setCredits(token, cents, freeRides);
}

void Sandbox::setStringTable(const std::string& languageCode, std::string json)
{
    m_impl->service.setStringTable(languageCode, std::move(json));
}

// The key can be anything takeFault matches, so also "*", a request path or "ApiCommand METHOD
// PATTERN". New faults queue behind earlier ones: two calls with a count of 1 each spoil the next
// two matching requests, in the order given.
void Sandbox::failNext(const std::string& messageType, Fault fault)
{
    m_impl->addFault(messageType, std::move(fault));
}

void Sandbox::clearFaults(const std::string& messageType)
{
    std::lock_guard lock(m_impl->mutex);
    // Compares the key as it was given, so "*" removes only the faults set for "*", and an empty
    // text does not stand for all as it does in release(). Answers that are already held stay
    // held.
    std::erase_if(m_impl->faults, [&](const auto& entry) { return entry.first == messageType; });
}

// Lets go only what is waiting now, and everything that is when the type is empty. Use
// waitForWaiting first if the request may still be on its way.
void Sandbox::release(const std::string& messageType)
{
    m_impl->releaseWaiting(messageType);
}

// Counts the answers held by Hold or Stall and not yet released; an empty type counts them all.
std::size_t Sandbox::waitingCount(const std::string& messageType) const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->countWaiting(messageType);
}

// True as soon as the count is reached, at once if it already is, and false when the time runs
// out. waitForRelease sends a notification after adding its entry, which makes this wait look
// again.
bool Sandbox::waitForWaiting(const std::string& messageType, std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, timeout, [&] { return m_impl->countWaiting(messageType) >= count; });
}

// A copy, since other threads can add to the log or clear it as soon as the lock is gone.
std::vector<LoggedMessage> Sandbox::messages() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->log;
}

// The count is the total since the last reset and not the number of new messages: with 3 in the
// log, waiting for one more means passing 4. A message is logged before it is answered, so its
// effect on the service may not show yet when this returns.
bool Sandbox::waitForMessages(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, timeout, [&] { return m_impl->log.size() >= count; });
}

std::vector<std::string> Sandbox::legacyEvents() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->legacyEvents;
}

bool Sandbox::waitForLegacyEvents(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, timeout, [&] { return m_impl->legacyEvents.size() >= count; });
}

std::vector<CollectedEventBatch> Sandbox::eventBatches(const std::string& path) const
{
    // Held over the whole copying, so the result is one consistent moment of the list, in the
    // order of arrival.
    std::lock_guard lock(m_impl->mutex);
    std::vector<CollectedEventBatch> batches;
    for (const auto& batch : m_impl->eventBatches) {
        if (path.empty() || batch.path == path)
            batches.push_back(batch);
    }
    return batches;
}

// Counts only the batches of the given path, or all of them when it is empty. As with messages,
// the count includes those that arrived before the call.
bool Sandbox::waitForEventBatches(std::size_t count, const std::string& path, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, timeout, [&] { return m_impl->countEventBatches(path) >= count; });
}

std::optional<std::string> PlaceRequest::header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        // The lengths are compared first because std::equal with three iterators reads as many
        // characters of the name as the key has. The casts are needed since std::tolower is
        // undefined for negative values other than EOF. When a header occurs twice, the first one
        // is returned.
        if (key.size() == name.size()
            && std::equal(key.begin(), key.end(), name.begin(),
                [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); }))
            return value;
    }
    return std::nullopt;
}

std::vector<PlaceRequest> Sandbox::placeRequests() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->placeRequests;
}

// Requests are counted when they are logged, before they are answered, so one that is held by a
// fault counts already.
bool Sandbox::waitForPlaceRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, timeout, [&] { return m_impl->placeRequests.size() >= count; });
}

std::vector<std::string> Sandbox::mapRequests() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->mapRequests;
}

// Compares with the logged text, which includes the query: a tile asked for as "/tiles/1/2/3?v=1"
// is not counted for "/tiles/1/2/3". Routes share the same log and are left out by the prefix.
std::size_t Sandbox::tileRequestCount(const std::string& path) const
{
    std::lock_guard lock(m_impl->mutex);
    return static_cast<std::size_t>(std::count_if(m_impl->mapRequests.begin(), m_impl->mapRequests.end(),
        [&](const std::string& logged) { return logged.starts_with("/tiles/") && (path.empty() || logged == path); }));
}

// Takes effect for requests that arrive afterwards. serveMap reads the value as a request comes
// in, so one that is already held keeps its answer.
void Sandbox::setRoutesAvailable(bool available)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->routesAvailable = available;
}

std::vector<SupportRequest> Sandbox::supportRequests() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->supportRequests;
}

bool Sandbox::waitForSupportRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, timeout, [&] { return m_impl->supportRequests.size() >= count; });
}

// The live object that also answers requests, valid as long as the sandbox exists. Calls on it do
// not take the mutex of the Impl.
SupportService& Sandbox::support()
{
    return m_impl->support;
}

void Sandbox::setPaytmOffered(bool offered)
{
    m_impl->service.setPaytmOffered(offered);
}

WalletService& Sandbox::walletLinks()
{
    return m_impl->walletLinks;
}

MobileConfirmation& Sandbox::mobileConfirmation()
{
    return m_impl->mobile;
}

SandboxPromotions& Sandbox::promotions()
{
    return m_impl->promotions;
}

std::optional<std::string> Sandbox::giveWallet(const std::string& token, std::int64_t rupees)
{
    return m_impl->wallets.giveWallet(token, rupees);
}

WalletTopUp& Sandbox::wallets()
{
    return m_impl->wallets;
}

// Leaves the server running on its port and clears the state behind it. Held answers are let go as
// part of it, so no client stays blocked on a request from before.
void Sandbox::reset()
{
    m_impl->resetAll();
}

SandboxRealtime& Sandbox::realtime()
{
    return m_impl->realtime;
}

DispatchService& Sandbox::service()
{
    return m_impl->service;
}

} // namespace tavo::sandbox
