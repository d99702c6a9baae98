/*
 * Runs HTTP transfers against a local scripted server and checks what an operation reports:
 * status, body, headers, error code, thread and number of calls. Most tests script an answer and
 * hand a request to perform(), which queues an operation, runs the main queue until the completion
 * has filled an Outcome, and returns the response. Tests that cancel or hold an answer back do
 * these steps themselves, because they must act between queueing and delivery. The transfer runs
 * on a worker and the completion on the main thread, so a test sees no outcome until it runs the
 * main queue.
 */
#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"

#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequestOperation.h"

#include <atomic>
#include <mutex>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tavo::test;
using platform::HttpRequest;
using platform::HttpRequestOperation;
using platform::HttpResponse;
using platform::OperationQueue;
using Answer = tavo::test::LocalHttpServer::Answer;

namespace {

// What a completion saw: how often it ran, where, and the last outcome.
struct Outcome {
    // Zero means the completion has not run yet, which is what the waits test for. It is a count
    // and not a flag so that a second delivery shows up.
    int calls { 0 };
    // Starts true and is and-ed on each call, so a single call off the main thread leaves it false
    // for good. It says something only once calls is above 0.
    bool allOnMainThread { true };
    HttpResponse response;
};

// A port on 127.0.0.1 that nothing listens on: bound to learn a free number, then closed.
int closedPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The braces zero the structure, so sin_port is 0, which asks bind for a free port.
    // getsockname then writes the chosen one back into the same structure.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // In and out: getsockname reads the size of the buffer from it and stores the size of the
    // address there.
    socklen_t length = sizeof(address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port comes back in network byte order, while the caller prints it as a decimal number in
    // a URL.
    return ntohs(address.sin_port);
}

// Sees each outcome on the worker, where a subclass would parse it, and leaves its mark there.
class WorkerSideOperation final : public HttpRequestOperation {
public:
    using HttpRequestOperation::HttpRequestOperation;

    // Atomic because the worker writes it and the test reads it from the main thread.
    std::atomic<int> workerCalls { 0 };
    // Starts true, so the cancelled case, where the override does not run, still passes the check
    // on it.
    std::atomic<bool> onWorker { true };

protected:
    // The response comes by reference, and the completion later receives it as changed here. That
    // is how the test proves that this step ran first.
    void didReceiveResponseOnWorker(HttpResponse& response) override
    {
        ++workerCalls;
        onWorker = onWorker && !platform::isMainThread();
        response.body = "seen on the worker: " + response.body;
    }
};

} // namespace

// Googletest builds a new fixture object for each test, so scripts, recorded requests and the
// queue do not carry over from one test to the next. Within a test they do: cases in a loop share
// the one server.
class HttpRequestOperationTest : public PlatformTest {
protected:
    // The path is appended to the base URL as it is, so it needs its leading slash and may carry a
    // query.
    HttpRequest request(const std::string& path, std::string method = "GET", std::string body = {})
    {
        HttpRequest r;
        r.url = m_server.baseUrl() + path;
        r.method = std::move(method);
        r.body = std::move(body);
        return r;
    }

    // An operation whose completion reports into `outcome`.
    std::shared_ptr<HttpRequestOperation> operation(HttpRequest r, const std::shared_ptr<Outcome>& outcome)
    {
        auto op = HttpRequestOperation::create(std::move(r));
        // The completion holds its own share of the Outcome, so the structure stays alive for a
        // late call even when the test has let go of it.
        op->setCompletion([outcome](const HttpResponse& response) {
            ++outcome->calls;
            outcome->allOnMainThread = outcome->allOnMainThread && platform::isMainThread();
            outcome->response = response;
        });
        return op;
    }

    // Runs the main queue until the outcome has come, then checks it came once, on the main thread.
    void expectDeliveredOnce(const std::shared_ptr<HttpRequestOperation>& op, const Outcome& outcome)
    {
        // ASSERT_TRUE needs a function returning void, so the helper leaves the response in the
        // Outcome. On a time-out it returns from this helper alone, and the calling test goes on
        // with its own checks.
        ASSERT_TRUE(runUntil([&] { return outcome.calls > 0; }));
        // The first call has been seen; finishing the operation and draining the main queue gives
        // a second, unwanted call the chance to be counted below.
        op->waitUntilFinished();
        runPending();
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_TRUE(outcome.allOnMainThread);
    }

