#include "rider/Analytics/RQAnalyticsEventComponentsRider.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"

namespace rider {

void RQAnalyticsEventComponentsRider::load()
{
    setEventComponentsFactoryBlock([] { return std::make_shared<RQAnalyticsEventComponentsRider>(); });
}

platform::Json RQAnalyticsEventComponentsRider::formattedDevice() { return RQDataEvent::formattedDevice(); }

platform::Json RQAnalyticsEventComponentsRider::currentProductInfo() { return platform::Json::object(); }

std::shared_ptr<RQAnalyticsDataEvent> RQAnalyticsEventComponentsRider::analyticsDataEvent() const
{
    auto event = RQAnalyticsEventComponents::analyticsDataEvent();
    event->formattedPacket()["app_name"] = "rider_app";
    event->formattedPacket()["rider_app"] = platform::Json::object();
    return event;
}

} // namespace rider
