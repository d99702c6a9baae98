#include "platform/foundation/Uuid.h"

#include "platform/foundation/Digest.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace platform {

namespace {

void randomBytes(unsigned char* out, int count)
{
    // Straight from the kernel's generator, the source a user-space generator would seed itself
    // from: setting one up costs more than the few bytes an identifier needs. It fails only when
    // the system has no such source; an identifier from a weaker one could collide, so this is
    // not papered over.
    while (count > 0) {
        ssize_t got = ::getrandom(out, static_cast<size_t>(count), 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("platform: the secure random source is not available");
        }
        out += got;
        count -= static_cast<int>(got);
    }
}

} // namespace

std::string uuidString()
{
    std::array<unsigned char, 16> bytes {};
    randomBytes(bytes.data(), static_cast<int>(bytes.size()));
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // Version 4: random.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // Variant 1 (RFC 4122).
    std::string hex
        = hexEncode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), true);
    return hex.substr(0, 8) + '-' + hex.substr(8, 4) + '-' + hex.substr(12, 4) + '-' + hex.substr(16, 4) + '-'
        + hex.substr(20);
}

std::uint32_t random32()
{
    std::array<unsigned char, 4> bytes {};
    randomBytes(bytes.data(), static_cast<int>(bytes.size()));
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8)
        | std::uint32_t(bytes[3]);
}

} // namespace platform
