#pragma once

// Whether two JSON values are the same to the bit: the same kinds (an unsigned 5 is not a signed
// 5, a double 5 is neither), doubles with the same bits, objects with the same names in the same
// order. The library's == compares numbers by value, which hides a reader that types them
// differently. Recurses once per level: for values of bounded depth.

#include "platform/foundation/Json.h"

#include <cstring>

namespace tavo::test {

inline bool identicalJson(const platform::Json& a, const platform::Json& b)
{
    using platform::Json;
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Json::value_t::number_float: {
        const double x = a.get<double>();
        const double y = b.get<double>();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case Json::value_t::array: {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!identicalJson(a[i], b[i]))
                return false;
        }
        return true;
    }
    case Json::value_t::object: {
        if (a.size() != b.size())
            return false;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            if (i.key() != j.key() || !identicalJson(i.value(), j.value()))
                return false;
        }
        return true;
    }
    default:
        return a == b;
    }
}

} // namespace tavo::test
