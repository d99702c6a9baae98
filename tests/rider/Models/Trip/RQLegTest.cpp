/*
 * Parses trip legs and their actions from JSON and checks their fields, the type validation
 * reports and the notifications they post. The maps of parties and places are filled first and
 * given to a leg at construction, so that references such as "l1" or "e2" in the JSON resolve to
 * objects already in them. The leg's action looks up its entity in the same map. An unknown
 * reference gives null without a report; a value of the wrong kind also gives null but is
 * reported.
 */
#include "rider/Models/Trip/RQLeg.h"
#include "rider/Models/Trip/RQLegAction.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/location/Location.h"
#include "rider/Models/RQDisplayEntity.h"
#include "rider/Models/RQLocation.h"
#include "support/PlatformTest.h"
#include "support/TypeValidationReports.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using namespace rider;

// The maps of a pooled trip: two parties and three places; type validation reports recorded.
class RQLegTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        recordTypeValidationReports(reports);
        for (const char* id : { "e1", "e2" }) {
            auto entity = std::make_shared<RQDisplayEntity>();
            entity->setUuid(std::string("uuid-") + id);
            entities[id] = entity;
        }
        for (const char* id : { "l1", "l2", "l3" }) {
            // Since C++17 the right side of an assignment is evaluated first, so the size is read
            // before the new key goes in: the latitudes are 52, 53 and 54.
            locations[id] = RQLocation::create({ 52.0 + static_cast<double>(locations.size()), 13.0 }, RQLocation::Text("ping"));
        }
    }

    // Parses a leg against the fixture's maps. The JSON is a local that is gone when this returns,
    // so the leg must not rely on the pointer it was given once the parse is over.
    std::shared_ptr<RQLeg> leg(const char* text)
    {
        auto leg = std::make_shared<RQLeg>(entities, locations);
        const auto json = Json::parse(text);
        leg->updateWithPingResponse(&json);
        return leg;
    }
    // Parses an action on its own, outside a leg. It needs the map of parties only, since an
    // action names no place.
    std::shared_ptr<RQLegAction> action(const char* text)
    {
        auto action = std::make_shared<RQLegAction>(entities);
        const auto json = Json::parse(text);
        action->updateWithPingResponse(&json);
        return action;
    }

    RQDisplayEntityMap entities;
    RQLocationMap locations;
    std::vector<std::string> reports;
};

TEST_F(RQLegTest, ALegResolvesItsReferencesInTheTripsMaps)
{
    auto parsed = leg(R"({"encodedPolyline": "_p~iF~ps|U", "locationStartRef": "l1", "locationEndRef": "l3",
        "actions": [{"type": "Dropoff", "entityRef": "e2"}]})");
    EXPECT_EQ(parsed->encodedPolyline(), "_p~iF~ps|U");
    // Here and below shared pointers are compared, so the leg must refer to the very object in the
    // map; an equal copy would fail.
    EXPECT_EQ(parsed->startLocation(), locations["l1"]);
    EXPECT_EQ(parsed->endLocation(), locations["l3"]);
    ASSERT_TRUE(parsed->action());
    EXPECT_EQ(parsed->action()->type(), kRQLegActionTypeDropoff);
    EXPECT_EQ(parsed->action()->displayEntity(), entities["e2"]);
    EXPECT_EQ(parsed->entities(), entities);
    EXPECT_EQ(parsed->locations(), locations);
    EXPECT_TRUE(reports.empty());
}

