#pragma once

// Bluetooth UUIDs as upper-case text, the form the proximity protocol compares. Any thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace rider {

// Below system version 7.1 (compared number by number) the text is built from the bytes: two
// upper-case hexadecimal digits each, with "-" after the 4th, 6th, 8th and 10th byte (so
// 8-4-4-4-12 for 16 bytes, four digits for 2); from 7.1 on it is the system's own UUID text,
// the same but for a dash that nothing follows.
std::string representativeString(std::span<const std::uint8_t> uuidBytes, std::string_view systemVersion);

// Whether version text `a` is below `b`, number by number ("7.0.3" < "7.1", "10" > "9").
bool isVersionBelow(std::string_view a, std::string_view b);

} // namespace rider
