#pragma once

// Random identifiers from the system's secure random source (OpenSSL). Thread-safe.

#include <cstdint>
#include <string>

namespace platform {

// A new random (version 4) UUID in upper case: "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
std::string uuidString();

// A uniformly random 32-bit number.
std::uint32_t random32();

} // namespace platform
