#pragma once

// What the analytics tests share.

#include "platform/foundation/Json.h"

#include <string>
#include <vector>

namespace tavo::test {

// The keys of a packet or block, in the order the object keeps them.
inline std::vector<std::string> keysOf(const platform::Json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

} // namespace tavo::test
