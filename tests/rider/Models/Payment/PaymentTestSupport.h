#pragma once

// What the payment tests share: a signed-in rider whose type-validation reports are recorded
// instead of uploaded, the model log lines, the rider's profiles for uuid lookups, and the rider's
// time zone pinned to UTC (a test that is about the zone sets its own).

#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/TimeZone.h"
#include "rider/Models/RQLogSink.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "support/TypeValidationReports.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavo::test {

class PaymentTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        platform::TimeZone::setCurrentForTesting("UTC");
        modelLines().clear();
        m_previousSink = rider::RQSetLogLineSink([](std::string_view line) { modelLines().emplace_back(line); });
        recordTypeValidationReports(m_uploads);
        rider::RQPaymentProfile::riderHooks().paymentProfileForUUID = [this](const std::string& uuid) {
            auto it = m_profiles.find(uuid);
            return it == m_profiles.end() ? nullptr : it->second;
        };
    }

    void TearDown() override
    {
        rider::RQSetLogLineSink(m_previousSink);
        PlatformTest::TearDown();
    }

    static std::vector<std::string>& modelLines()
    {
        static std::vector<std::string> lines;
        return lines;
    }

    static platform::Json json(const char* text) { return platform::Json::parse(text); }

    static std::shared_ptr<rider::RQPaymentProfile> profile(const char* text)
    {
        return rider::RQPaymentProfile::paymentProfileFromJSONDictionary(json(text));
    }

    // Makes `profile` one of the rider's profiles.
    void addRiderProfile(const std::shared_ptr<rider::RQPaymentProfile>& profile)
    {
        m_profiles[*profile->uuid()] = profile;
    }

    std::vector<std::string> m_uploads;
    std::map<std::string, std::shared_ptr<rider::RQPaymentProfile>> m_profiles;

private:
    rider::RQLogLineSink m_previousSink { nullptr };
};

} // namespace tavo::test
