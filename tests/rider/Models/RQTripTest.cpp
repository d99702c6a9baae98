/*
 * Checks the base trip's property table: which keys it declares and in what order, and that a
 * value set by key is recorded as a change and read back the same. The trip under test is mostly a
 * small subclass that can answer the pickup from another place, which also covers overriding a
 * getter. Changes are inspected between beginUpdates and endUpdates.
 */
#include "rider/Models/RQTrip.h"

#include "ModelTestSupport.h"
#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/PropertyValue.h"
#include "rider/Models/RQKVOChangeAggregator.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQVehicle.h"
#include "rider/Models/Trip/RQFeedbackType.h"
#include "platform/location/Location.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using platform::Json;
using platform::PropertyValue;

// The application's trip: answers the pickup from elsewhere when asked to.
class SampleRiderTrip final : public platform::ModelBase<SampleRiderTrip, rider::RQTrip> {
public:
    static const platform::ModelClass& staticModelClass()
    {
        // Built on the first call and kept, so repeated calls return the same class object.
        static const auto cls = classBuilder("SampleRiderTrip").build();
        return *cls;
    }

    std::shared_ptr<rider::RQLocation> pickupLocation() const override
    {
        // While legPickup is null the stored property answers, so the pickup set by key can be
        // read back.
        return legPickup ? legPickup : RQTrip::pickupLocation();
    }
    std::shared_ptr<rider::RQLocation> legPickup;
};

class RQTripTest : public PlatformTest { };

TEST_F(RQTripTest, DeclaresItsTwelvePropertiesInOrder)
{
    EXPECT_EQ(rider::RQTrip::staticModelClass().propertyKeys(),
        (std::vector<std::string> { "feedbackTypes", "ETA", "shortETA", "tripId", "uuid", "date",
            "pickupLocation", "dropoffLocation", "destinationLocation", "vehicle", "vehicleView",
            "vehicleViewId" }));
}

TEST_F(RQTripTest, RecordsEachPropertyUnderItsName)
{
    auto trip = std::make_shared<SampleRiderTrip>();
    auto view = std::make_shared<SampleVehicleView>();
    auto place = rider::RQLocation::create({ 52.5, 13.4 }, std::string("ping"));
    auto vehicle = std::make_shared<rider::RQVehicle>();
    struct Case {
        const char* key;
        PropertyValue value;
    };
    const Case cases[] = {
        { "feedbackTypes", platform::ModelList { std::make_shared<rider::RQFeedbackType>() } },
        { "ETA", 5 },
        { "ETA", "" }, // No minutes.
        { "shortETA", "5 min" },
        { "tripId", "t1" },
        { "uuid", "u1" },
        { "date", 1445444940 },
        { "pickupLocation", place },
        { "dropoffLocation", place },
        { "destinationLocation", place },
        { "vehicle", vehicle },
        { "vehicleView", view },
        { "vehicleViewId", 8 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A round per case keeps the aggregator to the one key set in it, and the changes are read
        // before endUpdates() closes the round. One trip serves all cases, so the second ETA case
        // is a change from 5 to empty text.
        trip->beginUpdates();
        trip->setValueForKey(c.key, c.value);
        ASSERT_EQ(trip->kvoAggregator()->changes().size(), 1u);
        EXPECT_EQ(trip->kvoAggregator()->changes().begin()->first, c.key);
        EXPECT_EQ(trip->valueForKey(c.key), c.value);
        trip->endUpdates();
    }
    // A number set for the date counts seconds since 1970. ETA holds the later of its two values,
    // the empty text.
    EXPECT_EQ(trip->date(), rider::RQTrip::Date(std::chrono::seconds(1445444940)));
    EXPECT_EQ(trip->ETA(), Json(""));
    EXPECT_EQ(trip->vehicleViewId(), Json(8));
}

TEST_F(RQTripTest, ASubclassMayAnswerThePickupItsOwnWay)
{
    auto trip = std::make_shared<SampleRiderTrip>();
    auto stored = rider::RQLocation::create({ 52.5, 13.4 }, std::string("ping"));
    trip->setPickupLocation(stored);
    // Reading through a reference to the base class shows that the call reaches the override,
    // which gives the stored place until legPickup is set.
    const rider::RQTrip& base = *trip;
    EXPECT_EQ(base.pickupLocation(), stored);
    trip->legPickup = rider::RQLocation::create({ 48.1, 11.6 }, std::string("ping"));
    EXPECT_EQ(base.pickupLocation(), trip->legPickup);
}

} // namespace
} // namespace tavo::test
