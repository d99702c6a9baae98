/*
 * Runs a one-table screen and leaves only the content of its rows to subclasses. viewDidLoad
 * builds the table and makes this object its data source and delegate; after that the table asks
 * cellForRow, which resets a cell and passes it to configureCell. A tap arrives in didSelectRow
 * and a flipped switch in switchDidChange, and both end in selectRow. The object must be owned by
 * a shared pointer before its view loads, since it hands itself out as one.
 */
#include "rider/DeveloperScreens/RQDeveloperTableViewController.h"

#include "rider/DeveloperScreens/RQDeveloperScreenLook.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"

namespace rider {

RQDeveloperTableViewController::RQDeveloperTableViewController(
    std::string title, std::string identifierPrefix, bool bordered, platform::TableViewStyle style)
    : m_title(std::move(title))
    , m_identifierPrefix(std::move(identifierPrefix))
    , m_bordered(bordered)
    , m_style(style)
{
}

RQDeveloperTableViewController::~RQDeveloperTableViewController()
{
    // The table is shared and may outlive this screen, so it is detached from it here. It is null
    // if the view never loaded.
    if (m_tableView) {
        m_tableView->setDataSource({});
        m_tableView->setDelegate({});
    }
}

void RQDeveloperTableViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(platform::Color::white());
    // screenTitle() is virtual and is asked here rather than in the constructor, where a
    // subclass's override would not yet be reached.
    RQDeveloperScreenLook::apply(*this, sharedAs<RQDeveloperTableViewController>(), screenTitle(), m_bordered,
        m_identifierPrefix + ".back");

    m_tableView = platform::TableView::create(root->bounds(), m_style);
    m_tableView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    // The factory is registered before the data source is set, so that cellForRow can dequeue by
    // this identifier from the first request.
    m_tableView->registerCell(kCellIdentifier, [](const std::string& identifier) {
        return std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Value1, identifier);
    });
    m_tableView->setAccessibilityIdentifier(m_identifierPrefix + ".table");
    m_tableView->setDataSource(sharedAs<RQDeveloperTableViewController>());
    m_tableView->setDelegate(sharedAs<RQDeveloperTableViewController>());
    root->addSubview(m_tableView);
    // The table was added after the title bar and would otherwise lie above it.
    root->bringSubviewToFront(*titleBar());
}

void RQDeveloperTableViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
    const auto bounds = view()->bounds();
    const double top = RQTitleBar::height();
    const double gap = m_style == platform::TableViewStyle::Grouped ? kGroupedTableBottomGap : 0;
    // With a view 600 points high and a bar of, say, 64, a grouped table gets 600 - 64 - 44 = 492
    // points and a plain one 536. A view 90 points high would give a grouped table -18, which the
    // clamp turns into 0.
    m_tableView->setFrame({ 0, top, bounds.width(), std::max(0.0, bounds.height() - top - gap) });
}

void RQDeveloperTableViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

std::shared_ptr<platform::TableViewCell> RQDeveloperTableViewController::cellForRow(
    platform::TableView& table, const platform::IndexPath& path)
{
    auto cell = table.dequeueReusableCell(kCellIdentifier, path);
    // A reused cell still carries the switch and texts of its former row. Clearing them before
    // configureCell lets a subclass set only what its row needs.
    cell->setAccessoryView(nullptr);
    cell->textLabel()->setFont(RQFont::narrowNews13());
    cell->textLabel()->setTextColor(RQColor::tavoBlack100());
    cell->textLabel()->setText({});
    cell->detailTextLabel()->setFont(RQFont::narrowNews13());
    cell->detailTextLabel()->setTextColor(RQColor::tavoBlack40());
    cell->detailTextLabel()->setText({});
    cell->setAccessibilityIdentifier(m_identifierPrefix + "." + std::to_string(path.section) + "." + std::to_string(path.row()));
    configureCell(*cell, path);
    return cell;
}

void RQDeveloperTableViewController::didSelectRow(platform::TableView& table, const platform::IndexPath& path)
{
    table.deselectRow(path, platform::Animated::Yes);
    selectRow(path);
}

void RQDeveloperTableViewController::setSwitchAccessory(platform::TableViewCell& cell, const platform::IndexPath& path, bool on)
{
    auto toggle = RQDeveloperScreenLook::makeSwitch(on);
    toggle->setAccessibilityIdentifier(
        m_identifierPrefix + "." + std::to_string(path.section) + "." + std::to_string(path.row()) + ".switch");
    // The target is the screen, not the row, so the handler has to work out the row itself.
    toggle->addTarget(this, &RQDeveloperTableViewController::switchDidChange, platform::ControlEvent::ValueChanged);
    cell.setAccessoryView(toggle);
}

void RQDeveloperTableViewController::switchDidChange(platform::Control& toggle)
{
    // The row under the switch, as the table sees it: the switch and a tap on its row are one action.
    const auto origin = toggle.convertPoint({ 0, 0 }, m_tableView.get());
    // The row is looked up at the moment of the change, so it is right even if rows have moved
    // since the cell was filled. The switch's new state is not passed on: selectRow has to work
    // out the change from its own data.
    if (const auto path = m_tableView->indexPathForRowAtPoint(origin))
        selectRow(*path);
}

void RQDeveloperTableViewController::reloadData()
{
    // Before the view loads there is no table, and the first load will read current data anyway.
    if (m_tableView)
        m_tableView->reloadData();
}

} // namespace rider
