#include "sandbox/VehiclePictures.h"

#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavo::test {
namespace {

// Each picture path the sandbox serves draws a picture of its kind and size; any other path is
// left to the other routes.
TEST(SandboxPicturesTest, EachKindOfPathGetsAPictureOfItsSize)
{
    struct Case {
        const char* path;
        std::optional<platform::Size> size; // In pixels; none: not a picture of this kind.
    };
    const Case cases[] = {
        { "/images/vehicles/tavox-mono@2x.png", platform::Size { 112, 56 } },
        { "/images/vehicles/tavoxl-map@2x.png", platform::Size { 64, 64 } },
        { "/images/vehicles/toyota-prius@2x.png", platform::Size { 112, 56 } },
        { "/images/vehicles/prius.png", std::nullopt },
        { "/images/people/driver.png", platform::Size { 120, 120 } },
        { "/images/people/.png", std::nullopt },
        { "/images/people/driver.jpg", std::nullopt },
        { "/strings/en.json", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto bytes = sandbox::vehiclePicture(c.path);
        if (!bytes)
            bytes = sandbox::personPicture(c.path);
        ASSERT_EQ(bytes.has_value(), c.size.has_value());
        if (!bytes)
            continue;
        const auto image = platform::Image::fromPngData(*bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), *c.size);
    }
}

} // namespace
} // namespace tavo::test
