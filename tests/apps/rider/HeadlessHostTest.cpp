#include "support/PlatformTest.h"

#include "HeadlessHost.h"
#include "SampleTree.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <fstream>

using namespace tavo::app;

namespace tavo::test {

class HeadlessHostTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        m_window = SampleTree::makeWindow();
    }
    void TearDown() override
    {
        m_window.reset();
        PlatformTest::TearDown();
    }
    // Runs script text against the sample; the error, if any.
    std::optional<std::string> run(const std::string& text)
    {
        auto parsed = HeadlessScript::parse(text, dataDir());
        if (auto error = std::get_if<std::string>(&parsed))
            return *error;
        HeadlessHost host;
        return host.run(std::get<HeadlessScript>(parsed));
    }
    std::string status()
    {
        auto label = std::dynamic_pointer_cast<platform::Label>(
            platform::Accessibility::findByIdentifier(*m_window, "sample.status"));
        return label ? label->text() : std::string("(none)");
    }

private:
    std::shared_ptr<platform::Window> m_window;
};

TEST_F(HeadlessHostTest, TapsByIdentifierOrLabelAndWaitsOnTheClock)
{
    auto start = clock().now();
    EXPECT_EQ(run("tap \"Request\""), std::nullopt);
    EXPECT_EQ(status(), "Requested");
    EXPECT_EQ(run("wait \"sample.done\" 5s"), std::nullopt);
    auto waited = clock().now() - start;
    EXPECT_GE(waited, std::chrono::seconds(1));
    EXPECT_LT(waited, std::chrono::milliseconds(1100)) << "it stops looking once the view shows";
}

TEST_F(HeadlessHostTest, AWaitForAViewThatNeverComesFailsAtItsLimit)
{
    auto start = clock().now();
    EXPECT_EQ(run("advance 1s\nwait \"sample.done\" 2s"), "line 2: \"sample.done\" did not appear within 2s");
    EXPECT_EQ(clock().now() - start, std::chrono::seconds(3));
}

TEST_F(HeadlessHostTest, TypesIntoTheFirstResponder)
{
    EXPECT_EQ(run("type \"x\""), "line 1: nothing takes typed text (no first responder)");
    EXPECT_EQ(run("tap \"sample.field\"\ntype \"Mission St\"\nkey backspace\nkey backspace"), std::nullopt);
    auto field = platform::Accessibility::findByIdentifier(*platform::Window::keyWindow(), "sample.field");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->accessibilityValue(), "Mission ");
}

TEST_F(HeadlessHostTest, TapsAtAPointThroughHitTesting)
{
    auto button = platform::Accessibility::findByIdentifier(*platform::Window::keyWindow(), "sample.request");
    auto centre = button->convertPoint(button->bounds().center(), nullptr);
    EXPECT_EQ(run("tap-at " + std::to_string(centre.x) + " " + std::to_string(centre.y)), std::nullopt);
    EXPECT_EQ(status(), "Requested");
    EXPECT_EQ(run("tap-at 5000 5000"), "line 1: nothing on screen at that point");
}

TEST_F(HeadlessHostTest, MissingViewsAreReported)
{
    EXPECT_EQ(run("tap \"no such view\""), "line 1: no visible view \"no such view\"");
    EXPECT_EQ(run("tap \"sample.done\""), "line 1: no visible view \"sample.done\"")
        << "hidden views do not count";
}

TEST_F(HeadlessHostTest, SnapshotsAreScreenSizedPngs)
{
    EXPECT_EQ(run("snapshot \"shots/first.png\""), std::nullopt);
    auto image = platform::Image::fromFile(dataDir() / "shots/first.png", 2);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 750);
    EXPECT_EQ(image->pixelHeight(), 1334);
}

TEST_F(HeadlessHostTest, AScreenStepResizesTheWindowsAndTheirViews)
{
    EXPECT_EQ(run("screen 320x480"), std::nullopt);
    EXPECT_EQ(platform::Screen::main().size(), platform::Size(320, 480));
    auto window = platform::Window::keyWindow();
    EXPECT_EQ(window->bounds().size, platform::Size(320, 480));
    auto button = platform::Accessibility::findByIdentifier(*window, "sample.request");
    EXPECT_EQ(button->frame().width(), 320 - 32);
}

TEST_F(HeadlessHostTest, NeedsTheManualClock)
{
    platform::Clock::useRealClock();
    EXPECT_THROW(HeadlessHost(), std::logic_error);
}

} // namespace tavo::test
