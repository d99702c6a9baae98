// A rating the service does not take is kept and sent again until it does, also after the client
// restarts; the sandbox records each one it receives.

#include "RiderIntegrationFixture.h"

#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQTripRatingSender.h"
#include "sandbox/DispatchService.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <sstream>

namespace tavo::test {
namespace {

using rider::RQTripRating;
using rider::RQTripRatingSender;
using sandbox::RideState;

class TripRatingSenderTest : public RiderIntegrationFixture {
protected:
    // The ride is over and waits for its rating; the rating the rider gives it.
    RQTripRating rideToRating()
    {
        startPinging();
        EXPECT_TRUE(sandbox.advanceTo(kToken, RideState::Dispatching));
        EXPECT_TRUE(sandbox.advanceTo(kToken, RideState::Rating));
        nextPingProcessed();
        RQTripRating rating;
        const auto& pending = rider::RQSharedRider()->tripPendingRating();
        EXPECT_TRUE(pending);
        if (pending)
            rating.tripId = pending->tripId().value_or("");
        rating.rating = 2;
        rating.feedbackId = 1;
        rating.feedback = "Took a long way";
        return rating;
    }

    // Submits and waits until the answer (or failure) is in.
    void submitAndWait(const RQTripRating& rating)
    {
        bool done = false;
        RQTripRatingSender::sharedInstance()->submit(rating, [&](const rider::RQDispatchResponse&) { done = true; });
        ASSERT_TRUE(runUntil([&] { return done; }));
    }

