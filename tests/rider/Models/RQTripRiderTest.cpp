/*
 * Feeds literal JSON answers to the rider's trip through updateWithPingResponse and reads the
 * outcome back through its getters, its type reports and its change notifications. The shared trip
 * carries state from one answer to the next, so several tests are sequences in which order
 * matters. An empty object is still a trip and yields fallbacks, while a null answer means no trip
 * and clears what was parsed. Legs refer to entities and locations by key, and the account user's
 * uuid decides which legs are the rider's own.
 */
#include "rider/Models/RQTripRider.h"

#include "ModelTestSupport.h"
#include "platform/foundation/Json.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Models/RQDisplayEntity.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQVehicle.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Trip/RQFeedbackType.h"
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

// Turns the zero-tolerance switch on for the one test that installs it as the overrides.
class FakeZeroToleranceOverrides final : public RQModelDeveloperOverrides {
public:
    bool fakeIsZeroToleranceRide() const override { return true; }
};

// A pooled trip of the account user "me" and another rider "other": pick "me" up (leg 0), pick
// "other" up (1), drop "other" off (2), drop "me" off (3).
constexpr const char* kPoolTrip = R"({
    "id": "t1",
    "entities": {"e-me": {"uuid": "me", "title": "Me"}, "e-other": {"uuid": "other", "title": "Other"}},
    "locations": {"a": {"latitude": 52.50, "longitude": 13.40}, "b": {"latitude": 52.51, "longitude": 13.41},
                  "c": {"latitude": 52.52, "longitude": 13.42}, "d": {"latitude": 52.53, "longitude": 13.43}},
    "legs": [
        {"locationEndRef": "a", "actions": [{"type": "Pickup", "entityRef": "e-me"}]},
        {"locationStartRef": "a", "locationEndRef": "b", "actions": [{"type": "Pickup", "entityRef": "e-other"}]},
        {"locationStartRef": "b", "locationEndRef": "c", "actions": [{"type": "Dropoff", "entityRef": "e-other"}]},
        {"locationStartRef": "c", "locationEndRef": "d", "actions": [{"type": "Dropoff", "entityRef": "e-me"}]}
    ]
})";

class RQTripRiderTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The hooks go in before the trip is fetched, because the tests expect
        // RQTrip::sharedInstance() and RQTripRider::sharedInstance() to give the same object.
        RQInstallRiderApplicationHooks();
        // Type reports land in the member, which keeps growing until a test clears it; a count
        // therefore covers the parses since the last clear.
        recordTypeValidationReports(reports);
        trip = RQTripRider::sharedInstance();
    }

    // Parses into the shared trip unless a target is given. The JSON is a local that dies on
    // return, so the trip has to have taken over what it needs by then.
    void parse(const char* text, const std::shared_ptr<RQTripRider>& target = nullptr)
    {
        const auto json = Json::parse(text);
        (target ? target : trip)->updateWithPingResponse(&json);
    }
    // `text` with `key` set to `value` (JSON text).
    void parseWith(const char* text, const char* key, const char* value)
    {
        auto json = Json::parse(text);
        // Adds the key when the text lacks it and replaces its value otherwise, so "{}" serves as
        // the base for testing one key alone.
        json[key] = Json::parse(value);
        trip->updateWithPingResponse(&json);
    }

    std::shared_ptr<RQTripRider> trip;
    std::vector<std::string> reports;
};

TEST_F(RQTripRiderTest, TheRidersHooksMakeItTheSharedTrip)
{
    EXPECT_EQ(RQTrip::sharedInstance(), trip);
    EXPECT_EQ(RQTripRider::sharedInstance(), trip);
}

