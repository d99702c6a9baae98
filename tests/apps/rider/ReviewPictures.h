#pragma once

// Where the window tests leave the pictures of their steps for a person to look at.

#include "support/SourceDir.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tavo::test {

// Copies the pictures a window test wrote, for review, beside the build's other outputs (the
// folder `name` of the test's working directory), and with TAVO_UPDATE_SNAPSHOTS=1 into
// tests/apps/rider/snapshots/`name`.
inline void keepPicturesForReview(const std::vector<std::filesystem::path>& pictures, const std::string& name)
{
    std::vector<std::filesystem::path> folders { std::filesystem::current_path() / name };
    if (std::getenv("TAVO_UPDATE_SNAPSHOTS"))
        folders.push_back(std::filesystem::path(TAVO_SOURCE_DIR) / "tests/apps/rider/snapshots" / name);
    for (const auto& folder : folders) {
        std::filesystem::create_directories(folder);
        for (const auto& picture : pictures)
            std::filesystem::copy_file(picture, folder / picture.filename(), std::filesystem::copy_options::overwrite_existing);
    }
}

} // namespace tavo::test
