#pragma once

// Where the device's position comes from: the permission, the services switch and the fixes that
// every LocationManager reports. The program sets it up (a fixed fix, the answer to a permission
// request); tests script it (push a fix, push an error, change the permission). A shared instance,
// so every test starts from a fresh source. Main thread only.
//
//   auto& source = platform::LocationSource::shared();
//   source.setAnswerToAuthorizationRequest(platform::AuthorizationStatus::AuthorizedWhenInUse);
//   source.pushLocation(platform::Location({ 52.52, 13.405 }));

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/location/Location.h"
#include "platform/location/LocationManager.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform {

class LocationSource final : public Object {
public:
    static LocationSource& shared();

    AuthorizationStatus authorizationStatus() const { return m_authorizationStatus; }
    // Changes the permission and tells every manager, when it changes. A manager that is updating
    // and now authorized then also gets the current fix.
    void setAuthorizationStatus(AuthorizationStatus);

    // What a request for permission while in use turns a not-determined permission into; none
    // (the default) leaves the request unanswered, as a person who has not yet chosen.
    void setAnswerToAuthorizationRequest(std::optional<AuthorizationStatus>);
    // How many requests for permission managers made while it was not determined.
    int authorizationRequestCount() const { return m_authorizationRequestCount; }

    bool locationServicesEnabled() const { return m_servicesEnabled; }
    // While off, no fixes are reported.
    void setLocationServicesEnabled(bool);

    // The newest fix, which managers that start updating later get first; none before any.
    const std::optional<Location>& currentLocation() const { return m_currentLocation; }
    // A new fix: becomes the current one and goes to every updating, authorized manager.
    void pushLocation(const Location&);
    // A failure of the position service: goes to every updating manager; the current fix stays.
    void pushError(const Error&);

    // The managers alive now.
    std::size_t managerCountForTesting();

private:
    friend class LocationManager;
    void addManager(const std::shared_ptr<LocationManager>&);
    void requestWhenInUseAuthorization();
    std::vector<std::shared_ptr<LocationManager>> liveManagers();

    AuthorizationStatus m_authorizationStatus { AuthorizationStatus::NotDetermined };
    std::optional<AuthorizationStatus> m_answerToAuthorizationRequest;
    int m_authorizationRequestCount { 0 };
    bool m_servicesEnabled { true };
    std::optional<Location> m_currentLocation;
    std::vector<std::weak_ptr<LocationManager>> m_managers;
};

} // namespace platform
