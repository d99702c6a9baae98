#pragma once

// The sandbox's HTTP server: the library's server, except that a kept-alive connection waits for
// its next request in a poll that returns as soon as the request's bytes arrive. The library's own
// wait polls for 10 ms and then sleeps for 1 ms before it polls again, so a request that reaches
// an idle connection during the sleep waits for it: a client that sends a message now and then
// (a ride request between pings) met that wait, one whose requests come back to back never did.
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

namespace tavo::sandbox {

class HttpServer final : public httplib::Server {
public:
    // How long one wait for the next request lasts before it looks whether the server stops.
    static constexpr std::chrono::milliseconds kStopCheckInterval { 10 };
    // The turn on a processor its threads ask for (platform::requestShortSchedulerSlice).
    static constexpr std::chrono::microseconds kThreadSlice { 200 };

private:
    // httplib::Server
    bool process_and_close_socket(socket_t sock) override;

    // Waits until `sock` has a request's bytes (or its peer hung up): true; false when the
    // kept-alive time ran out or the server stops.
    bool waitForRequest(socket_t sock) const;
};

} // namespace tavo::sandbox
