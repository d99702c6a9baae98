#pragma once

// The device's position service as the application sees it: the location permission, whether
// location services are on, and a stream of fixes while updating runs. Fixes, errors and
// permission changes come from the LocationSource (LocationSource.h) and reach the delegate on the
// main queue, never inside the call that produced them. Main thread only.
//
//   m_manager = platform::LocationManager::create();
//   m_manager->setDelegate(weak_from_this());   // a LocationManagerDelegate
//   m_manager->startUpdatingLocation();
//   m_manager->requestWhenInUseAuthorization();

#include "platform/foundation/Object.h"
#include "platform/location/Location.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform {

struct Error;
class LocationManager;

// The location permission, numbered as the phone numbers it.
enum class AuthorizationStatus {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    AuthorizedAlways = 3,
    AuthorizedWhenInUse = 4,
};

bool isAuthorized(AuthorizationStatus);

// The best accuracy the device offers, the default desired accuracy.
inline constexpr double kLocationAccuracyBest = -1.0;
// Every fix is reported, however little it moved: the default distance filter.
inline constexpr double kDistanceFilterNone = -1.0;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;

    // New fixes, oldest first; the manager's location() is already the last of them.
    virtual void locationManagerDidUpdateLocations(LocationManager&, const std::vector<Location>&) { }
    virtual void locationManagerDidFailWithError(LocationManager&, const Error&) { }
    virtual void locationManagerDidChangeAuthorizationStatus(LocationManager&, AuthorizationStatus) { }
};

class LocationManager final : public Object {
public:
    static std::shared_ptr<LocationManager> create();
    ~LocationManager() override;

    // The permission and the services switch of the device, the same for every manager.
    static AuthorizationStatus authorizationStatus();
    static bool locationServicesEnabled();

    std::weak_ptr<LocationManagerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<LocationManagerDelegate>);

    // Metres; kLocationAccuracyBest by default. Kept for the caller: the source's fixes are
    // what they are.
    double desiredAccuracy() const { return m_desiredAccuracy; }
    void setDesiredAccuracy(double metres);
    // Metres a fix must lie from the last reported one to be reported; kDistanceFilterNone (or
    // any negative value) reports every fix.
    double distanceFilter() const { return m_distanceFilter; }
    void setDistanceFilter(double metres);
    bool pausesLocationUpdatesAutomatically() const { return m_pausesLocationUpdatesAutomatically; }
    void setPausesLocationUpdatesAutomatically(bool);

    // The last fix reported to this manager; none before the first.
    const std::optional<Location>& location() const { return m_location; }
    bool isUpdatingLocation() const { return m_updating; }

    // Asks for permission while the application is in use. Only a permission not yet determined
    // is asked for; the source answers it.
    void requestWhenInUseAuthorization();
    // Starts reporting fixes; the source's current fix, when there is one and permission is
    // given, is reported at once (on the main queue).
    void startUpdatingLocation();
    // Stops reporting; fixes and errors already on their way are dropped.
    void stopUpdatingLocation();

private:
    friend class LocationSource;
    LocationManager();

    // From the source, main thread.
    void sourceDidProduceLocation(const Location&);
    void sourceDidFail(const Error&);
    void sourceDidChangeAuthorization(AuthorizationStatus);

    void deliverLocation(const Location&);
    void deliverError(const Error&);
    void deliverAuthorization(AuthorizationStatus);
    bool mayReceiveLocations() const;

    std::weak_ptr<LocationManagerDelegate> m_delegate;
    double m_desiredAccuracy { kLocationAccuracyBest };
    double m_distanceFilter { kDistanceFilterNone };
    bool m_pausesLocationUpdatesAutomatically { true };
    bool m_updating { false };
    std::optional<Location> m_location;
};

} // namespace platform
