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

#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Error;
}

namespace rider {

class RQAddMoneyViewController;
class RQPaymentProfile;

class RQAddMoneyViewControllerDelegate {
public:
    virtual ~RQAddMoneyViewControllerDelegate() = default;
    // The rider left the screen with the title bar's left button.
    virtual void addMoneyViewControllerDidCloseWithViewController(RQAddMoneyViewController&) { }
    // The deposit page reported how the deposit ended.
    virtual void addMoneyViewControllerDidFinishAdding(RQAddMoneyViewController&, bool success, const platform::Error* error)
    {
        (void)success;
        (void)error;
    }
};

class RQAddMoneyViewController : public RQViewController, public RQTitleBarDelegate {
public:
    static constexpr double kDefaultMaximumBalance = 10000;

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

    // RQAnalyticsizing
    std::optional<std::string> analyticsImpressionEventName() const override { return "wallet_fund"; }

protected:
    std::shared_ptr<RQPaymentProfile> m_paymentProfile;
    std::weak_ptr<RQAddMoneyViewControllerDelegate> m_delegate;
    double m_maximumBalance { kDefaultMaximumBalance };
    double m_minimumBalance { 0 };
    std::optional<double> m_defaultBalance;
    bool m_showsCurrentBalance { true };
    bool m_showsMinimumBalance { true };
    bool m_isInArrears { false };
};

} // namespace rider