    platform::Json ratings() { return sandbox.service().ratings(kToken); }
};

TEST_F(TripRatingSenderTest, ATakenRatingIsRecordedAndNotKept)
{
    const auto rating = rideToRating();
    submitAndWait(rating);
    EXPECT_TRUE(RQTripRatingSender::sharedInstance()->keptRatings().empty());
    EXPECT_FALSE(RQTripRatingSender::sharedInstance()->isKept(rating.tripId));
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(RQTripRatingSender::kKeptRatingsDefaultsKey));
    ASSERT_EQ(ratings().size(), 1u);
    const auto all = ratings();
    const auto& recorded = all[0];
    EXPECT_EQ(recorded["tripId"], rating.tripId);
    EXPECT_EQ(recorded["rating"], 2);
    EXPECT_EQ(recorded["favorite"], false);
    EXPECT_EQ(recorded["feedbackId"], 1);
    EXPECT_EQ(recorded["feedback"], "Took a long way");
    EXPECT_EQ(recorded["taken"], true);
    EXPECT_EQ(sandbox.rideState(kToken), RideState::Looking);
}

TEST_F(TripRatingSenderTest, ARefusedRatingIsKeptAndSentAgainAfterARestartUntilTaken)
{
    const auto rating = rideToRating();
    sandbox.service().refuseNextRatings(2);
    submitAndWait(rating);

    auto sender = RQTripRatingSender::sharedInstance();
    EXPECT_EQ(sender->keptRatings(), std::vector<RQTripRating> { rating });
    EXPECT_TRUE(sender->isKept(rating.tripId));
    EXPECT_EQ(sandbox.rideState(kToken), RideState::Rating);
    ASSERT_EQ(ratings().size(), 1u);
    EXPECT_EQ(ratings()[0]["taken"], false);
    EXPECT_NE(rider::RQLogs::shortLogs().find(
                  "RatingDriver for trip " + rating.tripId + " not taken (Your rating could not be saved."),
        std::string::npos)
        << "the failure is told";

    // Not again at once: the service just said no.
    sender->resendKept();
    runPending();
    EXPECT_EQ(receivedCount("RatingDriver"), 1u);
    // Later, it goes again; refused again, still kept.
    clock().advance(RQTripRatingSender::kResendDelay);
    sender->resendKept();
    const auto refusals = [] {
        std::istringstream lines(rider::RQLogs::shortLogs());
        int found = 0;
        for (std::string line; std::getline(lines, line);)
            found += line.find("not taken") != std::string::npos;
        return found;
    };
    ASSERT_TRUE(runUntil([&] { return refusals() == 2; }));
    EXPECT_EQ(ratings().size(), 2u);
    EXPECT_EQ(sender->keptRatings().size(), 1u);

    // The program ends and starts again: the rating is read back from the settings file.
    ASSERT_TRUE(platform::UserDefaults::standard().synchronize());
    platform::SharedInstances::destroy<platform::UserDefaults>();
    RQTripRatingSender::destroySharedInstance();
    sender = RQTripRatingSender::sharedInstance();
    EXPECT_EQ(sender->keptRatings(), std::vector<RQTripRating> { rating });

    sender->resendKept();
    ASSERT_TRUE(runUntil([&] { return sender->keptRatings().empty() && !sender->isKept(rating.tripId); }));
    ASSERT_EQ(ratings().size(), 3u);
    EXPECT_EQ(ratings()[2]["taken"], true);
    for (const char* key : { "tripId", "rating", "favorite", "feedbackId", "feedback" })
        EXPECT_EQ(ratings()[2][key], ratings()[0][key]) << key;
    EXPECT_EQ(sandbox.rideState(kToken), RideState::Looking);
}

// A rating the service refuses every time is not sent for ever: after its last refusal it is given
// up, and the trip, still waiting for its rating, is no longer taken for rated, so its receipt
// comes back for the rider. The count outlives a restart.
TEST_F(TripRatingSenderTest, ARatingRefusedAgainAndAgainIsGivenUpSoThatItsReceiptReturns)
{
    const auto rating = rideToRating();
    sandbox.service().refuseNextRatings(100);
    submitAndWait(rating);
    auto sender = RQTripRatingSender::sharedInstance();
    const auto sentCount = [&] { return receivedCount("RatingDriver"); };
    const auto refusals = [] {
        std::istringstream lines(rider::RQLogs::shortLogs());
        std::size_t found = 0;
        for (std::string line; std::getline(lines, line);)
            found += line.find("not taken") != std::string::npos;
        return found;
    };
    for (std::size_t sent = 2; sent <= RQTripRatingSender::kMaximumRefusals; ++sent) {
        SCOPED_TRACE(sent);
        ASSERT_TRUE(sender->isKept(rating.tripId));
        if (sent == RQTripRatingSender::kMaximumRefusals) {
            // The program ends and starts again between two refusals.
            ASSERT_TRUE(platform::UserDefaults::standard().synchronize());
            platform::SharedInstances::destroy<platform::UserDefaults>();
            RQTripRatingSender::destroySharedInstance();
            sender = RQTripRatingSender::sharedInstance();
        }
        clock().advance(RQTripRatingSender::kResendDelay);
        sender->resendKept();
        ASSERT_TRUE(runUntil([&] { return refusals() == sent; }));
        EXPECT_EQ(sentCount(), sent);
    }
    ASSERT_TRUE(runUntil([&] { return !sender->isKept(rating.tripId); }));
    EXPECT_TRUE(sender->keptRatings().empty());
    EXPECT_NE(rider::RQLogs::shortLogs().find("refused 3 times, given up: the trip's receipt is shown again"), std::string::npos);

    // Nothing more goes out, and the trip still waits for a rating the rider can give again.
    clock().advance(RQTripRatingSender::kResendDelay);
    sender->resendKept();
    ASSERT_TRUE(waitForPingTimer());
    nextPingProcessed();
    EXPECT_EQ(sentCount(), RQTripRatingSender::kMaximumRefusals);
    EXPECT_EQ(sandbox.rideState(kToken), RideState::Rating);
    ASSERT_TRUE(rider::RQSharedRider()->tripPendingRating());
    EXPECT_EQ(rider::RQSharedRider()->tripPendingRating()->tripId(), rating.tripId);
}

TEST_F(TripRatingSenderTest, AKeptRatingWaitsForTheRiderWhoGaveIt)
{
    const auto rating = rideToRating();
    sandbox.service().refuseNextRatings(1);
    submitAndWait(rating);
    clock().advance(RQTripRatingSender::kResendDelay);

    rider::RQSharedRider()->setUuid("someone-else");
    RQTripRatingSender::sharedInstance()->resendKept();
    runPending();
    EXPECT_EQ(receivedCount("RatingDriver"), 1u);
    EXPECT_TRUE(RQTripRatingSender::sharedInstance()->isKept(rating.tripId));
}

// What the settings file holds is read back entry by entry: one that names no trip or no whole
// rating is passed over, the others keep what they carried.
TEST(TripRatingSenderKeptRatings, AreReadBackEntryByEntry)
{
    const auto kept = platform::Json::parse(R"([
        {"tripId": "trip-1", "rating": 2, "favorite": true, "feedbackId": 1, "feedback": "Late",
         "pickupLocation": {"latitude": 37.5}, "riderUuid": "rider-1"},
        {"tripId": 7, "rating": 5}, {"rating": 4}, "trip-3", {"tripId": "trip-4", "rating": 4.5},
        {"tripId": "trip-5", "rating": 5, "favorite": "yes", "feedbackId": "1", "feedback": 3}
    ])");
    RQTripRating first;
    first.tripId = "trip-1";
    first.rating = 2;
    first.favorite = true;
    first.feedbackId = 1;
    first.feedback = "Late";
    first.pickupLocation = platform::Json { { "latitude", 37.5 } };
    RQTripRating plain;
    plain.tripId = "trip-5";
    plain.rating = 5;
    EXPECT_EQ(RQTripRatingSender::keptRatingsFromJson(kept), (std::vector<RQTripRating> { first, plain }));
    EXPECT_TRUE(RQTripRatingSender::keptRatingsFromJson(platform::Json::object()).empty());
}

} // namespace
} // namespace tavo::test
