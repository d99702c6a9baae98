#include "support/LocalHttpServer.h"

#include "sandbox/ConnectionSockets.h"

#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace tavo::test {

namespace {

// Folds ASCII letters only, whatever the locale. The sizes are compared first because std::equal
// would otherwise read past the end of a shorter b.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Shuts down this process's accepted sockets on `serverPort`: all of them, or the one whose client
// uses `clientPort`.
void shutDownConnections(int serverPort, std::optional<int> clientPort)
{
    // Shut down but not closed: the descriptor still belongs to the HTTP server, which closes it
    // when its read or write fails.
    for (int fd : tavo::sandbox::connectionSockets(serverPort, clientPort))
        ::shutdown(fd, SHUT_RDWR);
}

} // namespace

LocalHttpServer::Answer LocalHttpServer::Answer::text(int status, std::string body)
{
    Answer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

LocalHttpServer::Answer LocalHttpServer::Answer::json(int status, std::string body)
{
    return text(status, std::move(body)).withContentType("application/json");
}

LocalHttpServer::Answer LocalHttpServer::Answer::redirect(int status, std::string location)
{
    return text(status, {}).withHeader("Location", std::move(location));
}

LocalHttpServer::Answer LocalHttpServer::Answer::closeConnection()
{
    Answer answer;
    answer.closeWithoutAnswer = true;
    return answer;
}

// Like the other modifiers, returns a changed copy, so calls can be chained and one answer can be
// the base of several. Using a name again adds another header instead of replacing the first.
LocalHttpServer::Answer LocalHttpServer::Answer::withHeader(std::string name, std::string value) const
{
    Answer answer = *this;
    answer.headers.emplace_back(std::move(name), std::move(value));
    return answer;
}

LocalHttpServer::Answer LocalHttpServer::Answer::withContentType(std::string type) const
{
    Answer answer = *this;
    answer.contentType = std::move(type);
    return answer;
}

LocalHttpServer::Answer LocalHttpServer::Answer::after(std::chrono::milliseconds wait) const
{
    Answer answer = *this;
    answer.delay = wait;
    return answer;
}

std::optional<std::string> LocalHttpServer::Request::header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name))
            return value;
    }
    return std::nullopt;
}

struct LocalHttpServer::Impl {
    httplib::Server server;
    std::thread thread;
    // Set before the listening thread starts and not changed afterwards, so it is read without the
    // mutex.
    int port { -1 };

    mutable std::mutex mutex; // Guards everything below.
    mutable std::condition_variable changed; // A request arrived, or the server is stopping.
    bool stopping { false };
    std::uint64_t releases { 0 }; // Counts releaseDelayedAnswers().
    std::map<std::string, std::deque<Answer>> scripts; // By "METHOD /path".
    Answer fallback { Answer::text(404, {}) };
    std::vector<Request> requests;

    void handle(const httplib::Request& req, httplib::Response& res)
    {
        Request recorded;
        recorded.method = req.method;
        recorded.path = req.path;
        // Taken from the raw target, so percent escapes stay as the client sent them: /a?x=1%202
        // records x=1%202.
        if (auto mark = req.target.find('?'); mark != std::string::npos)
            recorded.query = req.target.substr(mark + 1);
        for (const auto& [name, value] : req.headers)
            recorded.headers.emplace_back(name, value);
        recorded.body = req.body;
        recorded.remotePort = req.remote_port;

        Answer answer;
        {
            std::unique_lock lock(mutex);
            // Recorded and announced before any delay, so a test can wait for a request to arrive
            // and act while its answer is still held.
            requests.push_back(std::move(recorded));
            changed.notify_all();
            auto it = scripts.find(req.method + " " + req.path);
            if (it != scripts.end() && !it->second.empty()) {
                // A scripted answer is used once. With two lined up, the third request for that
                // method and path gets the fallback.
                answer = std::move(it->second.front());
                it->second.pop_front();
            } else {
                answer = fallback;
            }
            // The wait gives up the mutex, so other requests go on meanwhile. The release count is
            // copied as the wait begins: a release frees the answers already waiting, and one that
            // starts later sits out its own delay.
            if (answer.delay.count() > 0)
                changed.wait_for(
                    lock, answer.delay, [&, release = releases] { return stopping || releases != release; });
        }

        // The client's port picks out this one connection; others to the server stay open.
        if (answer.closeWithoutAnswer) {
            shutDownConnections(port, req.remote_port);
            return;
        }
        res.status = answer.status;
        for (const auto& [name, value] : answer.headers)
            res.set_header(name, value);
        if (!answer.body.empty())
            res.set_content(answer.body, answer.contentType);
    }
};

