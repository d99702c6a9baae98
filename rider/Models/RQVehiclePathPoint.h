#pragma once

// One position the service reported for a vehicle: where it was (already moved into the
// coordinate system the map draws in), its course and when. The map animates a vehicle's marker
// along these. Opens no update level and announces nothing. Main thread only.

#include "platform/location/Location.h"
#include "rider/Models/RQModel.h"

#include <cstdint>
#include <optional>

namespace rider {

class RQCoordinateShiftRule;

class RQVehiclePathPoint final : public platform::ModelBase<RQVehiclePathPoint, RQModel> {
public:
    RQVehiclePathPoint();
    ~RQVehiclePathPoint() override;

    static const platform::ModelClass& staticModelClass();

    // "latitude" and "longitude" (0 when missing) shifted for the map when the coordinate systems
    // say so, "course", and "epoch" (milliseconds; the current time when missing).
    void updateWithPingResponse(const platform::Json* point) override;
    // The same with the shift rule read once for a whole path.
    void updateWithPingResponse(const platform::Json* point, const RQCoordinateShiftRule& shiftRule);

    // The stored latitude and longitude, at full precision.
    platform::Coordinate2D locationCoordinate2D() const { return { m_latitude, m_longitude }; }
    void setLocationCoordinate2D(platform::Coordinate2D);

    double latitude() const { return m_latitude; }
    void setLatitude(double);
    double longitude() const { return m_longitude; }
    void setLongitude(double);
    // Degrees, as the service sent it.
    const std::optional<double>& course() const { return m_course; }
    void setCourse(std::optional<double>);
    // Milliseconds since 1970.
    std::int64_t epoch() const { return m_epoch; }
    void setEpoch(std::int64_t);

private:
    double m_latitude { 0 };
    double m_longitude { 0 };
    std::optional<double> m_course;
    std::int64_t m_epoch { 0 };
};

} // namespace rider
