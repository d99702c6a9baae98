/*
 * Shows the children of one support category as rows and opens the next screen when a row is
 * tapped. viewDidLoad builds the list and makes this object its data source and delegate; from
 * then on the rows are read straight from the category's children. A tap goes through
 * screenForCategory, which picks a further list or a form, and then pushSupportScreen. The support
 * server and the completion screen are handed on unchanged at each step, so a form reached through
 * several lists still gets the ones the first list was given.
 */
#include "rider/Support/RQSupportListViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/Support/RQSupportCategory.h"
#include "rider/Support/RQSupportFormViewController.h"
#include "rider/Trip/RQTripScreenParts.h"
#include "rider/UI/RQCollectionViewCell.h"
#include "rider/UI/RQColor.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace rider {

std::shared_ptr<RQSupportListViewController> RQSupportListViewController::create(
    std::shared_ptr<RQSupportCategory> supportCategory, std::shared_ptr<RQSupportServer> supportServer,
    std::shared_ptr<platform::ViewController> completionViewController)
{
    return std::make_shared<RQSupportListViewController>(
        std::move(supportCategory), std::move(supportServer), std::move(completionViewController));
}

RQSupportListViewController::RQSupportListViewController(std::shared_ptr<RQSupportCategory> supportCategory,
    std::shared_ptr<RQSupportServer> supportServer, std::shared_ptr<platform::ViewController> completionViewController)
    : m_supportCategory(std::move(supportCategory))
    , m_supportServer(std::move(supportServer))
    , m_completionViewController(std::move(completionViewController))
{
}

RQSupportListViewController::~RQSupportListViewController() = default;

std::shared_ptr<platform::ViewController> RQSupportListViewController::screenForCategory(
    const std::shared_ptr<RQSupportCategory>& category, const std::shared_ptr<RQTripReceipt>& tripReceipt,
    const std::shared_ptr<RQSupportServer>& server, const std::shared_ptr<platform::ViewController>& completionViewController)
{
    // The null result needs no check by a caller that passes it on to pushSupportScreen, which
    // ignores it.
    if (!category)
        return nullptr;
    // A list opens its forms without the trip, whoever opened the list.
    if (category->type() == RQSupportCategoryType::Category)
        return create(category, server, completionViewController);
    return std::make_shared<RQSupportFormViewController>(category, tripReceipt, server, completionViewController);
}

void RQSupportListViewController::pushSupportScreen(RQViewController& from, const std::shared_ptr<platform::ViewController>& screen)
{
    auto navigation = from.navigationController();
    // A screen outside a navigation stack has nowhere to push, so the tap does nothing.
    if (!screen || !navigation)
        return;
    navigation->pushViewController(screen, platform::Animated::Yes);
    // The title bar belongs to RQViewController, so a screen of another kind is pushed without
    // this step.
    if (auto kit = std::dynamic_pointer_cast<RQViewController>(screen))
        kit->setTitleBarHidden(from.titleBarHidden());
}

std::shared_ptr<platform::CollectionViewCell> RQSupportListViewController::categoryCell(RQCollectionView& list,
    const platform::IndexPath& path, const RQSupportCategory& category, int count, const std::string& identifier)
{
    // The cast is unchecked: the list must have registered RQCollectionViewCell under this
    // identifier, as viewDidLoad does, before it asks for a row.
    auto cell = std::static_pointer_cast<RQCollectionViewCell>(
        list.dequeueReusableCellWithIdentifier(RQCollectionViewCell::identifier(), path));
    // Cells are reused, so everything that differs between rows is set again on each call. Style 2
    // must stay the same as in categoryRowSize, or the row is measured for another style than it
    // is drawn in.
    cell->setStyle(2);
    cell->setAccessoryStyle(1);
    cell->textLabel()->setText(category.name().value_or(""));
    // The count lets the cell tell the last row from the middle ones: with 3 rows, item 0 is the
    // top and item 2 the bottom.
    cell->maskCornersForIndex(static_cast<unsigned>(path.item), static_cast<unsigned>(count));
    cell->setAccessibilityIdentifier(identifier);
    return cell;
}

