#pragma once

// The ping utility: resolves a host name (or takes a dotted IPv4 address), then sends one ICMP
// echo request on each sendPing() and reports to its delegate, on the main run loop, that it
// started (with the address), each packet sent, each reply and each failure. Echo requests go
// through the kernel's unprivileged ICMP datagram sockets where the system lets the program's
// group use them (net.ipv4.ping_group_range), else through a raw socket when the program is
// privileged; where neither is allowed the start fails with kIcmpSocketErrorDomain. A host that
// cannot be resolved fails with kIcmpHostErrorDomain. Main thread only.
//
//   auto pinger = platform::IcmpPinger::create("127.0.0.1");
//   pinger->setDelegate(weakSelf);
//   pinger->start();              // later: icmpPingerDidStart(...), then sendPing()
//
// Tests replace what create() makes (setFactoryForTesting) or how names resolve
// (setResolverForTesting).

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace platform {

class IcmpPinger;

// The domain of a failed name resolution (the code is the resolver's EAI_ value).
inline constexpr const char* kIcmpHostErrorDomain = "kCFErrorDomainCFNetwork";
// The domain of a socket that could not be opened or written (the code is the errno value).
inline constexpr const char* kIcmpSocketErrorDomain = "NSPOSIXErrorDomain";

// Every report is optional.
class IcmpPingerDelegate {
public:
    virtual ~IcmpPingerDelegate() = default;
    virtual void icmpPingerDidStart(IcmpPinger&, const std::string& /*address*/) { }
    virtual void icmpPingerDidSendPacket(IcmpPinger&, std::uint16_t /*sequence*/) { }
    virtual void icmpPingerDidReceiveReply(IcmpPinger&, std::uint16_t /*sequence*/) { }
    virtual void icmpPingerDidFail(IcmpPinger&, const Error&) { }
    virtual void icmpPingerDidFailToSendPacket(IcmpPinger&, std::uint16_t /*sequence*/, const Error&) { }
};

// Which kind of socket carries the echo requests.
enum class IcmpSocketKind { Datagram, Raw };

// An opened socket for echo requests and its kind.
struct IcmpSocket {
    int fd { -1 };
    IcmpSocketKind kind { IcmpSocketKind::Datagram };
};

// Opens the socket for echo requests: a datagram socket where the system allows it, else a raw
// one; where neither opens, an error (kIcmpSocketErrorDomain) with the raw socket's errno.
// `openSocket(type)` opens an IPv4 ICMP socket of SOCK_DGRAM or SOCK_RAW, answering -1 with errno
// set on refusal; the system's socket() by default.
std::variant<IcmpSocket, Error> openIcmpSocket(const std::function<int(int type)>& openSocket = {});

class IcmpPinger : public Object {
public:
    using Factory = std::function<std::shared_ptr<IcmpPinger>(const std::string& host)>;
    // A dotted IPv4 address, or the resolver's error.
    using Resolution = std::variant<std::string, Error>;
    using Resolver = std::function<Resolution(const std::string& host)>;

    // The socket utility, or what a test set.
    static std::shared_ptr<IcmpPinger> create(const std::string& host);
    static void setFactoryForTesting(Factory);
    // Replaces the system's resolver (getaddrinfo, IPv4) for the socket utility.
    static void setResolverForTesting(Resolver);

    ~IcmpPinger() override;

    const std::string& hostName() const { return m_hostName; }
    std::weak_ptr<IcmpPingerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<IcmpPingerDelegate> delegate) { m_delegate = std::move(delegate); }

    // Resolves the host and opens the socket; reports the start or the failure. Once.
    virtual void start() = 0;
    // Sends the next echo request (sequence numbers count from 0) without extra data.
    virtual void sendPing() = 0;
    // No report follows.
    virtual void stop() = 0;
    // The socket in use once started.
    virtual std::optional<IcmpSocketKind> socketKind() const { return std::nullopt; }

protected:
    explicit IcmpPinger(std::string hostName);
    std::shared_ptr<IcmpPingerDelegate> lockedDelegate() const { return m_delegate.lock(); }

private:
    std::string m_hostName;
    std::weak_ptr<IcmpPingerDelegate> m_delegate;
};

} // namespace platform
