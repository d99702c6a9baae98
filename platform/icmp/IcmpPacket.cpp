/*
 * Builds ICMP echo requests and picks the echo replies out of received datagrams, keeping no state
 * between calls. The sum in checksum() serves both directions: makeEchoRequest() stores it in the
 * finished message, and parseEchoReply() recomputes it over what arrived. Multi-byte fields are
 * written and read byte by byte, high byte first, so the host's byte order does not matter.
 */
#include "platform/icmp/IcmpPacket.h"

namespace platform::icmp {

namespace {

constexpr std::uint8_t kIpProtocolIcmp = 1;

// The caller must make sure that `at` + 1 lies within `bytes`; nothing is checked here.
std::uint16_t readBigEndian16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

} // namespace

std::uint16_t checksum(std::span<const std::uint8_t> bytes)
{
    std::uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2)
        sum += readBigEndian16(bytes, i);
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (i < bytes.size())
        sum += static_cast<std::uint32_t>(bytes[i]) << 8;
    // Folds the carries back into the low 16 bits; one fold can carry again, as 0x1ffff gives
    // 0x10000 and then 1, hence the loop.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum & 0xffff);
}

std::vector<std::uint8_t> makeEchoRequest(std::uint16_t identifier, std::uint16_t sequence, std::span<const std::uint8_t> payload)
{
    std::vector<std::uint8_t> message(kHeaderSize + payload.size(), 0);
    message[0] = kEchoRequest;
    message[4] = static_cast<std::uint8_t>(identifier >> 8);
    message[5] = static_cast<std::uint8_t>(identifier & 0xff);
    message[6] = static_cast<std::uint8_t>(sequence >> 8);
    message[7] = static_cast<std::uint8_t>(sequence & 0xff);
    std::copy(payload.begin(), payload.end(), message.begin() + kHeaderSize);
    // The checksum field must still be zero here. For identifier 0x1234, sequence 1 and no payload
    // the words 0x0800, 0x1234 and 0x0001 add up to 0x1a35, so 0xe5ca is stored.
    const std::uint16_t sum = checksum(message);
    message[2] = static_cast<std::uint8_t>(sum >> 8);
    message[3] = static_cast<std::uint8_t>(sum & 0xff);
    return message;
}

std::optional<EchoMessage> parseEchoReply(std::span<const std::uint8_t> datagram, Framing framing)
{
    std::span<const std::uint8_t> message = datagram;
    if (framing == Framing::WithIpHeader) {
        if (datagram.empty() || (datagram[0] >> 4) != 4)
            return std::nullopt;
        // The low four bits count 32-bit words: a first byte of 0x45 means 5 * 4 = 20 bytes. The
        // size tests on the next line come before datagram[9], which keeps that read in bounds.
        const std::size_t headerLength = static_cast<std::size_t>(datagram[0] & 0x0f) * 4;
        if (headerLength < 20 || datagram.size() < headerLength || datagram[9] != kIpProtocolIcmp)
            return std::nullopt;
        message = datagram.subspan(headerLength);
    }
    if (message.size() < kHeaderSize || message[0] != kEchoReply || message[1] != 0)
        return std::nullopt;
    // A datagram socket's kernel has checked the sum already; a raw socket's has not.
    if (checksum(message) != 0)
        return std::nullopt;
    return EchoMessage { message[0], readBigEndian16(message, 4), readBigEndian16(message, 6) };
}

} // namespace platform::icmp
