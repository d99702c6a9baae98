/*
 * Checks how a table of nearby vehicle views is rebuilt from a ping answer and how a single entry
 * reads its own fields. Answers start as JSON text and reach the table through the fixture, which
 * also logs the notification the table posts; tests about field rules parse an entry on its own
 * instead. The table is a shared instance, so the fixture takes hold of it anew for each test,
 * after the base set-up has run. Clock and developer settings are changed before the parse whose
 * result they should affect.
 */
#include "rider/Models/RQNearbyVehicleViews.h"

#include "ModelTestSupport.h"
#include "platform/foundation/Json.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/RQVehiclePathPoint.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::kNearbyVehicleViewNotification;
using rider::RQNearbyVehicleView;
using rider::RQNearbyVehicleViews;

class RQNearbyVehicleViewsTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        rider::RQDeveloper::hooks().signedInRiderIsAdmin = [] { return true; };
        log.emplace(std::vector<std::string> { kNearbyVehicleViewNotification });
        table = RQNearbyVehicleViews::sharedInstance();
    }

    // Sends one answer through the table. The parsed JSON lives only until this call returns, so
    // the tests afterwards look at what the table has built from it.
    void feed(const char* json)
    {
        const auto parsed = Json::parse(json);
        table->updateWithPingResponse(&parsed);
    }
    std::vector<std::string> sortedIds() const
    {
        // Sorting lets a test compare ids without depending on the order in which the table hands
        // them out.
        auto ids = table->nearbyVehicleViewIds();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Parses an entry outside the table, so field rules can be tested without the rebuild.
    static std::shared_ptr<RQNearbyVehicleView> entry(const char* json)
    {
        auto entry = std::make_shared<RQNearbyVehicleView>();
        const auto parsed = Json::parse(json);
        entry->updateWithPingResponse(&parsed);
        return entry;
    }

    std::shared_ptr<RQNearbyVehicleViews> table;
    std::optional<NotificationLog> log; // Made after the fixture resets the notification centre.
};

TEST_F(RQNearbyVehicleViewsTest, EveryAnswerRebuildsTheTableAndPostsFromIt)
{
    feed(R"({"3": {"minEta": 4}, "8": {"minEta": 2}})");
    EXPECT_EQ(sortedIds(), (std::vector<std::string> { "3", "8" }));
    // Two entries came in but one notification went out: the post belongs to the answer, not to
    // the entry.
    ASSERT_EQ(log->entries().size(), 1u);
    EXPECT_EQ(log->entries()[0].sender, table);
    EXPECT_TRUE(log->entries()[0].userInfo.is_null() || log->entries()[0].userInfo.empty());

    // Holding the old entry keeps its memory in use, so the rebuilt entry cannot land on the same
    // address and the pointer comparison below is meaningful.
    const auto earlier = table->nearbyVehicleView("8");
    feed(R"({"8": {"minEta": 2}})");
    EXPECT_EQ(sortedIds(), (std::vector<std::string> { "8" }));
    EXPECT_EQ(table->nearbyVehicleView("3"), nullptr);
    EXPECT_NE(table->nearbyVehicleView("8"), earlier); // A new entry, equal in value.
    EXPECT_EQ(table->nearbyVehicleView("8")->ETA(), 2);

    // The same answer again still posts.
    feed(R"({"8": {"minEta": 2}})");
    EXPECT_EQ(log->entries().size(), 3u);
}

TEST_F(RQNearbyVehicleViewsTest, AnAnswerWithoutNearbyVehiclesEmptiesTheTableAndStillPosts)
{
    feed(R"({"3": {"minEta": 4}})");
    table->updateWithPingResponse(nullptr);
    EXPECT_TRUE(table->nearbyVehicleViewIds().empty());
    // An array is not a dictionary of entries, so its text "3" does not become an id. The three
    // posts counted below come from the filled answer, the null one and this one.
    feed(R"(["3"])");
    EXPECT_TRUE(table->nearbyVehicleViewIds().empty());
    EXPECT_EQ(log->entries().size(), 3u);
}

TEST_F(RQNearbyVehicleViewsTest, AnEntryThatIsNoDictionaryHasEveryFieldNone)
{
    feed(R"({"3": "soon", "8": null})");
    // A value of the wrong kind still yields an entry under its id; what it lacks are the fields.
    EXPECT_EQ(sortedIds(), (std::vector<std::string> { "3", "8" }));
    for (const char* id : { "3", "8" }) {
        SCOPED_TRACE(id);
        auto entry = table->nearbyVehicleView(id);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->ETA(), std::nullopt);
        EXPECT_EQ(entry->ETAString(), std::nullopt);
        EXPECT_EQ(entry->vehiclePaths(), std::nullopt);
    }
}

TEST_F(RQNearbyVehicleViewsTest, AnEntryPostsWithinTheBulkUpdateOfItsAnswer)
{
    // While a bulk update is open the post is held back. The begin and end calls must stay paired,
    // as the log fills only after the end.
    rider::RQModel::beginBulkUpdates();
    feed(R"({"3": {"minEta": 4}})");
    EXPECT_TRUE(log->entries().empty());
    rider::RQModel::endBulkUpdates();
    EXPECT_EQ(log->entries().size(), 1u);
}

