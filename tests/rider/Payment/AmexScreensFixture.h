#pragma once

// What the tests of the card-rewards and Alipay screens share: the payment screens' fixture with
// the long flash recorded too, American Express cards added through the sandbox, the rewards
// messages the sandbox received, and a finger on a view.

#include "PaymentScreensFixture.h"

#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Networking/RQBraintreeUtilities.h"

#include "platform/foundation/Locale.h"
#include "platform/ui/View.h"
#include "support/Taps.h"

#include <chrono>

namespace tavo::test {

class AmexScreensFixture : public PaymentScreensFixture {
protected:
    void SetUp() override
    {
        PaymentScreensFixture::SetUp();
        // The rewards programme is offered in English in cities of the United States.
        platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { "en" });
        rider::RQSharedCityRider()->setCountryISO2("US");
        rider::RQPaymentWindowSeam::shared().flashMessageForDuration =
            [this](const std::string& text, int style, platform::Duration duration, bool tapToDismiss) {
                events.push_back("flash " + text + " " + std::to_string(style) + " for "
                    + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()) + " ms"
                    + (tapToDismiss ? " tap" : ""));
            };
    }

    // An American Express card added at the sandbox (the number's last four digits tell its
    // eligibility there: 0017 earns only), and the rider's copy of it after a ping.
    std::shared_ptr<rider::RQPaymentProfile> addAmexCard(const std::string& number = "378282246310005")
    {
        rider::RQBraintreeUtilities utilities;
        auto field = [&](std::string_view text) { auto encrypted = utilities.encrypt(text);
            return encrypted ? *encrypted : std::string(); };
        platform::Json values { { "card_number", field(number) }, { "card_code", field("1234") },
            { "card_expiration_month", field("12") }, { "card_expiration_year", field("2034") }, { "billing_zip", "94103" },
            { "billing_country_iso2", "US" } };
        auto outcome = std::make_shared<PaymentCommandOutcome>();
        rider::RQServiceRider::sharedInstance()->createCard(values, false, std::nullopt, kPaymentRiderToken, {},
            [outcome](const rider::RQDispatchResponse& response) {
                outcome->done = outcome->succeeded = true;
                outcome->json = response.json;
            },
            [outcome](const rider::RQDispatchResponse&) { outcome->done = true; });
        EXPECT_TRUE(runUntil([&] { return outcome->done; }));
        refreshRider();
        const auto& profiles = rider::RQSharedRider()->paymentProfiles();
        return profiles && !profiles->empty() ? profiles->back() : nullptr;
    }

    // The rider's current copy of the profile `uuid`.
    static std::shared_ptr<rider::RQPaymentProfile> riderProfile(const std::string& uuid)
    {
        return rider::RQSharedRider()->paymentProfileForUUID(uuid);
    }

    // The "rewardData" of every "PaymentRewardUpdate" the sandbox received, with its profile id
    // under "id".
    std::vector<platform::Json> rewardUpdates() const
    {
        std::vector<platform::Json> updates;
        for (const auto& message : sandbox.messages()) {
            if (message.messageType != "PaymentRewardUpdate")
                continue;
            auto body = platform::Json::parse(message.body, nullptr, false);
            auto data = body.value("rewardData", platform::Json::object());
            data["id"] = body.value("paymentProfileId", platform::Json());
            updates.push_back(data);
        }
        return updates;
    }

    // A finger on `view`, which the rider must be able to tap.
    void tapView(const platform::View& view)
    {
        EXPECT_TRUE(tavo::test::tap(view));
        settle();
    }
};

} // namespace tavo::test
