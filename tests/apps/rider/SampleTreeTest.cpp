/*
 * Renders the sample window on the headless screen, before and after scripted taps, and compares
 * it with stored pictures; a last case destroys the window while its confirmation is still due.
 */
#include "support/PlatformTest.h"
#include "support/Snapshots.h"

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

// The review snapshots kept in the repository.
void expectLooksLike(const platform::Image& actual, const std::string& name)
{
    // The qualified name is needed: unqualified lookup here would stop at this two-argument
    // overload and never reach the three-argument one.
    tavo::test::expectLooksLike(actual, std::filesystem::path(TAVO_SOURCE_DIR) / "tests/platform/ui/snapshots", name);
}

} // namespace

class SampleTreeTest : public PlatformTest {
protected:
    void runScript(const std::string& text)
    {
        auto parsed = HeadlessScript::parse(text, dataDir());
        // A failed parse leaves only this helper; the calling test is marked failed but still runs
        // its next lines.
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
    // No wait follows the tap, so the script ends with the confirmation outstanding.
    runScript("tap \"Request\"");
    std::weak_ptr<platform::Window> weakWindow = window;
    // Drops the test's only owning reference, so expiry proves that nothing else owns the window.
    window.reset();
    EXPECT_TRUE(weakWindow.expired()); // The pending confirmation keeps no view alive.
    clock().advance(2s);
    runPending();
}

} // namespace tavo::test
