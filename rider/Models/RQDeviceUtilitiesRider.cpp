/*
 * Adds the install identifier to the base's device identifiers and serves an advertising
 * identifier kept in a keychain store. deviceIds() starts from the base's dictionary and keeps the
 * merged result in this instance, apart from the facts the base shares between objects.
 */
#include "rider/Models/RQDeviceUtilitiesRider.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Uuid.h"
#include "rider/Models/RQDeviceIdentifierStore.h"
#include "rider/Models/RQUUID.h"

namespace rider {

namespace {

constexpr const char* kZeroAdvertisingIdentifier = "00000000-0000-0000-0000-000000000000";

} // namespace

RQDeviceUtilitiesRider::RQDeviceUtilitiesRider()
    : m_advertisingIdentifierStore(
        std::make_shared<RQDeviceIdentifierStore>(kAdvertisingIdentifierKeychainService,
            kAdvertisingIdentifierKeychainAccount, [] { return platform::uuidString(); }))
{
}

RQDeviceUtilitiesRider::~RQDeviceUtilitiesRider() = default;

std::shared_ptr<RQDeviceUtilitiesRider> RQDeviceUtilitiesRider::sharedInstance()
{
    platform::assertMainThread();
    // The constructor is private, so std::make_shared can't reach it; the lambda, written inside a
    // member, can.
    return platform::SharedInstances::get<RQDeviceUtilitiesRider>(
        [] { return std::shared_ptr<RQDeviceUtilitiesRider>(new RQDeviceUtilitiesRider()); });
}

void RQDeviceUtilitiesRider::destroySharedInstance()
{
    platform::assertMainThread();
    platform::SharedInstances::destroy<RQDeviceUtilitiesRider>();
}

std::shared_ptr<RQDeviceUtilitiesRider> RQSharedDeviceUtilitiesRider()
{
    return RQDeviceUtilitiesRider::sharedInstance();
}

std::optional<std::string> RQDeviceUtilitiesRider::tavoId()
{
    return RQUUID::UUID();
}

std::string RQDeviceUtilitiesRider::advertisingIdentifier() const
{
    // The zeros stand in for this call only and aren't written to the store here.
    return m_advertisingIdentifierStore->UUID().value_or(kZeroAdvertisingIdentifier);
}

platform::Json RQDeviceUtilitiesRider::deviceIds() const
{
    if (!m_deviceIds) {
        // A copy of the base's dictionary, so "tavoId" is added to this one alone.
        auto ids = std::make_unique<platform::Json>(RQDeviceUtilities::deviceIds());
        if (auto id = tavoId())
            (*ids)["tavoId"] = *id;
        // Stored only once complete: if a step above throws, the member stays empty and the next
        // call builds it again.
        m_deviceIds = std::move(ids);
    }
    return *m_deviceIds;
}

} // namespace rider
