/*
 * Checks the model that turns a pool trip into a match state, a line of text and a discount. The
 * tests give JSON to parse(), which updates the fixture's trip, and read the result from a model
 * made for that trip. Once made, a model follows later parses by itself and reports them through
 * its change handler. A test of changes therefore makes the model and sets the handler before the
 * next parse.
 */
#include "rider/Trip/RQTripStatusViewModel.h"

#include "PoolTripSupport.h"
#include "rider/UI/RQColor.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQTripStatusViewModel;

class RQTripStatusViewModelTest : public PoolTripTest {};

TEST_F(RQTripStatusViewModelTest, TurnsTheTripIntoAStateALineAndADiscount)
{
    // A missing line is nullopt, which is not the same as an empty text.
    struct Case {
        const char* what;
        std::string trip;
        std::uint32_t state;
        std::optional<std::string> line;
        std::uint32_t discount;
    };
    // The states are 0 for no pool, 1 while matching, 2 when sharing, 3 when nobody was found and
    // 4 when the partner has left. The last two share one text, so the state has to be checked as
    // well. The discount is the number the promo string starts with: "15%" gives 15, while "soon"
    // and "-4" give 0.
    const Case cases[] = {
        { "no pool", R"({})", 0, std::nullopt, 0 },
        { "matching", R"({"extraStates": {"FerrolaMatching": {"promoString": "20"}}})", 1, "MATCHING", 20 },
        { "nobody found", R"({"extraStates": {"FerrolaNotMatched": {"promoString": "15%"}}})", 3, "THE CAR IS ALL YOURS", 15 },
        { "matched, both aboard", poolTrip(2, "Matched", "30"), 2, "SHARING WITH OTHER", 30 },
        { "matched, partner dropped off", poolTrip(3, "Matched", "30"), 4, "THE CAR IS ALL YOURS", 30 },
        { "matched, before any pickup", poolTrip(0, "Matched", "30"), 2, "SHARING WITH OTHER", 30 },
        { "matched, only this rider named", R"({"extraStates": {"FerrolaMatched": {"promoString": "5"}},
              "entities": {"e-me": {"uuid": "me", "title": "Me"}, "e-blank": {"uuid": "", "title": "Nobody"}},
              "legs": [{"actions": [{"type": "Pickup", "entityRef": "e-me"}]},
                       {"actions": [{"type": "Pickup", "entityRef": "e-blank"}]}], "currentLegIndex": 0})",
            2, "SHARING WITH ANOTHER RIDER", 5 },
        { "a discount that is no number", R"({"extraStates": {"FerrolaMatching": {"promoString": "soon"}}})", 1, "MATCHING", 0 },
        { "a negative discount", R"({"extraStates": {"FerrolaMatching": {"promoString": "-4"}}})", 1, "MATCHING", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        parse(c.trip.c_str());
        auto model = RQTripStatusViewModel::create(trip);
        EXPECT_EQ(model->state(), c.state);
        // The line is an attributed string that may be absent; it is reduced to an optional plain
        // text so that one comparison covers both cases.
        EXPECT_EQ(model->statusString() ? std::optional(model->statusString()->string()) : std::nullopt, c.line);
        EXPECT_EQ(model->discountPercentage(), c.discount);
    }
}

TEST_F(RQTripStatusViewModelTest, ThePartnersNameStandsOutInThePoolingLine)
{
    parse(poolTrip(1, "Matched", "30").c_str());
    auto model = RQTripStatusViewModel::create(trip);
    ASSERT_TRUE(model->statusString());
    const auto& line = *model->statusString();
    // The colour changes where the name starts, so the position is searched for. "OTHER" has five
    // letters, which makes at + 4 its last one.
    const auto at = line.string().find("OTHER");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(line.attributesAt(0)->color, rider::RQColor::tavoBlack60());
    EXPECT_EQ(line.attributesAt(at)->color, rider::RQColor::tavoBlack80());
    EXPECT_EQ(line.attributesAt(at + 4)->color, rider::RQColor::tavoBlack80());
    // The plain lines are all in the one colour.
    parse(R"({"extraStates": {"FerrolaMatching": {}}})");
    // The line is fetched from the model again, since the parse has changed it; the reference
    // taken above belongs to the earlier line.
    EXPECT_EQ(model->statusString()->attributesAt(0)->color, rider::RQColor::tavoBlack80());
    EXPECT_EQ(model->discountHeader(), "SAVING");
    EXPECT_EQ(model->matchedMessage(), "MATCHED");
    EXPECT_EQ(model->discountPercentageSymbol(), "%");
}

TEST_F(RQTripStatusViewModelTest, FollowsTheTripsMatchStateAndCurrentLegAndReportsOneChange)
{
    parse(R"({"extraStates": {"FerrolaMatching": {"promoString": "20"}}})");
    auto model = RQTripStatusViewModel::create(trip);
    std::vector<RQTripStatusViewModel::Change> changes;
    std::vector<std::optional<std::string>> linesSeen;
    // The handler also reads the model while it is being called, to record what a listener would
    // find at that moment.
    model->setChangeHandler([&](const RQTripStatusViewModel::Change& change) {
        changes.push_back(change);
        linesSeen.push_back(model->statusString() ? std::optional(model->statusString()->string()) : std::nullopt);
    });

    parse(poolTrip(2, "Matched", "30").c_str());
    // State, line and discount differ together here, from 1, "MATCHING" and 20 to 2, "SHARING WITH
    // OTHER" and 30, yet they arrive as a single report.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].stateChanged && changes[0].statusStringChanged && changes[0].discountPercentageChanged);
    EXPECT_EQ(changes[0].oldState, 1u);
    EXPECT_EQ(linesSeen[0], "SHARING WITH OTHER"); // In place when the state is heard.

    // The current leg moves on: the partner has left.
    parse(poolTrip(3, "Matched", "30").c_str());
    // Moving from leg 2 to leg 3 is enough for a second report, though the match state in the JSON
    // is still "Matched".
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(model->state(), 4u);

    // Other keys alone do not make it read the trip again.
    trip->setPromoString("99");
    // The notification is posted by hand and names just the promo string among the changed keys,
    // not the match state or the current leg.
    platform::NotificationCenter::defaultCenter().post(platform::Notification(rider::kTripPropChangedNotification, trip,
        platform::Json { { rider::kTripPropChangedKey, { "promoString" } } }));
    // The discount is still the 30 of the last parse although the trip's promo string is now "99",
    // and no third report came.
    EXPECT_EQ(model->discountPercentage(), 30u);
    EXPECT_EQ(changes.size(), 2u);
}

} // namespace
} // namespace tavo::test