TEST_F(RQTripRiderTest, ReadsTheTripsKeys)
{
    parse(R"({"id": "t1", "eta": 4, "etaString": "4 min", "fareString": "$12", "fareBilledToCardString": "Visa 1234",
        "fareSummaryPromoTagline": "10% off", "cancelDialog": "Cancel?", "etaToDestination": 600,
        "routeToDestination": "via A100", "dropoffEpoch": 1445444940000, "isZeroTolerance": true,
        "vehicleViewId": 8, "shareUrl": "https://share.example/t1", "canShareETA": false, "canSplitFare": 0,
        "currentLegStatus": "EnRoute", "pickupLocation": {"latitude": 52.5, "longitude": 13.4},
        "destination": {"latitude": 52.6, "longitude": 13.5}, "dropoffLocation": {"latitude": 52.7, "longitude": 13.6},
        "useCredits": true, "extraPaymentData": {"paymentProfileId": "p1"}, "unrelated": 1})");
    EXPECT_EQ(trip->tripId(), "t1");
    EXPECT_EQ(trip->ETA(), Json(4));
    EXPECT_EQ(trip->ETAString(), "4 min");
    EXPECT_EQ(trip->fareString(), "$12");
    EXPECT_EQ(trip->fareBilledToCardString(), "Visa 1234");
    EXPECT_EQ(trip->fareSummaryPromoTagline(), "10% off");
    EXPECT_EQ(trip->cancelDialog(), "Cancel?");
    EXPECT_EQ(trip->ETAToDestination(), Json(600));
    // 600 seconds become 10 minutes; the unit comes from the localization, so the check does not
    // depend on one language.
    EXPECT_EQ(trip->ETAToDestinationString(), "10 " + RQSharedLocalizationRider()->localizationForStringKey("min"));
    EXPECT_EQ(trip->routeToDestination(), "via A100");
    // Milliseconds since 1970.
    EXPECT_EQ(trip->date(), RQTrip::Date(std::chrono::seconds(1445444940)));
    EXPECT_TRUE(trip->isZeroTolerance());
    EXPECT_EQ(trip->vehicleViewId(), Json(8));
    EXPECT_EQ(trip->shareURLString(), "https://share.example/t1");
    EXPECT_FALSE(trip->canShareETA());
    EXPECT_FALSE(trip->canSplitFare());
    EXPECT_EQ(trip->currentLegStatus(), kRQLegStatusEnRoute);
    ASSERT_TRUE(trip->pickupLocation() && trip->destinationLocation() && trip->dropoffLocation());
    EXPECT_EQ(trip->pickupLocation()->latitude(), 52.5);
    EXPECT_EQ(trip->destinationLocation()->latitude(), 52.6);
    EXPECT_EQ(trip->dropoffLocation()->latitude(), 52.7);
    // The payment choice: the profile is the rider's by its uuid, none while no rider has it.
    ASSERT_TRUE(trip->paymentInfo());
    EXPECT_EQ(trip->paymentInfo()->useCredits(), true);
    EXPECT_EQ(trip->paymentInfo()->paymentProfile(), nullptr);
    // Neither the key the trip does not know nor the number 0 given for canSplitFare is reported.
    EXPECT_TRUE(reports.empty());
}

TEST_F(RQTripRiderTest, MissingNullAndMistypedKeysGiveTheirFallbacks)
{
    struct Case {
        const char* json;
        std::size_t reports;
    };
    // Absent and null values are silent, mistyped ones are reported, and the three cases must end
    // in the same fallbacks. The expected count is not one per key: the last case mistypes fifteen
    // keys and expects fourteen reports.
    const Case cases[] = {
        { R"({})", 0 },
        { R"({"id": null, "eta": null, "fareString": null, "canShareETA": null, "extraStates": null, "legs": null})", 0 },
        { R"({"id": 7, "eta": "4", "fareString": 12, "cancelDialog": [], "canShareETA": "no", "canSplitFare": {},
              "etaToDestination": "600", "dropoffEpoch": "1445444940000", "currentLegStatus": 1,
              "shareUrl": 3, "vehicleViewId": "8", "entities": [], "locations": 1, "legs": {}, "extraStates": []})",
            14 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        reports.clear();
        parse(c.json);
        // The fallbacks differ by property: the id, the fare and the cancel text become empty
        // text, while the tagline, the share URL and the vehicle view id become none. A check for
        // none alone would miss the empty ones.
        EXPECT_EQ(trip->tripId(), "");
        EXPECT_EQ(trip->ETA(), Json(""));
        EXPECT_EQ(trip->fareString(), "");
        EXPECT_EQ(trip->cancelDialog(), "");
        EXPECT_EQ(trip->fareSummaryPromoTagline(), std::nullopt);
        EXPECT_EQ(trip->ETAToDestination(), Json(""));
        EXPECT_EQ(trip->ETAToDestinationString(), std::nullopt);
        EXPECT_EQ(trip->date(), RQTrip::Date {});
        EXPECT_EQ(trip->currentLegStatus(), kRQLegStatusNone);
        EXPECT_EQ(trip->shareURLString(), std::nullopt);
        EXPECT_EQ(trip->vehicleViewId(), std::nullopt);
        // The permissions default to allowed while there is a trip.
        EXPECT_TRUE(trip->canShareETA());
        EXPECT_TRUE(trip->canSplitFare());
        EXPECT_EQ(trip->legs(), std::nullopt);
        EXPECT_EQ(trip->entities(), std::nullopt);
        EXPECT_EQ(trip->ridePoolMatchState(), kRQRidePoolMatchStateNone);
        // A trip without payment keys still gets a payment object with nothing chosen in it; a
        // null one belongs to an answer without a trip.
        ASSERT_TRUE(trip->paymentInfo());
        EXPECT_EQ(trip->paymentInfo()->useCredits(), std::nullopt);
        EXPECT_EQ(trip->paymentInfo()->paymentProfile(), nullptr);
        EXPECT_EQ(reports.size(), c.reports);
    }
}

