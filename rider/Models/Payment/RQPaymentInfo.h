#pragma once

// The rider's payment choice for one ride request or one trip: which stored profile pays, whether
// account credits pay first, whether card-issuer points are used or earned, the expense details of
// a business trip and, for a wallet payment of the phone, its payment bundle. It is the one form
// in which a payment choice goes to the service (inside "Pickup", "PickupRideNow",
// "SelectPaymentProfile" and "FareSplitAccept") and is read back from the ping's "trip".
//
//   RQPaymentInfo choice;
//   choice.setPaymentProfile(card);            // sets the default rewards preference
//   choice.setRewardsPreference(kRQRewardsPreferenceUsePoints);
//   body.update(choice.JSONDictionary());      // entries merged at the top level of the message
//
// Every setter announces its change to the model's observers. Main thread only.

#include "rider/Models/RQModel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQExpenseInfo;
class RQPaymentBundle;
class RQPaymentProfile;

class RQPaymentInfo final : public platform::ModelBase<RQPaymentInfo, RQModel> {
public:
    // The PayPal application correlation id, which the PayPal consent screen provides.
    using CorrelationIDSource = std::function<std::optional<std::string>()>;
    static CorrelationIDSource& payPalApplicationCorrelationIDSource();

    RQPaymentInfo();
    ~RQPaymentInfo() override;
    static const platform::ModelClass& staticModelClass();

    // A new choice read from `dictionary` (the ping's "trip" object); none for none.
    static std::shared_ptr<RQPaymentInfo> paymentInfoWithJSONDictionary(const platform::Json* dictionary);

    // Reads every registered key path out of `dictionary`: a missing value leaves its property as it
    // is, a null clears it. The profile is applied before the rewards preference, so a parsed
    // preference wins over the profile's default.
    void updateWithPingResponse(const platform::Json* dictionary) override;

    // The serialised choice: "extraPaymentData" with "paymentProfileId", "useAmexReward",
    // "payPalCorrelationId", "paymentType" and "paymentBundle"; "paymentProfileId" again at the
    // top level, "useCredits" and "expenseInfo". Entries without a value are left out.
    platform::Json JSONDictionary() const;

    // Sets (or, for none, removes) the JSON key path of a property, for every choice.
    static void registerJSONKeyPath(std::optional<std::string> keyPath, const std::string& propertyKey);
    // Property name to JSON key path; a none key path keeps the property out of JSON.
    static std::map<std::string, std::optional<std::string>> JSONKeyPathsByPropertyKey();

    const std::shared_ptr<RQPaymentProfile>& paymentProfile() const { return m_paymentProfile; }
    // Also takes the new profile's default rewards preference (earn points) when its rewards are
    // enabled and points may be spent; otherwise the preference stays as it is.
    void setPaymentProfile(std::shared_ptr<RQPaymentProfile>);
    const std::shared_ptr<RQExpenseInfo>& expenseInfo() const { return m_expenseInfo; }
    void setExpenseInfo(std::shared_ptr<RQExpenseInfo>);
    // None while the rider has not chosen.
    const std::optional<bool>& useCredits() const { return m_useCredits; }
    void setUseCredits(std::optional<bool>);
    // 0 none, 1 use points, 2 earn points.
    std::uint32_t rewardsPreference() const { return m_rewardsPreference; }
    void setRewardsPreference(std::uint32_t);
    const std::shared_ptr<RQPaymentBundle>& applePayPaymentData() const { return m_applePayPaymentData; }
    void setApplePayPaymentData(std::shared_ptr<RQPaymentBundle>);

    // "apple_pay" for the phone's wallet profile, else "default".
    std::string paymentType() const;
    // The PayPal application correlation id while a PayPal profile pays; none otherwise.
    std::optional<std::string> paypalApplicationCorrelationID() const;

private:
    std::shared_ptr<RQPaymentProfile> m_paymentProfile;
    std::shared_ptr<RQExpenseInfo> m_expenseInfo;
    std::optional<bool> m_useCredits;
    std::uint32_t m_rewardsPreference { 0 };
    std::shared_ptr<RQPaymentBundle> m_applePayPaymentData;
};

} // namespace rider
