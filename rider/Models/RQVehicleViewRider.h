#pragma once

// The rider's product: on top of the shared product (RQVehicleView) what the rider's screens show
// and check: its parent and group, the texts of its buttons and states, the fare texts and rates,
// whether credits and which payment methods may pay for it, whether it is cash only, how a request
// is confirmed, its tagline and its confirmation page. Every product of the rider's city and trip
// is one (RQVehicleViewRiderCreate). While the product surges, the rates to show are the surge's,
// each falling back to the normal rate (surgeAdjustedFareRate). An employee can fake some of its
// properties and give it a made-up surge (the developer settings). Opens no update level, like
// its base. Main thread only.

#include "rider/Models/RQVehicleView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rider {

class RQFareRate;
class RQFareRateProxy;
class RQVehicleViewTagline;
class RQWebView;

// How a request of the product is confirmed.
inline constexpr std::uint32_t kRQConfirmationTypeDefault = 0;
inline constexpr std::uint32_t kRQConfirmationTypeFareEstimateTagline = 1;

// How the product's fare counts.
inline constexpr std::int32_t kRQFareTypeTimeOrDistance = 0;
inline constexpr std::int32_t kRQFareTypeTimeAndDistance = 1;

// A product name as a screen reader should say it: the few names that would be read badly get
// their spoken form (compared without regard to case); any other name is returned unchanged.
std::string spokenProductName(std::string_view name);

class RQVehicleViewRider final : public platform::ModelBase<RQVehicleViewRider, RQVehicleView> {
public:
    RQVehicleViewRider();
    ~RQVehicleViewRider() override;

    static const platform::ModelClass& staticModelClass();

    // The shared parse, then the rider's keys; an "id" that is a text becomes the number of its
    // leading integer ("8" gives 8). Then the employee's fake properties and made-up surge, if
    // any, and the surge-adjusted rates.
    void updateWithPingResponse(const platform::Json* vehicleView) override;

    // "FareEstimateTagline" (exactly) to kRQConfirmationTypeFareEstimateTagline; null and every
    // other text to kRQConfirmationTypeDefault.
    static std::shared_ptr<platform::ValueTransformer> confirmationTypeJSONTransformer();

    // While surging, a fare rate holding the surge's rates where it has them and the normal ones
    // elsewhere (the base fare as a number and the price summary's lines are not among them);
    // otherwise the normal fare rate.
    std::shared_ptr<RQFareRate> surgeAdjustedFareRate() const;
    // The proxy behind surgeAdjustedFareRate, rebuilt by every parse; none before the first.
    const std::shared_ptr<const RQFareRateProxy>& fareRateProxy() const { return m_fareRateProxy; }

    // What a screen reader says for the product: its short description, except for the products
    // whose written name would be read badly.
    std::string voiceOverDescription() const;
    // The same as identifier().
    const std::optional<platform::Json>& vehicleID() const { return identifier(); }
    // Whether a payment method whose type has this name ("PayPal") may pay for the product: any
    // may when the product names none.
    bool isPaymentMethodPermitted(std::string_view paymentTypeName) const;

