/*
 * Checks how RQVehicleViewTagline takes its title and detail from a ping answer and how it
 * announces changes. The first test runs answers through fresh taglines and compares both texts.
 * The second listens at the default notification center while one tagline is updated three times,
 * so what is announced depends on the values left by the update before.
 */
#include "rider/Models/Request/RQVehicleViewTagline.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tavo::test;
using namespace rider;
using platform::Json;

namespace {

class RQVehicleViewTaglineTest : public PlatformTest {};

TEST_F(RQVehicleViewTaglineTest, ReadsTitleAndDetailOnlyAsTexts)
{
    struct Case {
        const char* json;
        std::optional<std::string> title;
        std::optional<std::string> detail;
    };
    const Case cases[] = {
        { R"({"title": "**Save** today", "detail": "4 seats"})", "**Save** today", "4 seats" },
        { R"({"title": "Only a title"})", "Only a title", std::nullopt },
        { R"({"title": 3, "detail": ["x"]})", std::nullopt, std::nullopt },
        { "{}", std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto tagline = std::make_shared<RQVehicleViewTagline>();
        // Gives the tagline a title to lose: in the last two cases it must become unset, so an
        // answer without a usable title clears the old one.
        tagline->setTitle("old");
        const auto json = Json::parse(c.json);
        tagline->updateWithPingResponse(&json);
        EXPECT_EQ(tagline->title(), c.title);
        EXPECT_EQ(tagline->detail(), c.detail);
    }
}

TEST_F(RQVehicleViewTaglineTest, AnnouncesItsChangedPropertiesWithItselfAsSender)
{
    auto tagline = std::make_shared<RQVehicleViewTagline>();
    std::vector<platform::Notification> heard;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(kVehicleViewTaglinePropChangedNotification,
        nullptr, [&](const platform::Notification& n) { heard.push_back(n); });

    const auto first = Json::parse(R"({"title": "New", "detail": "4 seats"})");
    tagline->updateWithPingResponse(&first);
    // Only the detail differs from the first answer; the title is sent again with the same text.
    const auto second = Json::parse(R"({"title": "New", "detail": "6 seats"})");
    tagline->updateWithPingResponse(&second);
    tagline->updateWithPingResponse(&second);

    // Three updates give two notifications. The first changes both properties but is announced
    // once, and the third repeats the second answer, changes nothing and stays silent.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].sender(), tagline);
    // Only the detail is listed, so a property that was sent again unchanged does not count as
    // changed.
    EXPECT_EQ(heard[1].userInfo(), (Json { { kVehicleViewTaglinePropChangedKey, Json::array({ "detail" }) } }));
}

} // namespace
