/*
 * Pings a host over an ICMP socket, with the blocking work moved off the main thread. start()
 * resolves the name on a detached thread, whose outcome returns to the main queue, where the
 * socket is opened and a reader thread is started. Requests are sent straight from the main
 * thread, while replies are read on the reader's thread and posted back. Both threads reach the
 * pinger only through weak pointers, so neither keeps it alive. The reader borrows the pinger's
 * socket and has to be gone before that socket is closed.
 */
#include "platform/icmp/IcmpPinger.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/icmp/IcmpPacket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace platform {

namespace {

// Held in SharedInstances; an empty function means the built-in behaviour is used.
struct IcmpPingerOverrides {
    IcmpPinger::Factory factory;
    IcmpPinger::Resolver resolver;
};

// Blocks until the lookup ends, so it runs on the thread that start() makes. Only the first
// address found is used, turned into dotted text; the list can be freed once that text is written.
IcmpPinger::Resolution resolveWithSystem(const std::string& host)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_RAW;
    hints.ai_protocol = IPPROTO_ICMP;
    addrinfo* found = nullptr;
    const int status = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (status != 0 || !found) {
        if (found)
            freeaddrinfo(found);
        return Error { kIcmpHostErrorDomain, status, std::string("The host could not be resolved: ") + gai_strerror(status), {} };
    }
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
    freeaddrinfo(found);
    return std::string(text);
}

Error icmpSocketError(int code, const std::string& what)
{
    return Error { kIcmpSocketErrorDomain, code, what + ": " + std::strerror(code), {} };
}

// Reads replies on a thread of its own until told to stop through its pipe; every echo reply of
// ours goes to the main queue.
class IcmpReplyReader {
public:
    // The socket stays the caller's: it must be open for the reader's whole life and is not closed
    // here. `onReply` is called on the reader's thread.
    IcmpReplyReader(IcmpSocket socket, std::uint16_t identifier, std::function<void(std::uint16_t sequence)> onReply)
        : m_socket(socket)
    {
        if (pipe2(m_stopPipe.data(), O_CLOEXEC) != 0)
            m_stopPipe = { -1, -1 };
        // Started last, once the pipe is settled, because run() reads these members straight away.
        m_thread = std::thread([this, identifier, onReply = std::move(onReply)] { run(identifier, onReply); });
    }
    ~IcmpReplyReader()
    {
        // The byte wakes a poll that waits without a timeout. It is never read, so the pipe stays
        // readable and the thread cannot miss it.
        if (m_stopPipe[1] >= 0) {
            const char stop = 1;
            [[maybe_unused]] const auto written = write(m_stopPipe[1], &stop, 1);
        }
        m_stopping = true;
        // The descriptors are closed only after the join, so the thread never polls a number that
        // has been closed or reused.
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : m_stopPipe)
            if (fd >= 0)
                close(fd);
    }

private:
    void run(std::uint16_t identifier, const std::function<void(std::uint16_t)>& onReply)
    {
        std::array<std::uint8_t, 2048> buffer {};
        const auto framing = m_socket.kind == IcmpSocketKind::Raw ? icmp::Framing::WithIpHeader : icmp::Framing::MessageOnly;
        while (!m_stopping) {
            // Rebuilt each round with revents at 0, so the pipe test below is false when only the
            // socket is polled.
            pollfd watched[2] = { { m_socket.fd, POLLIN, 0 }, { m_stopPipe[0], POLLIN, 0 } };
            // Without a pipe the stop flag is looked at every 100 ms.
            const int ready = poll(watched, m_stopPipe[0] >= 0 ? 2 : 1, m_stopPipe[0] >= 0 ? -1 : 100);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0 || (watched[1].revents & POLLIN))
                return;
            if (!(watched[0].revents & POLLIN))
                continue;
            const ssize_t got = recv(m_socket.fd, buffer.data(), buffer.size(), 0);
            if (got <= 0)
                continue;
            const auto reply = icmp::parseEchoReply(std::span(buffer.data(), static_cast<std::size_t>(got)), framing);
            // A raw socket sees every echo reply of the machine: only ours count. The kernel
            // gives a datagram socket only its own and sets the identifier itself.
            if (!reply || (m_socket.kind == IcmpSocketKind::Raw && reply->identifier != identifier))
                continue;
            onReply(reply->sequence);
        }
    }

    IcmpSocket m_socket;
    std::array<int, 2> m_stopPipe { -1, -1 };
    std::atomic<bool> m_stopping { false };
    std::thread m_thread;
};

class SocketIcmpPinger final : public IcmpPinger {
public:
    explicit SocketIcmpPinger(const std::string& host)
        : IcmpPinger(host)
    {
    }
    // Joins the reader and closes the socket if the owner never called stop().
    ~SocketIcmpPinger() override { stop(); }

    void start() override
    {
        if (m_started)
            return;
        m_started = true;
        // Copied on the calling thread, so a later setResolverForTesting() does not affect a
        // lookup already under way.
        auto resolver = SharedInstances::get<IcmpPingerOverrides>()->resolver;
        if (!resolver)
            resolver = resolveWithSystem;
        // A name can take long to resolve: off the main thread, which only hears the outcome. The
        // thread holds nothing of the pinger, so a pinger stopped meanwhile simply never hears it.
        std::thread([weak = weak_from_this(), host = hostName(), resolver = std::move(resolver)] {
            auto resolution = resolver(host);
            dispatchAsyncMain([weak, resolution = std::move(resolution)] {
                if (auto self = std::static_pointer_cast<SocketIcmpPinger>(weak.lock()))
                    self->resolved(resolution);
            });
        }).detach();
    }