TEST_F(RQTripRiderTest, NoTripClearsWhatTheTripParses)
{
    // Two answers with the same id fill the trip first, so that the null answer has something to
    // clear.
    parse(kPoolTrip);
    parseWith(R"({"fareString": "$3", "pickupLocation": {"latitude": 1, "longitude": 2}})", "id", R"("t1")");
    trip->updateWithPingResponse(nullptr);
    // After a null answer the id is empty text, but the fare and the cancel text are none, not the
    // empty text that an answer of "{}" gives. The permissions likewise turn from allowed to
    // refused.
    EXPECT_EQ(trip->tripId(), "");
    EXPECT_EQ(trip->fareString(), std::nullopt);
    EXPECT_EQ(trip->cancelDialog(), std::nullopt);
    EXPECT_EQ(trip->legs(), std::nullopt);
    EXPECT_EQ(trip->locations(), std::nullopt);
    EXPECT_EQ(trip->pickupLocation(), nullptr);
    EXPECT_FALSE(trip->canShareETA());
    EXPECT_FALSE(trip->canSplitFare());
    EXPECT_EQ(trip->paymentInfo(), nullptr);
    EXPECT_EQ(trip->date(), RQTrip::Date {});
}

// A list survives an answer that lacks the key and one that mistypes it, the latter with a report.
// Sending an empty list is the way to drop the choices, and it leaves none rather than an empty
// list.
TEST_F(RQTripRiderTest, FeedbackChoicesStayUntilAnAnswerBringsAList)
{
    parse(R"({"id": "t1", "feedbackTypes": [{"id": 1, "description": "Route"}, {"id": 2, "description": "Driving"}]})");
    ASSERT_TRUE(trip->feedbackTypes());
    ASSERT_EQ(trip->feedbackTypes()->size(), 2u);
    EXPECT_EQ(trip->feedbackTypes()->back()->identifier(), 2);

    const auto kept = trip->feedbackTypes();
    parse(R"({"id": "t1"})");
    EXPECT_EQ(trip->feedbackTypes(), kept);
    parse(R"({"id": "t1", "feedbackTypes": "Route"})");
    EXPECT_EQ(trip->feedbackTypes(), kept);
    EXPECT_EQ(reports.size(), 1u);
    parse(R"({"id": "t1", "feedbackTypes": []})");
    EXPECT_EQ(trip->feedbackTypes(), std::nullopt);
}

TEST_F(RQTripRiderTest, TheDestinationETAIsAtLeastOneMinute)
{
    const std::string min = RQSharedLocalizationRider()->localizationForStringKey("min");
    // Seconds are turned into whole minutes, with one minute as the least shown: 1, 30 and 59 give
    // "1", 600 gives "10", and 3600 stays "60" since there is no step to hours. Zero, half a
    // second and negative values give no text instead of one minute.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        { "0", std::nullopt },
        { "0.5", std::nullopt },
        { "-60", std::nullopt },
        { "1", "1 " + min },
        { "30", "1 " + min },
        { "59", "1 " + min },
        { "600", "10 " + min },
        { "3600", "60 " + min },
        { "1e300", std::nullopt }, // No whole number of seconds.
    };
    for (const auto& [seconds, text] : cases) {
        SCOPED_TRACE(seconds);
        parseWith("{}", "etaToDestination", seconds);
        EXPECT_EQ(trip->ETAToDestinationString(), text);
    }
}

