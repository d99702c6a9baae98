/*
 * Supplies the two rows of a small menu on top of RQDeveloperTableViewController, whose cellForRow
 * calls configureCell and whose didSelectRow calls selectRow; both overrides tell the rows apart
 * by index alone, so a change of row order must be made in both.
 */
#include "rider/DeveloperScreens/RQDeveloperLogsViewController.h"

#include "rider/DeveloperScreens/RQDeveloperScreensSeam.h"
#include "rider/DeveloperScreens/RQDeveloperTextViewController.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"

namespace rider {

std::shared_ptr<RQDeveloperLogsViewController> RQDeveloperLogsViewController::create()
{
    return std::make_shared<RQDeveloperLogsViewController>();
}

RQDeveloperLogsViewController::RQDeveloperLogsViewController()
    : RQDeveloperTableViewController("Logs", "developerLogs", true, platform::TableViewStyle::Plain)
{
}

void RQDeveloperLogsViewController::configureCell(platform::TableViewCell& cell, const platform::IndexPath& path)
{
    cell.textLabel()->setText(path.row() == 0 ? "Send Logs to Engineering" : "View Logs");
}

void RQDeveloperLogsViewController::selectRow(const platform::IndexPath& path)
{
    if (path.row() == 0) {
        RQDeveloperScreensSeam::shared().startSendLogsFlow();
        return;
    }
    // Without a navigation controller there is nothing to push onto, and the tap does nothing.
    if (auto navigation = navigationController())
        navigation->pushViewController(RQDeveloperViewLogsViewController::create(), platform::Animated::Yes);
}

} // namespace rider
