#include "support/PlatformTest.h"

#include "HeadlessHost.h"
#include "SampleTree.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace tavo::app;

namespace tavo::test {

namespace {

// The review snapshots kept in the repository. TAVO_UPDATE_SNAPSHOTS=1 rewrites them.
std::filesystem::path snapshotPath(const std::string& name)
{
    return std::filesystem::path(TAVO_SOURCE_DIR) / "tests/platform/ui/snapshots" / name;
}

// Loose: fonts and antialiasing may differ a little between machines, layout may not.
void expectLooksLike(const platform::Image& actual, const std::string& name)
{
    auto path = snapshotPath(name);
    if (std::getenv("TAVO_UPDATE_SNAPSHOTS")) {
        ASSERT_TRUE(actual.writePng(path));
        return;
    }
    auto expected = platform::Image::fromFile(path, actual.scale());
    ASSERT_NE(expected, nullptr) << "missing snapshot " << path << " (TAVO_UPDATE_SNAPSHOTS=1 makes it)";
    ASSERT_EQ(actual.pixelWidth(), expected->pixelWidth());
    ASSERT_EQ(actual.pixelHeight(), expected->pixelHeight());
    double total = 0;
    int far = 0;
    int samples = 0;
    for (int y = 0; y < actual.pixelHeight(); y += 2) {
        for (int x = 0; x < actual.pixelWidth(); x += 2) {
            auto a = actual.pixelColor(x, y);
            auto e = expected->pixelColor(x, y);
            double d
                = (std::abs(a.r - e.r) + std::abs(a.g - e.g) + std::abs(a.b - e.b) + std::abs(a.a - e.a)) / 4;
            total += d;
            far += d > 0.3;
            ++samples;
        }
    }
    EXPECT_LT(total / samples, 0.01) << name;
    EXPECT_LT(double(far) / samples, 0.01) << name;
}

} // namespace

class SampleTreeTest : public PlatformTest {
protected:
    void runScript(const std::string& text)
    {
        auto parsed = HeadlessScript::parse(text, dataDir());
        ASSERT_TRUE(std::holds_alternative<HeadlessScript>(parsed));
        HeadlessHost host;
        EXPECT_EQ(host.run(std::get<HeadlessScript>(parsed)), std::nullopt);
    }
};

TEST_F(SampleTreeTest, LooksAsReviewedWhenItOpens)
{
    auto window = SampleTree::makeWindow();
    expectLooksLike(*platform::Renderer::renderScreen(), "sample-375x667.png");
}

TEST_F(SampleTreeTest, LooksAsReviewedAfterARequest)
{
    auto window = SampleTree::makeWindow();
    runScript(
        "tap \"sample.field\"\ntype \"Hello\"\ntap \"Request\"\nwait \"sample.done\" 3s\nadvance 500ms");
    expectLooksLike(*platform::Renderer::renderScreen(), "sample-375x667-requested.png");
}

TEST_F(SampleTreeTest, FollowsTheSmallestScreensWidth)
{
    platform::Screen::main().setSize(platform::Screen::kSize320x480);
    auto window = SampleTree::makeWindow();
    expectLooksLike(*platform::Renderer::renderScreen(), "sample-320x480.png");
}

TEST_F(SampleTreeTest, AConfirmationStillPendingWhenTheWindowGoesDoesNothing)
{
    auto window = SampleTree::makeWindow();
    runScript("tap \"Request\"");
    std::weak_ptr<platform::Window> weakWindow = window;
    window.reset();
    EXPECT_TRUE(weakWindow.expired()); // The pending confirmation keeps no view alive.
    clock().advance(2s);
    runPending();
}

} // namespace tavo::test