TEST_F(RQTripRiderTest, TheLegStatusIsEnRouteOrArrivedElseNone)
{
    // The match is exact to the letter case: "Arrived" gives 2 but "arrived" gives 0, the same as
    // an unknown word or null.
    const std::pair<const char*, std::uint32_t> cases[] = {
        { R"("EnRoute")", 1 }, { R"("Arrived")", 2 }, { R"("arrived")", 0 }, { R"("Waiting")", 0 }, { "null", 0 },
    };
    for (const auto& [status, number] : cases) {
        SCOPED_TRACE(status);
        parseWith("{}", "currentLegStatus", status);
        EXPECT_EQ(trip->currentLegStatus(), number);
    }
}

TEST_F(RQTripRiderTest, TheFirstPoolStateOfTheTableDecides)
{
    struct Case {
        const char* extraStates;
        std::uint32_t state;
        std::optional<std::string> promo;
    };
    // When several states are present, a fixed order picks one: FerrolaMatching before
    // FerrolaMatched before FerrolaNotMatched. In the first case FerrolaMatched is written first,
    // yet FerrolaMatching wins with state 1, and the promo "10" comes from the winner's own
    // dictionary. A state whose value is no dictionary still counts but brings no promo; an
    // unknown name gives 0.
    const Case cases[] = {
        { R"({"FerrolaMatched": {"promoString": "20"}, "FerrolaMatching": {"promoString": "10"}})", 1, "10" },
        { R"({"FerrolaNotMatched": {}, "FerrolaMatched": {"promoString": "20"}})", 2, "20" },
        { R"({"FerrolaNotMatched": {"promoString": "5"}})", 3, "5" },
        { R"({"FerrolaMatching": "20"})", 1, std::nullopt },
        { R"({"Other": {"promoString": "5"}})", 0, std::nullopt },
        { R"({})", 0, std::nullopt },
        { R"("FerrolaMatching")", 0, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extraStates);
        parseWith("{}", "extraStates", c.extraStates);
        EXPECT_EQ(trip->ridePoolMatchState(), c.state);
        EXPECT_EQ(trip->promoString(), c.promo);
    }
}

TEST_F(RQTripRiderTest, TheCurrentLegIsNamedByItsIndex)
{
    struct Case {
        const char* index;
        int current; // -1: none
        std::size_t remaining;
    };
    // With four legs the remaining ones are the current leg and those after it, 4 minus the index:
    // index 1 leaves 3, index 3 leaves 1. An index outside the list leaves none, whereas a null
    // index names no current leg yet leaves all four.
    const Case cases[] = {
        { "1", 1, 3 },
        { "0", 0, 4 },
        { "3", 3, 1 },
        { "4", -1, 0 },
        { "-1", -1, 0 },
        { "null", -1, 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        parseWith(kPoolTrip, "currentLegIndex", c.index);
        ASSERT_TRUE(trip->legs());
        ASSERT_EQ(trip->legs()->size(), 4u);
        // The marker -1 is tested before the cast, which would turn it into a huge index.
        EXPECT_EQ(trip->currentLeg(), c.current < 0 ? nullptr : (*trip->legs())[static_cast<std::size_t>(c.current)]);
        const auto remaining = trip->remainingLegs();
        ASSERT_EQ(remaining.size(), c.remaining);
        // Calling back() on an empty vector is undefined, and two of the cases leave no legs.
        if (!remaining.empty()) {
            EXPECT_EQ(remaining.back(), trip->legs()->back());
        }
    }
}

TEST_F(RQTripRiderTest, LegsResolveTheTripsEntitiesAndLocations)
{
    parse(kPoolTrip);
    ASSERT_TRUE(trip->entities() && trip->locations() && trip->legs());
    const auto& second = *(*trip->legs())[1];
    // These compare pointers, so a leg must share the trip's own objects rather than hold equal
    // copies. The refs are keys of the two dictionaries: "e-other" is the key, "other" the
    // entity's uuid.
    EXPECT_EQ(second.startLocation(), trip->locations()->at("a"));
    EXPECT_EQ(second.endLocation(), trip->locations()->at("b"));
    ASSERT_TRUE(second.action());
    EXPECT_EQ(second.action()->displayEntity(), trip->entities()->at("e-other"));
    EXPECT_TRUE(trip->isMultiLegTrip());

    // Values that are no dictionaries cannot be parsed; a leg keeps its place, so indexes hold.
    parse(R"({"entities": {"e1": {"uuid": "u1"}, "e2": 5}, "locations": {"l1": "here"},
        "legs": [3, {"actions": [{"type": "Pickup", "entityRef": "e1"}]}], "currentLegIndex": 1})");
    // The bad entry e2 is dropped and e1 stays, while locations, left with nothing usable, becomes
    // none instead of an empty dictionary.
    EXPECT_EQ(trip->entities()->size(), 1u);
    EXPECT_EQ(trip->locations(), std::nullopt);
    // The unparsable first leg still takes up index 0; if it were dropped, currentLegIndex 1 would
    // point past the end instead of at the pickup of e1.
    ASSERT_EQ(trip->legs()->size(), 2u);
    EXPECT_EQ(trip->currentLeg()->action()->displayEntity(), trip->entities()->at("e1"));
    EXPECT_FALSE(trip->isMultiLegTrip());
    // One report each for e2, l1 and the leg given as 3.
    EXPECT_EQ(reports.size(), 3u);
}

