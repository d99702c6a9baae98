#pragma once

// Where the kit's review snapshots live in the source tree, whatever folder the tests run from.

#include "platform/foundation/Bundle.h"

#include <filesystem>

namespace tavo::test {

inline std::filesystem::path kitSnapshots()
{
#ifdef TAVO_SOURCE_DIR
    return std::filesystem::path(TAVO_SOURCE_DIR) / "tests/rider/UI/snapshots";
#else
    // Test builds look for resources in the source tree's "resources" folder, beside "tests".
    for (const auto& folder : platform::Bundle::main().searchPaths()) {
        auto snapshots = folder.parent_path() / "tests/rider/UI/snapshots";
        if (std::filesystem::is_directory(snapshots))
            return snapshots;
    }
    return std::filesystem::absolute(std::filesystem::path(__FILE__).parent_path() / "snapshots");
#endif
}

} // namespace tavo::test