    HttpResponse perform(HttpRequest r, HttpRequestOperation::RedirectHook hook = {})
    {
        auto outcome = std::make_shared<Outcome>();
        auto op = operation(std::move(r), outcome);
        // Set before the operation is queued, since a worker may start it at once.
        op->setRedirectHook(std::move(hook));
        m_queue->addOperation(op);
        expectDeliveredOnce(op, *outcome);
        return outcome->response;
    }

    LocalHttpServer m_server;
    std::shared_ptr<OperationQueue> m_queue { OperationQueue::create("http-test") };
};

TEST_F(HttpRequestOperationTest, DeliversAJsonAnswerWithHeadersAndTimings)
{
    // Scripted by path alone: the request below asks for /ping?v=2, and the server records the
    // query separately.
    m_server.script("POST", "/ping",
        Answer::text(200, R"({"ok":true})")
            .withHeader("X-Trace", "abc")
            .withContentType("Application/JSON; charset=utf-8"));
    auto r = request("/ping?v=2", "POST", R"({"epoch":1})");
    r.setHeader("Content-Type", "application/json; charset=utf-8");
    r.setHeader("X-Client", "rider");

    auto response = perform(r);

    // The streamed text is evaluated only when the expectation fails, which is when there is an
    // error to dereference.
    EXPECT_FALSE(response.error) << *response.error;
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, R"({"ok":true})");
    // Sent as "Application/JSON; charset=utf-8": the field holds the type in lower case, without
    // its parameters.
    EXPECT_EQ(response.contentType, "application/json");
    EXPECT_EQ(response.header("x-trace"), "abc");
    EXPECT_EQ(response.url, r.url);
    ASSERT_TRUE(response.bodySentAtMs);
    ASSERT_TRUE(response.finishedLoadingAtMs);
    EXPECT_LE(*response.bodySentAtMs, *response.finishedLoadingAtMs);
    // Exact equality works because the test clock moves only when a test advances it.
    EXPECT_EQ(*response.finishedLoadingAtMs, clock().millisecondsSince1970());

    auto seen = m_server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/ping");
    EXPECT_EQ(seen[0].query, "v=2");
    EXPECT_EQ(seen[0].body, R"({"epoch":1})");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(seen[0].header("X-Client"), "rider");
    EXPECT_FALSE(seen[0].header("Expect")); // No wait for "100 Continue".
}

TEST_F(HttpRequestOperationTest, ErrorStatusesAreAnswersWithTheirBodies)
{
    struct Case {
        int status;
        const char* body;
    };
    for (auto c : { Case { 404, "no such thing" }, Case { 503, R"({"retry":true})" } }) {
        SCOPED_TRACE(c.status);
        m_server.script("GET", "/status", Answer::text(c.status, c.body));

        auto response = perform(request("/status"));

        // An error stands for a transfer that failed. A 404 or 503 is a complete answer, so the
        // caller has to look at the status code.
        EXPECT_FALSE(response.error);
        EXPECT_EQ(response.statusCode, c.status);
        EXPECT_EQ(response.body, c.body);
        EXPECT_EQ(response.contentType, "text/plain");
        EXPECT_TRUE(response.finishedLoadingAtMs);
    }
}

TEST_F(HttpRequestOperationTest, ABodyOverTheLimitFailsAndOneAtItArrives)
{
    struct Case {
        std::size_t maxBodyBytes;
        bool arrives;
    };
    const std::string body(200 * 1024, 'x');
    // The body has 204800 bytes: a limit of 204799 fails, 204800 just fits, and 0 means no limit.
    for (auto c : { Case { body.size() - 1, false }, Case { body.size(), true }, Case { 0, true } }) {
        SCOPED_TRACE(c.maxBodyBytes);
        m_server.script("GET", "/large", Answer::text(200, body));
        auto limited = request("/large");
        limited.maxBodyBytes = c.maxBodyBytes;

        auto response = perform(std::move(limited));

        if (c.arrives) {
            EXPECT_FALSE(response.error);
            EXPECT_TRUE(response.body == body); // Not printed: 200 KB.
        } else {
            ASSERT_TRUE(response.error);
            EXPECT_EQ(response.error->code, platform::kURLErrorDataLengthExceedsMaximum);
            // The server did send 200, but a failed transfer keeps neither the status nor the part
            // of the body already received.
            EXPECT_EQ(response.statusCode, 0);
            EXPECT_TRUE(response.body.empty());
        }
    }
}

