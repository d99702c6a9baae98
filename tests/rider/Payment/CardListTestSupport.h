#pragma once

// What the tests of the card list, the payment menu and the payment picker share: the confirm
// step's rider (registered, in English, in a US city paying in dollars, so that card-issuer points
// apply), payment profiles from JSON, and the rider's credit and free rides.

#include "platform/ui/UITest.h"
#include "rider/Request/ConfirmTestSupport.h"

#include "rider/Models/Payment/RQCreditBalance.h"
#include "rider/Models/Promotions/RQTripBalance.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavo::test {

inline std::shared_ptr<rider::RQPaymentProfile> cardListProfile(const std::string& json)
{
    return rider::RQPaymentProfile::paymentProfileFromJSONDictionary(platform::Json::parse(json));
}

inline std::shared_ptr<rider::RQPaymentProfile> cardListVisa(const std::string& uuid = "visa-1", const std::string& last = "4242")
{
    return cardListProfile(R"({"uuid": ")" + uuid + R"(", "cardType": "Visa", "cardNumber": ")" + last + R"("})");
}

// A card that expired in January 2001.
inline std::shared_ptr<rider::RQPaymentProfile> cardListExpiredMasterCard()
{
    return cardListProfile(R"({"uuid": "mc-old", "cardType": "MasterCard", "cardNumber": "5100", "cardExpirationEpoch": 978307200000})");
}

// An Amex card with the given "rewardInfo" (JSON text).
inline std::shared_ptr<rider::RQPaymentProfile> cardListAmex(const std::string& rewardInfo, const std::string& uuid = "amex-1")
{
    return cardListProfile(R"({"uuid": ")" + uuid + R"(", "cardType": "American Express", "cardNumber": "1005", "rewardInfo": )"
        + rewardInfo + "}");
}

inline std::shared_ptr<rider::RQPaymentProfile> cardListPointsAmex()
{
    return cardListAmex(R"({"eligibleFor": "BE", "enrolled": true, "enabled": true,
        "balance": {"rewards_amount": 12345, "currency_amount": 123, "currency_code": "USD"}})");
}

inline std::shared_ptr<rider::RQPaymentProfile> cardListPayPal(const std::string& uuid, const std::string& account)
{
    return cardListProfile(R"({"uuid": ")" + uuid + R"(", "cardType": "PayPal", "accountName": ")" + account + R"("})");
}

// The organisation's profile: it needs expense details and prefers credits off.
inline std::shared_ptr<rider::RQPaymentProfile> cardListDelegate()
{
    return cardListProfile(R"({"uuid": "org-1", "cardType": "Delegate", "accountName": "Acme"})");
}

// The rider's credit balances as (display name, amount); none takes the list away.
inline void giveCardListCredit(const std::vector<std::pair<std::string, std::string>>& balances, bool none = false)
{
    if (none) {
        rider::RQSharedRider()->setCreditBalances(std::nullopt);
        return;
    }
    rider::RQRider::CreditBalances list;
    for (const auto& [name, amount] : balances) {
        auto balance = std::make_shared<rider::RQCreditBalance>();
        balance->setDisplayName(name);
        balance->setBalanceAmount(amount);
        list.push_back(balance);
    }
    rider::RQSharedRider()->setCreditBalances(list);
}

inline void giveCardListFreeRides(const std::vector<std::pair<std::string, std::int64_t>>& rides)
{
    rider::RQRider::TripBalances list;
    for (const auto& [label, count] : rides) {
        auto balance = std::make_shared<rider::RQTripBalance>();
        balance->setLabel(label);
        balance->setTrips(count);
        list.push_back(balance);
    }
    rider::RQSharedRider()->setTripBalances(list);
}

} // namespace tavo::test
