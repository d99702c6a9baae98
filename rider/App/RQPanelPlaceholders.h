#pragma once

// Stand-ins for the menu screens the panel container creates itself, until their own screens
// exist: each keeps what the container hands it. Main thread only.

#include "rider/App/RQPlaceholderViewController.h"

#include <memory>

namespace rider {

class RQButton;
class RQNoAccountViewControllerDelegate;

// The guest's account screen: a rider without a full account (a ride-now guest or one who signed
// in with a wallet) finishes signing up here.
class RQNoAccountViewController final : public RQPlaceholderViewController {
public:
    // `style` 0 is the one the account menu shows.
    RQNoAccountViewController(int style, bool partiallyRegistered);
    int style() const { return m_style; }
    bool partiallyRegistered() const { return m_partiallyRegistered; }
    std::weak_ptr<RQNoAccountViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQNoAccountViewControllerDelegate> d) { m_delegate = std::move(d); }

private:
    int m_style;
    bool m_partiallyRegistered;
    std::weak_ptr<RQNoAccountViewControllerDelegate> m_delegate;
};

// The account menu of a registered rider. Its working rows so far open the payment menu, the
// trip history and the profile.
class RQNewAccountMenuViewController final : public RQPlaceholderViewController {
public:
    RQNewAccountMenuViewController();
    // The "trip_history" row.
    const std::shared_ptr<RQButton>& tripHistoryButton() const { return m_tripHistoryButton; }
    // The "payment" row.
    const std::shared_ptr<RQButton>& paymentButton() const { return m_paymentButton; }
    // The "profile" row.
    const std::shared_ptr<RQButton>& profileButton() const { return m_profileButton; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

private:
    std::shared_ptr<RQButton> m_tripHistoryButton;
    std::shared_ptr<RQButton> m_paymentButton;
    std::shared_ptr<RQButton> m_profileButton;
};

// The messages drawer, linked to the request screen it acts on.
class RQMessagesDrawerViewController final : public RQPlaceholderViewController {
public:
    RQMessagesDrawerViewController();
    std::shared_ptr<RQViewController> requestViewController() const { return m_requestViewController.lock(); }
    void setRequestViewController(const std::shared_ptr<RQViewController>& r) { m_requestViewController = r; }

private:
    std::weak_ptr<RQViewController> m_requestViewController;
};

} // namespace rider