LocalHttpServer::LocalHttpServer()
    : m_impl(std::make_unique<Impl>())
{
    // A client that gives up (a cancelled or timed-out request) leaves the server writing to a
    // closed socket; that must fail the write, not kill the test.
    std::signal(SIGPIPE, SIG_IGN);

    auto& server = m_impl->server;
    // Without it every kept-alive request waits for the delayed acknowledgement.
    server.set_tcp_nodelay(true);
    // Keeps a connection for as many requests as a test makes, as a real server would.
    server.set_keep_alive_max_count(1000);
    // A connection occupies a thread for as long as it is kept alive or its answer is delayed, so
    // this also limits how many are served at once.
    server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    auto handler = [impl = m_impl.get()](
                       const httplib::Request& req, httplib::Response& res) { impl->handle(req, res); };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Patch(".*", handler);
    server.Delete(".*", handler);
    server.Options(".*", handler);

    m_impl->port = server.bind_to_any_port("127.0.0.1");
    // Thrown before the thread exists, so there is nothing to join.
    if (m_impl->port <= 0)
        throw std::runtime_error("LocalHttpServer: could not bind a port on 127.0.0.1");
    m_impl->thread = std::thread([&server] { server.listen_after_bind(); });
    // stop() does nothing until the accept loop runs, so the destructor needs it running.
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The order matters. Held answers are woken first, since they occupy server threads; then the
// server stops accepting and the open connections are cut. Only then can the join end promptly,
// and Impl must outlive it because the handlers use it.
LocalHttpServer::~LocalHttpServer()
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->stopping = true;
    }
    m_impl->changed.notify_all();
    m_impl->server.stop();
    // Kept-alive connections would hold the server's threads until their idle time-out.
    shutDownConnections(m_impl->port, std::nullopt);
    m_impl->thread.join();
}

std::string LocalHttpServer::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_impl->port);
}

int LocalHttpServer::port() const
{
    return m_impl->port;
}

void LocalHttpServer::script(const std::string& method, const std::string& path, Answer answer)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->scripts[method + " " + path].push_back(std::move(answer));
}

void LocalHttpServer::setDefault(Answer answer)
{
    std::lock_guard lock(m_impl->mutex);
    // Applies to requests that arrive from now on; an answer already being delayed is a copy and
    // stays as it was.
    m_impl->fallback = std::move(answer);
}

void LocalHttpServer::releaseDelayedAnswers()
{
    {
        std::lock_guard lock(m_impl->mutex);
        ++m_impl->releases;
    }
    m_impl->changed.notify_all();
}

std::vector<LocalHttpServer::Request> LocalHttpServer::requests() const
{
    std::lock_guard lock(m_impl->mutex);
    // A copy, so the test can go through it while more requests arrive.
    return m_impl->requests;
}

std::size_t LocalHttpServer::requestCount(const std::string& path) const
{
    std::lock_guard lock(m_impl->mutex);
    // Counts by path alone: every method is included and the query is ignored.
    return static_cast<std::size_t>(std::count_if(
        m_impl->requests.begin(), m_impl->requests.end(), [&](const Request& r) { return r.path == path; }));
}

bool LocalHttpServer::waitForRequestCount(
    const std::string& path, std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_impl->mutex);
    // Counts from the server's start, not from this call, so requests that came earlier can
    // satisfy it at once. Stopping ends the wait too, but gives false.
    return m_impl->changed.wait_for(lock, timeout, [&] {
        return m_impl->stopping
            || static_cast<std::size_t>(std::count_if(m_impl->requests.begin(), m_impl->requests.end(),
                   [&](const Request& r) { return r.path == path; }))
            >= count;
    }) && !m_impl->stopping;
}

} // namespace tavo::test
