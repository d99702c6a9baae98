/*
 * Relays the device's fixes from one location manager to the rest of the application. A fix enters
 * through the delegate call, which records it and passes it on with the one it replaced; the next
 * step updates the previous fix, ends the pending waits and posts the notification, in that order.
 * A fake location changes only what location() answers: device fixes are still recorded and
 * announced beneath it.
 */
#include "rider/Models/Location/RQUserLocation.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/location/Location.h"

#include <utility>

namespace rider {

namespace {

void postNotification(const char* name)
{
    platform::NotificationCenter::defaultCenter().post(name);
}

} // namespace

std::shared_ptr<RQUserLocation> RQUserLocation::sharedInstance()
{
    platform::assertMainThread();
    return platform::SharedInstances::get<RQUserLocation>([] { return create(); });
}

std::shared_ptr<RQUserLocation> RQUserLocation::create()
{
    platform::assertMainThread();
    // The constructor is private, so make_shared cannot be used. The delegate is set here and not
    // in the constructor because no shared_ptr to the object exists until construction is over.
    std::shared_ptr<RQUserLocation> userLocation(new RQUserLocation);
    // The manager reports on the main queue, never inside this call, so becoming its delegate
    // after it starts loses nothing.
    userLocation->m_locationManager->setDelegate(userLocation);
    return userLocation;
}

RQUserLocation::RQUserLocation()
    : m_locationManager(platform::LocationManager::create())
{
    m_locationManager->startUpdatingLocation();
}

RQUserLocation::~RQUserLocation()
{
    // Detached before the stop, so that a report made while stopping cannot reach an object
    // already being destroyed.
    m_locationManager->setDelegate({});
    m_locationManager->stopUpdatingLocation();
}

std::optional<platform::Location> RQUserLocation::location() const
{
    platform::assertMainThread();
    if (m_fakeLocation)
        return m_fakeLocation;
    return m_locationManager->location();
}

void RQUserLocation::setFakeLocation(std::optional<platform::Location> fakeLocation)
{
    platform::assertMainThread();
    // Stored before the post, so an observer that calls location() gets the new value. Pending
    // waits are left alone: only a device fix or their limit ends them.
    m_fakeLocation = std::move(fakeLocation);
    auto protector = shared_from_this(); // An observer may destroy the shared instance.
    postNotification(kRQUserLocationChangedNotification);
}

double RQUserLocation::accuracy() const
{
    platform::assertMainThread();
    return m_locationManager->desiredAccuracy();
}

void RQUserLocation::setAccuracy(double metres)
{
    platform::assertMainThread();
    m_locationManager->setDesiredAccuracy(metres);
}

bool RQUserLocation::pausesLocationUpdatesAutomatically() const
{
    platform::assertMainThread();
    return m_locationManager->pausesLocationUpdatesAutomatically();
}

void RQUserLocation::setPausesLocationUpdatesAutomatically(bool pauses)
{
    platform::assertMainThread();
    m_locationManager->setPausesLocationUpdatesAutomatically(pauses);
}

double RQUserLocation::interpolatedCourse() const
{
    platform::assertMainThread();
    auto current = location();
    if (!current)
        return 0;
    // With a course of -1, a previous fix at (0, 0) and a location one degree due east on the
    // equator, the result is 90. The previous fix comes from the device even when location() is
    // the fake one.
    if (current->course() < 0 && m_previousLocation)
        return platform::initialBearing(m_previousLocation->coordinate(), current->coordinate());
    return current->course();
}

void RQUserLocation::start()
{
    platform::assertMainThread();
    m_locationManager->requestWhenInUseAuthorization();
}

void RQUserLocation::waitForNewLocationWithTimeout(double timeoutSeconds, std::function<void(bool)> completion)
{
    platform::assertMainThread();
    if (!completion)
        return;
    if (!m_waitForNewLocationCompletionBlocks)
        m_waitForNewLocationCompletionBlocks = std::make_shared<WaitingBlocks>();
    // Numbers only grow and the map is ordered by them, so a fix runs the blocks in the order in
    // which their waits began.
    auto number = m_nextWaitNumber++;
    m_waitForNewLocationCompletionBlocks->emplace(number, std::move(completion));
    // Holds the set, not this object: the wait ends by its limit even if the instance is destroyed.
    platform::dispatchAfterMain(platform::fromSeconds(timeoutSeconds),
        [blocks = m_waitForNewLocationCompletionBlocks, number] {
            auto found = blocks->find(number);
            if (found == blocks->end())
                return; // A fix came first.
            // Moved out and erased before it runs, because the block may start another wait, which
            // inserts into this same map.
            auto block = std::move(found->second);
            blocks->erase(found);
            block(true);
        });
}

void RQUserLocation::locationManagerDidUpdateLocations(platform::LocationManager&, const std::vector<platform::Location>& locations)
{
    if (locations.empty())
        return;
    // The exchange stores the newest fix and yields the one before it, or none at the first fix.
    auto oldLocation = std::exchange(m_lastSystemLocation, locations.back());
    didUpdateToLocation(locations.back(), oldLocation);
}

void RQUserLocation::didUpdateToLocation(const platform::Location& newLocation, const std::optional<platform::Location>& oldLocation)
{
    platform::Coordinate2D oldCoordinate = oldLocation ? oldLocation->coordinate() : platform::Coordinate2D { 0, 0 };
    // A repeated coordinate leaves the previous fix alone: after fixes at A, B and B it is still
    // A, so a bearing from A to B can still be computed.
    if (newLocation.coordinate() != oldCoordinate)
        m_previousLocation = oldLocation;

    auto protector = shared_from_this(); // A waiting block or an observer may destroy the shared instance.
    // Taken out first: a block that waits again waits for the fix after this one.
    if (m_waitForNewLocationCompletionBlocks) {
        // Empties the shared map in place and keeps the pointer: the scheduled limits hold this
        // same map and must find their numbers gone, or a block would be called a second time with
        // true.
        auto waiting = std::exchange(*m_waitForNewLocationCompletionBlocks, {});
        for (auto& [number, block] : waiting)
            block(false);
    }
    postNotification(kRQUserLocationChangedNotification);
}

void RQUserLocation::locationManagerDidChangeAuthorizationStatus(platform::LocationManager&, platform::AuthorizationStatus)
{
    auto protector = shared_from_this();
    postNotification(kRQUserAuthorizationStatusChangedNotification);
}

} // namespace rider
