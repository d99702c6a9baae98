/*
 * Holds the device-wide permission, services switch and newest fix, and fans each event out to the
 * managers still alive. Managers register through addManager when created and are held weakly, so
 * liveManagers() turns them into strong pointers for each round. State is stored before managers
 * are told, because they read it back from here while handling the event.
 */
#include "platform/location/LocationSource.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/SharedInstances.h"

#include <algorithm>

namespace platform {

LocationSource& LocationSource::shared()
{
    assertMainThread();
    return *SharedInstances::get<LocationSource>();
}

void LocationSource::setAuthorizationStatus(AuthorizationStatus status)
{
    assertMainThread();
    if (m_authorizationStatus == status)
        return;
    // Stored first: a manager told of the change checks this status before accepting the current
    // fix, and would drop it on the old value.
    m_authorizationStatus = status;
    for (auto& manager : liveManagers())
        manager->sourceDidChangeAuthorization(status);
}

void LocationSource::setAnswerToAuthorizationRequest(std::optional<AuthorizationStatus> answer)
{
    assertMainThread();
    m_answerToAuthorizationRequest = answer;
}

void LocationSource::requestWhenInUseAuthorization()
{
    // While a request stays unanswered the status remains undetermined, so each further request is
    // counted too.
    if (m_authorizationStatus != AuthorizationStatus::NotDetermined)
        return;
    ++m_authorizationRequestCount;
    if (m_answerToAuthorizationRequest)
        setAuthorizationStatus(*m_answerToAuthorizationRequest);
}

void LocationSource::setLocationServicesEnabled(bool enabled)
{
    assertMainThread();
    // Managers are not told; they consult the switch for each fix, both when it arrives and when
    // it is delivered.
    m_servicesEnabled = enabled;
}

void LocationSource::pushLocation(const Location& location)
{
    assertMainThread();
    m_currentLocation = location;
    for (auto& manager : liveManagers())
        manager->sourceDidProduceLocation(location);
}

void LocationSource::pushError(const Error& error)
{
    assertMainThread();
    for (auto& manager : liveManagers())
        manager->sourceDidFail(error);
}

std::size_t LocationSource::managerCountForTesting()
{
    return liveManagers().size();
}

void LocationSource::addManager(const std::shared_ptr<LocationManager>& manager)
{
    m_managers.push_back(manager);
}

std::vector<std::shared_ptr<LocationManager>> LocationSource::liveManagers()
{
    // Expired entries are pruned here, on use, since a manager does not unregister itself. The
    // returned strong pointers keep the managers alive through the caller's loop.
    std::erase_if(m_managers, [](const auto& weak) { return weak.expired(); });
    std::vector<std::shared_ptr<LocationManager>> managers;
    for (const auto& weak : m_managers)
        if (auto manager = weak.lock())
            managers.push_back(std::move(manager));
    return managers;
}

} // namespace platform
