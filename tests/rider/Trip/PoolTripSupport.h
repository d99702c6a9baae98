#pragma once

// A pooled trip for the pool status tests: this rider ("me") and another ("Other") are picked up
// (legs 0 and 1), the other rider is dropped off (leg 2), then this one (leg 3).

#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQTripRider.h"
#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"

#include <memory>
#include <string>

namespace tavo::test {

// The pool trip at leg `currentLeg`, in the match state named by `matchKey` ("Matching",
// "Matched", "NotMatched") with the discount text `promo`.
inline std::string poolTrip(int currentLeg, const std::string& matchKey, const std::string& promo,
    const std::string& otherTitle = "Other")
{
    return R"({
    "extraStates": {"Ferrola)" + matchKey + R"(": {"promoString": ")" + promo + R"("}},
    "entities": {"e-me": {"uuid": "me", "title": "Me"}, "e-other": {"uuid": "other", "title": ")" + otherTitle + R"("}},
    "legs": [
        {"actions": [{"type": "Pickup", "entityRef": "e-me"}]},
        {"actions": [{"type": "Pickup", "entityRef": "e-other"}]},
        {"actions": [{"type": "Dropoff", "entityRef": "e-other"}]},
        {"actions": [{"type": "Dropoff", "entityRef": "e-me"}]}
    ],
    "currentLegIndex": )" + std::to_string(currentLeg) + "}";
}

class PoolTripTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        rider::RQInstallRiderApplicationHooks();
        trip = rider::RQTripRider::sharedInstance();
        trip->setAccountUserUuid("me");
    }
    // Parses `text` as a ping's trip does, announcing the changed keys.
    void parse(const char* text)
    {
        const auto json = platform::Json::parse(text);
        trip->updateWithPingResponse(&json);
        trip->setAccountUserUuid("me");
    }

    std::shared_ptr<rider::RQTripRider> trip;
};

} // namespace tavo::test
