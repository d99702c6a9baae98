/*
 * Checks that a touch on a named control registers a tap under that name, and that a name lasts no
 * longer than its control. The fixture swaps the shared seam's registerEvent for a recorder, so a
 * simulated tap travels from the window through the control to the seam and ends in a vector that
 * the tests compare.
 */
#include "support/PlatformTest.h"
#include "support/Taps.h"

#include "platform/ui/Control.h"
#include "platform/ui/Window.h"
#include "rider/Analytics/RQControlAnalytics.h"
#include "rider/UI/RQAnalyticsRiderSeam.h"

using namespace tavo::test;
using namespace rider;

namespace {

class RQControlAnalyticsTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Set after the base SetUp, so nothing done there can replace the recorder. The lambda
        // holds a bare this and is valid only while the fixture lives.
        RQAnalyticsRiderSeam::shared().registerEvent = [this](RQAnalyticsEventType type, const std::string& name) {
            registered.emplace_back(type, name);
        };
    }
    // A control on screen, in a visible window, where a rider's taps land.
    std::shared_ptr<platform::Control> controlOnScreen()
    {
        window = platform::Window::create(platform::Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
        auto control = platform::Control::create(platform::Rect(20, 100, 200, 44));
        window->addSubview(control);
        return control;
    }
    std::vector<std::pair<RQAnalyticsEventType, std::string>> registered;
    // Held here because controlOnScreen() returns only the control, and the window has to outlive
    // that call for taps to land.
    std::shared_ptr<platform::Window> window;
};

TEST_F(RQControlAnalyticsTest, ARegisteredControlFiresItsTapForTheGivenEventsOnly)
{
    auto button = controlOnScreen();
    RQRegisterEventNameForControlEvents(*button, "request_button", platform::ControlEvent::TouchUpInside);
    EXPECT_EQ(RQControlEventName(*button), "request_button");

    // Each tap touches down before it lifts inside: only the lift is registered.
    ASSERT_TRUE(tap(*button));
    ASSERT_TRUE(tap(*button));
    using Tap = std::pair<RQAnalyticsEventType, std::string>;
    // Two taps must give exactly two entries; registering the touch down as well would give four.
    EXPECT_EQ(registered, (std::vector<Tap> { { RQAnalyticsEventType::Tap, "request_button" }, { RQAnalyticsEventType::Tap, "request_button" } }));

    RQSetControlEventName(*button, "renamed"); // Every firing reads the current name.
    ASSERT_TRUE(tap(*button));
    EXPECT_EQ(registered.back().second, "renamed");
}

TEST_F(RQControlAnalyticsTest, NamesBelongToTheirControlAndGoWithIt)
{
    auto first = platform::Control::create();
    auto second = platform::Control::create();
    RQSetControlEventName(*first, "first");
    EXPECT_EQ(RQControlEventName(*second), std::nullopt);
    RQControlFireEvent(*second); // No name: nothing to register.
    EXPECT_TRUE(registered.empty());

    first.reset();
    // Created right after the first control is destroyed, so it may reuse the same address; a name
    // stored by address and not removed would show up here.
    auto third = platform::Control::create();
    EXPECT_EQ(RQControlEventName(*third), std::nullopt);
    RQSetControlEventName(*second, std::nullopt);
    EXPECT_EQ(RQControlEventName(*second), std::nullopt);
}

} // namespace
