// The recorded ping answers of one ride (tests/fixtures/pings, written by generate.py there): each
// parses as JSON and carries what its rider status needs, and the ride holds together from one
// answer to the next. Only the data is checked here; the models read it in their own tests.

#include "platform/foundation/Json.h"
#include "support/PingAnswerModels.h"
#include "support/SourceDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;

// The status is matched exactly against the client's, each key in `present` must hold an object at
// the top level of the answer, and each key in `absent` must not be found there. A key in neither
// list goes unchecked by the row: "on-trip.json" may come with or without a "fareSplit".
struct RideAnswer {
    const char* file;
    const char* status;
    std::vector<const char*> present;
    std::vector<const char*> absent;
};

const std::vector<RideAnswer>& rideAnswers()
{
    static const std::vector<RideAnswer> answers {
        { "looking.json", "Looking", { "scheduledNotifications" }, { "trip", "fareSplit" } },
        { "dispatching.json", "Dispatching", { "trip" }, { "fareSplit" } },
        { "waiting-accepted.json", "WaitingForPickup", { "trip" }, { "fareSplit" } },
        { "waiting-arrived.json", "WaitingForPickup", { "trip" }, { "fareSplit" } },
        { "on-trip.json", "OnTrip", { "trip" }, {} },
        { "looking-rating.json", "Looking", { "scheduledNotifications" }, { "trip", "fareSplit" } },
        { "looking-fare-split-invitation.json", "Looking", { "fareSplit" }, { "trip" } },
    };
    return answers;
}

// A file that doesn't parse fails the test but doesn't stop it: the empty object returned lets the
// remaining checks run, each reporting the key it misses.
Json load(const std::string& file)
{
    auto parsed = platform::parseJson(readFixture(TAVO_FIXTURES_DIR, "pings/" + file));
    if (!parsed)
        ADD_FAILURE() << file << " is not JSON";
    return parsed ? parsed.value() : Json::object();
}

// Returns a reference into `object`, so the result lives only as long as its argument; callers
// that pass a temporary from load() copy the value within the same statement. A missing key fails
// the test and yields null, and looking into that null fails again instead of crashing, which is
// what makes nested calls possible.
const Json& at(const Json& object, const char* key)
{
    // Static, because a reference to it leaves the function.
    static const Json missing;
    const Json* value = object.is_object() ? platform::jsonFind(object, key) : nullptr;
    EXPECT_NE(value, nullptr) << "missing \"" << key << "\"";
    return value ? *value : missing;
}

TEST(PingRideFixturesTest, EachAnswerCarriesWhatItsStatusNeeds)
{
    const Json city = at(load("looking-berlin.json"), "city");
    Json riderUuid;
    for (const auto& expected : rideAnswers()) {
        SCOPED_TRACE(expected.file);
        const Json answer = load(expected.file);
        // The result is dropped on purpose: the expectation inside at() is the check.
        for (const char* key : { "messageType", "appConfig", "city", "nearbyVehicles", "client", "session" })
            at(answer, key);
        EXPECT_EQ(at(at(answer, "client"), "status"), std::string(expected.status));
        // The first answer sets the uuid that all later ones must repeat.
        if (riderUuid.is_null())
            riderUuid = at(at(answer, "client"), "uuid");
        EXPECT_EQ(at(at(answer, "client"), "uuid"), riderUuid);
        EXPECT_EQ(at(at(answer, "city"), "vehicleViews"), at(city, "vehicleViews"));
        for (const char* key : expected.present)
            EXPECT_TRUE(at(answer, key).is_object()) << key;
        for (const char* key : expected.absent)
            EXPECT_EQ(platform::jsonFind(answer, key), nullptr) << key;
        EXPECT_TRUE(at(at(answer, "city"), "messages").is_array());
    }
}

TEST(PingRideFixturesTest, TheTripGoesFromDispatchToPickupToRide)
{
    struct Step {
        // A null leg status or index still requires the key: at() fails when it isn't found, so
        // the dispatching trip must carry both as explicit nulls.
        const char* file;
        Json driverStatus; // null: no driver yet
        Json legStatus;
        Json legIndex;
    };
    const std::vector<Step> steps {
        { "dispatching.json", nullptr, nullptr, nullptr },
        { "waiting-accepted.json", "Accepted", "EnRoute", 0 },
        { "waiting-arrived.json", "Arrived", "Arrived", 0 },
        { "on-trip.json", "DrivingClient", "EnRoute", 1 },
    };
    Json tripId;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.file);
        const Json trip = at(load(step.file), "trip");
        if (tripId.is_null())
            tripId = at(trip, "id");
        EXPECT_EQ(at(trip, "id"), tripId);
        EXPECT_EQ(at(trip, "currentLegStatus"), step.legStatus);
        EXPECT_EQ(at(trip, "currentLegIndex"), step.legIndex);
        // Before a driver is assigned the "driver" key must not be found at all, and the vehicle
        // and leg checks below don't apply.
        if (step.driverStatus.is_null()) {
            EXPECT_EQ(platform::jsonFind(trip, "driver"), nullptr);
            continue;
        }
        EXPECT_EQ(at(at(trip, "driver"), "status"), step.driverStatus);
        EXPECT_FALSE(at(at(trip, "vehicle"), "vehiclePath").empty());
        // Two legs keep both indexes used in the steps, 0 and 1, within the list.
        EXPECT_EQ(at(trip, "legs").size(), 2U);
    }
}

TEST(PingRideFixturesTest, TheFinishedTripWaitsForItsRating)
{
    const Json onTrip = at(load("on-trip.json"), "trip");
    const Json pending = at(at(load("looking-rating.json"), "client"), "tripPendingRating");
    EXPECT_EQ(at(pending, "id"), at(onTrip, "id"));
    EXPECT_TRUE(at(pending, "dropoffEpoch").is_number());
    EXPECT_FALSE(at(pending, "feedbackTypes").empty());
    // Before the ride the key must be present and null; leaving it out would fail in at().
    EXPECT_TRUE(at(at(load("looking.json"), "client"), "tripPendingRating").is_null());
}

TEST(PingRideFixturesTest, TheInvitedRiderIsPendingOnAnotherRidersSplit)
{
    const Json answer = load("looking-fare-split-invitation.json");
    // A reference is enough here, since `answer` is a named local that outlives it.
    const Json& riderUuid = at(at(answer, "client"), "uuid");
    // Counted because the loop alone would pass on an empty list, or on one marking several
    // participants as self.
    int selves = 0;
    for (const Json& participant : at(at(answer, "fareSplit"), "clients")) {
        if (at(participant, "isSelf") == true) {
            ++selves;
            EXPECT_EQ(at(participant, "uuid"), riderUuid);
            EXPECT_EQ(at(participant, "status"), "Pending");
            EXPECT_EQ(at(participant, "isInitiator"), false);
        } else {
            // Everyone but the rider must be the initiator, so a second invited participant would
            // fail here.
            EXPECT_EQ(at(participant, "isInitiator"), true);
        }
    }
    EXPECT_EQ(selves, 1);
}

} // namespace
} // namespace tavo::test