TEST_F(HttpRequestOperationTest, RedirectHookSeesEveryLocationOnTheWorkerBeforeItIsFollowed)
{
    // One relative and one absolute Location; the hook is expected to get both as full URLs.
    m_server.script("GET", "/a", Answer::redirect(302, "/b?x=1"));
    m_server.script("GET", "/b", Answer::redirect(301, m_server.baseUrl() + "/c"));
    m_server.script("GET", "/c", Answer::text(200, "here"));
    std::mutex mutex;
    std::vector<std::pair<std::string, int>> seen;
    std::atomic<bool> hookOnMainThread { false };
    auto hook = [&](const std::string& location, int status) {
        hookOnMainThread = hookOnMainThread || platform::isMainThread();
        // The hook runs on the worker, while the vector belongs to the test on the main thread.
        std::lock_guard lock(mutex);
        seen.emplace_back(location, status);
        return true;
    };

    auto response = perform(request("/a"), hook);

    std::vector<std::pair<std::string, int>> expected { { m_server.baseUrl() + "/b?x=1", 302 },
        { m_server.baseUrl() + "/c", 301 } };
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(hookOnMainThread);
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "here");
    // The address that gave the answer, not the one first asked for.
    EXPECT_EQ(response.url, m_server.baseUrl() + "/c");
}

TEST_F(HttpRequestOperationTest, RedirectRefusedByTheHookIsTheOutcome)
{
    // Built from a text answer plus a Location header so that the redirect has a body, which the
    // outcome must keep.
    m_server.script("GET", "/a", Answer::text(302, "moved").withHeader("Location", "/elsewhere"));

    auto response = perform(request("/a"), [](const std::string&, int) { return false; });

    EXPECT_FALSE(response.error);
    EXPECT_EQ(response.statusCode, 302);
    // The header stays as the server sent it, still relative, unlike the resolved URL passed to a
    // hook.
    EXPECT_EQ(response.header("Location"), "/elsewhere");
    EXPECT_EQ(response.body, "moved");
    EXPECT_EQ(m_server.requestCount("/elsewhere"), 0u);
}

TEST_F(HttpRequestOperationTest, RedirectKeepsOrDropsThePostByStatus)
{
    struct Case {
        int status;
        const char* method;
        bool keepsBody;
    };
    const Case cases[] = {
        { 301, "GET", false },
        { 302, "GET", false },
        { 303, "GET", false },
        { 307, "POST", true },
        { 308, "POST", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // A server for each case, so that requests() holds just this case's two entries: the POST
        // and the request that follows it.
        LocalHttpServer server;
        server.script("POST", "/from", Answer::redirect(c.status, "/to"));
        // The default answers /to whatever the method, so a wrong method shows in the comparison
        // below and not as an unanswered request.
        server.setDefault(Answer::text(200, "arrived"));
        HttpRequest r;
        r.url = server.baseUrl() + "/from";
        r.method = "POST";
        r.body = "payload";
        r.setHeader("Content-Type", "text/plain");

        auto response = perform(r);

        EXPECT_EQ(response.statusCode, 200);
        auto seen = server.requests();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].path, "/to");
        EXPECT_EQ(seen[1].method, c.method);
        EXPECT_EQ(seen[1].body, c.keepsBody ? "payload" : "");
        // Content-Type describes the body, so it has to go when the body goes.
        EXPECT_EQ(seen[1].header("Content-Type").has_value(), c.keepsBody);
    }
}

TEST_F(HttpRequestOperationTest, EndlessRedirectionStopsAfterSixteen)
{
    m_server.setDefault(Answer::redirect(302, "/loop"));

    auto response = perform(request("/loop"));

    ASSERT_TRUE(response.error);
    EXPECT_EQ(response.error->code, platform::kURLErrorHTTPTooManyRedirects);
    EXPECT_EQ(response.statusCode, 0);
    // The first request plus sixteen followed redirects make 17; the redirect in the 17th answer
    // is the one that fails.
    EXPECT_EQ(m_server.requestCount("/loop"), 17u);
}

