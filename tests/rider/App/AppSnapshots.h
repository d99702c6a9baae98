#pragma once

// Where the application shell's review snapshots live in the source tree: beside this file.

#include "support/Snapshots.h"

#include <filesystem>

namespace tavo::test {

inline std::filesystem::path appSnapshots()
{
    return snapshotsBeside(__FILE__);
}

} // namespace tavo::test
