/*
 * Checks how an ordered list of products becomes the stops of a slider, and what each stop then
 * reports. Products are built from a letter and extra JSON keys, then grouped by a scheme number
 * or put into one group directly. The grouping results are flattened to strings, so one comparison
 * covers the order of the stops, their names and their members. The other tests ask a group for
 * its identifier, surge state, availability, members and spoken name.
 */
#include "rider/Request/RQVehicleViewGroup.h"

#include "ProductPickerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::test {
namespace {

using rider::RQVehicleViewGroup;

class RQVehicleViewGroupTest : public ProductPickerTest {
protected:
    // Products by letter: A=1 ... F=6; `extra` per letter adds ping keys.
    static RQVehicleViewGroup::VehicleViews products(const std::vector<std::pair<char, std::string>>& specs)
    {
        // The letter gives both the number and the name, so 'C' becomes product 3 named "C". That
        // is why "parentId": 1 in the cases below points at A.
        RQVehicleViewGroup::VehicleViews views;
        for (const auto& [letter, extra] : specs)
            views.push_back(product(letter - 'A' + 1, std::string(1, letter), extra));
        return views;
    }

    // The groups as "name:[members]" with members by name, e.g. "A:[A,B]".
    static std::vector<std::string> describe(const RQVehicleViewGroup::Groups& groups)
    {
        std::vector<std::string> lines;
        for (const auto& group : groups) {
            std::string line = group->name().value_or("-") + ":[";
            // A comma follows each member except the last. A missing name shows as "?" here and as
            // "-" for the group, so it appears in the comparison instead of throwing.
            for (const auto& view : group->vehicleViews())
                line += view->shortDescription().value_or("?") + (view == group->vehicleViews().back() ? "" : ",");
            lines.push_back(line + "]");
        }
        return lines;
    }
};

TEST_F(RQVehicleViewGroupTest, EachSchemeStacksTheOrderedProductsIntoStops)
{
    struct Case {
        const char* what;
        std::vector<std::pair<char, std::string>> products;
        int scheme;
        std::vector<std::string> groups;
    };
    // Scheme 0 gives each product its own stop, 1 stacks by parentId and 2 by groupId. Under
    // scheme 1 the stop stands where the first of its members was met, but the parent leads it: B,
    // C, A gives A:[A,B] before C:[C], because B came first. Under scheme 2 the first display name
    // found wins even if a later member carries it, hence G:[A,B].
    const Case cases[] = {
        { "no stacking", { { 'A', "" }, { 'B', R"("parentId": 1)" }, { 'C', "" } }, 0, { "A:[A]", "B:[B]", "C:[C]" } },
        { "children after their parent", { { 'A', "" }, { 'B', R"("parentId": 1)" }, { 'C', "" }, { 'D', R"("parentId": 3)" } },
            1, { "A:[A,B]", "C:[C,D]" } },
        { "a parent after its child", { { 'C', "" }, { 'B', R"("parentId": 1)" }, { 'A', "" } }, 1, { "C:[C]", "A:[A,B]" } },
        { "a parent first met through its child", { { 'B', R"("parentId": 1)" }, { 'C', "" }, { 'A', "" } }, 1,
            { "A:[A,B]", "C:[C]" } },
        { "a child whose parent is missing is left out", { { 'A', "" }, { 'B', R"("parentId": 9)" } }, 1, { "A:[A]" } },
        { "by group id, named after the first display name",
            { { 'A', R"("groupId": "g")" }, { 'B', R"("groupId": "g", "groupDisplayName": "G")" }, { 'C', "" } }, 2,
            { "G:[A,B]", "C:[C]" } },
        { "a group without display names takes its first product's name", { { 'A', R"("groupId": 5)" }, { 'B', R"("groupId": 5)" } },
            2, { "A:[A,B]" } },
        { "an unknown scheme", { { 'A', "" } }, 3, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe(RQVehicleViewGroup::groupsFromOrderedVehicleViews(products(c.products), c.scheme)), c.groups);
    }
}

TEST_F(RQVehicleViewGroupTest, AStopIsIdentifiedByItsHeadProductOrItsGroup)
{
    auto views = products({ { 'A', "" }, { 'B', R"("parentId": 1)" }, { 'C', R"("groupId": "family")" } });
    EXPECT_EQ(RQVehicleViewGroup::groupsFromOrderedVehicleViews(views, 1).front()->identifier(), "1");
    auto byGroup = RQVehicleViewGroup::groupsFromOrderedVehicleViews(views, 2);
    // Scheme 2 ignores B's parentId, so A, B and C stay three stops. The assertion stops the test
    // before the indexing below could run past the end.
    ASSERT_EQ(byGroup.size(), 3u);
    EXPECT_EQ(byGroup[2]->identifier(), "family");
    // An ungrouped product keeps the same stop identifier from one ping to the next (its own id),
    // so the stop, its selection and its accessibility identifier stay put.
    EXPECT_EQ(byGroup[0]->identifier(), "1");
    EXPECT_EQ(RQVehicleViewGroup::groupsFromOrderedVehicleViews(views, 2)[0]->identifier(), byGroup[0]->identifier());
}

TEST_F(RQVehicleViewGroupTest, SliderStylesMapToSchemes)
{
    // Styles 1 and 2 share scheme 1. An unknown style gives no value rather than 0, since 0 is
    // itself a valid scheme.
    const std::pair<std::int64_t, std::optional<int>> cases[] = { { 0, 0 }, { 1, 1 }, { 2, 1 }, { 3, 2 }, { 4, std::nullopt },
        { -1, std::nullopt } };
    for (const auto& [style, scheme] : cases) {
        SCOPED_TRACE(style);
        EXPECT_EQ(RQVehicleViewGroup::schemeForSliderStyle(style), scheme);
    }
}

TEST_F(RQVehicleViewGroupTest, AStopSurgesOnlyWhenEveryProductSurges)
{
    const std::string surging = R"("surge": {"multiplier": 1.8})";
    auto mixed = RQVehicleViewGroup::groupWithVehicleViews(products({ { 'A', surging }, { 'B', "" } }), "1", "A");
    auto all = RQVehicleViewGroup::groupWithVehicleViews(products({ { 'A', surging }, { 'B', surging } }), "1", "A");
    auto empty = RQVehicleViewGroup::groupWithVehicleViews({}, "0", std::nullopt);
    EXPECT_FALSE(mixed->isSurging());
    EXPECT_TRUE(all->isSurging());
    // With no products there is none that fails to surge, so an empty stop counts as surging.
    EXPECT_TRUE(empty->isSurging());
}

TEST_F(RQVehicleViewGroupTest, AStopIsAvailableWhenOneOfItsProductsHasMovingVehiclesNear)
{
    auto group = RQVehicleViewGroup::groupWithVehicleViews(products({ { 'A', "" }, { 'B', "" } }), "1", "A");
    EXPECT_FALSE(group->isAvailable());

    setNearbyVehicles({ "2", "7" });
    // None of these entries makes the group available: 2 has an empty path list, 1 has only an
    // ETA, and 7 has a path but is not a member.
    platform::Json noPaths = platform::Json::parse(R"({"2": {"vehiclePaths": {"car": []}}, "1": {"minEta": 2}, "7": {"vehiclePaths": {"c": [{"latitude": 1, "longitude": 2, "epoch": 1}]}}})");
    rider::RQNearbyVehicleViews::sharedInstance()->updateWithPingResponse(&noPaths);
    group->updateNearbyVehicleViews(rider::RQNearbyVehicleViews::sharedInstance()->nearbyVehicleViewIds());
    EXPECT_FALSE(group->isAvailable()) << "an entry without a vehicle path does not count";

    setNearbyVehicles({ "2" });
    // The group is handed the current ids again after the shared instance changed, and its
    // availability is checked after that.
    group->updateNearbyVehicleViews(rider::RQNearbyVehicleViews::sharedInstance()->nearbyVehicleViewIds());
    EXPECT_TRUE(group->isAvailable());
    EXPECT_TRUE(group->isVehicleViewAvailable(platform::Json(2)));
    // Availability accepts the id as a number or as text, unlike vehicleViewWithId, which tells 2
    // from "2".
    EXPECT_TRUE(group->isVehicleViewAvailable(platform::Json("2")));
    EXPECT_FALSE(group->isVehicleViewAvailable(platform::Json(1)));
}

TEST_F(RQVehicleViewGroupTest, FindsAMemberByItsIdentifierAsSent)
{
    auto group = RQVehicleViewGroup::groupWithVehicleViews(products({ { 'A', "" }, { 'B', "" } }), "1", "A");
    // Asserted rather than expected, because the next line dereferences the result.
    ASSERT_TRUE(group->vehicleViewWithId(platform::Json(2)));
    EXPECT_EQ(group->vehicleViewWithId(platform::Json(2))->shortDescription(), "B");
    EXPECT_FALSE(group->vehicleViewWithId(platform::Json("2"))) << "a number does not match its text";
    EXPECT_FALSE(group->vehicleViewWithId(platform::Json(3)));
}

TEST_F(RQVehicleViewGroupTest, SpeaksProductNamesThatWouldBeReadBadly)
{
    EXPECT_EQ(RQVehicleViewGroup::groupWithVehicleViews({}, "1", "TAVOX")->voiceOverDescription(), "Tavo Ex");
    EXPECT_EQ(RQVehicleViewGroup::groupWithVehicleViews({}, "1", "Black")->voiceOverDescription(), "Black");
    // Only the tail of the description, the identifier followed by the name, is pinned down;
    // whatever precedes it may vary.
    EXPECT_NE(RQVehicleViewGroup::groupWithVehicleViews({}, "7", "Black")->description().find("; 7: Black>"), std::string::npos);
}

} // namespace
} // namespace tavo::test
