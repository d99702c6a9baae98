/*
 * Fills a fixed list of four rows and acts on taps in them. The row number is the only link
 * between configureCell, which draws a row from the developer settings and app configuration, and
 * selectRow, which handles a tap, so the two switches and numberOfRowsInSection must change
 * together. Forcing goes through an alert whose answer comes back to
 * alertViewClickedButtonAtIndex. A changed setting is followed by reloadData, because the cells
 * read the settings only when they are configured.
 */
#include "rider/DeveloperScreens/RQDeveloperAnalyticsViewController.h"

#include "rider/DeveloperScreens/RQDeveloperTextViewController.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/UI/RQColor.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"

namespace rider {

std::shared_ptr<RQDeveloperAnalyticsViewController> RQDeveloperAnalyticsViewController::create()
{
    return std::make_shared<RQDeveloperAnalyticsViewController>();
}

RQDeveloperAnalyticsViewController::RQDeveloperAnalyticsViewController()
    : RQDeveloperTableViewController("Analytics", "developerAnalytics", true, platform::TableViewStyle::Plain)
{
}

void RQDeveloperAnalyticsViewController::configureCell(platform::TableViewCell& cell, const platform::IndexPath& path)
{
    const auto developer = RQSharedDeveloperRider();
    const auto& detail = cell.detailTextLabel();
    switch (path.row()) {
    case 0:
        cell.textLabel()->setText("Analytics V2 Support");
        // The configuration value says disabled, so it is turned round for a row that reads as
        // support.
        detail->setText(RQAppConfig::sharedInstance()->disableAnalyticsV2() ? "NO" : "YES");
        break;
    case 1: {
        cell.textLabel()->setText("Forcing Analytics V2 Support");
        const auto forced = developer->forceDisableAnalyticsV2Support();
        // Tests whether a choice is stored, not what it is: a stored false is a forced state too
        // and shows "Force enabled".
        if (forced) {
            detail->setText(*forced ? "Force disabled" : "Force enabled");
            detail->setTextColor(RQColor::tavoAccentBlue100());
        } else {
            detail->setText("Not forced");
        }
        break;
    }
    case 2:
        cell.textLabel()->setText("Enable Analytics V2 Logging");
        setSwitchAccessory(cell, path, developer->enableAnalyticsLogging());
        break;
    case 3:
        cell.textLabel()->setText("Analytics V2 Logs");
        break;
    }
}

void RQDeveloperAnalyticsViewController::selectRow(const platform::IndexPath& path)
{
    const auto developer = RQSharedDeveloperRider();
    switch (path.row()) {
    case 1: {
        // The order fixes the button numbers the answer is read by: 0 is Cancel, 1 enable, 2
        // disable and 3 clear. The last is offered only while something is forced.
        std::vector<std::string> choices { "Force enabled", "Force disabled" };
        if (developer->forceDisableAnalyticsV2Support())
            choices.push_back("Clear forced support");
        platform::AlertView::create(std::nullopt, "Force Analytics V2 Support", std::shared_ptr<platform::AlertViewDelegate>(sharedAs<RQDeveloperAnalyticsViewController>()), "Cancel",
            std::move(choices))
            ->show();
        return;
    }
    case 2:
        developer->setEnableAnalyticsLogging(!developer->enableAnalyticsLogging());
        reloadData();
        return;
    case 3:
        if (auto navigation = navigationController())
            navigation->pushViewController(RQDeveloperViewAnalyticsLogsViewController::create(), platform::Animated::Yes);
        return;
    default:
        return;
    }
}

void RQDeveloperAnalyticsViewController::alertViewClickedButtonAtIndex(platform::AlertView&, int buttonIndex)
{
    const auto developer = RQSharedDeveloperRider();
    switch (buttonIndex) {
    // The setting is a disable flag, so "Force enabled" stores false; none removes the forcing.
    case 1:
        developer->setForceDisableAnalyticsV2Support(false);
        break;
    case 2:
        developer->setForceDisableAnalyticsV2Support(true);
        break;
    case 3:
        developer->setForceDisableAnalyticsV2Support(std::nullopt);
        break;
    default:
        return; // "Cancel" changes nothing.
    }
    reloadData();
}

} // namespace rider
