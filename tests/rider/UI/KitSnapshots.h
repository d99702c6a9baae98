#pragma once

// Where the kit's review snapshots live in the source tree, whatever folder the tests run from.

#include "support/SourceDir.h"

#include <filesystem>

namespace tavo::test {

inline std::filesystem::path kitSnapshots()
{
    return std::filesystem::path(TAVO_SOURCE_DIR) / "tests/rider/UI/snapshots";
}

} // namespace tavo::test