TEST_F(HttpRequestOperationTest, CancelStopsATransferInFlight)
{
    m_server.script("GET", "/slow", Answer::text(200, "late").after(30s));
    auto outcome = std::make_shared<Outcome>();
    auto op = operation(request("/slow"), outcome);
    m_queue->addOperation(op);
    // Once the server has the request, the cancel meets a running transfer and not a queued
    // operation. The answer is held for 30 s, so it cannot win the race.
    ASSERT_TRUE(m_server.waitForRequestCount("/slow", 1));

    op->cancel();
    EXPECT_TRUE(op->hasBeenCancelled());
    // Cancelling does not silence the completion: it still comes once, on the main thread, with
    // the cancelled error.
    expectDeliveredOnce(op, *outcome);

    ASSERT_TRUE(outcome->response.error);
    EXPECT_EQ(outcome->response.error->code, platform::kURLErrorCancelled);
    EXPECT_EQ(outcome->response.error->domain, platform::kURLErrorDomain);
    EXPECT_EQ(outcome->response.statusCode, 0);
    EXPECT_FALSE(outcome->response.finishedLoadingAtMs);
}

TEST_F(HttpRequestOperationTest, ASubclassSeesTheAnswerOnTheWorkerBeforeTheMainThread)
{
    m_server.script("GET", "/answer", Answer::text(200, "hello"));
    m_server.script("GET", "/slow", Answer::text(200, "late").after(30s));
    struct Case {
        const char* path;
        bool cancel;
        int workerCalls;
        const char* body;
    };
    const Case cases[] = { { "/answer", false, 1, "seen on the worker: hello" }, { "/slow", true, 0, "" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto outcome = std::make_shared<Outcome>();
        // The operation() helper creates the base class, so the subclass is built and given its
        // completion here.
        auto op = std::make_shared<WorkerSideOperation>(request(c.path));
        op->setCompletion([outcome](const HttpResponse& response) {
            ++outcome->calls;
            outcome->response = response;
        });
        m_queue->addOperation(op);
        if (c.cancel) {
            ASSERT_TRUE(m_server.waitForRequestCount(c.path, 1));
            op->cancel();
        }
        ASSERT_TRUE(runUntil([&] { return outcome->calls > 0; }));
        op->waitUntilFinished();

        EXPECT_EQ(op->workerCalls, c.workerCalls); // Never for a cancelled transfer.
        EXPECT_TRUE(op->onWorker);
        EXPECT_EQ(outcome->response.body, c.body);
    }
}

TEST_F(HttpRequestOperationTest, CancelBeforeStartDeliversCancelledWithoutSending)
{
    // A suspended queue keeps the operation from starting, so the cancel is certain to come first.
    m_queue->setSuspended(true);
    auto outcome = std::make_shared<Outcome>();
    auto op = operation(request("/never"), outcome);
    m_queue->addOperation(op);
    op->cancel();
    m_queue->setSuspended(false);

    expectDeliveredOnce(op, *outcome);

    ASSERT_TRUE(outcome->response.error);
    EXPECT_EQ(outcome->response.error->code, platform::kURLErrorCancelled);
    EXPECT_TRUE(op->hasBeenCancelled());
    EXPECT_EQ(m_server.requests().size(), 0u);
}

TEST_F(HttpRequestOperationTest, OutcomeWaitsForTheMainQueueAndHonoursALateCancel)
{
    // The transfer has completed, but its outcome has not yet reached the main thread when the
    // owner cancels: the owner has moved on, so it is told of the cancellation, not the answer.
    m_server.script("GET", "/done", Answer::text(200, "answer"));
    auto outcome = std::make_shared<Outcome>();
    auto op = operation(request("/done"), outcome);
    m_queue->addOperation(op);
    // Waits for the worker without running the main queue, which leaves the outcome pending.
    // runUntil() would deliver it here and spoil the case.
    op->waitUntilFinished();
    EXPECT_EQ(outcome->calls, 0); // Nothing runs until the main queue does.

    op->cancel();
    runPending();

    EXPECT_EQ(outcome->calls, 1);
    ASSERT_TRUE(outcome->response.error);
    EXPECT_EQ(outcome->response.error->code, platform::kURLErrorCancelled);
}

TEST_F(HttpRequestOperationTest, FailedTransfersMapToURLErrors)
{
    // The time-out case is the one place a test waits real time: a short time-out, a slow answer.
    m_server.script("GET", "/slow", Answer::text(200, "late").after(30s));
    m_server.script("GET", "/hangup", Answer::closeConnection());
    auto slow = request("/slow");
    // Far shorter than the 30 s for which the answer is held, so the time-out comes first.
    slow.timeout = 200ms;
    HttpRequest refused;
    refused.url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
    HttpRequest unsupported;
    unsupported.url = "ftp://127.0.0.1/file";

    struct Case {
        const char* name;
        HttpRequest request;
        long code;
    };
    const Case cases[] = {
        { "timed out", slow, platform::kURLErrorTimedOut },
        { "refused", refused, platform::kURLErrorCannotConnectToHost },
        { "closed without answer", request("/hangup"), platform::kURLErrorNetworkConnectionLost },
        { "unsupported scheme", unsupported, platform::kURLErrorUnsupportedURL },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The request is copied in, so c.request.url is still there to compare with the failing
        // URL.
        auto response = perform(c.request);

        ASSERT_TRUE(response.error);
        EXPECT_EQ(response.error->code, c.code);
        EXPECT_EQ(response.error->userInfo.at(platform::kURLErrorFailingURLStringKey), c.request.url);
        EXPECT_EQ(response.statusCode, 0);
        EXPECT_TRUE(response.body.empty());
        EXPECT_FALSE(response.finishedLoadingAtMs);
    }
}

TEST_F(HttpRequestOperationTest, SequentialRequestsReuseOneConnection)
{
    m_server.setDefault(Answer::text(200, "ok"));
    // perform() returns after delivery, so the requests never overlap and one connection can serve
    // them in turn.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto response = perform(request("/again"));
        EXPECT_EQ(response.statusCode, 200);
    }

    auto seen = m_server.requests();
    ASSERT_EQ(seen.size(), 4u);
    // remotePort is the client's end of the connection as the server sees it. A new connection
    // would normally come from another port, so four equal ports mean one connection.
    for (const auto& r : seen)
        EXPECT_EQ(r.remotePort, seen[0].remotePort);
}

