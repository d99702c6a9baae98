#pragma once

// The form that links an Alipay account: the account id (an e-mail address or a mobile number)
// and, when the id cannot be a mainland-China mobile number, a mobile number with its country
// (picked through the flag at the row's end). It only collects the values: submit hands the
// parameters {"alipay_id", "alipay_mobile"} to the delegate, which sends them; cancel tells the
// delegate too. Submit is enabled only while the shown fields are filled. The terms notice under
// the form opens the Alipay terms. Main thread only.
//
//   auto form = RQAddAlipayViewController::create();
//   form->setDelegate(weak_from_this());
//   auto stack = RQNavigationController::create(form, RQNavigationController::kBackgroundNone);
//   stack->setNavigationBarHidden(true);
//   presentViewController(stack, platform::Animated::Yes);

#include "rider/Payment/RQCountryListViewController.h"
#include "rider/UI/RQInputTableView.h"
#include "rider/UI/RQModalViewController.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "platform/foundation/Json.h"

#include <memory>
#include <string>

namespace platform {
class Label;
class TapGestureRecognizer;
}

namespace rider {

class RQAddAlipayViewController;
class RQEmailInput;
class RQPhoneInput;

// The two background layers of the Alipay screens, behind everything in `view`: the picture and
// the grid over it.
void RQAddAlipayBackgroundLayers(platform::View& view);

class RQAddAlipayViewControllerDelegate {
public:
    virtual ~RQAddAlipayViewControllerDelegate() = default;
    virtual void addAlipayViewControllerDidCancel(RQAddAlipayViewController&) = 0;
    virtual void addAlipayViewControllerDidSubmitWithParameters(RQAddAlipayViewController&, const platform::Json& parameters) = 0;
};

class RQAddAlipayViewController final : public RQViewController,
                                        public RQTitleBarDelegate,
                                        public RQInputTableViewDelegate,
                                        public RQCountryListViewControllerDelegate,
                                        public RQModalViewControllerDelegate {
public:
    static std::shared_ptr<RQAddAlipayViewController> create();
    RQAddAlipayViewController();
    ~RQAddAlipayViewController() override;

    std::weak_ptr<RQAddAlipayViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQAddAlipayViewControllerDelegate> d) { m_delegate = std::move(d); }

    // An account id that is empty, or only decimal digits beginning with "1", may be a mainland
    // China mobile number: then it is the mobile number too, and the phone row is hidden.
    static bool accountIDCouldBeChinesePhoneNumber(const std::string& accountID);
    bool accountIDCouldBeChinesePhoneNumber() const { return m_accountIDCouldBeChinesePhoneNumber; }
    // The account id is filled and, while the phone row shows, the phone number too.
    bool fieldsComplete() const;
    // What submit hands over.
    platform::Json parameters() const;

    const std::shared_ptr<RQEmailInput>& accountIDInput() const { return m_accountIDInput; }
    const std::shared_ptr<RQPhoneInput>& phoneInput() const { return m_phoneInput; }
    // None before the view loads.
    const std::shared_ptr<platform::Label>& instructionsLabel() const { return m_instructionsLabel; }
    std::shared_ptr<RQInputTableView> inputTableView() const { return m_inputTableView.lock(); }
    const std::shared_ptr<platform::Label>& disclaimerLabel() const { return m_disclaimerLabel; }

    void updateStrings();

    // platform::ViewController
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // RQTitleBarDelegate: "cancel" and "submit".
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQInputTableViewDelegate
    bool inputTableViewDidChangeCharactersInInput(RQInputTableView&, RQInput&, const std::string& newString) override;
    bool inputTableViewDidCompleteLastInput(RQInputTableView&, RQInput&) override;
    void inputTableViewDidClickAccessoryButton(RQInputTableView&, RQInput&) override;
    // RQCountryListViewControllerDelegate
    void countryListViewControllerDidSelectCountryWithISO2(RQCountryListViewController&, const std::string& iso2) override;
    // RQModalViewControllerDelegate: the country picker closed without a choice.
    void didCloseModalViewController(RQModalViewController&) override;

private:
    void updateInputTableView(bool newAccountIDCouldBeChinesePhoneNumber);
    void updateSubmitButton();
    void changePhoneCountry(const std::string& iso2);
    void placeDisclaimerLabel();
    void disclaimerTapped();

    std::weak_ptr<RQAddAlipayViewControllerDelegate> m_delegate;
    std::shared_ptr<RQEmailInput> m_accountIDInput;
    std::shared_ptr<RQPhoneInput> m_phoneInput;
    bool m_accountIDCouldBeChinesePhoneNumber { true };
    bool m_focusedOnce { false };
    std::shared_ptr<platform::Label> m_instructionsLabel;
    std::weak_ptr<RQInputTableView> m_inputTableView;
    std::shared_ptr<platform::Label> m_disclaimerLabel;
    std::shared_ptr<platform::TapGestureRecognizer> m_disclaimerTapRecognizer;
};

} // namespace rider
