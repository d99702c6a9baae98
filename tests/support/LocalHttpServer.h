#pragma once

// A small HTTP server on 127.0.0.1 with a port of its own, for tests that need real HTTP. It
// records every request and answers as scripted, per method and path; anything unscripted gets
// the default answer (404).
//
//   LocalHttpServer server;
//   server.script("POST", "/ping", LocalHttpServer::Answer::json(200, R"({"ok":true})"));
//   request.url = server.baseUrl() + "/ping";
//   ...
//   EXPECT_EQ(server.requestCount("/ping"), 1u);
//
// Listening when the constructor returns; the destructor cuts delayed answers short and stops.
// Every member is thread-safe.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavo::test {

class LocalHttpServer {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    // One scripted answer. Build it with the named makers and refine it:
    //   Answer::json(200, R"({"ok":true})").withHeader("X-Trace", "abc").after(50ms)
    struct Answer {
        int status { 200 };
        Headers headers;
        std::string body;
        std::string contentType { "text/plain" };
        // Waited before answering; cut short when the server stops.
        std::chrono::milliseconds delay { 0 };
        // Closes the connection after the delay without sending anything.
        bool closeWithoutAnswer { false };

        static Answer text(int status, std::string body);
        static Answer json(int status, std::string body);
        static Answer redirect(int status, std::string location);
        static Answer closeConnection();
        Answer withHeader(std::string name, std::string value) const;
        Answer withContentType(std::string contentType) const;
        Answer after(std::chrono::milliseconds delay) const;
    };

    struct Request {
        std::string method;
        std::string path;
        std::string query; // The text after "?", without it; empty when there is none.
        Headers headers;
        std::string body;
        int remotePort { 0 }; // The client's port: the same port means the same connection.

        std::optional<std::string> header(std::string_view name) const;
    };

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // "http://127.0.0.1:PORT"
    std::string baseUrl() const;
    int port() const;

    // Queues `answer` for the next request of `method` and `path` (without query); answers queued
    // for one method and path are given in order, each once.
    void script(const std::string& method, const std::string& path, Answer answer);
    // The answer to requests with no scripted answer left (at first: 404 with an empty body).
    void setDefault(Answer answer);
    // Cuts short every delay being waited out now, as the destructor does, and goes on serving.
    void releaseDelayedAnswers();

    std::vector<Request> requests() const;
    std::size_t requestCount(const std::string& path) const;
    // Blocks until `count` requests for `path` have arrived, or `timeout` has passed (false).
    bool waitForRequestCount(const std::string& path, std::size_t count,
        std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace tavo::test
