/*
 * Gives the rider application its type, "client", and hands out one shared version object, typed
 * as the base so that callers need not know the subclass.
 */
#include "rider/Models/RQAppVersionRider.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/SharedInstances.h"

namespace rider {

RQAppVersionRider::RQAppVersionRider() = default;
RQAppVersionRider::~RQAppVersionRider() = default;

std::string RQAppVersionRider::appType() const { return "client"; }

std::shared_ptr<RQAppVersion> RQSharedAppVersionRider()
{
    platform::assertMainThread();
    return platform::SharedInstances::get<RQAppVersionRider>();
}

} // namespace rider
