/*
 * Feeds ping answers to the shared RQScheduledNotifications and checks the list of surge drops it
 * holds afterwards. The fixture's feed() parses a text and passes it on, and vehicleViewIDs()
 * reads the list back as ids, so a test can compare the outcome in one line. State lives in the
 * shared instance and carries over from one feed to the next, which the tests use to show that an
 * answer replaces the old list. The last two tests cover the instance's lifetime and setting
 * properties by name.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"
#include "platform/model/PropertyValue.h"
#include "rider/Models/RQTypeValidationReporter.h"
#include "rider/Models/Request/RQScheduledNotifications.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace tavo::test;
using namespace rider;

namespace {

using IDs = std::vector<std::optional<std::int64_t>>;

class RQScheduledNotificationsTest : public PlatformTest {
protected:
    static void feed(const char* json)
    {
        const auto parsed = platform::Json::parse(json);
        RQScheduledNotifications::sharedInstance()->updateWithPingResponse(&parsed);
    }

    // A notification without an id still adds an element, std::nullopt, so the result shows the
    // list's length as well as its ids.
    static IDs vehicleViewIDs()
    {
        IDs ids;
        for (const auto& notification : RQScheduledNotifications::sharedInstance()->surgeDropNotifications())
            ids.push_back(notification->vehicleViewID());
        return ids;
    }
};

TEST_F(RQScheduledNotificationsTest, ReadsTheSurgeDropsInOrder)
{
    struct Case {
        const char* json;
        IDs ids;
    };
    // An empty list is expected for a missing key, null, a dictionary or a string alike: only an
    // array under SurgeDrop is read.
    const Case cases[] = {
        { R"({"SurgeDrop": [{"vehicleViewId": 8}, {"vehicleViewId": 3}]})", { 8, 3 } },
        { R"({"SurgeDrop": [{"vehicleViewId": 8}]})", { 8 } },
        { R"({"SurgeDrop": []})", {} },
        { R"({})", {} },
        { R"({"SurgeDrop": null})", {} },
        { R"({"SurgeDrop": {"vehicleViewId": 8}})", {} },
        { R"({"SurgeDrop": "8"})", {} },
        { R"({"Other": [{"vehicleViewId": 8}]})", {} },
        // A notification without a usable product id is kept, naming none.
        { R"({"SurgeDrop": [{}, {"vehicleViewId": null}, {"vehicleViewId": "8"}]})",
            { std::nullopt, std::nullopt, std::nullopt } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Each answer replaces the list as a whole.
        feed(R"({"SurgeDrop": [{"vehicleViewId": 1}, {"vehicleViewId": 2}, {"vehicleViewId": 4}]})");
        // The list holds 1, 2, 4 at this point. If the update appended, the first case would give
        // 1, 2, 4, 8, 3 instead of 8, 3, and an update that ignored a bad answer would leave the
        // three ids in place.
        feed(c.json);
        EXPECT_EQ(vehicleViewIDs(), c.ids);
    }
}

TEST_F(RQScheduledNotificationsTest, AnswersWithoutTheObjectEmptyTheList)
{
    feed(R"({"SurgeDrop": [{"vehicleViewId": 8}]})");
    for (const platform::Json& value :
        { platform::Json(), platform::Json("x"), platform::Json::array({ 1 }) }) {
        SCOPED_TRACE(value.dump());
        // Filled again in each pass, because the value before it has emptied the list and the
        // check would otherwise prove nothing.
        feed(R"({"SurgeDrop": [{"vehicleViewId": 8}]})");
        RQScheduledNotifications::sharedInstance()->updateWithPingResponse(&value);
        EXPECT_TRUE(vehicleViewIDs().empty());
    }
    feed(R"({"SurgeDrop": [{"vehicleViewId": 8}]})");
    // A null pointer counts as an answer without content: it clears the list rather than leaving
    // it as it was.
    RQScheduledNotifications::sharedInstance()->updateWithPingResponse(nullptr);
    EXPECT_TRUE(vehicleViewIDs().empty());
}

TEST_F(RQScheduledNotificationsTest, LeavesOutAnEntryThatIsNoDictionaryAndReportsIt)
{
    std::vector<std::string> reports;
    auto& reporter = RQTypeValidationReporter::shared();
    reporter.setCredentialsSource([] { return RQTypeValidationReporter::Credentials { "uuid", "token" }; });
    // The uploader has to be in place before the feed below, since the report is made while the
    // answer is read. It keeps the description and ignores the other two texts.
    reporter.setLogUploader([&](const std::string& description, const std::string&, const std::string&) {
        reports.push_back(description);
    });

    feed(R"({"SurgeDrop": [{"vehicleViewId": 8}, 3, {"vehicleViewId": 5}]})");
    EXPECT_EQ(vehicleViewIDs(), (IDs { 8, 5 }));
    // The number in SurgeDrop.1 is the entry's place in the JSON array, counted from 0, not its
    // place in the filtered list. Exactly one report is expected, so the valid entries on both
    // sides cause none.
    EXPECT_EQ(reports,
        std::vector<std::string> { "TYPE VALIDATION ERROR: RQScheduledNotifications returned NSNumber "
                                   "instead of NSDictionary for key SurgeDrop.1" });
}

TEST_F(RQScheduledNotificationsTest, LivesUntilDestroyed)
{
    auto first = RQScheduledNotifications::sharedInstance();
    feed(R"({"SurgeDrop": [{"vehicleViewId": 8}]})");
    EXPECT_EQ(RQScheduledNotifications::sharedInstance(), first);
    RQScheduledNotifications::destroySharedInstance();
    // After destruction the next call makes a new instance, which starts with an empty list and
    // not with the 8 fed above.
    EXPECT_NE(RQScheduledNotifications::sharedInstance(), first);
    EXPECT_TRUE(vehicleViewIDs().empty());
}

TEST_F(RQScheduledNotificationsTest, PropertiesCanBeSetByName)
{
    auto drop = std::make_shared<RQSurgeDropScheduledNotification>();
    // The key is the property's name, vehicleViewID, which differs from the JSON key
    // vehicleViewId.
    drop->setValueForKey("vehicleViewID", platform::PropertyValue(12));
    EXPECT_EQ(drop->vehicleViewID(), 12);

    auto notifications = RQScheduledNotifications::sharedInstance();
    notifications->setValueForKey(
        "surgeDropNotifications", platform::PropertyValue(platform::ModelList { drop }));
    ASSERT_EQ(notifications->surgeDropNotifications().size(), 1u);
    // The list holds the very object that was passed in, not a copy of it.
    EXPECT_EQ(notifications->surgeDropNotifications()[0], drop);
}

} // namespace