TEST_F(HttpRequestOperationTest, ANewRequestTakesTheConnectionStillOpenOverOneTheServerClosed)
{
    m_server.setDefault(Answer::text(200, "ok"));
    // An answer that closes its connection, held back while another request opens a second one.
    m_server.script("GET", "/closing", Answer::text(200, "bye").withHeader("Connection", "close").after(10s));
    auto closing = std::make_shared<Outcome>();
    auto closingOp = operation(request("/closing"), closing);
    m_queue->addOperation(closingOp);
    // The first connection must be busy before /open is sent; otherwise /open could use it and no
    // second one would be opened.
    ASSERT_TRUE(m_server.waitForRequestCount("/closing", 1));
    EXPECT_EQ(perform(request("/open")).statusCode, 200);
    // The closed one is now the channel most recently given back.
    m_server.releaseDelayedAnswers();
    expectDeliveredOnce(closingOp, *closing);

    EXPECT_EQ(perform(request("/next")).statusCode, 200);

    auto seen = m_server.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].path, "/next");
    // Requests are listed as they arrived: /closing, /open, /next. Equal ports for the last two
    // show that /next went over the connection opened for /open.
    EXPECT_EQ(seen[2].remotePort, seen[1].remotePort);
}

TEST_F(HttpRequestOperationTest, ConcurrentRequestsEachGetTheirOwnAnswer)
{
    constexpr int kCount = 6;
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (int i = 0; i < kCount; ++i) {
        auto path = "/n" + std::to_string(i);
        // The delay gives the requests time to overlap, and each body repeats its own path, so a
        // swapped answer would show.
        m_server.script("GET", path, Answer::text(200, path).after(50ms));
        outcomes.push_back(std::make_shared<Outcome>());
        m_queue->addOperation(operation(request(path), outcomes.back()));
    }

    ASSERT_TRUE(runUntil(
        [&] { return std::all_of(outcomes.begin(), outcomes.end(), [](auto& o) { return o->calls > 0; }); }));
    // Every outcome has come once by now; finishing the queue and draining the main thread lets a
    // repeated call show in the counts.
    m_queue->waitUntilAllOperationsAreFinished();
    runPending();
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(outcomes[i]->calls, 1);
        EXPECT_EQ(outcomes[i]->response.body, "/n" + std::to_string(i));
    }
}
