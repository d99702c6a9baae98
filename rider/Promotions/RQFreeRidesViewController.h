#pragma once

// A second free-rides screen: the invitation screen under a title bar of its own, whose back button
// returns to the screen below; the account menu footer's "get more" button opens it. Main thread
// only.
//
//   navigation->pushViewController(rider::RQFreeRidesViewController::create(), platform::Animated::Yes);

#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <memory>

namespace rider {

class RQShareScreenViewController;

class RQFreeRidesViewController final : public RQViewController, public RQTitleBarDelegate {
public:
    static std::shared_ptr<RQFreeRidesViewController> create();
    RQFreeRidesViewController();
    ~RQFreeRidesViewController() override;

    // The embedded invitation screen, once the view has loaded.
    const std::shared_ptr<RQShareScreenViewController>& shareScreenViewController() const { return m_shareScreenViewController; }

    // RQViewController
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;

private:
    std::shared_ptr<RQShareScreenViewController> m_shareScreenViewController;
};

} // namespace rider
