#include "rider/Models/RQDeviceUtilitiesRider.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"
#include "rider/Models/RQUUID.h"

namespace rider {

RQDeviceUtilitiesRider::RQDeviceUtilitiesRider() = default;
RQDeviceUtilitiesRider::~RQDeviceUtilitiesRider() = default;

std::shared_ptr<RQDeviceUtilitiesRider> RQDeviceUtilitiesRider::sharedInstance()
{
    platform::assertMainThread();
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

platform::Json RQDeviceUtilitiesRider::deviceIds() const
{
    if (!m_deviceIds) {
        auto ids = std::make_unique<platform::Json>(RQDeviceUtilities::deviceIds());
        if (auto id = tavoId())
            (*ids)["tavoId"] = *id;
        m_deviceIds = std::move(ids);
    }
    return *m_deviceIds;
}

} // namespace rider