TEST_F(RQTripRiderTest, WhoIsInTheVehicleFollowsThePickupsAndDropoffsBeforeTheLeg)
{
    // The account user is matched by the entity's uuid, so this is "me" and not the dictionary key
    // "e-me".
    trip->setAccountUserUuid("me");
    struct Case {
        int current;
        bool me;
        bool other;
    };
    // Actions of earlier legs count, those of the current one do not. At leg 0 nobody is aboard
    // yet, as the pickup happens on that leg; at leg 2 the pickups of legs 0 and 1 have put both
    // aboard; at leg 3 the dropoff of leg 2 has taken the other rider out, while "me" is still
    // inside because that dropoff belongs to leg 3 itself.
    const Case cases[] = {
        { 0, false, false },
        { 1, true, false },
        { 2, true, true },
        { 3, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        parseWith(kPoolTrip, "currentLegIndex", std::to_string(c.current).c_str());
        EXPECT_EQ(trip->isAccountUserInVehicle(), c.me);
        EXPECT_EQ(trip->isOtherRiderInVehicle(), c.other);
    }
    // No leg, or a leg not of the trip (every leg counts as before it: everybody got off).
    parseWith(kPoolTrip, "currentLegIndex", "9");
    EXPECT_FALSE(trip->isAccountUserInVehicle());
    EXPECT_FALSE(trip->isOtherRiderInVehicle());
    RQLeg stranger;
    EXPECT_TRUE(trip->hasActionTypeOccuredBeforeLeg(kRQLegActionTypeDropoff, &stranger, "other"));
    EXPECT_FALSE(trip->isOtherRiderInVehicleForLeg(&stranger));
    // Without the account user's uuid nobody is the account user.
    trip->setAccountUserUuid(std::nullopt);
    parseWith(kPoolTrip, "currentLegIndex", "2");
    // Leg 2 gave true above for the same answer, so the false here is due to the cleared uuid
    // alone.
    EXPECT_FALSE(trip->isAccountUserInVehicle());
}

TEST_F(RQTripRiderTest, WithTripLegsThePlacesComeFromTheAccountUsersLegs)
{
    trip->setAccountUserUuid("me");
    auto json = Json::parse(kPoolTrip);
    // The stored places get latitudes 1, 2 and 3, far from those of the legs, so a result shows
    // which source it came from.
    json["pickupLocation"] = Json::parse(R"({"latitude": 1, "longitude": 1})");
    json["destination"] = Json::parse(R"({"latitude": 2, "longitude": 2})");
    json["dropoffLocation"] = Json::parse(R"({"latitude": 3, "longitude": 3})");
    trip->updateWithPingResponse(&json);
    EXPECT_EQ(trip->pickupLocation()->latitude(), 1);
    EXPECT_EQ(trip->destinationLocation()->latitude(), 2);
    EXPECT_EQ(trip->dropoffLocation()->latitude(), 3);

    // The switch takes effect without another parse: the getters choose between stored places and
    // legs when they are called. The pickup is then where the leg that picks "me" up ends, a;
    // destination and dropoff are both where the leg that drops "me" off ends, d.
    RQSharedAppConfigRider()->setUseTripLegs(true);
    EXPECT_EQ(trip->pickupLocation(), trip->locations()->at("a"));
    EXPECT_EQ(trip->destinationLocation(), trip->locations()->at("d"));
    EXPECT_EQ(trip->dropoffLocation(), trip->locations()->at("d"));

    // Legs without a dropoff of the account user: no destination, whatever the stored one.
    trip->setAccountUserUuid("other-account");
    EXPECT_EQ(trip->destinationLocation(), nullptr);
    EXPECT_EQ(trip->dropoffLocation(), nullptr);
    // The pickup falls back to the stored place here, unlike the destination and the dropoff,
    // which give null.
    EXPECT_EQ(trip->pickupLocation()->latitude(), 1);
}

TEST_F(RQTripRiderTest, TheZeroToleranceSwitchMakesEveryTripOne)
{
    auto previous = RQSetDeveloperOverridesProvider(
        [] { return std::make_shared<const FakeZeroToleranceOverrides>(); });
    parse(R"({"isZeroTolerance": false})");
    // The provider is put back before the check, so a true result means the switch was read during
    // the parse and kept, overriding the false in the answer.
    RQSetDeveloperOverridesProvider(previous);
    EXPECT_TRUE(trip->isZeroTolerance());
}

TEST_F(RQTripRiderTest, EveryParsePostsTheChangedKeysEvenWhenNothingChanged)
{
    NotificationLog log({ kTripPropChangedNotification });
    parse(R"({"id": "t1", "fareString": "$12"})");
    parse(R"({"id": "t1", "fareString": "$12"})");
    parse(R"({"id": "t1", "fareString": "$13", "currentLegStatus": "Arrived"})");
    trip->setAccountUserUuid("me"); // Outside a parse: never listed.
    // Three parses give three posts and the setter gives none. The first list also names keys its
    // answer lacks, such as ETA and cancelDialog, because their fallback of empty text differs
    // from the initial value.
    ASSERT_EQ(log.entries().size(), 3u);
    for (const auto& entry : log.entries()) {
        EXPECT_EQ(entry.sender, trip);
        ASSERT_TRUE(entry.userInfo.is_object());
        EXPECT_TRUE(entry.userInfo.contains(kTripPropChangedKey));
    }
    // The first parse of a new trip object: every key that left its initial value.
    EXPECT_EQ(log.entries()[0].keys,
        (std::vector<std::string> { "ETA", "ETAString", "ETAToDestination", "canShareETA", "canSplitFare",
            "cancelDialog", "date", "fareBilledToCardString", "fareString", "paymentInfo", "tripId" }));
    // The repeated answer still posts, with an empty list, so a listener has to accept one.
    EXPECT_TRUE(log.entries()[1].keys.empty());
    EXPECT_EQ(log.entries()[2].keys, (std::vector<std::string> { "currentLegStatus", "fareString" }));
}

TEST_F(RQTripRiderTest, InABulkUpdateTheTripPostsOnceAtTheEnd)
{
    NotificationLog log({ kTripPropChangedNotification });
    // Between begin and end the post is held back. The two calls must be paired, since the end is
    // what lets the post out.
    RQModel::beginBulkUpdates();
    parse(R"({"fareString": "$12"})");
    EXPECT_TRUE(log.entries().empty());
    RQModel::endBulkUpdates();
    ASSERT_EQ(log.entries().size(), 1u);
}

TEST_F(RQTripRiderTest, APendingRatingTripPostsWithItselfAsSender)
{
    NotificationLog log({ kTripPropChangedNotification });
    // A second trip object beside the shared one. Listeners can tell them apart by the sender, and
    // the shared trip, not parsed here, still has an id of none rather than the empty text a parse
    // without an id leaves.
    auto pending = std::make_shared<RQTripRider>();
    parse(R"({"id": "old"})", pending);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].sender, pending);
    EXPECT_EQ(trip->tripId(), std::nullopt);
}

