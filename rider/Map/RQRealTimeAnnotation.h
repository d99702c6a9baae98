#pragma once

// The marker of one vehicle of the service. The ping reports a short path of timed positions per
// vehicle; the marker replays it a fixed delay behind real time, so the vehicle moves smoothly
// between reports, interpolating between reported positions along the great circle.
//
// Display time T = now - realTimeDelayInMs(), where the delay is the class-wide fixed delay plus
// this vehicle's sync delay (the device clock minus its newest reported time, fixed at creation).
// So the difference between the device's and the service's clocks never matters, and a new fixed
// delay shifts every vehicle at once. Times are milliseconds since 1970 on platform::Clock.
// Main thread only.
//
//   RQRealTimeAnnotation::setFixedRealTimeDelayInMs(ping.delayWindowMs);   // 0: the default
//   auto vehicle = std::make_shared<RQRealTimeAnnotation>(uuid, vehicleViewId, points);
//   vehicle->addPathPoints(newerPoints);
//   auto where = vehicle->coordinate();

#include "rider/Map/RQAnnotation.h"

#include "platform/foundation/Error.h"
#include "platform/graphics/Forward.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rider {

class RQVehiclePathPoint;

using RQVehiclePathPoints = std::vector<std::shared_ptr<RQVehiclePathPoint>>;

class RQRealTimeAnnotation : public RQAnnotation {
public:
    using ImageSuccess = std::function<void(const std::shared_ptr<platform::Image>&)>;
    using ImageFailure = std::function<void(const platform::Error&)>;

    static constexpr std::int64_t kDefaultFixedRealTimeDelayInMs = 16000;

    // Sets the delay every vehicle is shown behind real time; 0 restores the default.
    static void setFixedRealTimeDelayInMs(std::int64_t delayInMs);
    static std::int64_t fixedRealTimeDelayInMs();

    // Synchronises with the newest of `pathPoints` (with none, with now) and merges them.
    RQRealTimeAnnotation(std::string vehicleUuid, std::int64_t vehicleViewId, const RQVehiclePathPoints& pathPoints);
    ~RQRealTimeAnnotation() override;

    const std::string& vehicleUuid() const { return m_vehicleUuid; }
    std::int64_t vehicleViewId() const { return m_vehicleViewId; }
    std::int64_t syncDelayInMs() const { return m_syncDelayInMs; }
    // The fixed delay plus the sync delay, read at each call.
    std::int64_t realTimeDelayInMs() const;
    // The stored path, oldest first.
    const RQVehiclePathPoints& pathPoints() const { return m_pathPoints; }

    // Merges newly reported points: they replace every stored point from their own first time on.
    // Empty: nothing happens.
    void addPathPoints(const RQVehiclePathPoints& points);
    // Where the vehicle is at `timeInMs`: between two reported points, a new point on the great
    // circle between them carrying the earlier one's course; before the path, its first point;
    // after it, its last; none without points. Drops the points no longer needed.
    std::shared_ptr<RQVehiclePathPoint> vehiclePathPointAtTime(std::int64_t timeInMs);
    // The point at the display time plus half a second, else the first point, else (0, 0).
    platform::Coordinate2D coordinate() const override;

    // Asks the city's product of this vehicle for its map image. A product the city does not know
    // runs neither block.
    void imageWithSuccess(ImageSuccess success, ImageFailure failure) const;

private:
    void removeAllButOnePastPoint();

    std::string m_vehicleUuid;
    std::int64_t m_vehicleViewId { 0 };
    std::int64_t m_syncDelayInMs { 0 };
    RQVehiclePathPoints m_pathPoints;
};

} // namespace rider
