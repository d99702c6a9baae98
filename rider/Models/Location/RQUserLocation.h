#pragma once

// The application's one source of the device's position. It runs one location manager for its
// whole life, keeps the latest and the previous fix, lets callers wait for the next fix with a
// time limit, and announces every fix and every change of the location permission. An employee
// can put a fake position in place of the real one. Main thread only.
//
//   auto userLocation = rider::RQUserLocation::sharedInstance();   // updating starts here
//   userLocation->start();                                         // asks for the permission
//   userLocation->waitForNewLocationWithTimeout(15, [](bool timedOut) { ... });

#include "platform/foundation/Object.h"
#include "platform/location/LocationManager.h"
#include "rider/Models/RQSingleton.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace rider {

// Posted with no object and no user information after every fix from the device and whenever
// the fake location is set; observers read location() themselves.
inline constexpr const char* kRQUserLocationChangedNotification = "user-location-changed";
// Posted with no object and no user information whenever the device reports a change of the
// location permission.
inline constexpr const char* kRQUserAuthorizationStatusChangedNotification = "user-authorization-status-changed";

class RQUserLocation final : public platform::Object,
                             public platform::LocationManagerDelegate,
                             public RQSingleton<RQUserLocation> {
public:
    // The shared instance; made on first use with a new location manager that starts updating
    // at once, before any permission is asked.
    static std::shared_ptr<RQUserLocation> sharedInstance();
    static std::shared_ptr<RQUserLocation> create();
    // Detaches from the manager and stops its updates. Waits still pending end by their own time
    // limits, with true, as they would have.
    ~RQUserLocation() override;

    // The fake location when one is set, else the manager's latest fix; none before the first.
    std::optional<platform::Location> location() const;
    // The fix before the latest one whose coordinate differed from it.
    const std::optional<platform::Location>& previousLocation() const { return m_previousLocation; }
    const std::optional<platform::Location>& fakeLocation() const { return m_fakeLocation; }
    // Stores the fake location (none returns to the device's position) and announces
    // kRQUserLocationChangedNotification.
    void setFakeLocation(std::optional<platform::Location>);

    // The manager's desired accuracy in metres, read and written straight through.
    double accuracy() const;
    void setAccuracy(double metres);
    bool pausesLocationUpdatesAutomatically() const;
    void setPausesLocationUpdatesAutomatically(bool);

    // The course of location() in degrees. When that course is unknown (negative) and a previous
    // fix exists, the initial great-circle bearing from the previous fix to location(), in
    // [0, 360); 0 without a location.
    double interpolatedCourse() const;

    // Asks for permission to use the position while the application is in use.
    void start();

    // Calls `completion` exactly once: with false at the next fix from the device, or with true
    // when `timeoutSeconds` pass first. An empty completion makes the call do nothing.
    void waitForNewLocationWithTimeout(double timeoutSeconds, std::function<void(bool timedOut)> completion);

    const std::shared_ptr<platform::LocationManager>& locationManagerForTesting() const { return m_locationManager; }

    // platform::LocationManagerDelegate
    void locationManagerDidUpdateLocations(platform::LocationManager&, const std::vector<platform::Location>&) override;
    void locationManagerDidChangeAuthorizationStatus(platform::LocationManager&, platform::AuthorizationStatus) override;

private:
    RQUserLocation();
    void didUpdateToLocation(const platform::Location& newLocation, const std::optional<platform::Location>& oldLocation);

    // Callers waiting for the next fix, by the number of their wait. Shared with the time limits
    // so that a limit still ends its wait after this object is gone.
    using WaitingBlocks = std::map<std::uint64_t, std::function<void(bool)>>;

    std::shared_ptr<platform::LocationManager> m_locationManager;
    std::shared_ptr<WaitingBlocks> m_waitForNewLocationCompletionBlocks;
    std::uint64_t m_nextWaitNumber { 0 };
    std::optional<platform::Location> m_previousLocation;
    std::optional<platform::Location> m_fakeLocation;
    // The last fix from the device, the "old fix" of the next one.
    std::optional<platform::Location> m_lastSystemLocation;
};

} // namespace rider
