#pragma once

// Writes coordinates in the encoded polyline format (five decimals), the plain way, to build
// inputs for the readers of that format. Header only: the fuzz targets share it.
//
//   auto text = tavo::test::encodePolyline({ { 38.5, -120.2 }, { 40.7, -120.95 } });

#include "platform/location/Location.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tavo::test {

inline std::string encodePolyline(const std::vector<platform::Coordinate2D>& coordinates)
{
    std::string text;
    auto put = [&text](std::int64_t value) {
        std::uint64_t bits = value < 0 ? ~(static_cast<std::uint64_t>(value) << 1) : static_cast<std::uint64_t>(value) << 1;
        while (bits >= 0x20) {
            text += static_cast<char>((0x20 | (bits & 0x1f)) + 63);
            bits >>= 5;
        }
        text += static_cast<char>(bits + 63);
    };
    std::int64_t latitude = 0;
    std::int64_t longitude = 0;
    for (auto c : coordinates) {
        const auto lat = std::llround(c.latitude * 1e5);
        const auto lng = std::llround(c.longitude * 1e5);
        put(lat - latitude);
        put(lng - longitude);
        latitude = lat;
        longitude = lng;
    }
    return text;
}

} // namespace tavo::test