platform::Size RQSupportListViewController::categoryRowSize(const RQCollectionView& list)
{
    // The width follows from the list's current bounds, while the height depends on the style
    // alone.
    return { RQCollectionViewCell::cellWidthWithStyle(2, list.bounds().width()), RQCollectionViewCell::cellHeightWithStyle(2) };
}

void RQSupportListViewController::showSupportTitle(RQViewController& screen, const std::string& title)
{
    const auto text = capitals(title);
    // The bar and the controller each hold a title of their own, so both are given the same text.
    screen.titleBar()->setTitle(text, false);
    screen.setTitle(text);
}

void RQSupportListViewController::dismiss()
{
    if (presentingViewController())
        dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQSupportListViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(RQColor::tavoGrey20());
    // A missing category leaves an empty title here and no rows below, rather than stopping the
    // load.
    showSupportTitle(*this, m_supportCategory ? m_supportCategory->name().value_or("") : std::string());
    const auto& bar = titleBar();
    // The list hands itself out as a shared pointer, so it must already be owned by one. That is
    // why the delegates are set here and not in the constructor.
    bar->setDelegate(sharedAs<RQSupportListViewController>());
    RQShowTripScreenBackButton(*bar, "supportList.back");

    m_collectionView = RQCollectionView::create(root->bounds(), 1);
    m_collectionView->setDataSource(sharedAs<RQSupportListViewController>());
    m_collectionView->setDelegate(sharedAs<RQSupportListViewController>());
    // Must come before reloadData, since categoryCell asks for its cells by this identifier.
    m_collectionView->registerClass(RQCollectionViewCell::identifier(), [] { return RQCollectionViewCell::create(); });
    m_collectionView->setAccessibilityIdentifier("supportList.list");
    // The frame given at creation is just a start: from here on updateViewConstraints places the
    // list.
    m_collectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(m_collectionView);
    // The list was added after the bar and would otherwise cover it.
    root->bringSubviewToFront(*bar);
    root->setNeedsUpdateConstraints();
    m_collectionView->reloadData();
}

void RQSupportListViewController::updateViewConstraints()
{
    RQViewController::updateViewConstraints();
    // A constraint pass that comes before viewDidLoad has made the list has nothing to pin.
    if (m_collectionView)
        RQPinTripScreenList(*this, m_collectionView, m_constraints);
}

void RQSupportListViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

int RQSupportListViewController::collectionViewNumberOfItemsInSection(RQCollectionView&, int)
{
    // Zero rows for a missing category also keeps the row methods below, which use the category
    // unchecked, from being asked for a row.
    return m_supportCategory ? static_cast<int>(m_supportCategory->children().size()) : 0;
}

std::shared_ptr<platform::CollectionViewCell> RQSupportListViewController::collectionViewCellForItemAtIndexPath(
    RQCollectionView& list, const platform::IndexPath& path)
{
    const auto& children = m_supportCategory->children();
    // at() throws on an index past the end, and a negative item becomes a huge index that throws
    // too.
    return categoryCell(list, path, *children.at(static_cast<std::size_t>(path.item)), static_cast<int>(children.size()),
        "supportList.item." + std::to_string(path.item));
}

std::optional<platform::Size> RQSupportListViewController::collectionViewLayoutSizeForItemAtIndexPath(
    RQCollectionView& list, RQCollectionViewLayout&, const platform::IndexPath&)
{
    return categoryRowSize(list);
}

void RQSupportListViewController::collectionViewDidSelectItemAtIndexPath(RQCollectionView& list, const platform::IndexPath& path)
{
    // Cleared before the push, so that the row is not still selected when the rider comes back.
    list.deselectItemAtIndexPath(path, platform::Animated::Yes);
    const auto& children = m_supportCategory->children();
    // The negative test has to come first, because the cast would turn -1 into a very large
    // number. An index outside the children is ignored.
    if (path.item < 0 || static_cast<std::size_t>(path.item) >= children.size())
        return;
    pushSupportScreen(*this,
        screenForCategory(children[static_cast<std::size_t>(path.item)], nullptr, m_supportServer, m_completionViewController));
}

} // namespace rider
