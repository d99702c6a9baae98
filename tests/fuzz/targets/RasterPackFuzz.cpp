#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/RasterPack.h"

namespace tavo::fuzz {

int fuzzRasterPack(const std::uint8_t* data, std::size_t size)
{
    const auto& directory = startInput();
    const std::string bytes(asText(data, size));

    // A pack in memory and the same bytes found as a file read alike: refused, or every picture
    // of its index a picture of the index's size, or none.
    writeFile(directory / platform::RasterPack::kFileName, bytes);
    auto fromFile = platform::RasterPack::open(directory / platform::RasterPack::kFileName);
    auto inMemory = platform::RasterPack::fromBytes(bytes);
    FUZZ_CHECK(static_cast<bool>(fromFile) == static_cast<bool>(inMemory), "a pack read otherwise from a file");
    if (!inMemory)
        return 0;
    FUZZ_CHECK(*fromFile, "an existing file taken for no pack");
    const auto& entries = (*inMemory)->entries();
    FUZZ_CHECK((*fromFile)->entries().size() == entries.size(), "a file's pack has other entries");
    for (const auto& entry : entries) {
        auto image = (*inMemory)->image(entry.name, entry.scale);
        if (!image)
            continue;
        FUZZ_CHECK(image->pixelWidth() == entry.pixelWidth && image->pixelHeight() == entry.pixelHeight
                && image->scale() == entry.scale,
            "a picture of another size than its entry");
        auto again = (*fromFile)->image(entry.name, entry.scale);
        FUZZ_CHECK(again && again->pixelWidth() == image->pixelWidth(), "a picture read otherwise from a file");
    }
    return 0;
}

} // namespace tavo::fuzz
