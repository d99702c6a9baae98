#pragma once

// The modal screen that has a rider prove the mobile number is theirs. The service texts the
// number; the screen then shows either the code entry (the rider types the 4-character code) or,
// for riders who must opt in to text messages, the reply-by-SMS view (the rider answers the text
// with GO). From either the rider can have the text sent again or give a new number (the form
// slides in, with a country picker), after which a new text is asked for at once. Three calls of
// the service, each tunnelled through the dispatch server, do the work: request a code, confirm
// it, and update the number.
//
// The screen closes itself (closeModalViewController: its modal delegate dismisses it) when the
// code is accepted or a resend is answered with status 418 (the number needs no confirming), and
// by its close button. A call the service refuses outright (a dispatch "Error" answer) is a
// failure the rider is told of, never an accepted code. Main thread only.
//
//   auto verify = RQVerifyMobileViewController::create();
//   verify->setHasToOptInSmsNotifications(!rider->hasToOptInSMSNotifications().value_or(false));
//   verify->setModalDelegate(weakSelf);
//   presentViewController(verify, platform::Animated::Yes);

#include "rider/Account/RQChangeNumberView.h"
#include "rider/Account/RQSmsVerifyMobileView.h"
#include "rider/Account/RQTokenVerifyMobileView.h"
#include "rider/Payment/RQCountryListViewController.h"
#include "rider/UI/RQModalViewController.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/StatusBar.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

struct RQMobileVerificationAnswer;

class RQVerifyMobileViewController final : public RQModalViewController,
                                           public RQTokenVerifyMobileViewDelegate,
                                           public RQSmsVerifyMobileViewDelegate,
                                           public RQChangeNumberViewDelegate,
                                           public RQModalViewControllerDelegate,
                                           public RQCountryListViewControllerDelegate {
public:
    // How long after an answer to a code the code entry takes focus again.
    static constexpr platform::Duration kRefocusDelay = std::chrono::milliseconds(1200);
    static constexpr platform::Duration kSlideDuration = std::chrono::milliseconds(300);

    static std::shared_ptr<RQVerifyMobileViewController> create();
    RQVerifyMobileViewController();
    ~RQVerifyMobileViewController() override;

    // True: the code entry; false: the reply-by-SMS view. Set before the screen is shown.
    bool hasToOptInSmsNotifications() const { return m_hasToOptInSmsNotifications; }
    void setHasToOptInSmsNotifications(bool value) { m_hasToOptInSmsNotifications = value; }

    // None before the view loads.
    const std::shared_ptr<RQTokenVerifyMobileView>& tokenVerifyMobileView() const { return m_tokenVerifyMobileView; }
    const std::shared_ptr<RQSmsVerifyMobileView>& smsVerifyMobileView() const { return m_smsVerifyMobileView; }
    const std::shared_ptr<RQChangeNumberView>& changeNumberView() const { return m_changeNumberView; }
    // Whether the new-number form is in place (rather than the verification view).
    bool isChangingNumber() const { return m_changingNumber; }

    // RQAnalyticsizing
    std::optional<std::string> analyticsImpressionEventName() const override { return "verify_mobile"; }
    // platform::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The number pad comes up for the code once the screen is on the window.
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // RQTitleBarDelegate: "cancel" while the form shows, and the close button.
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQModalViewControllerDelegate: the country picker closed without a choice.
    void didCloseModalViewController(RQModalViewController&) override;
    // RQCountryListViewControllerDelegate
    void countryListViewControllerDidSelectCountryWithISO2(RQCountryListViewController&, const std::string& iso2) override;
    // The views' delegates.
    void tokenVerifyMobileViewDidEnterDigits(RQTokenVerifyMobileView&, const std::string& digits) override;
    void tokenVerifyMobileViewDidClickResendButton(RQTokenVerifyMobileView&) override;
    void tokenVerifyMobileViewDidClickChangeNumberButton(RQTokenVerifyMobileView&) override;
    void smsVerifyMobileViewDidClickResendButton(RQSmsVerifyMobileView&) override;
    void smsVerifyMobileViewDidClickChangeNumberButton(RQSmsVerifyMobileView&) override;
    void changeNumberViewDidClickFlagButton(RQChangeNumberView&) override;
    void changeNumberViewDidClickContinueButtonWithNumber(RQChangeNumberView&, const std::string& number) override;

    // The rider's number in national format for the rider's country (or, without one, the
    // device's).
    static std::string mobileFormatted();

private:
    void refreshView(bool animated);
    void showChangeNumberView();
    void performResendSms();
    void performChangeMobile(const std::string& typed);
    void confirmAnswered(const RQMobileVerificationAnswer&);
    void resendAnswered(const RQMobileVerificationAnswer&);
    void changeAnswered(const RQMobileVerificationAnswer&);
    void refocusCodeEntry();
    // Tells the rider of a call the service refused outright.
    static void alertRefusal(const RQMobileVerificationAnswer&);

    bool m_hasToOptInSmsNotifications { true };
    bool m_changingNumber { false };
    std::shared_ptr<RQTokenVerifyMobileView> m_tokenVerifyMobileView;
    std::shared_ptr<RQSmsVerifyMobileView> m_smsVerifyMobileView;
    std::shared_ptr<RQChangeNumberView> m_changeNumberView;
    platform::StatusBarStyle m_savedStatusBarStyle { platform::StatusBarStyle::Default };
};

} // namespace rider