    void sendPing() override
    {
        if (!m_reader || m_stopped)
            return;
        // The number is used up even if sending fails: after a failure on 3 the next request
        // carries 4. It wraps from 65535 to 0.
        const std::uint16_t sequence = m_nextSequence++;
        const auto request = icmp::makeEchoRequest(m_identifier, sequence);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        inet_pton(AF_INET, m_address.c_str(), &to.sin_addr);
        const ssize_t sent = sendto(m_socket.fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        auto protector = shared_from_this(); // The delegate may let go of us.
        // A short send leaves errno unset, so it is reported as EMSGSIZE.
        if (sent != static_cast<ssize_t>(request.size())) {
            const Error error = icmpSocketError(sent < 0 ? errno : EMSGSIZE, "The echo request could not be sent");
            if (auto delegate = lockedDelegate())
                delegate->icmpPingerDidFailToSendPacket(*this, sequence, error);
            return;
        }
        if (auto delegate = lockedDelegate())
            delegate->icmpPingerDidSendPacket(*this, sequence);
    }

    // Final: m_stopped is never cleared, so a lookup that finishes later or a reply already queued
    // is dropped. The reader goes first, which joins its thread before the descriptor it polls is
    // closed. Calling it again does nothing, as the reader is null and fd is -1.
    void stop() override
    {
        m_stopped = true;
        m_reader.reset();
        if (m_socket.fd >= 0) {
            close(m_socket.fd);
            m_socket.fd = -1;
        }
    }

    std::optional<IcmpSocketKind> socketKind() const override
    {
        return m_reader ? std::optional(m_socket.kind) : std::nullopt;
    }

private:
    // Second half of start(), on the main queue. The reader is created before the start is
    // reported, so the delegate may call sendPing() from within that report.
    void resolved(const Resolution& resolution)
    {
        if (m_stopped)
            return;
        auto protector = shared_from_this();
        if (const auto* error = std::get_if<Error>(&resolution)) {
            fail(*error);
            return;
        }
        m_address = std::get<std::string>(resolution);
        auto opened = openIcmpSocket();
        if (const auto* error = std::get_if<Error>(&opened)) {
            fail(*error);
            return;
        }
        m_socket = std::get<IcmpSocket>(opened);
        static std::atomic<std::uint16_t> s_counter { 0 };
        // The counter changes the high byte, so pingers of one process differ until 256 have been
        // started: process id 0x1234 gives 0x1234 first, then 0x1334.
        m_identifier = static_cast<std::uint16_t>(getpid() ^ (s_counter++ << 8));
        // The callback runs on the reader's thread, so it touches nothing of the pinger and only
        // queues the sequence number; the weak pointer is locked on the main queue.
        m_reader = std::make_unique<IcmpReplyReader>(m_socket, m_identifier, [weak = weak_from_this()](std::uint16_t sequence) {
            dispatchAsyncMain([weak, sequence] {
                if (auto self = std::static_pointer_cast<SocketIcmpPinger>(weak.lock()))
                    self->replied(sequence);
            });
        });
        if (auto delegate = lockedDelegate())
            delegate->icmpPingerDidStart(*this, m_address);
    }

    void replied(std::uint16_t sequence)
    {
        if (m_stopped)
            return;
        auto protector = shared_from_this();
        if (auto delegate = lockedDelegate())
            delegate->icmpPingerDidReceiveReply(*this, sequence);
    }

    // Stops before reporting, so the delegate meets a pinger whose socket is closed and whose
    // socketKind() is empty. Callers hold a protector, since the delegate may drop the last
    // reference.
    void fail(const Error& error)
    {
        stop();
        if (auto delegate = lockedDelegate())
            delegate->icmpPingerDidFail(*this, error);
    }

    bool m_started { false };
    bool m_stopped { false };
    std::string m_address;
    IcmpSocket m_socket;
    std::uint16_t m_identifier { 0 };
    std::uint16_t m_nextSequence { 0 };
    std::unique_ptr<IcmpReplyReader> m_reader;
};

} // namespace

// The caller owns the returned descriptor and must close it. If both attempts fail, errno is that
// of the second, the raw one.
std::variant<IcmpSocket, Error> openIcmpSocket(const std::function<int(int type)>& openSocket)
{
    const auto open = [&](int type) {
        return openSocket ? openSocket(type) : socket(AF_INET, type | SOCK_CLOEXEC, IPPROTO_ICMP);
    };
    if (const int fd = open(SOCK_DGRAM); fd >= 0)
        return IcmpSocket { fd, IcmpSocketKind::Datagram };
    if (const int fd = open(SOCK_RAW); fd >= 0)
        return IcmpSocket { fd, IcmpSocketKind::Raw };
    return icmpSocketError(errno, "Echo requests are not allowed for this program (neither an ICMP datagram socket, "
                                  "which net.ipv4.ping_group_range grants, nor a raw socket)");
}

std::shared_ptr<IcmpPinger> IcmpPinger::create(const std::string& host)
{
    if (const auto& factory = SharedInstances::get<IcmpPingerOverrides>()->factory)
        return factory(host);
    // Shared ownership is required: start() and the reports rely on weak_from_this() and
    // shared_from_this().
    return std::make_shared<SocketIcmpPinger>(host);
}

void IcmpPinger::setFactoryForTesting(Factory factory)
{
    SharedInstances::get<IcmpPingerOverrides>()->factory = std::move(factory);
}

void IcmpPinger::setResolverForTesting(Resolver resolver)
{
    SharedInstances::get<IcmpPingerOverrides>()->resolver = std::move(resolver);
}

IcmpPinger::IcmpPinger(std::string hostName)
    : m_hostName(std::move(hostName))
{
}

IcmpPinger::~IcmpPinger() = default;

} // namespace platform
