#pragma once

// Stand-ins for the menu screens the panel container creates itself, until their own screens
// exist: each keeps what the container hands it. Main thread only.

#include "rider/App/RQPlaceholderViewController.h"

#include <memory>

namespace rider {

class RQButton;

// The account menu of a registered rider. Its working rows so far open the payment menu and the
// trip history.
class RQNewAccountMenuViewController final : public RQPlaceholderViewController {
public:
    RQNewAccountMenuViewController();
    // The "trip_history" row.
    const std::shared_ptr<RQButton>& tripHistoryButton() const { return m_tripHistoryButton; }
    // The "payment" row.
    const std::shared_ptr<RQButton>& paymentButton() const { return m_paymentButton; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

private:
    std::shared_ptr<RQButton> m_tripHistoryButton;
    std::shared_ptr<RQButton> m_paymentButton;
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
