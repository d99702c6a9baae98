#pragma once

// ICMP echo messages on the wire: an echo request to send, and what a received datagram says.
// Pure functions; any bytes are safe to parse.
//
//   auto request = platform::icmp::makeEchoRequest(0x1234, 1);
//   auto reply = platform::icmp::parseEchoReply(received, platform::icmp::Framing::WithIpHeader);

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::icmp {

inline constexpr std::uint8_t kEchoReply = 0;
inline constexpr std::uint8_t kEchoRequest = 8;
inline constexpr std::size_t kHeaderSize = 8;

// A raw socket hands over the IPv4 header before the message; a datagram socket only the message.
enum class Framing { MessageOnly, WithIpHeader };

struct EchoMessage {
    std::uint8_t type { 0 };
    std::uint16_t identifier { 0 };
    std::uint16_t sequence { 0 };
};

// The Internet checksum (RFC 1071) of `bytes`.
std::uint16_t checksum(std::span<const std::uint8_t> bytes);

// An echo request with its checksum; `payload` follows the header.
std::vector<std::uint8_t> makeEchoRequest(std::uint16_t identifier, std::uint16_t sequence,
    std::span<const std::uint8_t> payload = {});

// The echo reply in `datagram`; none for anything else: another type, a short or malformed
// datagram, a bad checksum, an IPv4 header that is not one or not of ICMP.
std::optional<EchoMessage> parseEchoReply(std::span<const std::uint8_t> datagram, Framing framing);

} // namespace platform::icmp
