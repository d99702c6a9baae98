#include "support/PlatformTest.h"

#include "platform/ui/Control.h"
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
        RQAnalyticsRiderSeam::shared().registerEvent = [this](RQAnalyticsEventType type, const std::string& name) {
            registered.emplace_back(type, name);
        };
    }
    std::vector<std::pair<RQAnalyticsEventType, std::string>> registered;
};

TEST_F(RQControlAnalyticsTest, ARegisteredControlFiresItsTapForTheGivenEventsOnly)
{
    auto button = platform::Control::create();
    RQRegisterEventNameForControlEvents(*button, "request_button", platform::ControlEvent::TouchUpInside);
    EXPECT_EQ(RQControlEventName(*button), "request_button");

    button->sendActionsForControlEvents(platform::ControlEvent::TouchDown);
    EXPECT_TRUE(registered.empty());
    button->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
    button->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
    using Tap = std::pair<RQAnalyticsEventType, std::string>;
    EXPECT_EQ(registered, (std::vector<Tap> { { RQAnalyticsEventType::Tap, "request_button" }, { RQAnalyticsEventType::Tap, "request_button" } }));

    RQSetControlEventName(*button, "renamed"); // Every firing reads the current name.
    button->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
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
    auto third = platform::Control::create();
    EXPECT_EQ(RQControlEventName(*third), std::nullopt);
    RQSetControlEventName(*second, std::nullopt);
    EXPECT_EQ(RQControlEventName(*second), std::nullopt);
}

} // namespace
