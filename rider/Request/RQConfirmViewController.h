#pragma once

// The last step before a ride is requested: over the lower part of the map a panel slides up
// with the payment row (RQConfirmPickupView), a large confirm button titled after the product, a
// line with the pickup ETA (a guest reads the legal disclaimer instead) and, for a guest, a terms
// button, above a light-grey fog. The step edits the payment choice of the request screen's
// RQTripRequestInfo through the screens it opens, and tells its delegate of the confirm tap, of a
// destination chosen in the fare estimate and of a payment choice that may change its height. It
// sends nothing to the service: the request screen checks and sends the request. The request
// screen makes a new one each time it enters confirmation (RQRequestScreenConfirmContent).
// Main thread only.
//
//   auto confirm = rider::RQConfirmViewController::create(newConfirmation);
//   confirm->setDelegate(requestScreen);
//   requestScreen->addChildViewController(confirm);
//   confirm->setTripRequestInfo(request);
//   confirm->setVehicleView(product);
//   confirm->showAnimated(true, fareID, std::nullopt);

#include "rider/Payment/RQPaymentProfileViewControllerDelegate.h"
#include "rider/Payment/RQSelectCreditCardModalViewController.h"
#include "rider/Request/RQConfirmPickupView.h"
#include "rider/Request/RQFareEstimateViewControllerDelegate.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/UI/RQAnalyticsViewController.h"
#include "rider/UI/RQModalViewController.h"
#include "rider/UI/RQTitleBar.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Label;
}

