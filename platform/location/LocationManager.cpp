/*
 * Relays what the LocationSource produces to one delegate in two steps. The sourceDid methods run
 * while the source is reporting and queue a block; the deliver methods run later from that block
 * and call the delegate. Fixes and errors are checked in both steps, since the manager's state can
 * change in between, while permission changes pass unchecked. Permission and the services switch
 * live in the source and are read afresh, whereas the updating flag, distance filter and last
 * reported fix belong to each manager.
 */
#include "platform/location/LocationManager.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/location/LocationSource.h"

namespace platform {

bool isAuthorized(AuthorizationStatus status)
{
    return status == AuthorizationStatus::AuthorizedAlways || status == AuthorizationStatus::AuthorizedWhenInUse;
}

std::shared_ptr<LocationManager> LocationManager::create()
{
    assertMainThread();
    // Plain new, because std::make_shared cannot reach the private constructor. The shared_ptr
    // must exist before addManager, which keeps a weak reference to it.
    std::shared_ptr<LocationManager> manager(new LocationManager);
    LocationSource::shared().addManager(manager);
    return manager;
}

LocationManager::LocationManager() = default;
// The source holds managers weakly and forgets expired ones; callbacks on their way hold this
// manager weakly and fall away with it.
LocationManager::~LocationManager() = default;

AuthorizationStatus LocationManager::authorizationStatus()
{
    assertMainThread();
    return LocationSource::shared().authorizationStatus();
}

bool LocationManager::locationServicesEnabled()
{
    assertMainThread();
    return LocationSource::shared().locationServicesEnabled();
}

void LocationManager::setDelegate(std::weak_ptr<LocationManagerDelegate> delegate)
{
    assertMainThread();
    // Held weakly, so a delegate can own its manager without a reference cycle.
    m_delegate = std::move(delegate);
}

void LocationManager::setDesiredAccuracy(double metres)
{
    assertMainThread();
    m_desiredAccuracy = metres;
}

void LocationManager::setDistanceFilter(double metres)
{
    assertMainThread();
    // Compared at delivery, so a new filter also applies to fixes already queued.
    m_distanceFilter = metres;
}

void LocationManager::setPausesLocationUpdatesAutomatically(bool pauses)
{
    assertMainThread();
    m_pausesLocationUpdatesAutomatically = pauses;
}

void LocationManager::requestWhenInUseAuthorization()
{
    assertMainThread();
    LocationSource::shared().requestWhenInUseAuthorization();
}

void LocationManager::startUpdatingLocation()
{
    assertMainThread();
    // Set before the current fix is handed on, as sourceDidProduceLocation drops fixes while this
    // is false.
    m_updating = true;
    if (const auto& current = LocationSource::shared().currentLocation())
        sourceDidProduceLocation(*current);
}

void LocationManager::stopUpdatingLocation()
{
    assertMainThread();
    m_updating = false;
}

bool LocationManager::mayReceiveLocations() const
{
    const auto& source = LocationSource::shared();
    return m_updating && source.locationServicesEnabled() && isAuthorized(source.authorizationStatus());
}

void LocationManager::sourceDidProduceLocation(const Location& location)
{
    if (!mayReceiveLocations())
        return;
    dispatchAsyncMain(weakBlock(this, [location](LocationManager& self) { self.deliverLocation(location); }));
}

void LocationManager::sourceDidFail(const Error& error)
{
    // Errors need only an updating manager; missing permission or disabled services do not hold
    // them back.
    if (!m_updating)
        return;
    dispatchAsyncMain(weakBlock(this, [error](LocationManager& self) { self.deliverError(error); }));
}

void LocationManager::sourceDidChangeAuthorization(AuthorizationStatus status)
{
    // Sent whether or not the manager is updating, and queued ahead of the current fix below.
    dispatchAsyncMain(weakBlock(this, [status](LocationManager& self) { self.deliverAuthorization(status); }));
    // Once permitted, an updating manager reports where the device is, as it would on its own.
    if (isAuthorized(status))
        if (const auto& current = LocationSource::shared().currentLocation())
            sourceDidProduceLocation(*current);
}

void LocationManager::deliverLocation(const Location& location)
{
    // Stopped, or permission taken back, since the fix was sent.
    if (!mayReceiveLocations())
        return;
    // Measured from the last reported fix, not the last one seen, so slow movement adds up. With a
    // filter of 10, fixes 6 and then 12 metres from the reported one give one report, at 12.
    if (m_location && m_distanceFilter >= 0 && location.distanceFrom(*m_location) < m_distanceFilter)
        return;
    // Stored even when no delegate is left; later fixes are then filtered against it.
    m_location = location;
    auto protector = shared_from_this(); // The delegate may release its manager.
    if (auto delegate = m_delegate.lock())
        delegate->locationManagerDidUpdateLocations(*this, { location });
}

void LocationManager::deliverError(const Error& error)
{
    if (!m_updating)
        return;
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->locationManagerDidFailWithError(*this, error);
}

void LocationManager::deliverAuthorization(AuthorizationStatus status)
{
    // The status is the one captured at the change, so two quick changes give two calls, and
    // authorizationStatus() may already be newer during the first.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->locationManagerDidChangeAuthorizationStatus(*this, status);
}

} // namespace platform
