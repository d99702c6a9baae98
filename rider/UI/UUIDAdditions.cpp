#include "rider/UI/UUIDAdditions.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace rider {

namespace {

std::vector<long> versionNumbers(std::string_view text)
{
    std::vector<long> numbers;
    while (!text.empty()) {
        auto dot = text.find('.');
        auto part = text.substr(0, dot);
        long value = 0;
        std::from_chars(part.data(), part.data() + part.size(), value);
        numbers.push_back(value);
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    return numbers;
}

// `systemForm` leaves out a dash that nothing follows, as the system's own text does.
std::string hexWithDashes(std::span<const std::uint8_t> bytes, bool systemForm)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
        if ((i == 3 || i == 5 || i == 7 || i == 9) && (!systemForm || i + 1 < bytes.size()))
            text += '-';
    }
    return text;
}

} // namespace

bool isVersionBelow(std::string_view a, std::string_view b)
{
    auto left = versionNumbers(a);
    auto right = versionNumbers(b);
    std::size_t count = std::max(left.size(), right.size());
    left.resize(count, 0);
    right.resize(count, 0);
    return left < right;
}

std::string representativeString(std::span<const std::uint8_t> uuidBytes, std::string_view systemVersion)
{
    // Built from the bytes as older systems needed; the system's own text differs only for a
    // 4-byte UUID, where no dash trails.
    return hexWithDashes(uuidBytes, !isVersionBelow(systemVersion, "7.1"));
}

} // namespace rider
