// The sandbox's controls that put a ride or a city where the screens show something of their own,
// driven over the sandbox's control interface as a tester does with curl, and what the running
// application then shows: a pool partner matched on a pool ride shows in the trip's status strip,
// and a city in mainland China whose configuration says "coordinateSystem" "GCJ02" moves where
// the map of a device standing there draws the service's cars.

#include "HeadlessApplicationFixture.h"
#include "RideSteps.h"

#include "platform/location/LocationSource.h"
#include "rider/Map/RQMapController.h"
#include "rider/Map/RQRealTimeAnnotation.h"
#include "rider/Map/RQRequestMapView.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Request/RQRequestViewController.h"

#include <httplib.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace tavo::test {
namespace {

class SandboxControlScreenTest : public HeadlessApplicationFixture {
protected:
    // Launches and waits for the request screen.
    void launchLooking()
    {
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 1s"), std::nullopt);
    }

    // Where the map draws the vehicle of the service with this identifier; none when it draws none.
    static std::optional<platform::Coordinate2D> vehicleOnTheMap(const std::string& vehicleUuid)
    {
        const auto screen = requestScreen();
        const auto& controller = screen ? screen->requestMapView()->mapController() : nullptr;
        if (!controller)
            return std::nullopt;
        for (const auto& annotation : controller->annotations()) {
            const auto vehicle = std::dynamic_pointer_cast<rider::RQRealTimeAnnotation>(annotation);
            if (vehicle && vehicle->vehicleUuid() == vehicleUuid)
                return vehicle->coordinate();
        }
        return std::nullopt;
    }

    // POSTs to the control interface; the status and the answer's body.
    std::pair<int, std::string> control(const std::string& pathAndQuery)
    {
        httplib::Client client(sandbox.baseUrl());
        auto result = client.Post(pathAndQuery, "", "text/plain");
        return result ? std::pair(result->status, result->body) : std::pair(0, std::string());
    }
};

TEST_F(SandboxControlScreenTest, APoolPartnerMatchedOverTheControlShowsInTheTripStatusStrip)
{
    launchLooking();
    const std::string pool = std::string("/sandbox/pool?token=") + kToken + "&partner=Mia&promo=20%25%20off";
    EXPECT_EQ(control(pool).first, 404) << "no ride to pool yet";

    // A POOL ride goes somewhere: past the pointer at the destination field, the destination
    // searched as the whole ride's steps search it, then the request.
    ASSERT_EQ(run("tap \"vehicle button for car type with id 11\"\nadvance 2s\nwait-tap \"set pickup location button\" 10s\n"
                  "tap \"set pickup location button\"\nwait \"WHERE ARE YOU GOING?\" 5s\nadvance 2s\ntap-at 187 600\nadvance 2s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    const auto destination = std::ranges::find_if(kRideSteps, [](const RideStep& step) { return std::string_view(step.name) == "destination"; });
    ASSERT_EQ(run(destination->script), std::nullopt) << ::testing::PrintToString(lines());
    ASSERT_EQ(run("tap \"confirm.request\"\nwait-status Dispatching 30s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());

    ASSERT_EQ(control(pool).first, 200);
    ASSERT_EQ(control(std::string("/sandbox/advance?token=") + kToken + "&to=ACCEPTED").first, 200);
    ASSERT_EQ(run("wait-status WaitingForPickup 30s\nwait \"tripStatus.line\" 10s\nadvance 2s\n"
                  "read \"tripStatus.line\"\nread \"tripStatus.discount\""),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_TRUE(wrote("read \"tripStatus.line\": SHARING WITH MIA")) << ::testing::PrintToString(lines());
    EXPECT_TRUE(wrote("read \"tripStatus.discount\": 20")) << ::testing::PrintToString(lines());
}

// Cars drive small circles around the rider, a few metres a ping; the shift of Beijing moves them
// some hundreds of metres at once, and back again.
TEST_F(SandboxControlScreenTest, AMainlandChinaCityOverTheControlShiftsWhereTheMapDrawsTheCars)
{
    // The device stands in Beijing.
    constexpr platform::Coordinate2D kBeijing { 39.9087, 116.3975 };
    platform::LocationSource::shared().pushLocation(platform::Location(kBeijing));
    launchLooking();
    // The cars show a fixed while behind the service's time.
    const auto replay = std::chrono::milliseconds(rider::RQRealTimeAnnotation::kDefaultFixedRealTimeDelayInMs) + 10s;
    const auto seconds = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(replay).count());
    ASSERT_EQ(run("advance " + seconds + "s"), std::nullopt);
    const std::string car = "car-8-1";
    const auto unshifted = vehicleOnTheMap(car);
    ASSERT_TRUE(unshifted);

    const auto gcj = rider::RQGCJ02CoordinateFromWGS84Coordinate(kBeijing);
    const platform::Coordinate2D shift { gcj.latitude - kBeijing.latitude, gcj.longitude - kBeijing.longitude };
    // What a car's own drive adds in that while stays well under the shift.
    constexpr double kTolerance = 0.0015;
    ASSERT_GT(std::hypot(shift.latitude, shift.longitude), 4 * kTolerance);

    EXPECT_EQ(control("/sandbox/coordinate-system?system=MARS").first, 400);
    ASSERT_EQ(control("/sandbox/coordinate-system?system=GCJ02").first, 200);
    ASSERT_EQ(run("advance " + seconds + "s"), std::nullopt);
    const auto shifted = vehicleOnTheMap(car);
    ASSERT_TRUE(shifted);
    EXPECT_NEAR(shifted->latitude - unshifted->latitude, shift.latitude, kTolerance);
    EXPECT_NEAR(shifted->longitude - unshifted->longitude, shift.longitude, kTolerance);

    ASSERT_EQ(control("/sandbox/coordinate-system?system=WGS84").first, 200);
    ASSERT_EQ(run("advance " + seconds + "s"), std::nullopt);
    const auto back = vehicleOnTheMap(car);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->latitude - shifted->latitude, -shift.latitude, kTolerance);
    EXPECT_NEAR(back->longitude - shifted->longitude, -shift.longitude, kTolerance);
}

} // namespace
} // namespace tavo::test
