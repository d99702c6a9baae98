/*
 * Reads the input as an echo reply under both framings, then builds a request from the same bytes
 * and checks it against the parser and the checksum.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/icmp/IcmpPacket.h"

#include <span>
#include <string>

namespace tavo::fuzz {

int fuzzIcmpReply(const std::uint8_t* data, std::size_t size)
{
    startInput();
    const std::span<const std::uint8_t> bytes(data, size);
    using platform::icmp::Framing;
    for (const auto framing : { Framing::MessageOnly, Framing::WithIpHeader }) {
        const auto reply = platform::icmp::parseEchoReply(bytes, framing);
        if (!reply)
            continue;
        FUZZ_CHECK(reply->type == platform::icmp::kEchoReply, "a reply of type " + std::to_string(reply->type));
        FUZZ_CHECK(size >= platform::icmp::kHeaderSize, "a reply shorter than its header");
        // 20 bytes is the shortest IPv4 header, one without options.
        if (framing == Framing::WithIpHeader)
            FUZZ_CHECK(size >= 20 + platform::icmp::kHeaderSize, "a reply inside a short IPv4 header");
    }
    // A request made of the input's first bytes is never taken for a reply, and carries a sum
    // that checks.
    const std::uint16_t identifier = size >= 2 ? static_cast<std::uint16_t>(data[0] << 8 | data[1]) : 0;
    // Bytes 0x12 0x34 give identifier 0x1234 and the rest is payload; below two bytes the
    // identifier is 0 and the whole input is payload. The sequence number is the size modulo
    // 65536.
    const auto request = platform::icmp::makeEchoRequest(identifier, static_cast<std::uint16_t>(size), bytes.subspan(size >= 2 ? 2 : 0));
    FUZZ_CHECK(!platform::icmp::parseEchoReply(request, Framing::MessageOnly), "a request read as a reply");
    FUZZ_CHECK(platform::icmp::checksum(request) == 0, "a request whose sum does not check");
    return 0;
}

} // namespace tavo::fuzz
