#pragma once

// The program's application without a display, in the test's process: composed as main.cpp
// composes it against an in-process sandbox (streets everywhere, one seeded rider whose token is
// stored), the device standing at a fixed place with permission given, launched by its delegate
// and followed by the headless rider, whose lines the test reads. The clock is the manual one.
//
//   launch();
//   EXPECT_EQ(run("wait-status Looking 10s"), std::nullopt);
//   EXPECT_TRUE(wrote("screen RQPanelNavigationViewController"));

#include "HeadlessRider.h"

#include "support/PlatformTest.h"

#include "platform/graphics/Geometry.h"
#include "platform/location/Location.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "sandbox/Sandbox.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rider {
class RQAppDelegateRider;
class RQRequestViewController;
}
namespace tavo::app {
class HeadlessHost;
}

namespace tavo::test {

// Lines where the layout engine broke a constraint that could not hold with the others.
inline std::vector<std::string> constraintConflicts(const std::vector<std::string>& logged)
{
    std::vector<std::string> conflicts;
    for (const auto& line : logged) {
        if (line.find("unable to satisfy") != std::string::npos)
            conflicts.push_back(line);
    }
    return conflicts;
}

// A screen size as the pictures taken at it name it: "375x667".
inline std::string screenSizeName(const platform::Size& size)
{
    return std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height));
}

// A picture's file name for a screen size: "NAME_375x667.png".
inline std::string sizedSnapshotName(std::string_view name, const platform::Size& size)
{
    return std::string(name) + "_" + screenSizeName(size) + ".png";
}

// The phone sizes a ride screen's pictures are taken at, for a test that takes its steps at each:
//
//   INSTANTIATE_TEST_SUITE_P(Sizes, RideSnapshotTest, testing::ValuesIn(kPictureSizes), pictureSizeTestName);
inline constexpr platform::Size kPictureSizes[] = { platform::Screen::kSize375x667, platform::Screen::kSize320x568 };
inline std::string pictureSizeTestName(const testing::TestParamInfo<platform::Size>& info)
{
    return "At" + screenSizeName(info.param);
}

class HeadlessApplicationFixture : public PlatformTest {
protected:
    HeadlessApplicationFixture();
    ~HeadlessApplicationFixture() override;

    static constexpr const char* kToken = "headless-rider";
    static constexpr platform::Coordinate2D kDevice { 37.7749, -122.4194 };

    void SetUp() override;
    void TearDown() override;

    // The delegate finishes launching; the headless rider follows from then on.
    void launch();
    // The new support screens (help, the profile's trip history) are an employee's switch: the
    // seeded rider made an employee with the switch on, launched, looking, and the service's
    // configuration letting those screens show. Its error, if any.
    std::optional<std::string> launchWithTheNewSupportScreens();
    // Runs the script text with the headless host, its read steps writing among the headless
    // rider's lines; its error, if any.
    std::optional<std::string> run(const std::string& scriptText);
    // Lets the clock run, answers arriving as they would, until `reached` holds; an error naming
    // `what` at `limit`. For what a script step cannot name (a sound heard, a model's state).
    std::optional<std::string> waitFor(const std::string& what, const std::function<bool()>& reached,
        platform::Duration limit = std::chrono::seconds(30));
    // The screen of `Screen` that shows the view with accessibility `identifier` in the key
    // window; none when there is none.
    template <class Screen> static std::shared_ptr<Screen> screenShowing(const std::string& identifier)
    {
        auto window = platform::Window::keyWindow();
        auto view = window ? platform::Accessibility::findByIdentifier(*window, identifier) : nullptr;
        for (; view; view = view->superview()) {
            if (auto screen = std::dynamic_pointer_cast<Screen>(view->owningViewController()))
                return screen;
        }
        return nullptr;
    }
    // The request screen of the running application; none before the panel shows it.
    static std::shared_ptr<rider::RQRequestViewController> requestScreen();
    // The values of `parameter` in the analytics events named `name` that reached the sandbox so
    // far, in order (a value that is not a text as its JSON, a missing one as "").
    std::vector<std::string> analytics(const std::string& name, const char* parameter);
    // What the headless rider wrote so far, one entry per line.
    std::vector<std::string> lines();
    bool wrote(const std::string& line) { return std::ranges::count(lines(), line) > 0; }
    // Waits for an alert on the screen whose line, as the headless rider wrote it, holds `words`,
    // then taps its `button`.
    testing::AssertionResult alertSays(const std::string& words, const std::string& button = "OK");

    sandbox::Sandbox sandbox { sandbox::Sandbox::Options { .streetsEverywhere = true } };
    std::shared_ptr<rider::RQAppDelegateRider> delegate;
    std::shared_ptr<app::HeadlessRider> headless;

private:
    // One host for the whole test, as the program has: its kept frame then redraws only what
    // changed, where a host per script would draw the whole screen again at its start.
    app::HeadlessHost& host();

    std::unique_ptr<app::HeadlessHost> m_host;
    char* m_buffer { nullptr };
    std::size_t m_size { 0 };
    std::FILE* m_output { nullptr };
};

} // namespace tavo::test
