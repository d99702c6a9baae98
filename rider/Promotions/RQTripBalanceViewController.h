#pragma once

// The free-rides screen: under its title bar, the rider's trip balances as they were when the
// screen loaded, one rounded row each, with the note that promotions apply to the next ride. Its
// back button returns to the screen below. Main thread only.
//
//   navigation->pushViewController(rider::RQTripBalanceViewController::create(), platform::Animated::Yes);

#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <memory>

namespace platform {
class Label;
}

namespace rider {

class RQTripBalanceListView;

class RQTripBalanceViewController final : public RQViewController, public RQTitleBarDelegate {
public:
    static std::shared_ptr<RQTripBalanceViewController> create();
    RQTripBalanceViewController();
    ~RQTripBalanceViewController() override;

    const std::shared_ptr<RQTripBalanceListView>& listView() const { return m_listView; }
    const std::shared_ptr<platform::Label>& footerLabel() const { return m_footerLabel; }

    // RQViewController
    void viewDidLoad() override;
    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;

private:
    std::shared_ptr<RQTripBalanceListView> m_listView;
    std::shared_ptr<platform::Label> m_footerLabel;
};

} // namespace rider