// A trip's course, answer by answer: the driver, vehicle and product of one trip never show in
// the next, nor after the trip ended.
TEST_F(RQTripRiderTest, NoDriverVehicleOrProductOutlivesItsTrip)
{
    struct Step {
        const char* answer; // nullptr: no trip
        const char* driver; // the driver's name, nullptr: none
        const char* plate; // the vehicle's plate, nullptr: none
        const char* product; // the product's uuid, nullptr: none
    };
    // One trip object goes through the steps in order, so a step's expectation rests on those
    // before it. The id decides: the same id keeps what an answer leaves out, as B-1 stays through
    // an answer with the driver alone, while a changed or absent id drops it. From t2 to t3 Ben
    // and B-2 go and X comes; the last answer has no id, so X goes as well.
    const Step steps[] = {
        // Dispatching.
        { R"({"id": "t1", "vehicleView": {"uuid": "Pool"}})", nullptr, nullptr, "Pool" },
        // Accepted.
        { R"({"id": "t1", "driver": {"name": "Ana", "status": "Accepted"}, "vehicle": {"licensePlate": "B-1"},
              "vehicleView": {"uuid": "Pool"}})", "Ana", "B-1", "Pool" },
        // Arrived: an answer that leaves them out keeps them.
        { R"({"id": "t1", "driver": {"name": "Ana", "status": "Arrived"}})", "Ana", "B-1", "Pool" },
        // On trip.
        { R"({"id": "t1", "vehicle": {"licensePlate": "B-1"}})", "Ana", "B-1", "Pool" },
        // The trip ended.
        { nullptr, nullptr, nullptr, nullptr },
        // A new trip.
        { R"({"id": "t2"})", nullptr, nullptr, nullptr },
        { R"({"id": "t2", "driver": {"name": "Ben"}, "vehicle": {"licensePlate": "B-2"}})", "Ben", "B-2", nullptr },
        // Another trip without an answer without a trip in between.
        { R"({"id": "t3", "vehicleView": {"uuid": "X"}})", nullptr, nullptr, "X" },
        // A trip that does not say its id is not the one before.
        { R"({"driver": {"name": "Cem"}})", "Cem", nullptr, nullptr },
    };
    int index = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(index++);
        if (step.answer)
            parse(step.answer);
        else
            trip->updateWithPingResponse(nullptr);
        // No driver and a driver without a name both read as none here, and likewise for the plate
        // and the product's uuid.
        EXPECT_EQ(trip->driver() ? trip->driver()->name() : std::nullopt,
            step.driver ? std::optional<std::string>(step.driver) : std::nullopt);
        EXPECT_EQ(trip->vehicle() ? trip->vehicle()->licensePlate() : std::nullopt,
            step.plate ? std::optional<std::string>(step.plate) : std::nullopt);
        EXPECT_EQ(trip->vehicleView() ? trip->vehicleView()->uuid() : std::nullopt,
            step.product ? std::optional<std::string>(step.product) : std::nullopt);
    }
}