    // "parentId": a text or a number, as the service sent it.
    const std::optional<platform::Json>& parentVehicleViewIdentifier() const { return m_parentVehicleViewIdentifier; }
    void setParentVehicleViewIdentifier(std::optional<platform::Json>);
    const std::shared_ptr<RQWebView>& confirmWebView() const { return m_confirmWebView; }
    void setConfirmWebView(std::shared_ptr<RQWebView>);
    // The most ways the fare may be split.
    const std::optional<std::int64_t>& maxFareSplit() const { return m_maxFareSplit; }
    void setMaxFareSplit(std::optional<std::int64_t>);
    const std::optional<std::string>& setPickupButtonString() const { return m_setPickupButtonString; }
    void setSetPickupButtonString(std::optional<std::string>);
    const std::optional<std::string>& requestPickupButtonString() const { return m_requestPickupButtonString; }
    void setRequestPickupButtonString(std::optional<std::string>);
    const std::optional<std::string>& pickupETAString() const { return m_pickupETAString; }
    void setPickupETAString(std::optional<std::string>);
    const std::optional<std::string>& requestingString() const { return m_requestingString; }
    void setRequestingString(std::optional<std::string>);
    const std::optional<std::string>& surgeTitle() const { return m_surgeTitle; }
    void setSurgeTitle(std::optional<std::string>);
    // Shown when no vehicle of the product is available.
    const std::optional<std::string>& noneAvailable() const { return m_noneAvailable; }
    void setNoneAvailable(std::optional<std::string>);
    const std::optional<std::string>& minFareTitle() const { return m_minFareTitle; }
    void setMinFareTitle(std::optional<std::string>);
    const std::optional<std::string>& fareMessageString() const { return m_fareMessageString; }
    void setFareMessageString(std::optional<std::string>);
    const std::optional<std::string>& fareDetailsURLString() const { return m_fareDetailsURLString; }
    void setFareDetailsURLString(std::optional<std::string>);
    bool allowFareEstimate() const { return m_allowFareEstimate; }
    void setAllowFareEstimate(bool);
    bool allowCredits() const { return m_allowCredits; }
    void setAllowCredits(bool);
    const std::optional<std::string>& allowCreditsError() const { return m_allowCreditsError; }
    void setAllowCreditsError(std::optional<std::string>);
    // Payment type names; none or empty permits every method.
    const std::optional<std::vector<std::string>>& permittedPaymentMethods() const { return m_permittedPaymentMethods; }
    void setPermittedPaymentMethods(std::optional<std::vector<std::string>>);
    const std::optional<std::string>& permittedPaymentMethodsError() const { return m_permittedPaymentMethodsError; }
    void setPermittedPaymentMethodsError(std::optional<std::string>);
    const std::optional<std::string>& addPermittedPaymentMethodButtonTitle() const
    {
        return m_addPermittedPaymentMethodButtonTitle;
    }
    void setAddPermittedPaymentMethodButtonTitle(std::optional<std::string>);
    const std::optional<std::string>& paymentDisclosureString() const { return m_paymentDisclosureString; }
    void setPaymentDisclosureString(std::optional<std::string>);
    bool isCashOnly() const { return m_isCashOnly; }
    void setIsCashOnly(bool);
    std::uint32_t confirmationType() const { return m_confirmationType; }
    void setConfirmationType(std::uint32_t);
    std::int32_t fareType() const { return m_fareType; }
    void setFareType(std::int32_t);
    // Present after every parse, also without a "fare".
    const std::shared_ptr<RQFareRate>& fareRate() const { return m_fareRate; }
    void setFareRate(std::shared_ptr<RQFareRate>);
    const std::shared_ptr<RQVehicleViewTagline>& tagline() const { return m_tagline; }
    void setTagline(std::shared_ptr<RQVehicleViewTagline>);
    // "groupId": a text, or a number as its decimal text.
    const std::optional<std::string>& groupID() const { return m_groupID; }
    void setGroupID(std::optional<std::string>);
    const std::optional<std::string>& groupDisplayName() const { return m_groupDisplayName; }
    void setGroupDisplayName(std::optional<std::string>);

protected:
    void copyFieldsOutsideTable(platform::Model& copy) const override;

private:
    void applyFakeProperties(const std::string& vehicleIDText);
    void applyFakeSurge(const std::string& vehicleIDText);

    std::optional<platform::Json> m_parentVehicleViewIdentifier;
    std::shared_ptr<RQWebView> m_confirmWebView;
    std::optional<std::int64_t> m_maxFareSplit;
    std::optional<std::string> m_setPickupButtonString;
    std::optional<std::string> m_requestPickupButtonString;
    std::optional<std::string> m_pickupETAString;
    std::optional<std::string> m_requestingString;
    std::optional<std::string> m_surgeTitle;
    std::optional<std::string> m_noneAvailable;
    std::optional<std::string> m_minFareTitle;
    std::optional<std::string> m_fareMessageString;
    std::optional<std::string> m_fareDetailsURLString;
    bool m_allowFareEstimate { true };
    bool m_allowCredits { true };
    std::optional<std::string> m_allowCreditsError;
    std::optional<std::vector<std::string>> m_permittedPaymentMethods;
    std::optional<std::string> m_permittedPaymentMethodsError;
    std::optional<std::string> m_addPermittedPaymentMethodButtonTitle;
    std::optional<std::string> m_paymentDisclosureString;
    bool m_isCashOnly { false };
    std::uint32_t m_confirmationType { kRQConfirmationTypeDefault };
    std::int32_t m_fareType { kRQFareTypeTimeOrDistance };
    std::shared_ptr<RQFareRate> m_fareRate;
    std::shared_ptr<RQVehicleViewTagline> m_tagline;
    std::optional<std::string> m_groupID;
    std::optional<std::string> m_groupDisplayName;

    // Not a property: derived from the fare rates at the end of every parse.
    std::shared_ptr<const RQFareRateProxy> m_fareRateProxy;
};

} // namespace rider