TEST_F(RQNearbyVehicleViewsTest, ReadsAnEntrysTexts)
{
    struct Case {
        const char* json;
        std::optional<double> ETA;
        std::optional<std::string> ETAString;
        std::optional<std::string> shortETAString;
        std::optional<std::string> sorryMessage;
    };
    // The last case gives each key a value of the wrong kind: the text "3" is not turned into an
    // ETA, nor the number 3 into a text.
    const Case cases[] = {
        { R"({"minEta": 3, "etaString": "3 minutes", "etaStringShort": "3 min", "sorryMsg": "No cars"})", 3,
            "3 minutes", "3 min", "No cars" },
        { "{}", std::nullopt, std::nullopt, std::nullopt, std::nullopt },
        { R"({"minEta": "3", "etaString": 3, "etaStringShort": null, "sorryMsg": []})", std::nullopt, std::nullopt,
            std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto parsed = entry(c.json);
        EXPECT_EQ(parsed->ETA(), c.ETA);
        EXPECT_EQ(parsed->ETAString(), c.ETAString);
        EXPECT_EQ(parsed->shortETAString(), c.shortETAString);
        EXPECT_EQ(parsed->sorryMessage(), c.sorryMessage);
    }
}

TEST_F(RQNearbyVehicleViewsTest, ClearingTheETATextsKeepsTheETAAndTheApology)
{
    auto parsed = entry(R"({"minEta": 3, "etaString": "3 minutes", "etaStringShort": "3 min", "sorryMsg": "No cars"})");
    parsed->clearETAStrings();
    EXPECT_EQ(parsed->ETAString(), std::nullopt);
    EXPECT_EQ(parsed->shortETAString(), std::nullopt);
    EXPECT_EQ(parsed->ETA(), 3);
    EXPECT_EQ(parsed->sorryMessage(), "No cars");
}

TEST_F(RQNearbyVehicleViewsTest, OnlyVehiclesWhosePathGivesPointsHaveAPath)
{
    // The clock is set before parsing because a point without an epoch takes the current time in
    // milliseconds: 1000 seconds gives the 1000000 expected for the second point.
    clock().setSecondsSince1970(1000);
    auto parsed = entry(R"({"vehiclePaths": {
        "empty": [],
        "moving": [{"latitude": 41.88, "longitude": -87.63, "epoch": 5}, "x", {"latitude": 41.89, "longitude": -87.64}],
        "text": "far away",
        "junk": [1, 2]}})");
    ASSERT_TRUE(parsed->vehiclePaths());
    ASSERT_EQ(parsed->vehiclePaths()->size(), 1u);
    const auto& path = parsed->vehiclePaths()->at("moving");
    // Three elements were sent, but the text "x" is skipped, which leaves two points in their
    // original order.
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0]->epoch(), 5);
    EXPECT_EQ(path[1]->latitude(), 41.89);
    EXPECT_EQ(path[1]->epoch(), 1000000);

    // When no vehicle is left with a point, the whole map reads as none rather than as an empty
    // map.
    EXPECT_EQ(entry(R"({"vehiclePaths": {"empty": []}})")->vehiclePaths(), std::nullopt);
    EXPECT_EQ(entry(R"({"vehiclePaths": ["x"]})")->vehiclePaths(), std::nullopt);
}

TEST_F(RQNearbyVehicleViewsTest, PathPointsAreShiftedForTheMapWhenTheCoordinateSystemSaysSo)
{
    // Beijing lies where GCJ-02 differs from WGS-84, so a missing shift would show up. Sending the
    // point twice checks that each one is shifted once, from its own coordinates.
    const platform::Coordinate2D beijing { 39.9042, 116.4074 };
    const char* json = R"({"vehiclePaths": {"v1": [{"latitude": 39.9042, "longitude": 116.4074},
        {"latitude": 39.9042, "longitude": 116.4074}]}})";
    const auto asSent = entry(json);
    for (const auto& point : asSent->vehiclePaths()->at("v1"))
        EXPECT_EQ(point->locationCoordinate2D(), beijing);

    rider::RQSharedDeveloperRider()->setForceAppConfigCoordinateSystem("GCJ02");
    const auto shifted = entry(json);
    for (const auto& point : shifted->vehiclePaths()->at("v1"))
        EXPECT_EQ(point->locationCoordinate2D(), rider::RQGCJ02CoordinateFromWGS84Coordinate(beijing));
}

TEST_F(RQNearbyVehicleViewsTest, WithEveryProductEnabledAnEntryWithoutPathsGetsOneEmptyFakePath)
{
    EXPECT_EQ(entry("{}")->vehiclePaths(), std::nullopt);
    rider::RQSharedDeveloperRider()->setEnableAllCarTypesAndDisableSurge(true);
    auto fake = entry("{}");
    ASSERT_TRUE(fake->vehiclePaths());
    EXPECT_EQ(fake->vehiclePaths()->size(), 1u);
    // The fake path is kept although it is empty, unlike an empty path from an answer, which is
    // dropped.
    EXPECT_TRUE(fake->vehiclePaths()->at("fakeVehiclePath").empty());
    // Real paths stay as they are.
    auto real = entry(R"({"vehiclePaths": {"v1": [{"latitude": 1, "longitude": 2}]}})");
    ASSERT_TRUE(real->vehiclePaths());
    EXPECT_EQ(real->vehiclePaths()->count("fakeVehiclePath"), 0u);
}

TEST_F(RQNearbyVehicleViewsTest, TheTableIsSharedUntilDestroyed)
{
    EXPECT_EQ(RQNearbyVehicleViews::sharedInstance(), table);
    RQNearbyVehicleViews::destroySharedInstance();
    // The fixture still holds the old table, so the new instance must have a different address.
    EXPECT_NE(RQNearbyVehicleViews::sharedInstance(), table);
    EXPECT_TRUE(RQNearbyVehicleViews::sharedInstance()->nearbyVehicleViewIds().empty());
}

} // namespace
} // namespace tavo::test