namespace rider {

class RQButton;
class RQEventPassThroughView;
class RQExpenseInfo;
class RQLocation;
class RQPaymentProfile;
class RQTripRequestInfo;
class RQVehicleViewRider;

class RQConfirmViewController final : public RQAnalyticsViewController,
                                      public RQRequestScreenConfirmContent,
                                      public RQConfirmPickupViewDelegate,
                                      public RQModalViewControllerDelegate,
                                      public RQFareEstimateViewControllerDelegate,
                                      public RQSelectCreditCardModalViewControllerDelegate,
                                      public RQTitleBarDelegate,
                                      public RQPaymentProfileViewControllerDelegate {
public:
    static constexpr double kSideInset = 10;
    static constexpr double kBottomInset = 8;
    static constexpr double kFogHeight = 180;
    static constexpr double kFogBelowBottom = 42;
    static constexpr double kTermsButtonHeight = 16;

    static std::shared_ptr<RQConfirmViewController> create(bool newConfirmationEnabled = false);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQConfirmViewController(Passkey, bool newConfirmationEnabled);
    ~RQConfirmViewController() override;

    std::shared_ptr<RQConfirmViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    bool isNewConfirmationEnabled() const { return m_newConfirmationEnabled; }
    bool showTermsOfServiceButton() const { return m_showTermsOfServiceButton; }
    const std::shared_ptr<RQTripRequestInfo>& tripRequestInfo() const { return m_tripRequestInfo; }
    const std::shared_ptr<RQVehicleViewRider>& vehicleView() const { return m_vehicleView; }
    const std::optional<std::int64_t>& fareID() const { return m_fareID; }
    const std::optional<std::string>& confirmWebViewID() const { return m_confirmWebViewID; }
    // The text last given to the ETA line, after the disclaimer took its place.
    const std::optional<std::string>& etaString() const { return m_etaString; }
    bool isViewVisible() const { return m_isViewVisible; }
    // The panel is in place at the bottom (after showAnimated, until hideAnimated).
    bool isShown() const { return m_shown; }

    const std::shared_ptr<RQEventPassThroughView>& bottomContentView() const { return m_bottomContentView; }
    const std::shared_ptr<RQConfirmPickupView>& confirmPickupView() const { return m_confirmPickupView; }
    const std::shared_ptr<RQButton>& confirmButton() const { return m_confirmButton; }
    const std::shared_ptr<platform::Label>& etaLabel() const { return m_etaLabel; }
    const std::shared_ptr<RQButton>& tosButton() const { return m_tosButton; }
    const std::shared_ptr<platform::View>& fogOfWarGradientView() const { return m_fogOfWarGradientView; }

    // RQRequestScreenConfirmContent
    std::shared_ptr<platform::ViewController> viewController() override;
    void setNewConfirmationEnabled(bool) override;
    void setDelegate(std::weak_ptr<RQConfirmViewControllerDelegate>) override;
    void setShowTermsOfServiceButton(bool) override;
    void setTripRequestInfo(const std::shared_ptr<RQTripRequestInfo>&) override;
    void setVehicleView(const std::shared_ptr<RQVehicleView>&) override;
    // The panel's height plus 5 points: what the map keeps clear of.
    double bottomControlsHeight() const override;
    // The vehicle view id is not used.
    void setETA(const std::optional<std::string>& eta, std::int64_t vehicleViewID, bool animated) override;
    void showAnimated(bool animated, std::optional<std::int64_t> fareID, std::optional<std::string> confirmWebViewID) override;
    void hideAnimated(bool animated, std::function<void()> completion) override;

    // Answers of the screens this step opens (RQConfirmScreenSeam.h), each with the screen that
    // gives it. The payment picker's choice:
    void selectCreditCardModalViewControllerDidSelectPaymentProfile(platform::ViewController& picker,
        const std::shared_ptr<RQPaymentProfile>&, std::uint32_t rewardsPreference, const std::shared_ptr<RQExpenseInfo>&);
    void selectCreditCardModalViewControllerDidToggleCreditsOn(platform::ViewController& picker, bool on);
    void selectCreditCardModalViewControllerDidToggleExpenseServiceOn(platform::ViewController& picker, bool on);
    // RQSelectCreditCardModalViewControllerDelegate: the same, from the picker itself.
    void selectCreditCardModalViewControllerDidSelectPaymentProfile(RQSelectCreditCardModalViewController&,
        const std::shared_ptr<RQPaymentProfile>&, std::uint32_t rewardsPreference, const std::shared_ptr<RQExpenseInfo>&) override;
    void selectCreditCardModalViewControllerDidToggleCreditsOn(RQSelectCreditCardModalViewController&, bool on) override;
    void selectCreditCardModalViewControllerDidToggleExpenseServiceOn(RQSelectCreditCardModalViewController&, bool on) override;
    // An expired card's editor: saved (the renewed card), or the card deleted.
    void paymentProfileViewControllerDidSelectPaymentProfile(platform::ViewController& editor, const std::shared_ptr<RQPaymentProfile>&) override;
    void paymentProfileViewControllerDidDeletePaymentProfile(platform::ViewController& editor, const std::shared_ptr<RQPaymentProfile>&) override;
    void noAccountViewControllerDidFinishWithResult(platform::ViewController&, int result);
    void modalPromoCodeViewControllerDidSubmitPromoCode(platform::ViewController&, const std::string& promoCode);
    void fareEstimateViewControllerDidSelectLocation(platform::ViewController&, const std::shared_ptr<RQLocation>&) override;

    // RQConfirmPickupViewDelegate
    void confirmPickupViewSelectCreditCard(RQConfirmPickupView&) override;
    void confirmPickupViewFareEstimate(RQConfirmPickupView&) override;
    void confirmPickupViewApplyPromo(RQConfirmPickupView&) override;
    // RQModalViewControllerDelegate
    void didCloseModalViewController(RQModalViewController&) override;
    // RQTitleBarDelegate: the terms page's close button.
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQAnalyticsViewController
    std::optional<std::string> analyticsImpressionEventName() const override { return "confirming"; }
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void remakeConstraints();
    void vehicleViewDidChange();
    void layoutPanel();
    double panelHeight() const;
    void confirmButtonTapped();
    void tosButtonPressed();
    // Presents `screen`, or the stand-in of `className` when the seam gave none.
    void present(std::shared_ptr<platform::ViewController> screen, const std::string& className,
        const std::shared_ptr<platform::ViewController>& over = nullptr);
    void dismissPresented();
    // The expired card's editor, over the payment picker: a renewal comes back as the rider's choice.
    void openExpiredCardEditor(const std::shared_ptr<platform::ViewController>& picker, const std::shared_ptr<RQPaymentProfile>& profile);

    std::weak_ptr<RQConfirmViewControllerDelegate> m_delegate;
    bool m_newConfirmationEnabled;
    bool m_showTermsOfServiceButton { false };
    bool m_isViewVisible { false };
    bool m_shown { false };
    std::shared_ptr<RQTripRequestInfo> m_tripRequestInfo;
    std::shared_ptr<RQVehicleViewRider> m_vehicleView;
    std::optional<std::int64_t> m_fareID;
    std::optional<std::string> m_confirmWebViewID;
    std::optional<std::string> m_etaString;

    // The screens this step presented: the payment picker stays under an expired card's editor.
    std::weak_ptr<platform::ViewController> m_paymentPicker;
    std::weak_ptr<platform::ViewController> m_cardEditor;
    // The picker's rewards preference for the expired card whose editor is open.
    std::uint32_t m_pendingRewardsPreference { 0 };

    std::shared_ptr<RQEventPassThroughView> m_bottomContentView;
    std::shared_ptr<RQConfirmPickupView> m_confirmPickupView;
    std::shared_ptr<RQButton> m_confirmButton;
    std::shared_ptr<platform::Label> m_etaLabel;
    std::shared_ptr<RQButton> m_tosButton;
    std::shared_ptr<platform::View> m_fogOfWarGradientView;
};

} // namespace rider
