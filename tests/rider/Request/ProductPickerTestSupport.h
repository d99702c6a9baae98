#pragma once

// What the product picker's tests share: products parsed from ping-shaped JSON, nearby vehicles
// for chosen products, the rider's settings and tap events recorded as the picker writes them,
// the rider's analytics against a local collector, where named events arrive in the order sent,
// and a window to show the views in.

#include "platform/foundation/Json.h"
#include "rider/Analytics/RQAnalytics.h"
#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQNearbyVehicleViews.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/UI/RQUserDefaultsRiderSeam.h"
#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"
#include "platform/ui/Window.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavo::test {

inline std::shared_ptr<rider::RQVehicleViewRider> productFromJson(const std::string& text)
{
    auto product = std::make_shared<rider::RQVehicleViewRider>();
    const auto json = platform::Json::parse(text);
    product->updateWithPingResponse(&json);
    return product;
}

// A product with an id and a name, and any further ping keys (`extra` is JSON members, no braces).
inline std::shared_ptr<rider::RQVehicleViewRider> product(int id, const std::string& name, const std::string& extra = {})
{
    return productFromJson(R"({"id": )" + std::to_string(id) + R"(, "description": ")" + name + "\""
        + (extra.empty() ? "" : ", " + extra) + "}");
}

// The nearby-vehicle table with one moving vehicle for each of the ids, announced as a ping does.
inline void setNearbyVehicles(const std::vector<std::string>& ids)
{
    platform::Json nearby = platform::Json::object();
    for (const auto& id : ids)
        nearby[id] = { { "minEta", 3 }, { "vehiclePaths", { { "car-" + id, { { { "latitude", 37.78 }, { "longitude", -122.41 }, { "epoch", 1 } } } } } } };
    rider::RQNearbyVehicleViews::sharedInstance()->updateWithPingResponse(&nearby);
}

// One tap event as the picker built it.
struct RecordedTap {
    std::string name;
    std::string value;
    std::optional<std::int64_t> position;
    bool operator==(const RecordedTap&) const = default;
};

class RecordingComponents final : public rider::RQAnalyticsEventComponents {
public:
    explicit RecordingComponents(std::vector<RecordedTap>& taps)
        : m_taps(taps)
    {
    }
    std::shared_ptr<rider::RQAnalyticsDataEvent> analyticsDataEvent() const override
    {
        if (type() == rider::RQAnalyticsEventType::Tap)
            m_taps.push_back({ name().value_or(""), value().value_or(""), valuePosition() });
        return RQAnalyticsEventComponents::analyticsDataEvent();
    }

private:
    std::vector<RecordedTap>& m_taps;
};

class ProductPickerTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        rider::RQInstallRiderApplicationHooks();
        // The configuration asks the service nothing here.
        rider::RQApplicationHooks::shared().anonymousRequestSenderCreate = [] { return rider::RQAnonymousRequestSender {}; };
        collector = std::make_unique<LocalHttpServer>();
        collector->setDefault(LocalHttpServer::Answer::json(200, R"({"ok":true})"));
        rider::RQBaseURL::sharedInstance()->setBaseURL(collector->baseUrl());
        rider::RQAppConfig::setSharedInstanceProvider([] { return rider::RQAppConfigRider::sharedInstance(); });

        auto& defaults = rider::RQUserDefaultsRiderSeam::shared();
        defaults.objectForKey = [this](const std::string& key) -> std::optional<platform::Json> {
            auto it = settings.find(key);
            return it == settings.end() ? std::nullopt : std::optional(it->second);
        };
        defaults.setObjectForKey = [this](const platform::Json& value, const std::string& key) { settings[key] = value; };
        defaults.synchronize = [this] { ++synchronizations; };
        rider::RQAnalyticsEventComponents::setEventComponentsFactoryBlock(
            [this] { return std::make_shared<RecordingComponents>(taps); });
        window = platform::Window::create();
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        window.reset();
        collector.reset();
        PlatformTest::TearDown();
    }

    static void setSliderStyle(std::int32_t style) { rider::RQAppConfigRider::sharedInstance()->setVehicleSliderStyle(style); }

    // The first `count` named events ("RateCardView" ...) the collector received, in order, as
    // name with the reason and product id when they are given.
    std::vector<std::string> namedEvents(std::size_t count)
    {
        EXPECT_TRUE(collector->waitForRequestCount(rider::kRQAnalyticsLegacyEventPath, count));
        std::vector<std::string> events;
        for (const auto& request : collector->requests()) {
            if (request.path != rider::kRQAnalyticsLegacyEventPath || events.size() >= count)
                continue;
            const auto body = platform::Json::parse(request.body);
            std::string line = body.value("eventName", "");
            const auto parameters = body.contains("parameters") ? body["parameters"] : body;
            if (parameters.contains("reason"))
                line += " " + parameters["reason"].get<std::string>();
            if (parameters.contains("vehicleViewId"))
                line += " " + parameters["vehicleViewId"].dump();
            events.push_back(line);
        }
        return events;
    }

    std::map<std::string, platform::Json> settings;
    int synchronizations { 0 };
    std::vector<RecordedTap> taps;
    std::unique_ptr<LocalHttpServer> collector;
    // A screen for the views under test, where touches and screen-reader lookups reach them.
    std::shared_ptr<platform::Window> window;
};

} // namespace tavo::test
