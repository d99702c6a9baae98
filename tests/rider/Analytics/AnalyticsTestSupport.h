#pragma once

// What the analytics tests share: packet keys in order, and the rider's analytics against a local
// collector over real HTTP, where every named event arrives as a body read back in the order sent.

#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Networking/RQBaseURL.h"
#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"
#include "platform/foundation/Json.h"

#include <memory>
#include <string>
#include <vector>

namespace tavo::test {

// The keys of a packet or block, in the order the object keeps them.
inline std::vector<std::string> keysOf(const platform::Json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}
class AnalyticsTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        rider::RQInstallRiderApplicationHooks();
        startCollector();
        m_config = rider::RQAppConfigRider::create();
        rider::RQAppConfig::setSharedInstanceProvider([config = m_config] { return config; });
    }

    void TearDown() override
    {
        // Before the shared instances go: a stalled post must not hold their queue.
        collector.reset();
        PlatformTest::TearDown();
    }

    void startCollector()
    {
        collector = std::make_unique<LocalHttpServer>();
        collector->setDefault(LocalHttpServer::Answer::json(200, R"({"ok":true})"));
        rider::RQBaseURL::sharedInstance()->setBaseURL(collector->baseUrl());
    }

    rider::RQAppConfigRider& config() { return *m_config; }
    static std::shared_ptr<rider::RQAnalyticsRider> analytics() { return rider::RQSharedAnalyticsRider(); }

    // The first `count` bodies the collector received, in order of arrival.
    std::vector<rider::RQAnalyticsParameters> bodies(std::size_t count)
    {
        EXPECT_TRUE(collector->waitForRequestCount(rider::kRQAnalyticsLegacyEventPath, count));
        std::vector<rider::RQAnalyticsParameters> result;
        for (const auto& request : collector->requests()) {
            if (request.path == rider::kRQAnalyticsLegacyEventPath && result.size() < count)
                result.push_back(rider::RQAnalyticsParameters::parse(request.body));
        }
        return result;
    }
    rider::RQAnalyticsParameters lastBody(std::size_t count) { return bodies(count).back(); }

    std::unique_ptr<LocalHttpServer> collector;

private:
    std::shared_ptr<rider::RQAppConfigRider> m_config;
};

} // namespace tavo::test
