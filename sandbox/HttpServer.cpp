#include "sandbox/HttpServer.h"

#include "platform/foundation/ThreadScheduling.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavo::sandbox {

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::microseconds durationOf(time_t seconds, time_t microseconds)
{
    return std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds);
}

// poll() on one descriptor for `events`, resumed after signals with the time that is left: > 0
// when ready (or hung up), 0 when the time ran out, < 0 on an error.
int pollFor(int fd, short events, std::chrono::microseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd entry { fd, events, 0 };
        const int ready = ::poll(&entry, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
        if (ready >= 0 || errno != EINTR)
            return ready;
    }
}

void addressOf(const sockaddr_storage& address, std::string& ip, int& port)
{
    std::array<char, INET6_ADDRSTRLEN> text {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        if (::inet_ntop(AF_INET, &v4.sin_addr, text.data(), text.size()))
            ip = text.data();
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        if (::inet_ntop(AF_INET6, &v6.sin6_addr, text.data(), text.size()))
            ip = text.data();
        port = ntohs(v6.sin6_port);
    }
}

// One connection's stream, kept for all the requests that the connection carries, so that bytes
// read ahead (a request sent before its predecessor was answered) wait for their turn. Reads and
// writes wait at most the server's time-outs, as the library's own stream does.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(socket_t sock, std::chrono::microseconds readTimeout, std::chrono::microseconds writeTimeout)
        : m_sock(sock)
        , m_readTimeout(readTimeout)
        , m_writeTimeout(writeTimeout)
    {
    }

    bool hasBufferedBytes() const { return m_bufferStart < m_bufferEnd; }

    // httplib::Stream
    bool is_readable() const override { return pollFor(m_sock, POLLIN, m_readTimeout) > 0; }
    bool is_writable() const override
    {
        // As the library does: a peer that has gone away takes no answer.
        if (pollFor(m_sock, POLLOUT, m_writeTimeout) <= 0)
            return false;
        pollfd entry { m_sock, POLLIN, 0 };
        if (::poll(&entry, 1, 0) <= 0)
            return true;
        char byte;
        return ::recv(m_sock, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    }
    ssize_t read(char* ptr, size_t size) override
    {
        size = std::min<size_t>(size, std::numeric_limits<ssize_t>::max());
        if (!hasBufferedBytes()) {
            if (!is_readable())
                return -1;
            const ssize_t received = receive(m_buffer.data(), m_buffer.size());
            if (received <= 0)
                return received;
            m_bufferStart = 0;
            m_bufferEnd = static_cast<size_t>(received);
        }
        const size_t taken = std::min(size, m_bufferEnd - m_bufferStart);
        std::memcpy(ptr, m_buffer.data() + m_bufferStart, taken);
        m_bufferStart += taken;
        return static_cast<ssize_t>(taken);
    }
    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        for (;;) {
            const ssize_t sent = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
            if (sent >= 0 || errno != EINTR)
                return sent;
        }
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { nameOf(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { nameOf(::getsockname, ip, port); }
    socket_t socket() const override { return m_sock; }

private:
    ssize_t receive(char* into, size_t size) const
    {
        for (;;) {
            const ssize_t received = ::recv(m_sock, into, size, 0);
            if (received >= 0 || errno != EINTR)
                return received;
        }
    }
    void nameOf(int (*name)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const
    {
        sockaddr_storage address {};
        socklen_t length = sizeof(address);
        if (name(m_sock, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            addressOf(address, ip, port);
    }

    socket_t m_sock;
    std::chrono::microseconds m_readTimeout;
    std::chrono::microseconds m_writeTimeout;
    std::array<char, CPPHTTPLIB_RECV_BUFSIZ> m_buffer {};
    size_t m_bufferStart { 0 };
    size_t m_bufferEnd { 0 };
};

} // namespace

HttpServer::HttpServer()
    : m_stopped(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_stopped < 0)
        throw std::runtime_error(std::string("sandbox HTTP server: no event descriptor: ") + std::strerror(errno));
}

HttpServer::~HttpServer()
{
    ::close(m_stopped);
}

void HttpServer::stop()
{
    const std::uint64_t one = 1;
    static_cast<void>(::write(m_stopped, &one, sizeof one));
    httplib::Server::stop();
}

bool HttpServer::listen_after_bind()
{
    std::uint64_t count = 0;
    static_cast<void>(::read(m_stopped, &count, sizeof count)); // A stop before this one is over.
    return httplib::Server::listen_after_bind();
}

bool HttpServer::listen(const std::string& host, int port, int socketFlags)
{
    return bind_to_port(host, port, socketFlags) && listen_after_bind();
}

bool HttpServer::waitForRequest(socket_t sock) const
{
    const auto deadline = Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || svr_sock_ == INVALID_SOCKET)
            return false;
        std::array<pollfd, 2> entries { pollfd { sock, POLLIN, 0 }, pollfd { m_stopped, POLLIN, 0 } };
        const int ready = ::poll(entries.data(), entries.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready > 0)
            return entries[1].revents == 0 && entries[0].revents != 0;
    }
}

bool HttpServer::process_and_close_socket(socket_t sock)
{
    // The sandbox stands in for a service on machines of its own. Sharing the processors with the
    // client it serves, its threads are let in when a request arrives, as the client's workers
    // are, rather than wait for the turn of a busy client thread to end.
    thread_local const bool shortTurns = (platform::requestShortSchedulerSlice(kThreadSlice), true);
    static_cast<void>(shortTurns);
    ConnectionStream stream(sock, durationOf(read_timeout_sec_, read_timeout_usec_),
        durationOf(write_timeout_sec_, write_timeout_usec_));
    bool answered = false;
    for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
        if (!stream.hasBufferedBytes() && !waitForRequest(sock))
            break;
        bool closed = false;
        // The last request the count allows is answered with "Connection: close".
        answered = process_request(stream, left == 1, closed, nullptr);
        if (!answered || closed)
            break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return answered;
}

} // namespace tavo::sandbox
