#pragma once

// The wallet kinds of payment profile: a Paytm wallet, an Alipay account, and the single Apple
// Pay profile of the device (added by the rider model when Apple Pay can be used, never parsed
// from the service's JSON; it has no uuid). Main thread only.

#include "platform/foundation/Seam.h"
#include "rider/Models/Payment/RQPaymentProfile.h"

#include <set>
#include <vector>

namespace rider {

class RQPaytmPaymentProfile final : public platform::ModelBase<RQPaytmPaymentProfile, RQPaymentProfile> {
public:
    // Fetches a wallet's balance: "GET /rt/payment/payment_profiles/<uuid>/balance" on the dispatch
    // base URL with the rider's token, then the block with the answer's "amount", "displayAmount"
    // and "currencyCode"; a failed request never calls it. The networking layer plugs it in.
    using BalanceFetcher = platform::Seam<void(const std::string& profileUUID, BalanceBlock block)>;
    static BalanceFetcher& balanceFetcher();

    RQPaytmPaymentProfile();
    ~RQPaytmPaymentProfile() override;
    static const platform::ModelClass& staticModelClass();

    void checkBalanceWithBlock(BalanceBlock block) override;
    std::string typeRemoteIdentifier() const override { return "Paytm"; }
    std::string smallProfileImage() const override { return "credit_card_small_paytm.png"; }
    std::string cellTitleDescription() const override { return longDescription(); }
    std::string requestViewDescription() const override { return longDescription(); }
    std::string longDescription() const override;
};

class RQAlipayPaymentProfile final : public platform::ModelBase<RQAlipayPaymentProfile, RQPaymentProfile> {
public:
    RQAlipayPaymentProfile();
    ~RQAlipayPaymentProfile() override;
    static const platform::ModelClass& staticModelClass();

    std::string typeRemoteIdentifier() const override { return "Alipay"; }
    std::string largeProfileImage() const override { return "credit_card_large_alipay.png"; }
    std::string smallProfileImage() const override { return "credit_card_small_alipay.png"; }
    // The account name while the rider has more than one Alipay account, else "ALIPAY" localized.
    std::string requestViewDescription() const override;
    std::string longDescription() const override;
};

class RQApplePayPaymentProfile final : public platform::ModelBase<RQApplePayPaymentProfile, RQPaymentProfile> {
public:
    // Whether the device's payment sheet can pay with one of the given networks; none: it cannot.
    using PaymentSheetAvailability = platform::Seam<bool(const std::vector<std::string>& networks)>;
    static PaymentSheetAvailability& paymentSheetAvailability();

    RQApplePayPaymentProfile();
    ~RQApplePayPaymentProfile() override;
    static const platform::ModelClass& staticModelClass();

    // The one instance, made on first use (a shared instance: tests get a fresh one).
    static std::shared_ptr<RQApplePayPaymentProfile> sharedInstance();
    // Whether the payment sheet can pay with one of the supported networks.
    static bool isAvailable();
    // "AmEx", "MasterCard", "Visa".
    static const std::vector<std::string>& supportedPaymentNetworks();
    // The six merchant identifiers the application is registered for.
    static const std::set<std::string>& supportedMerchantIDs();

    std::string typeRemoteIdentifier() const override { return "apple_pay"; }
    std::string smallProfileImage() const override { return "credit_card_small_apple_pay.png"; }
    std::string cellTitleDescription() const override { return "APPLE PAY"; }
    std::string requestViewDescription() const override { return "APPLE PAY"; }
    std::string longDescription() const override;
};

} // namespace rider
