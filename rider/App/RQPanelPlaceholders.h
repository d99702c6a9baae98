#pragma once

// Stand-ins for the menu screens the panel container creates itself, until their own screens
// exist: each keeps what the container hands it. Main thread only.

#include "rider/App/RQPlaceholderViewController.h"

#include <memory>

namespace rider {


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
