#pragma once

// "Analytics": whether the second analytics version is in use, forcing it on or off, logging its
// events and showing that log. Main thread only.

#include "rider/DeveloperScreens/RQDeveloperTableViewController.h"

#include "platform/ui/AlertView.h"

namespace rider {

class RQDeveloperAnalyticsViewController final : public RQDeveloperTableViewController, public platform::AlertViewDelegate {
public:
    static std::shared_ptr<RQDeveloperAnalyticsViewController> create();
    RQDeveloperAnalyticsViewController();

    int numberOfRowsInSection(platform::TableView&, int) override { return 4; }
    // platform::AlertViewDelegate: the forcing alert's answer.
    void alertViewClickedButtonAtIndex(platform::AlertView&, int buttonIndex) override;

protected:
    void configureCell(platform::TableViewCell&, const platform::IndexPath&) override;
    void selectRow(const platform::IndexPath&) override;
};

} // namespace rider
