#pragma once

// One problem of the support tree as a form that the rider fills in and files as a ticket.
// Main thread only.

#include "rider/UI/RQViewController.h"

#include <memory>

namespace rider {

class RQSupportCategory;
class RQSupportServer;
class RQTripReceipt;

class RQSupportFormViewController : public RQViewController {
public:
    // `tripReceipt` may be null (a problem not about a trip); after a ticket the navigation stack
    // returns to `completionViewController`.
    RQSupportFormViewController(std::shared_ptr<RQSupportCategory> supportCategory,
        std::shared_ptr<RQTripReceipt> tripReceipt, std::shared_ptr<RQSupportServer> supportServer,
        std::shared_ptr<platform::ViewController> completionViewController);
    ~RQSupportFormViewController() override;

    const std::shared_ptr<RQSupportCategory>& supportCategory() const { return m_supportCategory; }
    const std::shared_ptr<RQTripReceipt>& tripReceipt() const { return m_tripReceipt; }
    const std::shared_ptr<RQSupportServer>& supportServer() const { return m_supportServer; }
    const std::shared_ptr<platform::ViewController>& completionViewController() const { return m_completionViewController; }

private:
    std::shared_ptr<RQSupportCategory> m_supportCategory;
    std::shared_ptr<RQTripReceipt> m_tripReceipt;
    std::shared_ptr<RQSupportServer> m_supportServer;
    std::shared_ptr<platform::ViewController> m_completionViewController;
};

} // namespace rider
