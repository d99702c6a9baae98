#pragma once

// One stored way of paying that the service knows for the rider, parsed from an element of the
// ping client's "paymentProfiles" or "inactivePaymentProfiles". The JSON's "cardType" (and
// "tokenType") decide the kind: a card (RQCreditCardPaymentProfile, RQAmexPaymentProfile), a
// PayPal account, a Paytm or Alipay wallet (RQWalletPaymentProfiles.h), an account paid by the
// rider's organisation, or a plain profile for a kind this client does not know, which still shows
// with the generic pictures and its account name. The Apple Pay profile comes from the device,
// never from the JSON. Screens ask the profile itself for its pictures, labels, type name and
// rules, so they need not switch on its kind.
//
//   if (auto profile = RQPaymentProfile::paymentProfileFromJSONDictionary(element))
//       profiles.push_back(std::move(profile));
//
// Nothing a profile logs carries its account name, card digits or postal code. Main thread only.

#include "platform/foundation/Seam.h"
#include "rider/Models/RQModel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQRewardsProfile;

// Use cases: 0 none, 1 personal, 2 business.
inline constexpr std::uint32_t kRQPaymentUseCaseNone = 0;
inline constexpr std::uint32_t kRQPaymentUseCasePersonal = 1;
inline constexpr std::uint32_t kRQPaymentUseCaseBusiness = 2;

class RQPaymentProfile : public platform::ModelBase<RQPaymentProfile, RQModel> {
public:
    // What the profiles ask of the rider model, which builds on them and fills these in.
    struct RiderHooks : platform::SeamHolder<RiderHooks> {
        platform::Seam<std::shared_ptr<RQPaymentProfile>(const std::string& uuid)> paymentProfileForUUID { "RQPaymentProfile.paymentProfileForUUID" };
        platform::Seam<bool()> hasMultiplePayPalAccounts { "RQPaymentProfile.hasMultiplePayPalAccounts" };
        platform::Seam<bool()> hasMultipleAlipayAccounts { "RQPaymentProfile.hasMultipleAlipayAccounts" };
    };
    static RiderHooks& riderHooks();

    RQPaymentProfile();
    ~RQPaymentProfile() override;

    static const platform::ModelClass& staticModelClass();

    // A new profile of the kind `dictionary` describes, parsed from it; none for an Apple Pay entry
    // ("tokenType" "apple_pay") and for anything that is no JSON object.
    static std::shared_ptr<RQPaymentProfile> paymentProfileFromJSONDictionary(const platform::Json& dictionary);
    // The rider's profile whose uuid is the answer's "apiResponse"."data"."id"; none when that is
    // missing or no profile has it.
    static std::shared_ptr<RQPaymentProfile> existingPaymentProfileFromAPIResponse(const platform::Json& answer);

    // Reads "uuid", "useCase", "accountName" and "rewardInfo"; a key that is absent leaves its
    // field as it was. Each kind reads its own keys after these.
    void updateWithPingResponse(const platform::Json* dictionary) override;

    const std::optional<std::string>& uuid() const { return m_uuid; }
    std::uint32_t useCase() const { return m_useCase; }
    const std::optional<std::string>& accountName() const { return m_accountName; }
    const std::shared_ptr<RQRewardsProfile>& rewardsProfile() const { return m_rewardsProfile; }
    void setUUID(std::optional<std::string>);
    void setUseCase(std::uint32_t);
    void setAccountName(std::optional<std::string>);
    void setRewardsProfile(std::shared_ptr<RQRewardsProfile>);

    // The balance, display balance and currency code of a wallet (each as the service gives it).
    using BalanceBlock = std::function<void(
        std::optional<platform::Json> amount, std::optional<platform::Json> displayAmount,
        std::optional<platform::Json> currencyCode)>;
    // Asks the wallet's balance; profiles without one never call the block.
    virtual void checkBalanceWithBlock(BalanceBlock block);
    virtual bool isExpired() const { return false; }
    // The type name a product's permitted payment methods, the service and analytics use.
    virtual std::string typeRemoteIdentifier() const { return ""; }
    // Picture names.
    virtual std::string largeProfileImage() const { return "credit_card_large_other.png"; }
    virtual std::string smallProfileImage() const { return "credit_card_small_other.png"; }
    virtual std::string cellTitleDescription() const;
    virtual std::string requestViewDescription() const;
    virtual bool requiresExpenseInfo() const { return false; }
    virtual bool prefersCreditsOff() const { return false; }
    virtual std::string longDescription() const;
    virtual std::string accessibilityValue() const;

    // The localized word of a use case ("personal", "business"), "" for none.
    static std::string localizedUseCase(std::uint32_t useCase);

protected:
    // The localized `key` with the account name as argument (none when there is no account name).
    std::string localizedWithAccountName(const std::string& key) const;

private:
    std::optional<std::string> m_uuid;
    std::uint32_t m_useCase { kRQPaymentUseCaseNone };
    std::optional<std::string> m_accountName;
    std::shared_ptr<RQRewardsProfile> m_rewardsProfile;
};

class RQPayPalPaymentProfile final : public platform::ModelBase<RQPayPalPaymentProfile, RQPaymentProfile> {
public:
    RQPayPalPaymentProfile();
    ~RQPayPalPaymentProfile() override;
    static const platform::ModelClass& staticModelClass();

    std::string typeRemoteIdentifier() const override { return "PayPal"; }
    std::string largeProfileImage() const override { return "credit_card_large_paypal.png"; }
    std::string smallProfileImage() const override { return "credit_card_small_paypal.png"; }
    // The account name while the rider has more than one PayPal account, else "PAYPAL".
    std::string requestViewDescription() const override;
    std::string longDescription() const override;
};

class RQDelegatePaymentProfile final : public platform::ModelBase<RQDelegatePaymentProfile, RQPaymentProfile> {
public:
    RQDelegatePaymentProfile();
    ~RQDelegatePaymentProfile() override;
    static const platform::ModelClass& staticModelClass();

    std::string typeRemoteIdentifier() const override { return "Delegate"; }
    std::string largeProfileImage() const override { return "credit_card_large_delegate.png"; }
    std::string smallProfileImage() const override { return "credit_card_small_delegate.png"; }
    bool requiresExpenseInfo() const override { return true; }
    bool prefersCreditsOff() const override { return true; }
    std::string longDescription() const override;
};

} // namespace rider
