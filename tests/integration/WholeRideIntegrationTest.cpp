// A whole ride of the composed client against the sandbox, from looking to the receipt and the
// rating, the sandbox moving it on: at each step the rider's status, the trip with its driver and
// vehicle, the trip waiting for its rating, the notifications the models post and the
// controller's log line of each status change.

#include "RiderIntegrationFixture.h"

#include "platform/foundation/Json.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQVehicle.h"
#include "sandbox/DispatchService.h"

#include <algorithm>
#include <functional>

namespace tavo::test {
namespace {

using sandbox::RideState;

using WholeRideTest = RiderIntegrationFixture;

bool listsKey(const PostedNotification& posted, const std::string& key)
{
    return std::ranges::find(posted.changedKeys, key) != posted.changedKeys.end();
}

TEST_F(WholeRideTest, FromLookingToTheReceiptAndTheRating)
{
    startPinging();
    EXPECT_EQ(riderStatusText(), "Looking");
    ASSERT_EQ(processed(), 1u);
    EXPECT_TRUE(delegate->answers[0].statusChanged);

    enum class Action { Request, Ping, Advance, Rate }; // Advance: the sandbox, then a ping.
    struct Step {
        const char* name;
        Action action;
        const char* status;
        const char* oldStatus;       // Where a change came from; none when the status stays.
        bool hasTrip;                // The current trip holds the ride's id.
        std::int32_t driverStatus;   // kRQDriverStatusNone: no driver.
        bool pendingRating;
    };
    using namespace rider;
    const Step steps[] = {
        { "request", Action::Request, "Dispatching", "Looking", true, kRQDriverStatusNone, false },
        { "a ping while dispatching", Action::Ping, "Dispatching", nullptr, true, kRQDriverStatusNone, false },
        { "the driver accepts", Action::Advance, "WaitingForPickup", "Dispatching", true, kRQDriverStatusAccepted, false },
        { "the driver arrives", Action::Advance, "WaitingForPickup", nullptr, true, kRQDriverStatusArrived, false },
        { "the trip starts", Action::Advance, "OnTrip", "WaitingForPickup", true, kRQDriverStatusDrivingClient, false },
        { "the trip ends", Action::Advance, "Looking", "OnTrip", false, kRQDriverStatusNone, true },
        { "the rating", Action::Rate, "Looking", nullptr, false, kRQDriverStatusNone, false },
    };
    std::string rideId;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const auto answers = processed();
        const auto firstNotification = notifications.size();
        switch (step.action) {
        case Action::Request: {
            auto outcome = requestRide();
            ASSERT_TRUE(waitFor(outcome));
            EXPECT_TRUE(outcome->succeeded);
            rideId = sandbox.service().riderSummary(kToken).value("tripId", "");
            ASSERT_FALSE(rideId.empty());
            break;
        }
        case Action::Advance:
            ASSERT_TRUE(sandbox.advance(kToken));
            [[fallthrough]];
        case Action::Ping:
            nextPingProcessed();
            break;
        case Action::Rate: {
            auto outcome = rateTrip(5);
            ASSERT_TRUE(waitFor(outcome));
            EXPECT_TRUE(outcome->succeeded);
            EXPECT_EQ(outcome->messageType(), "OK");
            break;
        }
        }
        ASSERT_EQ(processed(), answers + 1);
        EXPECT_EQ(riderStatusText(), step.status);
        EXPECT_EQ(sandboxStatusText(), step.status);
        const auto& told = delegate->answers.back();
        EXPECT_EQ(told.statusChanged, step.oldStatus != nullptr);
        if (step.oldStatus) {
            EXPECT_EQ(RQRiderStatusString(told.oldStatus), step.oldStatus);
            EXPECT_EQ(stateChangeLines(step.oldStatus, step.status), 1u);
        }

        auto trip = RQTripRider::sharedInstance();
        EXPECT_EQ(trip->tripId().value_or(""), step.hasTrip ? rideId : "");
        const auto& driver = trip->driver();
        if (step.driverStatus == kRQDriverStatusNone) {
            EXPECT_FALSE(driver);
        } else {
            ASSERT_TRUE(driver);
            EXPECT_EQ(driver->uuid(), "drv-" + rideId);
            EXPECT_EQ(driver->status(), step.driverStatus);
            ASSERT_TRUE(trip->vehicle());
            EXPECT_EQ(trip->vehicle()->licensePlate(), "SBX 4821");
            EXPECT_EQ(trip->vehicle()->vehicleViewID(), 8);
        }
        const auto& pending = RQSharedRider()->tripPendingRating();
        EXPECT_EQ(pending != nullptr, step.pendingRating);
        if (pending) {
            EXPECT_EQ(pending->tripId(), rideId);
            ASSERT_TRUE(pending->driver());
            EXPECT_EQ(pending->driver()->uuid(), "drv-" + rideId);
        }

        // Each answer announces the current trip, and the trip waiting for its rating while there
        // is one; the rider is announced with its status exactly when that changed.
        std::vector<PostedNotification> posted(notifications.begin() + static_cast<std::ptrdiff_t>(firstNotification),
            notifications.end());
        auto named = [&](const char* name) {
            return std::ranges::count_if(posted, [&](const auto& n) { return n.name == name; });
        };
        EXPECT_EQ(named(kTripPropChangedNotification), step.pendingRating ? 2 : 1);
        const auto statusAnnouncements = std::ranges::count_if(
            posted, [](const auto& n) { return n.name == kRiderPropChangedNotification && listsKey(n, "status"); });
        EXPECT_EQ(statusAnnouncements, step.oldStatus ? 1 : 0);
    }
    EXPECT_EQ(sandbox.rideState(kToken), RideState::Looking);
    EXPECT_EQ(sandbox.ridesCreated(kToken), 1);
    EXPECT_EQ(receivedCount("Pickup"), 1u);
    EXPECT_EQ(receivedCount("RatingDriver"), 1u);
}

} // namespace
} // namespace tavo::test
