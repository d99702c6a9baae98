#pragma once

// The wallet top-up screen: the rider types or composes an amount in rupees (presets, a maximum,
// a minimum with its alert), the screen asks the service for a deposit request, and the wallet
// provider's deposit page then runs in a web view over the form until the page hands control back
// through a "native://add_funds_response" link. The screen never closes itself: it tells its
// delegate, and the presenter dismisses or pops it. Main thread only.
//
//   auto topUp = RQAddMoneyViewController::create(walletProfile);
//   topUp->setMinimumBalance(251);            // before presenting: the display flags and the
//   topUp->setDefaultBalance(251);            // minimum take effect when the view loads
//   topUp->setIsInArrears(true);
//   topUp->setDelegate(weakSelf);
//   presentViewController(topUp, platform::Animated::Yes);
//
// The provider's page runs with what the rider typed, so the web view loads nothing but web
// pages over https (and plain http on this machine's loopback, where the sandbox's provider
// page lives); the handshake link's "status" (a query value, or the path's one segment) says how
// the deposit ended, and a link without one counts as a success, as the provider always sent it.

#include "platform/foundation/Forward.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/web/WebView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Label;
}

namespace rider {

class RQAddMoneyViewController;
class RQButton;
class RQHttpClient;
class RQPaymentProfile;

class RQAddMoneyViewControllerDelegate {
public:
    virtual ~RQAddMoneyViewControllerDelegate() = default;
    // The rider left the screen with the title bar's left button.
    virtual void addMoneyViewControllerDidCloseWithViewController(RQAddMoneyViewController&) { }
    // The deposit page reported how the deposit ended: success with no error, or a failure with
    // an error naming the status the page gave.
    virtual void addMoneyViewControllerDidFinishAdding(RQAddMoneyViewController&, bool success, const platform::Error* error)
    {
        (void)success;
        (void)error;
    }
};

class RQAddMoneyViewController : public RQViewController,
                                 public RQTitleBarDelegate,
                                 public platform::TextFieldDelegate,
                                 public platform::WebViewDelegate,
                                 public platform::GestureRecognizerDelegate {
public:
    static constexpr double kDefaultMaximumBalance = 10000;
    // The domain of the error a failed deposit hands the delegate; its code is the numeric status
    // the page gave, or 0 for a status in words.
    static constexpr const char* kAddFundsErrorDomain = "RQAddFundsErrorDomain";

    // initWithPaymentProfile: the profile must be a Paytm wallet while showsCurrentBalance is on.
    static std::shared_ptr<RQAddMoneyViewController> create(std::shared_ptr<RQPaymentProfile> profile);
    explicit RQAddMoneyViewController(std::shared_ptr<RQPaymentProfile> profile);
    ~RQAddMoneyViewController() override;

    const std::shared_ptr<RQPaymentProfile>& paymentProfile() const { return m_paymentProfile; }
    std::weak_ptr<RQAddMoneyViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQAddMoneyViewControllerDelegate> d) { m_delegate = std::move(d); }

    double maximumBalance() const { return m_maximumBalance; }
    void setMaximumBalance(double amount) { m_maximumBalance = amount; }
    double minimumBalance() const { return m_minimumBalance; }
    void setMinimumBalance(double amount) { m_minimumBalance = amount; }
    const std::optional<double>& defaultBalance() const { return m_defaultBalance; }
    // Also rewrites the amount field at once when the view exists.
    virtual void setDefaultBalance(std::optional<double> amount);
    bool showsCurrentBalance() const { return m_showsCurrentBalance; }
    void setShowsCurrentBalance(bool shows) { m_showsCurrentBalance = shows; }
    bool showsMinimumBalance() const { return m_showsMinimumBalance; }
    void setShowsMinimumBalance(bool shows) { m_showsMinimumBalance = shows; }
    bool isInArrears() const { return m_isInArrears; }
    void setIsInArrears(bool inArrears) { m_isInArrears = inArrears; }

    // The configured preset amounts (always three).
    const std::array<double, 3>& addAmounts() const { return m_addAmounts; }
    // The views; none before the view loads (and the two rows' labels none while hidden).
    const std::shared_ptr<platform::Label>& callToActionLabel() const { return m_callToActionLabel; }
    const std::shared_ptr<platform::TextField>& moneyInputTextField() const { return m_moneyInputTextField; }
    const std::shared_ptr<platform::Label>& currentBalanceLabel() const { return m_currentBalanceLabel; }
    const std::shared_ptr<platform::Label>& balanceAmountLabel() const { return m_balanceAmountLabel; }
    // The presets, smallest first.
    const std::array<std::shared_ptr<RQButton>, 3>& amountButtons() const { return m_amountButtons; }
    const std::shared_ptr<RQButton>& addButton() const { return m_addButton; }
    const std::shared_ptr<platform::Label>& minimumBalanceAmountLabel() const { return m_minimumBalanceAmountLabel; }
    const std::shared_ptr<platform::WebView>& webView() const { return m_webView; }
    // A deposit request is on its way: further taps on "add" send nothing.
    bool isDepositRequestPending() const { return m_depositRequestPending; }