TEST_F(RQLegTest, ALegWithNullMissingOrUnknownFieldsStillParses)
{
    struct Case {
        const char* json;
        bool start;
        bool end;
        bool action;
        std::size_t reports;
    };
    // Null fields and the unknown place "nowhere" add no report, while the number 2 as a reference
    // adds one. A list under "actions" yields an action even if its first element is null or a
    // string, and the valid "Pickup" in the last row does not take the place of the bad element
    // before it. An object instead of a list yields no action.
    const Case cases[] = {
        { R"({})", false, false, false, 0 },
        { R"({"encodedPolyline": null, "locationStartRef": null, "locationEndRef": null, "actions": null})",
            false, false, false, 0 },
        { R"({"locationStartRef": "nowhere", "locationEndRef": "l2", "actions": []})", false, true, false, 0 },
        { R"({"locationStartRef": "l1", "locationEndRef": 2})", true, false, false, 1 },
        { R"({"actions": {"type": "Pickup"}, "encodedPolyline": 5})", false, false, false, 2 },
        { R"({"actions": [null], "unknownKey": [1, 2]})", false, false, true, 0 },
        { R"({"actions": ["Pickup", {"type": "Pickup"}]})", false, false, true, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        reports.clear();
        auto parsed = leg(c.json);
        EXPECT_EQ(parsed->startLocation() != nullptr, c.start);
        EXPECT_EQ(parsed->endLocation() != nullptr, c.end);
        // Must stop on a mismatch in either direction, as the block below relies on the pointer
        // agreeing with the row.
        ASSERT_EQ(parsed->action() != nullptr, c.action);
        if (parsed->action()) {
            // A first element that cannot be read is still the leg's action, of no type.
            EXPECT_EQ(parsed->action()->type(), kRQLegActionTypeNone);
            EXPECT_EQ(parsed->action()->displayEntity(), nullptr);
        }
        EXPECT_EQ(reports.size(), c.reports);
    }
}

TEST_F(RQLegTest, TheFirstOfSeveralActionsIsTheLegsAction)
{
    auto parsed = leg(R"({"actions": [{"type": "Pickup", "entityRef": "e1"}, {"type": "Dropoff", "entityRef": "e2"}]})");
    ASSERT_TRUE(parsed->action());
    EXPECT_EQ(parsed->action()->type(), kRQLegActionTypePickup);
    EXPECT_EQ(parsed->action()->displayEntity(), entities["e1"]);
}

TEST_F(RQLegTest, AnActionTypeIsPickupOrDropoffElseNone)
{
    struct Case {
        const char* json;
        std::uint64_t type;
        const char* entity; // nullptr: nobody
        std::size_t reports;
    };
    // Type names are matched with their case, so "pickup" reads as 0. The entity is resolved
    // independently of the type: "Transfer" is unknown, yet its "e1" is still found. The last row
    // has two values of the wrong kind and so two reports.
    const Case cases[] = {
        { R"({"type": "Pickup", "entityRef": "e1"})", 1, "e1", 0 },
        { R"({"type": "Dropoff", "entityRef": "e2"})", 2, "e2", 0 },
        { R"({"type": "Pickup", "entityRef": "e9"})", 1, nullptr, 0 },
        { R"({"type": "pickup"})", 0, nullptr, 0 },
        { R"({"type": "Transfer", "entityRef": "e1"})", 0, "e1", 0 },
        { R"({"type": null, "entityRef": null})", 0, nullptr, 0 },
        { R"({})", 0, nullptr, 0 },
        { R"({"type": 1, "entityRef": ["e1"]})", 0, nullptr, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        reports.clear();
        auto parsed = action(c.json);
        EXPECT_EQ(parsed->type(), c.type);
        // The map is consulted only when the row names somebody, because a string key cannot be
        // made from a null pointer.
        EXPECT_EQ(parsed->displayEntity(), c.entity ? entities[c.entity] : nullptr);
        EXPECT_EQ(reports.size(), c.reports);
    }
}

TEST_F(RQLegTest, AnActionWithoutAnEntityMapNamesNobody)
{
    // Built without a map, so the reference has nothing to resolve against; the type must still be
    // read.
    auto orphan = std::make_shared<RQLegAction>();
    const auto json = Json::parse(R"({"type": "Pickup", "entityRef": "e1"})");
    orphan->updateWithPingResponse(&json);
    EXPECT_EQ(orphan->type(), kRQLegActionTypePickup);
    EXPECT_EQ(orphan->displayEntity(), nullptr);
}

TEST_F(RQLegTest, LegsAndActionsPostAfterEveryParse)
{
    // The callbacks write into this list by reference. It is declared before the tokens and so is
    // destroyed after them.
    std::vector<std::pair<std::string, std::shared_ptr<platform::Object>>> heard;
    auto& center = platform::NotificationCenter::defaultCenter();
    std::vector<platform::ObserverToken> tokens;
    for (const char* name : { kLegPropChangedNotification, kLegActionPropChangedNotification }) {
        tokens.push_back(center.addObserver(name, nullptr, [&heard](const platform::Notification& n) {
            // ASSERT_TRUE returns from the lambda only, not from the test; a notification without
            // an object as user info is then missing from the list, and the count below fails too.
            ASSERT_TRUE(n.userInfo().is_object());
            EXPECT_TRUE(n.userInfo().contains(n.name() == kLegPropChangedNotification ? kLegPropChangedKey
                                                                                      : kLegActionPropChangedKey));
            heard.emplace_back(n.name(), n.sender());
        }));
    }
    auto parsed = leg(R"({"actions": [{"type": "Pickup"}, {}]})");
    // Two actions and one leg make three posts. The actions come first and the leg last, so a
    // listener that hears from the leg finds its actions already parsed. The second action posts
    // although it is an empty object and is not the one the leg exposes.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], std::make_pair(std::string(kLegActionPropChangedNotification),
                            std::shared_ptr<platform::Object>(parsed->action())));
    EXPECT_EQ(heard[1].first, kLegActionPropChangedNotification);
    EXPECT_EQ(heard[2], std::make_pair(std::string(kLegPropChangedNotification), std::shared_ptr<platform::Object>(parsed)));

    // A leg with nothing to change still posts.
    heard.clear();
    auto empty = std::make_shared<RQLeg>();
    // A null response is accepted: there is nothing to read, but listeners are told all the same.
    empty->updateWithPingResponse(nullptr);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, kLegPropChangedNotification);
}

} // namespace
} // namespace tavo::test
