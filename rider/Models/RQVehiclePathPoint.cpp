/*
 * Parses one point of a vehicle's path and stores its position already shifted for the map. The
 * one-argument update only fetches the current shift rule and hands over to the two-argument one,
 * which does all the reading. Since the unshifted position is not kept, code that reads a point
 * must not shift it again.
 */
#include "rider/Models/RQVehiclePathPoint.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/DateAdditions.h"
#include "rider/Models/DictionaryAdditions.h"

namespace rider {

RQVehiclePathPoint::RQVehiclePathPoint() = default;
RQVehiclePathPoint::~RQVehiclePathPoint() = default;

const platform::ModelClass& RQVehiclePathPoint::staticModelClass()
{
    static const auto cls = classBuilder("RQVehiclePathPoint")
                                .property("latitude", &RQVehiclePathPoint::m_latitude)
                                .property("longitude", &RQVehiclePathPoint::m_longitude)
                                .property("course", &RQVehiclePathPoint::m_course)
                                .property("epoch", &RQVehiclePathPoint::m_epoch)
                                .build();
    return *cls;
}

void RQVehiclePathPoint::setLatitude(double v) { setProperty(m_latitude, v); }
void RQVehiclePathPoint::setLongitude(double v) { setProperty(m_longitude, v); }
void RQVehiclePathPoint::setCourse(std::optional<double> v) { setProperty(m_course, v); }
void RQVehiclePathPoint::setEpoch(std::int64_t v) { setProperty(m_epoch, v); }

void RQVehiclePathPoint::setLocationCoordinate2D(platform::Coordinate2D coordinate)
{
    // Stores the pair as given, without a shift, so callers pass map coordinates.
    setLatitude(coordinate.latitude);
    setLongitude(coordinate.longitude);
}

void RQVehiclePathPoint::updateWithPingResponse(const platform::Json* point)
{
    updateWithPingResponse(point, RQCoordinateShiftRule::current());
}

void RQVehiclePathPoint::updateWithPingResponse(const platform::Json* point, const RQCoordinateShiftRule& shiftRule)
{
    RQModel::updateWithPingResponse(point);
    const std::string& cls = className(); // Paths bring many points: the name is asked once.
    // Both halves are read before the shift because the rule works on the pair. A missing half
    // becomes 0 and goes through the rule like a sent one.
    const platform::Coordinate2D sent { validatedDouble(point, "latitude", cls, std::nullopt).value_or(0),
        validatedDouble(point, "longitude", cls, std::nullopt).value_or(0) };
    setLocationCoordinate2D(shiftRule.shiftIfNeeded(sent));
    // Stays none when absent, so a course of 0 degrees can be told from no course.
    setCourse(validatedDouble(point, "course", cls, std::nullopt));
    // The clock is read only for a point that brings no time of its own.
    const auto epoch = validatedInt64(point, "epoch", cls, std::nullopt);
    // Tests for presence and not for value: an epoch sent as 0 is kept as 0.
    setEpoch(epoch ? *epoch : RQCurrentTimeMilliseconds());
}

} // namespace rider
