// ICMP echo: the messages on the wire (sum, request, what counts as a reply), the choice of socket
// (datagram where allowed, raw when privileged, an error otherwise), and the utility against this
// machine (127.0.0.1) with a name the resolver cannot find.

#include "platform/icmp/IcmpPacket.h"
#include "platform/icmp/IcmpPinger.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace tavo::test {
namespace {

using platform::icmp::Framing;

// Puts a minimal 20-byte IPv4 header in front of a message. The defaults describe ICMP (protocol
// 1) over version 4; the refusal cases override one of them.
std::vector<std::uint8_t> withIpHeader(std::vector<std::uint8_t> message, std::uint8_t protocol = 1, std::uint8_t version = 4)
{
    // The first byte holds the version in its high half and the header length in 32-bit words in
    // its low half: 4 << 4 | 5 is 0x45, five words or 20 bytes. Total length and header sum stay
    // 0, so these datagrams suit only a parser that does not check them.
    std::vector<std::uint8_t> datagram { static_cast<std::uint8_t>(version << 4 | 5), 0, 0, 0, 0, 0, 0, 0, 64, protocol, 0, 0,
        127, 0, 0, 1, 127, 0, 0, 1 };
    datagram.insert(datagram.end(), message.begin(), message.end());
    return datagram;
}

// An echo reply with a good sum: a request's bytes with the type changed and the sum made again.
std::vector<std::uint8_t> reply(std::uint16_t identifier, std::uint16_t sequence)
{
    auto message = platform::icmp::makeEchoRequest(identifier, sequence);
    message[0] = platform::icmp::kEchoReply;
    // The sum covers its own field, so the request's old sum must be zeroed before the new one is
    // computed.
    message[2] = message[3] = 0;
    const auto sum = platform::icmp::checksum(message);
    // High byte first, as in network byte order.
    message[2] = static_cast<std::uint8_t>(sum >> 8);
    message[3] = static_cast<std::uint8_t>(sum & 0xff);
    return message;
}

class IcmpTest : public PlatformTest {};

TEST_F(IcmpTest, ARequestCarriesItsNumbersAndASumThatChecks)
{
    const std::uint8_t payload[] = { 'a', 'b', 'c' };
    const auto request = platform::icmp::makeEchoRequest(0xBEEF, 0x0102, payload);
    // Eight header bytes plus three of payload. The odd length also makes the sum deal with a last
    // byte that has no partner.
    ASSERT_EQ(request.size(), 11u);
    EXPECT_EQ(request[0], platform::icmp::kEchoRequest);
    // The differing bytes of 0xBEEF and 0x0102 would reveal a swapped byte order.
    EXPECT_EQ(request[4], 0xBE);
    EXPECT_EQ(request[5], 0xEF);
    EXPECT_EQ(request[6], 0x01);
    EXPECT_EQ(request[7], 0x02);
    EXPECT_EQ(platform::icmp::checksum(request), 0) << "a message with its sum sums to zero";
    // RFC 1071's example.
    const std::uint8_t example[] = { 0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7 };
    // The words 0001, f203, f4f5 and f6f7 add up to 2ddf0; folding the carry gives ddf0 + 2 =
    // ddf2, and the checksum is its complement, 220d. The mask is needed because ~ works on an int
    // and sets the upper bits too.
    EXPECT_EQ(platform::icmp::checksum(example), static_cast<std::uint16_t>(~0xddf2 & 0xffff));
}

TEST_F(IcmpTest, OnlyAnIntactEchoReplyIsOne)
{
    auto broken = reply(7, 9);
    // Byte 7 is the low byte of the sequence, so 9 becomes 8 while the sum still fits 9.
    broken[8 - 1] ^= 0x01;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> datagram;
        Framing framing;
        // Without a value, the datagram must be refused.
        std::optional<std::uint16_t> sequence;
    };
    // Each refused row breaks one thing. In the last, 0x4f claims 15 words, a 60-byte header,
    // while only four bytes are there, so the length has to be checked before anything behind the
    // header is read.
    const Case cases[] = {
        { "a reply", reply(7, 9), Framing::MessageOnly, 9 },
        { "a reply after its IPv4 header", withIpHeader(reply(7, 10)), Framing::WithIpHeader, 10 },
        { "a request", platform::icmp::makeEchoRequest(7, 9), Framing::MessageOnly, std::nullopt },
        { "a changed byte", broken, Framing::MessageOnly, std::nullopt },
        { "a short message", { 0, 0, 0 }, Framing::MessageOnly, std::nullopt },
        { "nothing", {}, Framing::WithIpHeader, std::nullopt },
        { "an IPv6 header", withIpHeader(reply(7, 9), 1, 6), Framing::WithIpHeader, std::nullopt },
        { "another protocol", withIpHeader(reply(7, 9), 17), Framing::WithIpHeader, std::nullopt },
        { "a header longer than the datagram", { 0x4f, 0, 0, 0 }, Framing::WithIpHeader, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = platform::icmp::parseEchoReply(c.datagram, c.framing);
        // Comparing optionals lets one check cover both a wrong sequence and a datagram that was
        // accepted or refused against the table.
        EXPECT_EQ(parsed ? std::optional(parsed->sequence) : std::nullopt, c.sequence);
        if (parsed) {
            EXPECT_EQ(parsed->identifier, 7);
        }
    }
}

TEST_F(IcmpTest, TheDatagramSocketComesFirstThenTheRawOneThenTheRefusal)
{
    struct Case {
        const char* name;
        bool datagramAllowed;
        bool rawAllowed;
        std::optional<platform::IcmpSocketKind> kind;
    };
    const Case cases[] = {
        { "ping_group_range grants the group", true, true, platform::IcmpSocketKind::Datagram },
        { "only a privileged program", false, true, platform::IcmpSocketKind::Raw },
        { "neither", false, false, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> asked;
        // Takes the place of the system's socket call, so all outcomes can be tried whatever
        // rights the test runs with. It notes the types asked for and returns 42 as a descriptor
        // that is only compared, not used.
        const auto opened = platform::openIcmpSocket([&](int type) {
            asked.push_back(type);
            const bool allowed = type == SOCK_DGRAM ? c.datagramAllowed : c.rawAllowed;
            if (!allowed) {
                // The two refusals set different errno values so that the test can tell which
                // attempt the reported error comes from.
                errno = type == SOCK_DGRAM ? EACCES : EPERM;
                return -1;
            }
            return 42;
        });
        if (c.kind) {
            ASSERT_TRUE(std::holds_alternative<platform::IcmpSocket>(opened));
            EXPECT_EQ(std::get<platform::IcmpSocket>(opened).kind, *c.kind);
            EXPECT_EQ(std::get<platform::IcmpSocket>(opened).fd, 42);
        } else {
            ASSERT_TRUE(std::holds_alternative<platform::Error>(opened));
            EXPECT_EQ(std::get<platform::Error>(opened).domain, platform::kIcmpSocketErrorDomain);
            // EPERM belongs to the raw attempt: when both are refused, the error of the last one
            // is reported.
            EXPECT_EQ(std::get<platform::Error>(opened).code, EPERM);
        }
        // Holds in all rows, including those where the datagram socket is refused.
        EXPECT_EQ(asked.front(), SOCK_DGRAM);
    }
}

// Keeps all callbacks as text in one list, so a single comparison checks their kind, their values
// and their order.
class RecordingPingerDelegate final : public platform::IcmpPingerDelegate {
public:
    void icmpPingerDidStart(platform::IcmpPinger&, const std::string& address) override { events.push_back("start " + address); }
    void icmpPingerDidSendPacket(platform::IcmpPinger&, std::uint16_t sequence) override
    {
        events.push_back("sent " + std::to_string(sequence));
    }
    void icmpPingerDidReceiveReply(platform::IcmpPinger&, std::uint16_t sequence) override
    {
        events.push_back("reply " + std::to_string(sequence));
    }
    void icmpPingerDidFail(platform::IcmpPinger&, const platform::Error& error) override
    {
        events.push_back("fail " + error.domain);
    }
    std::vector<std::string> events;
};

TEST_F(IcmpTest, ThisMachineAnswersEachEchoRequestWhereTheSystemAllowsThem)
{
    // Opens a socket the ordinary way to learn whether this system allows it, which decides what
    // the pinger is expected to do below.
    auto probe = platform::openIcmpSocket();
    auto delegate = std::make_shared<RecordingPingerDelegate>();
    auto pinger = platform::IcmpPinger::create("127.0.0.1");
    pinger->setDelegate(delegate);
    pinger->start();
    ASSERT_TRUE(runUntil([&] { return !delegate->events.empty(); }));
    if (auto* refused = std::get_if<platform::Error>(&probe)) {
        // Where the system refuses the probe, the pinger must report that refusal as its one
        // event, and there is no echo left to test.
        EXPECT_EQ(delegate->events, (std::vector<std::string> { "fail " + std::string(platform::kIcmpSocketErrorDomain) }))
            << "no socket here: " << refused->localizedDescription;
        return;
    }
    // The probe's descriptor is closed by hand here; the pinger is expected to work with a socket
    // of its own.
    close(std::get<platform::IcmpSocket>(probe).fd);
    EXPECT_EQ(delegate->events.front(), "start 127.0.0.1");
    EXPECT_TRUE(pinger->socketKind().has_value());
    for (int i = 0; i < 2; ++i) {
        pinger->sendPing();
        // Waiting for each reply before the next ping makes the exact order below predictable.
        // Sequence numbers start at 0 and go up by one.
        ASSERT_TRUE(runUntil([&] { return delegate->events.back() == "reply " + std::to_string(i); }))
            << ::testing::PrintToString(delegate->events);
    }
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "start 127.0.0.1", "sent 0", "reply 0", "sent 1", "reply 1" }));
    pinger->stop();
    // A ping after the stop must add neither a sent nor a failure event. The pending work is run
    // first, so that a late callback would be seen.
    pinger->sendPing();
    runPending();
    EXPECT_EQ(delegate->events.size(), 5u) << "nothing after the stop";
}

TEST_F(IcmpTest, ANameTheResolverCannotFindFailsTheStartInTheHostDomain)
{
    // Replaces the lookup, so the outcome does not depend on the machine's network or name server.
    platform::IcmpPinger::setResolverForTesting([](const std::string& host) -> platform::IcmpPinger::Resolution {
        if (host == "localhost")
            return std::string("127.0.0.1");
        return platform::Error { platform::kIcmpHostErrorDomain, -2, "Name or service not known", {} };
    });
    auto delegate = std::make_shared<RecordingPingerDelegate>();
    auto pinger = platform::IcmpPinger::create("no-such-host.invalid");
    pinger->setDelegate(delegate);
    pinger->start();
    ASSERT_TRUE(runUntil([&] { return !delegate->events.empty(); }));
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "fail " + std::string(platform::kIcmpHostErrorDomain) }));
    // The lookup comes before the socket, so a failed name leaves no socket kind.
    EXPECT_FALSE(pinger->socketKind().has_value());
}

} // namespace
} // namespace tavo::test
