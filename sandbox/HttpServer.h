#pragma once

// The sandbox's HTTP server: the library's server, except that a kept-alive connection waits for
// its next request in a poll that returns as soon as the request's bytes arrive, or the server
// stops. The library's own wait polls for 10 ms and then sleeps for 1 ms before it polls again, so
// a request that reaches an idle connection during the sleep waits for it: a client that sends a
// message now and then (a ride request between pings) met that wait, one whose requests come back
// to back never did. And an idle connection wakes its thread only when something happens to it:
// the hundred wake-ups a second each one cost were most of an idle client's processor time.
// Everything else (parsing, routing, answers, time-outs, the kept-alive count) is the library's.
//
//   tavo::sandbox::HttpServer server;          // Set up and run as an httplib::Server.
//   server.Post("/", handler);
//   server.listen("127.0.0.1", 0);
//
// Used by the sandbox only, which is test infrastructure: both the client and any bare client
// measured beside it talk to the same server.

#include <httplib.h>

#include <chrono>
#include <string>

namespace tavo::sandbox {

class HttpServer final : public httplib::Server {
public:
    HttpServer();
    ~HttpServer() override;

    // As the library's, and the connections waiting for their next request end at once. Called on
    // this class (the library's are not virtual).
    void stop();
    bool listen_after_bind();
    bool listen(const std::string& host, int port, int socketFlags = 0);

    // The turn on a processor its threads ask for (platform::requestShortSchedulerSlice).
    static constexpr std::chrono::microseconds kThreadSlice { 200 };

private:
    // httplib::Server
    bool process_and_close_socket(socket_t sock) override;

    // Waits until `sock` has a request's bytes (or its peer hung up): true; false when the
    // kept-alive time ran out or the server stops.
    bool waitForRequest(socket_t sock) const;

    // Readable from stop() until the server listens again.
    int m_stopped { -1 };
};

} // namespace tavo::sandbox
