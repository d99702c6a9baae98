#pragma once

// The base of the employee sub-screens that are one table: the employee look (title, back button,
// border), the table below the title bar across the whole width (a plain table fills the rest of
// the height, a grouped one stops 44 points short), cells with the detail on the right in the
// employee font, and rows whose switch and whose tap do the same thing. A subclass says what the
// rows show and what a tap does. Main thread only.

#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "platform/ui/TableView.h"

#include <memory>
#include <string>

namespace platform {
class Control;
}

namespace rider {

class RQDeveloperTableViewController : public RQViewController,
                                       public RQTitleBarDelegate,
                                       public platform::TableViewDataSource,
                                       public platform::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "TableViewCell";
    // How much shorter than the space below the title bar a grouped table is.
    static constexpr double kGroupedTableBottomGap = 44;

    ~RQDeveloperTableViewController() override;

    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    // The identifiers of this screen's views start with it ("developerLogs" gives
    // "developerLogs.back", "developerLogs.0.1", "developerLogs.0.1.switch").
    const std::string& identifierPrefix() const { return m_identifierPrefix; }

    // RQViewController
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // RQTitleBarDelegate: back pops the screen.
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;

    // platform::TableViewDataSource: a reset cell, then configureCell().
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    // platform::TableViewDelegate: deselects, then selectRow().
    void didSelectRow(platform::TableView&, const platform::IndexPath&) override;

protected:
    RQDeveloperTableViewController(std::string title, std::string identifierPrefix, bool bordered, platform::TableViewStyle);

    // Fills a cell that has no accessory, the detail in tavoBlack40 and both texts empty.
    virtual void configureCell(platform::TableViewCell&, const platform::IndexPath&) = 0;
    // What a tap on the row (or its switch) does.
    virtual void selectRow(const platform::IndexPath&) = 0;
    // The title shown (in capitals); the fixed name unless a subclass names it otherwise.
    virtual std::string screenTitle() const { return m_title; }

    // Gives the cell a switch showing `on`; changing it runs the row's selection.
    void setSwitchAccessory(platform::TableViewCell&, const platform::IndexPath&, bool on);
    void reloadData();

private:
    void switchDidChange(platform::Control&);

    std::string m_title;
    std::string m_identifierPrefix;
    bool m_bordered;
    platform::TableViewStyle m_style;
    std::shared_ptr<platform::TableView> m_tableView;
};

} // namespace rider
