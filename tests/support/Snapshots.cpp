/*
 * Compares a rendered picture with a stored PNG, or rewrites that PNG when the environment asks
 * for it. The comparison samples pixels and needs both the mean difference and the share of
 * strongly differing samples to stay under 1%. The screen-size variant only builds a file name and
 * hands over to the plain one.
 */
#include "support/Snapshots.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace tavo::test {

void expectLooksLike(const platform::Image& actual, const std::filesystem::path& folder, const std::string& name)
{
    auto path = folder / name;
    // Any value counts, even "0", since only the variable's presence is tested.
    if (std::getenv("TAVO_UPDATE_SNAPSHOTS")) {
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(actual.writePng(path));
        return;
    }
    auto expected = platform::Image::fromFile(path, actual.scale());
    ASSERT_NE(expected, nullptr) << "missing snapshot " << path << " (TAVO_UPDATE_SNAPSHOTS=1 makes it)";
    // Both pictures are read at the same coordinates below, so a size mismatch has to end the
    // comparison here.
    ASSERT_EQ(actual.pixelWidth(), expected->pixelWidth());
    ASSERT_EQ(actual.pixelHeight(), expected->pixelHeight());
    double total = 0;
    int far = 0;
    int samples = 0;
    for (int y = 0; y < actual.pixelHeight(); y += 2) {
        for (int x = 0; x < actual.pixelWidth(); x += 2) {
            auto a = actual.pixelColor(x, y);
            auto e = expected->pixelColor(x, y);
            double d = (std::abs(a.r - e.r) + std::abs(a.g - e.g) + std::abs(a.b - e.b) + std::abs(a.a - e.a)) / 4;
            total += d;
            // Catches a small but strong change that the mean dilutes: 2% of samples off by 0.4
            // average 0.008, which passes, but their share of 0.02 fails.
            far += d > 0.3;
            ++samples;
        }
    }
    const bool alike = total / samples < 0.01 && double(far) / samples < 0.01;
    std::string kept;
    if (!alike) {
        // The picture that differed, to look at beside the committed one.
        const auto failures = std::filesystem::temp_directory_path() / "tavo-snapshot-failures";
        // With the error code, a folder that cannot be made costs only the hint in the message.
        std::error_code error;
        std::filesystem::create_directories(failures, error);
        if (!error && actual.writePng(failures / name))
            kept = " (this run's picture: " + (failures / name).string() + ")";
    }
    EXPECT_LT(total / samples, 0.01) << name << kept;
    EXPECT_LT(double(far) / samples, 0.01) << name << kept;
}

void expectLooksLikeAtScreenSize(const platform::Image& actual, const std::filesystem::path& folder, const std::string& name)
{
    const auto size = platform::Screen::main().size();
    char suffix[32];
    // %g drops trailing zeros, so 375 by 667 gives "_375x667.png".
    std::snprintf(suffix, sizeof suffix, "_%gx%g.png", size.width, size.height);
    expectLooksLike(actual, folder, name + suffix);
}

} // namespace tavo::test
