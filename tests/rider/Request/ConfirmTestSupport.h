#pragma once

// What the confirm step's tests share: a rider in English in a US city paying in dollars (so
// that card-issuer points apply), payment profiles from JSON, and the rider's credit.

#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "rider/Models/Payment/RQCreditBalance.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQRider.h"

#include <memory>
#include <string>
#include <vector>

namespace tavo::test {

inline void settleConfirmRider()
{
    rider::RQInstallRiderApplicationHooks();
    rider::RQAppConfig::setSharedInstanceProvider([] { return rider::RQAppConfigRider::sharedInstance(); });
    platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { "en" });
    rider::RQSharedCityRider()->setCountryISO2("US");
    rider::RQSharedCityRider()->setCurrencyCode("USD");
    rider::RQSharedRider()->setRegistrationStatus(rider::kRQRegistrationStatusRegistered);
}

inline std::shared_ptr<rider::RQPaymentProfile> paymentProfile(const char* json)
{
    return rider::RQPaymentProfile::paymentProfileFromJSONDictionary(platform::Json::parse(json));
}

// A card whose issuer lets the rider spend points (eligibility 1), with a balance.
inline std::shared_ptr<rider::RQPaymentProfile> pointsCard()
{
    return paymentProfile(R"({"uuid": "amex-1", "cardType": "American Express", "cardNumber": "1005",
        "rewardInfo": {"eligibleFor": "BE", "enrolled": true, "enabled": true,
                       "balance": {"rewards_amount": 12345, "currency_amount": 123, "currency_code": "USD"}}})");
}

inline std::shared_ptr<rider::RQPaymentProfile> visaCard()
{
    return paymentProfile(R"({"uuid": "visa-1", "cardType": "Visa", "cardNumber": "4242"})");
}

// The rider has `amount` of credit in `currency`; none takes it away.
inline void giveCredit(const char* currency, const char* amount)
{
    if (!currency) {
        rider::RQSharedRider()->setCreditBalances(std::nullopt);
        return;
    }
    auto balance = std::make_shared<rider::RQCreditBalance>();
    balance->setDisplayName(std::string(currency));
    balance->setBalanceAmount(std::string(amount));
    rider::RQSharedRider()->setCreditBalances(rider::RQRider::CreditBalances { balance });
}

} // namespace tavo::test
