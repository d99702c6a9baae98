#pragma once

// "Logs": sends the logs to engineering, or shows them. Main thread only.

#include "rider/DeveloperScreens/RQDeveloperTableViewController.h"

namespace rider {

class RQDeveloperLogsViewController final : public RQDeveloperTableViewController {
public:
    static std::shared_ptr<RQDeveloperLogsViewController> create();
    RQDeveloperLogsViewController();

    int numberOfRowsInSection(platform::TableView&, int) override { return 2; }

protected:
    void configureCell(platform::TableViewCell&, const platform::IndexPath&) override;
    void selectRow(const platform::IndexPath&) override;
};

} // namespace rider
