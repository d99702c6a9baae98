/*
 * Replays the reported positions of one vehicle at a time that lags behind the clock. New reports
 * are merged into a stored path, and each merge or query first trims past points that the replay
 * has left behind, then a query interpolates between the two points around the asked time. The
 * constructor measures the vehicle's sync delay once, while the class-wide delay is read afresh
 * whenever a display time is computed. Because queries trim the path, even the const coordinate()
 * changes state.
 */
#include "rider/Map/RQRealTimeAnnotation.h"

#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQVehiclePathPoint.h"
#include "rider/Models/RQVehicleView.h"

#include "platform/foundation/Clock.h"
#include "platform/map/PolylineOverlay.h"

#include <algorithm>
#include <atomic>

namespace rider {

namespace {

// One value for all vehicles; it is read at each query, so a new delay takes effect without
// touching the annotations.
std::atomic<std::int64_t> gFixedRealTimeDelayInMs { RQRealTimeAnnotation::kDefaultFixedRealTimeDelayInMs };

std::int64_t nowInMs()
{
    return platform::Clock::current().millisecondsSince1970();
}

} // namespace

void RQRealTimeAnnotation::setFixedRealTimeDelayInMs(std::int64_t delayInMs)
{
    gFixedRealTimeDelayInMs = delayInMs == 0 ? kDefaultFixedRealTimeDelayInMs : delayInMs;
}

std::int64_t RQRealTimeAnnotation::fixedRealTimeDelayInMs()
{
    return gFixedRealTimeDelayInMs;
}

RQRealTimeAnnotation::RQRealTimeAnnotation(
    std::string vehicleUuid, std::int64_t vehicleViewId, const RQVehiclePathPoints& pathPoints)
    : m_vehicleUuid(std::move(vehicleUuid))
    , m_vehicleViewId(vehicleViewId)
{
    // Without a reported time to synchronise with, the service's clock is taken to be the device's.
    if (!pathPoints.empty() && pathPoints.back())
        m_syncDelayInMs = static_cast<std::int64_t>(
            platform::Clock::current().secondsSince1970() * 1000.0 - static_cast<double>(pathPoints.back()->epoch()));
    // The sync delay has to be set before this merge, because the merge trims by display time.
    // With the device clock at 1000000 and a newest epoch of 990000 the sync delay is 10000, so
    // under the default delay the display time is 974000, which is 16 seconds before the newest
    // point.
    addPathPoints(pathPoints);
}

RQRealTimeAnnotation::~RQRealTimeAnnotation() = default;

std::int64_t RQRealTimeAnnotation::realTimeDelayInMs() const
{
    return fixedRealTimeDelayInMs() + m_syncDelayInMs;
}

// Keeps the last point at or before the display time, since the segment being replayed starts
// there. With epochs 10, 20 and 30 and a display time of 25, the first later point is 30 and just
// 10 is erased.
void RQRealTimeAnnotation::removeAllButOnePastPoint()
{
    const std::int64_t displayTime = nowInMs() - realTimeDelayInMs();
    const auto firstLater = std::find_if(m_pathPoints.begin(), m_pathPoints.end(),
        [&](const auto& point) { return point->epoch() > displayTime; });
    // Equality with begin means an empty path or one without past points, where std::prev would
    // step out of the list. If all points are past, firstLater is the end and the newest point
    // stays.
    if (firstLater != m_pathPoints.begin())
        m_pathPoints.erase(m_pathPoints.begin(), std::prev(firstLater));
}

void RQRealTimeAnnotation::addPathPoints(const RQVehiclePathPoints& points)
{
    RQVehiclePathPoints given;
    // Null entries are dropped here, so the rest of the class can read epochs without checking.
    std::copy_if(points.begin(), points.end(), std::back_inserter(given), [](const auto& point) { return point != nullptr; });
    if (given.empty())
        return;
    if (m_pathPoints.empty())
        m_pathPoints.reserve(16);
    const std::int64_t start = given.front()->epoch();
    // Stored epochs 10, 20 and 30 with a report starting at 20 keep just 10 before the new points
    // go in. The path stays ordered as long as the report itself is oldest first.
    const auto superseded = std::find_if(m_pathPoints.begin(), m_pathPoints.end(),
        [&](const auto& point) { return point->epoch() >= start; });
    m_pathPoints.erase(superseded, m_pathPoints.end());
    m_pathPoints.insert(m_pathPoints.end(), given.begin(), given.end());
    removeAllButOnePastPoint();
}

std::shared_ptr<RQVehiclePathPoint> RQRealTimeAnnotation::vehiclePathPointAtTime(std::int64_t timeInMs)
{
    // Trimming goes by the clock and not by timeInMs, so a time well before the display time may
    // find its segment gone and get the first remaining point.
    removeAllButOnePastPoint();
    if (m_pathPoints.size() < 2)
        return m_pathPoints.empty() ? nullptr : m_pathPoints.front();
    for (std::size_t i = 0; i + 1 < m_pathPoints.size(); ++i) {
        const auto& from = m_pathPoints[i];
        const auto& to = m_pathPoints[i + 1];
        if (to->epoch() <= timeInMs)
            continue;
        // Before the path starts the vehicle is shown where it was first seen, never extrapolated
        // backwards to where it never was.
        if (from->epoch() == to->epoch() || timeInMs <= from->epoch())
            return from;
        // Here the time lies strictly between both epochs, so the divisor is positive and the
        // fraction is between 0 and 1. From 1000 to 3000, a time of 1500 gives 0.25.
        const double fraction = static_cast<double>(timeInMs - from->epoch()) / static_cast<double>(to->epoch() - from->epoch());
        auto point = std::make_shared<RQVehiclePathPoint>();
        point->setEpoch(timeInMs);
        point->setCourse(from->course());
        point->setLocationCoordinate2D(platform::map::interpolateAlongGreatCircle(
            from->locationCoordinate2D(), to->locationCoordinate2D(), fraction));
        return point;
    }
    const auto& last = m_pathPoints.back();
    return last->epoch() < timeInMs ? last : m_pathPoints.front();
}

platform::Coordinate2D RQRealTimeAnnotation::coordinate() const
{
    // Asking for a position drops the points no longer needed, as any query of the path does.
    auto& self = const_cast<RQRealTimeAnnotation&>(*this);
    // Looks half a second ahead, as the view's animation step does, so both agree on where the
    // marker is heading.
    if (auto point = self.vehiclePathPointAtTime(nowInMs() - realTimeDelayInMs() + 500))
        return point->locationCoordinate2D();
    if (!m_pathPoints.empty())
        return m_pathPoints.front()->locationCoordinate2D();
    return { 0, 0 };
}

void RQRealTimeAnnotation::imageWithSuccess(ImageSuccess success, ImageFailure failure) const
{
    const auto city = RQSharedCityRider();
    if (!city || !city->vehicleViews())
        return;
    // Products are keyed by the id as decimal text, so 42 is looked up as "42".
    const auto found = city->vehicleViews()->find(std::to_string(m_vehicleViewId));
    if (found == city->vehicleViews()->end() || !found->second)
        return;
    found->second->mapImageWithPreDownloadBlock(nullptr, std::move(success), std::move(failure));
}

} // namespace rider
