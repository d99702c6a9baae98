#include "platform/ui/DeviceCapabilities.h"

#include "platform/foundation/SharedInstances.h"

namespace platform {

namespace {

// A shared instance, so that resetting the shared instances gives each test a device that can do both.
struct Capabilities {
    bool placesPhoneCalls { true };
    bool sendsText { true };
    bool sendsMail { true };
};

Capabilities& capabilities()
{
    return *SharedInstances::get<Capabilities>();
}

} // namespace

bool DeviceCapabilities::canPlacePhoneCalls()
{
    return capabilities().placesPhoneCalls;
}

void DeviceCapabilities::setCanPlacePhoneCalls(bool can)
{
    capabilities().placesPhoneCalls = can;
}

bool DeviceCapabilities::canSendText()
{
    return capabilities().sendsText;
}

void DeviceCapabilities::setCanSendText(bool can)
{
    capabilities().sendsText = can;
}

bool DeviceCapabilities::canSendMail()
{
    return capabilities().sendsMail;
}

void DeviceCapabilities::setCanSendMail(bool can)
{
    capabilities().sendsMail = can;
}

} // namespace platform
