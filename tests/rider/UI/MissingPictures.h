#pragma once

// Makes every named picture missing, as on an installation that lost its resources: the picture
// lookup searches one empty folder until the test's shared instances are reset.

#include "platform/graphics/Image.h"

#include <filesystem>

namespace tavo::test {

inline void loseAllPictures(const std::filesystem::path& scratchDir)
{
    const auto empty = scratchDir / "no-pictures";
    std::filesystem::create_directories(empty);
    platform::Image::setResourceDirectories({ empty });
}

} // namespace tavo::test
