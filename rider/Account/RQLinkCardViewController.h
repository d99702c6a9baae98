#pragma once

// The last step of sign-up: the rider gives a card (typed or scanned), a PayPal authorization or
// an Alipay account, and may add a promotion code; "done" sends the sign-up form as "SignUpClient"
// and a good answer carries the rider, signed in, into the application. Pushed onto the sign-up
// navigation stack with the sign-up record by the profile step, the completion screen and the
// wallet-or-card step.
//
// The route of a submission is the one the rider took last: an Alipay account or a PayPal
// authorization is used for the submission it started, and forgotten when that sign-up fails, so
// a card typed afterwards is what goes next. Main thread only.
//
//   navigation->pushViewController(RQLinkCardViewController::create(account), platform::Animated::Yes);

#include "rider/Account/RQLinkCardView.h"
#include "rider/Account/RQSignUpSubmission.h"
#include "rider/Payment/RQAddAlipayViewController.h"
#include "rider/Payment/RQCountryListViewController.h"
#include "rider/UI/RQModalViewController.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/CardScanner.h"
#include "platform/web/PayPalConsent.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQAccountInfo;

class RQLinkCardViewController final : public RQViewController,
                                       public RQTitleBarDelegate,
                                       public RQLinkCardViewDelegate,
                                       public RQCountryListViewControllerDelegate,
                                       public RQModalViewControllerDelegate,
                                       public RQAddAlipayViewControllerDelegate,
                                       public platform::CardScanViewControllerDelegate,
                                       public platform::PayPalConsentDelegate {
public:
    static std::shared_ptr<RQLinkCardViewController> create(std::shared_ptr<RQAccountInfo>);
    explicit RQLinkCardViewController(std::shared_ptr<RQAccountInfo>);
    ~RQLinkCardViewController() override;

    const std::shared_ptr<RQAccountInfo>& accountInfo() const { return m_accountInfo; }
    const std::shared_ptr<RQLinkCardView>& linkCardView() const { return m_linkCardView; }
    long cardioAttempts() const { return m_cardioAttempts; }
    bool hasPayPalAuthorization() const { return m_payPalAuthorizationToken.has_value(); }
    bool hasAlipayParameters() const { return m_alipayParams.has_value(); }

    std::optional<std::string> analyticsImpressionEventName() const override { return "sign_up_3"; }
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void updateStrings();

    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQLinkCardViewDelegate
    void linkCardViewDidCompleteFields(RQLinkCardView&) override;
    void linkCardViewNeedsToCompleteFields(RQLinkCardView&) override;
    void linkCardViewDidClickFlagButton(RQLinkCardView&) override;
    void linkCardViewDidClickScanCardButton(RQLinkCardView&) override;
    void linkCardViewDidClickEnterPromoButton(RQLinkCardView&) override;
    void linkCardViewDidClickTermsButton(RQLinkCardView&) override;
    void linkCardViewDidPressDoneKey(RQLinkCardView&) override;
    void linkCardViewDidPressPayWithPayPalButton(RQLinkCardView&) override;
    void linkCardViewDidPressPayWithAlipayButton(RQLinkCardView&) override;
    // RQCountryListViewControllerDelegate
    void countryListViewControllerDidSelectCountryWithISO2(RQCountryListViewController&, const std::string& iso2) override;
    // RQModalViewControllerDelegate
    void didCloseModalViewController(RQModalViewController&) override;
    // RQAddAlipayViewControllerDelegate
    void addAlipayViewControllerDidCancel(RQAddAlipayViewController&) override;
    void addAlipayViewControllerDidSubmitWithParameters(RQAddAlipayViewController&, const platform::Json& parameters) override;
    // platform::CardScanViewControllerDelegate
    void cardScanViewControllerDidCancel(platform::CardScanViewController&) override;
    void cardScanViewControllerDidScanCard(platform::CardScanViewController&, platform::ScannedCard) override;
    // platform::PayPalConsentDelegate
    void payPalConsentDidCancel(platform::PayPalConsentViewController&) override;
    void payPalConsentDidAuthorize(platform::PayPalConsentViewController&, const platform::Json& authorization) override;

private:
    void performSignUp();
    void cancelSignUp();
    void promoCodeSubmitted(const std::string& code, const std::string& valueString, const std::string& inviterFirstName,
        const std::optional<std::string>& inviterPictureURL);

    std::shared_ptr<RQAccountInfo> m_accountInfo;
    std::shared_ptr<RQLinkCardView> m_linkCardView;
    RQSignUpSubmission m_submission;
    long m_cardioAttempts { 0 };
    std::optional<std::string> m_payPalAuthorizationToken;
    std::optional<platform::Json> m_alipayParams;
    std::vector<platform::ObserverToken> m_keyboardObservers;
};

} // namespace rider
