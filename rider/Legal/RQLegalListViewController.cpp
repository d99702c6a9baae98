/*
 * Shows a titled list of pages and opens the one that is tapped. The constructor takes the rows,
 * and viewDidLoad() builds the list with this controller as both its data source and its delegate.
 * The list then asks for counts, cells and sizes, and a tap runs the row's make() and pushes the
 * result. Row positions are indexes into m_rows, in the order given.
 */
#include "rider/Legal/RQLegalListViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQCollectionViewCell.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQMenuList.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace rider {

RQLegalListViewController::RQLegalListViewController(
    std::string titleKey, std::string identifierPrefix, std::vector<RQLegalInfoScreen> rows)
    : m_titleKey(std::move(titleKey))
    , m_identifierPrefix(std::move(identifierPrefix))
    , m_rows(std::move(rows))
{
}

// Detaches the list in case something else keeps it alive longer than this controller. The list is
// null if the view was never loaded.
RQLegalListViewController::~RQLegalListViewController()
{
    if (m_collectionView) {
        m_collectionView->setDataSource({});
        m_collectionView->setDelegate({});
    }
}

void RQLegalListViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(RQColor::tavoGrey20());

    // shared_from_this() needs a controller already owned by a shared_ptr, so the view must not be
    // loaded from the constructor.
    const auto self = std::dynamic_pointer_cast<RQLegalListViewController>(shared_from_this());
    const auto& bar = titleBar();
    bar->setBackgroundSchema(1);
    bar->setTitle(localizedCapitals(m_titleKey), false);
    bar->setDelegate(std::static_pointer_cast<RQTitleBarDelegate>(self));
    bar->setLeftButtonVisible(true);
    if (auto back = bar->leftButton()) {
        back->setTitle(localizedCapitals("back"), platform::ControlState::Normal);
        back->setAccessibilityIdentifier(m_identifierPrefix + ".back");
    }

    m_collectionView = RQMakeMenuList(root->bounds(), kTopInset);
    m_collectionView->setDataSource(std::static_pointer_cast<RQCollectionViewDataSource>(self));
    m_collectionView->setDelegate(std::static_pointer_cast<RQCollectionViewDelegate>(self));
    m_collectionView->setAccessibilityIdentifier(m_identifierPrefix + ".list");
    root->addSubview(m_collectionView);
    // The list was added last and would otherwise lie over the bar.
    root->bringSubviewToFront(*bar);
}

void RQLegalListViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
    const auto bounds = view()->bounds();
    const double top = RQTitleBar::height();
    // The list takes the height under the bar: with a bar of 64, a view 568 high leaves 504. A
    // view shorter than the bar gives 0, not a negative height.
    m_collectionView->setFrame(platform::Rect(0, top, bounds.width(), std::max(0.0, bounds.height() - top)));
}

int RQLegalListViewController::collectionViewNumberOfItemsInSection(RQCollectionView&, int section)
{
    return section == 0 ? static_cast<int>(m_rows.size()) : 0;
}

std::shared_ptr<platform::CollectionViewCell> RQLegalListViewController::collectionViewCellForItemAtIndexPath(
    RQCollectionView& list, const platform::IndexPath& path)
{
    // With three rows, items 0 to 2 pass; -1 and 3 get no cell.
    if (path.item < 0 || static_cast<std::size_t>(path.item) >= m_rows.size())
        return nullptr;
    const auto& row = m_rows[static_cast<std::size_t>(path.item)];
    // The title is asked for whenever a cell is supplied, not stored, so a cell requested after a
    // language change gets the new text.
    auto cell = RQDequeueMenuCell(list, path, row.localizedScreenName());
    cell->setAccessibilityIdentifier(row.identifier);
    cell->setNeedsUpdateConstraints();
    return cell;
}

std::optional<platform::Size> RQLegalListViewController::collectionViewLayoutSizeForItemAtIndexPath(
    RQCollectionView& list, RQCollectionViewLayout&, const platform::IndexPath&)
{
    return RQMenuListRowSize(list);
}

void RQLegalListViewController::collectionViewDidSelectItemAtIndexPath(RQCollectionView& list, const platform::IndexPath& path)
{
    // Deselecting comes first, so the highlight clears even when the checks below open nothing.
    list.deselectItemAtIndexPath(path, platform::Animated::Yes);
    if (path.item < 0 || static_cast<std::size_t>(path.item) >= m_rows.size())
        return;
    // make() runs only when there is a navigation controller to push onto, and each tap calls it
    // anew.
    if (auto navigation = navigationController())
        navigation->pushViewController(m_rows[static_cast<std::size_t>(path.item)].make(), platform::Animated::Yes);
}

void RQLegalListViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

} // namespace rider