    // The integer value of an amount's text: leading blanks, a sign and the digits up to the
    // first other character; clamped to the range of a 32-bit integer instead of overflowing;
    // 0 when no digit comes first.
    static int integerValueOfAmountText(std::string_view text);
    // An amount as the screen writes it: a whole amount without a decimal point ("600"), any
    // other with the digits it needs ("112.5").
    static std::string amountText(double amount);

    // The provider's page a deposit answer names: a POST of its "data" to its "url"; none when
    // either is missing or no text, or the page is no web page the screen loads.
    static std::optional<platform::HttpRequest> depositPageRequest(const platform::Json* answer);
    // What the balance row shows for a balance answer: a non-empty display amount as it is, else
    // the amount after the rupee sign, else "---".
    static std::string balanceText(const std::optional<platform::Json>& amount, const std::optional<platform::Json>& displayAmount);

    // What a navigation of the deposit page leads to.
    enum class NavigationAction {
        Load, // a web page the screen lets load
        AddFundsSucceeded, // the handshake with a success status, or none
        AddFundsFailed, // the handshake with any other status
        Ignore, // another native link: swallowed
        Refuse, // any other scheme, or web pages elsewhere than allowed: refused and logged
    };
    struct NavigationDecision {
        NavigationAction action { NavigationAction::Refuse };
        // The handshake's status, when it carried one.
        std::optional<std::string> status;
    };
    static NavigationDecision decisionForNavigation(const std::string& url);

    // platform::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // RQAnalyticsizing
    std::optional<std::string> analyticsImpressionEventName() const override { return "wallet_fund"; }
    // RQTitleBarDelegate: "done" tells the delegate the rider left.
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // platform::TextFieldDelegate
    bool shouldChangeCharactersInRange(platform::TextField&, platform::TextRange, std::string_view replacement) override;
    // platform::WebViewDelegate
    bool webViewShouldStartLoad(platform::WebView&, const platform::HttpRequest&, platform::WebNavigationType) override;
    void webViewDidStartLoad(platform::WebView&) override;
    void webViewDidFinishLoad(platform::WebView&) override;
    void webViewDidFailLoad(platform::WebView&, const platform::Error&) override;
    // platform::GestureRecognizerDelegate: a tap on a control or the page is theirs.
    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, const platform::Touch&) override;

protected:
    std::shared_ptr<RQPaymentProfile> m_paymentProfile;
    std::weak_ptr<RQAddMoneyViewControllerDelegate> m_delegate;
    double m_maximumBalance { kDefaultMaximumBalance };
    double m_minimumBalance { 0 };
    std::optional<double> m_defaultBalance;
    bool m_showsCurrentBalance { true };
    bool m_showsMinimumBalance { true };
    bool m_isInArrears { false };

private:
    void buildForm();
    void keyboardWillShow(const platform::Notification&);
    void keyboardWillHide(const platform::Notification&);
    void tapAmount(std::size_t index);
    void tapAdd();
    void sendDepositRequest(int amount);
    void depositAnswered(const platform::Json* answer);
    void addFundsResponse(bool succeeded, const std::optional<std::string>& status);
    void webViewStoppedLoading();
    void showBalance(const std::optional<platform::Json>& amount, const std::optional<platform::Json>& displayAmount);
    bool isIphone5OrAbove() const;
    void dismissKeyboard();

    std::array<double, 3> m_addAmounts {};
    std::shared_ptr<platform::Label> m_callToActionLabel;
    std::shared_ptr<platform::TextField> m_moneyInputTextField;
    std::shared_ptr<platform::Label> m_currencySymbolLabel;
    std::shared_ptr<platform::Label> m_currentBalanceLabel;
    std::shared_ptr<platform::Label> m_balanceAmountLabel;
    std::array<std::shared_ptr<RQButton>, 3> m_amountButtons;
    std::shared_ptr<RQButton> m_addButton;
    std::shared_ptr<platform::Label> m_minimumBalanceLabel;
    std::shared_ptr<platform::Label> m_minimumBalanceAmountLabel;
    std::shared_ptr<platform::WebView> m_webView;
    std::shared_ptr<platform::GestureRecognizer> m_tapRecognizer;
    std::shared_ptr<RQHttpClient> m_httpClient;
    bool m_depositRequestPending { false };
    bool m_keyboardOpenedOnAppearance { false };
    std::vector<platform::ObserverToken> m_keyboardObservers; // Last: removed first.
};

} // namespace rider