TEST_F(RQTripRiderTest, ClearForgetsTheTripAndItsRider)
{
    trip->setAccountUserUuid("me");
    // An empty list is not none, and the answer below leaves it alone, so clear() has a change to
    // make and to list.
    trip->setFeedbackTypes(RQTrip::FeedbackTypes {});
    // Empty dictionaries are enough to give the trip a vehicle and a product object, which clear()
    // must then take away.
    parse(R"({"id": "t1", "fareString": "$12", "driver": {"name": "Ana"}, "vehicle": {}, "vehicleView": {}})");
    // Created after the parse, so that the one post counted below is that of clear().
    NotificationLog log({ kTripPropChangedNotification });
    trip->clear();
    EXPECT_EQ(trip->driver(), nullptr);
    EXPECT_EQ(trip->vehicle(), nullptr);
    EXPECT_EQ(trip->vehicleView(), nullptr);
    EXPECT_EQ(trip->feedbackTypes(), std::nullopt);
    EXPECT_EQ(trip->accountUserUuid(), std::nullopt);
    EXPECT_EQ(trip->fareString(), std::nullopt);
    ASSERT_EQ(log.entries().size(), 1u);
    // Checks that these keys are among those listed; further keys in the list do not fail the
    // test.
    for (const char* key : { "driver", "vehicle", "vehicleView", "feedbackTypes", "accountUserUuid", "fareString" })
        EXPECT_NE(std::find(log.entries()[0].keys.begin(), log.entries()[0].keys.end(), key), log.entries()[0].keys.end())
            << key;
}

} // namespace
} // namespace tavo::test
