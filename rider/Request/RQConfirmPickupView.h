#pragma once

// The payment panel of the confirm step: the payment selector with its credits indicator and,
// below it, a row with the fare estimate and promotion code buttons; for a card whose issuer
// lets the rider spend points, two tabs above the selector to earn points with the card or spend
// them. The rider's credits and rewards choices go straight into the payment choice; taps on the
// selector and on the two buttons go to the delegate. The new-confirmation look has no button row
// and a selector rounded on all corners. Touches outside its controls pass through to the map.
// Main thread only.
//
//   auto panel = rider::RQConfirmPickupView::create({}, false);
//   panel->setDelegate(confirmScreen);
//   panel->setPaymentInfo(request->paymentInfo());
//   panel->setVehicleView(product);                      // credits on or off for the product

#include "rider/UI/RQEventPassThroughView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/model/PropertyObserver.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Control;
}

namespace rider {

class RQChangeCreditCardFlatButton;
class RQConfirmPickupView;
class RQFlatButton;
class RQFlatTabButton;
class RQPaymentInfo;
class RQPaymentProfile;
class RQRewardsProfile;
class RQVehicleViewRider;

// Every operation is optional.
class RQConfirmPickupViewDelegate {
public:
    virtual ~RQConfirmPickupViewDelegate() = default;
    virtual void confirmPickupViewSelectCreditCard(RQConfirmPickupView&) { }
    virtual void confirmPickupViewFareEstimate(RQConfirmPickupView&) { }
    virtual void confirmPickupViewApplyPromo(RQConfirmPickupView&) { }
};

class RQConfirmPickupView final : public RQEventPassThroughView, private platform::PropertyObserver {
public:
    static constexpr double kTabHeight = 35;
    static constexpr double kButtonRowHeight = 46;

    static std::shared_ptr<RQConfirmPickupView> create(const platform::Rect& frame, bool newConfirmationEnabled);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQConfirmPickupView(Passkey, const platform::Rect& frame, bool newConfirmationEnabled);
    ~RQConfirmPickupView() override;

    void setDelegate(std::weak_ptr<RQConfirmPickupViewDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<RQPaymentInfo>& paymentInfo() const { return m_paymentInfo; }
    void setPaymentInfo(std::shared_ptr<RQPaymentInfo>);
    const std::shared_ptr<RQVehicleViewRider>& vehicleView() const { return m_vehicleView; }
    // Shows the credits indicator when the rider has credit in the city's currency, and turns
    // credits on where the product allows them and the profile does not prefer them off.
    void setVehicleView(std::shared_ptr<RQVehicleViewRider>);
    bool enableFareEstimateButton() const { return m_enableFareEstimateButton; }
    // Off dims the fare estimate button; a tap still reaches the delegate.
    void setEnableFareEstimateButton(bool);
    bool isCashOnly() const { return m_isCashOnly; }
    // Cash only: no fare estimate and promotion row, the selector rounded all round.
    void setIsCashOnly(bool);
    bool isNewConfirmationEnabled() const { return m_newConfirmationEnabled; }
    std::string paymentDisclosureString() const;
    void setPaymentDisclosureString(const std::optional<std::string>&);
    // True while the selector shows no credits indicator; otherwise the indicator's state.
    bool creditsOn() const;
    void setCreditsOn(bool);
    // Both rewards tabs show: the card's rewards are enabled and its points can be spent.
    bool showsRewardsTabs() const;

    const std::shared_ptr<RQChangeCreditCardFlatButton>& changeCreditCardButton() const { return m_changeCreditCardButton; }
    const std::shared_ptr<RQFlatTabButton>& useCardTabButton() const { return m_useCardTabButton; }
    const std::shared_ptr<RQFlatTabButton>& usePointsTabButton() const { return m_usePointsTabButton; }
    // None in the new-confirmation look.
    const std::shared_ptr<RQFlatButton>& fareEstimateButton() const { return m_fareEstimateButton; }
    const std::shared_ptr<RQFlatButton>& applyPromoButton() const { return m_applyPromoButton; }

    // View
    platform::Size intrinsicContentSize() const override;
    void layoutSubviews() override;

private:
    void buildParts();
    void flatButtonAction(platform::Control& sender);
    void updateShowCreditsToggle();
    void cityPropertiesChanged(const platform::Notification&);
    void rewardsChanged();
    void rewardsPreferenceChanged();
    void updateCreditCardButtonCorners();
    void observeRewards();
    bool showsButtonRow() const;
    // platform::PropertyObserver
    void observeValueForKey(platform::Model&, std::string_view key, platform::PropertyChange) override;

    std::weak_ptr<RQConfirmPickupViewDelegate> m_delegate;
    std::shared_ptr<RQPaymentInfo> m_paymentInfo;
    std::shared_ptr<RQVehicleViewRider> m_vehicleView;
    bool m_enableFareEstimateButton { true };
    bool m_isCashOnly { false };
    const bool m_newConfirmationEnabled;
    std::shared_ptr<RQFlatTabButton> m_useCardTabButton;
    std::shared_ptr<RQFlatTabButton> m_usePointsTabButton;
    std::shared_ptr<RQChangeCreditCardFlatButton> m_changeCreditCardButton;
    std::shared_ptr<RQFlatButton> m_fareEstimateButton;
    std::shared_ptr<RQFlatButton> m_applyPromoButton;
    std::shared_ptr<RQPaymentProfile> m_observedProfile;
    std::shared_ptr<RQRewardsProfile> m_observedRewards;
    // Last members: removed before the rest goes.
    platform::PropertyObservation m_rewardsObservation;
    platform::PropertyObservation m_profileObservation;
    platform::PropertyObservation m_paymentObservation;
    platform::ObserverToken m_cityObserver;
};

} // namespace rider
