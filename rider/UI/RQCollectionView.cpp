/*
 * Wraps a platform collection view and stands between it and the screen. The inner view puts its
 * questions to this object, which passes them to the screen's data source or delegate with itself
 * as the sender and fills in a default where no answer comes. Calls in the other direction go
 * straight to the inner view. Both screen objects are held weakly and locked anew for each
 * question, so either may disappear while the list lives on. Section headers are decided here,
 * from the title and header style the screen supplies.
 */
#include "rider/UI/RQCollectionView.h"

#include "rider/UI/RQCollectionHeaderView.h"
#include "rider/UI/RQCollectionViewLayout.h"
#include "rider/UI/RQFont.h"

#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

namespace rider {

namespace {
constexpr int kCardsStyle = 2;
constexpr int kStripStyle = 3;
// A header style, numbered separately from the list styles above: 2 means cards for a list but a
// separator for a header.
constexpr int kSeparatorHeaderStyle = 2;
} // namespace

std::shared_ptr<RQCollectionView> RQCollectionView::create(const platform::Rect& frame, int cellStyle)
{
    // setUp must follow make_shared, because it takes shared_from_this to register the wrapper
    // with the inner view. Until it has run there is no inner view to forward to.
    auto list = std::make_shared<RQCollectionView>(frame, cellStyle);
    list->setUp();
    return list;
}

RQCollectionView::RQCollectionView(const platform::Rect& frame, int cellStyle)
    : View(frame)
    , m_flowLayout(RQCollectionViewLayout::create(cellStyle))
    , m_style(cellStyle)
{
}

RQCollectionView::~RQCollectionView() = default;

void RQCollectionView::setUp()
{
    m_collectionView = platform::CollectionView::create(frame(), m_flowLayout);
    auto self = std::static_pointer_cast<RQCollectionView>(shared_from_this());
    // Weak pointers go in because the wrapper owns the inner view, and strong ones back to it
    // would form a cycle that keeps both alive.
    m_collectionView->setDataSource(std::weak_ptr<platform::CollectionViewDataSource>(self));
    m_collectionView->setDelegate(std::weak_ptr<platform::CollectionViewDelegate>(self));
    m_collectionView->setAlwaysBounceVertical(true);
    // The wrapper's own background (none on a new view) shows through.
    m_collectionView->setBackgroundColor(backgroundColor());
    if (m_style == kStripStyle) {
        m_collectionView->setBounces(false);
        m_collectionView->setShowsHorizontalScrollIndicator(false);
    } else {
        m_collectionView->setBounces(true);
    }
    addSubview(m_collectionView);
    // Without this the mask would yield constraints of its own beside the four edge ones below,
    // which keep the inner view the same size as the wrapper.
    m_collectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    using platform::LayoutAttribute;
    std::vector<std::shared_ptr<platform::LayoutConstraint>> edges;
    for (auto attribute : { LayoutAttribute::Top, LayoutAttribute::Left, LayoutAttribute::Bottom, LayoutAttribute::Right }) {
        edges.push_back(platform::LayoutConstraint::create(
            m_collectionView, attribute, platform::LayoutRelation::Equal, self, attribute));
    }
    platform::LayoutConstraint::activate(edges);
    // viewForSupplementaryElement dequeues with this kind and identifier and casts the result
    // without a check, so the factory has to produce RQCollectionHeaderView objects.
    m_collectionView->registerSupplementaryView(platform::kCollectionElementKindSectionHeader,
        RQCollectionHeaderView::kReuseIdentifier, [] { return RQCollectionHeaderView::create(); });
}

std::shared_ptr<RQCollectionViewDelegateFlowLayout> RQCollectionView::flowLayoutDelegate() const
{
    // The cast gives null for an expired delegate and also for one that implements only the basic
    // protocol. The spacing and inset methods treat both alike and fall back to the layout's
    // values.
    return std::dynamic_pointer_cast<RQCollectionViewDelegateFlowLayout>(m_delegate.lock());
}

// Pass-throughs.

void RQCollectionView::setContentInset(const platform::EdgeInsets& inset)
{
    // Kept separately so that contentInset() reports what the caller set, whatever the inner view
    // holds later.
    m_contentInset = inset;
    m_collectionView->setContentInset(inset);
}

platform::Size RQCollectionView::contentSize() const
{
    // The inner view is null until setUp has created it, and a zero size is the answer until then.
    return m_collectionView ? m_collectionView->contentSize() : platform::Size {};
}

platform::Point RQCollectionView::contentOffset() const
{
    return m_collectionView ? m_collectionView->contentOffset() : platform::Point {};
}

void RQCollectionView::setContentOffset(platform::Point offset)
{
    m_collectionView->setContentOffset(offset);
}

bool RQCollectionView::isScrollEnabled() const
{
    return m_collectionView->isScrollEnabled();
}

void RQCollectionView::setScrollEnabled(bool enabled)
{
    m_collectionView->setScrollEnabled(enabled);
}

void RQCollectionView::setAllowsSelection(bool allows)
{
    m_collectionView->setAllowsSelection(allows);
}

void RQCollectionView::flashScrollIndicators()
{
    m_collectionView->flashScrollIndicators();
}

void RQCollectionView::reloadData()
{
    m_collectionView->reloadData();
}

void RQCollectionView::scrollToItemAtIndexPath(
    const platform::IndexPath& path, unsigned position, platform::Animated animated)
{
    m_collectionView->scrollToItem(path, position, animated);
}

void RQCollectionView::selectItemAtIndexPath(
    const std::optional<platform::IndexPath>& path, platform::Animated animated, unsigned scrollPosition)
{
    // Here the animation flag comes before the scroll position, the reverse of
    // scrollToItemAtIndexPath. An empty path is passed on unchanged.
    m_collectionView->selectItem(path, animated, scrollPosition);
}

void RQCollectionView::deselectItemAtIndexPath(const platform::IndexPath& path, platform::Animated animated)
{
    m_collectionView->deselectItem(path, animated);
}

std::optional<platform::IndexPath> RQCollectionView::indexPathForItemAtPoint(platform::Point point)
{
    return m_collectionView->indexPathForItemAtPoint(point);
}

std::optional<platform::IndexPath> RQCollectionView::indexPathForCell(const platform::CollectionViewCell& cell) const
{
    return m_collectionView->indexPathForCell(cell);
}

int RQCollectionView::numberOfItemsInSection(int section) const
{
    // Reports the inner view's count, whereas the overload taking a platform::CollectionView gets
    // its number from the data source.
    return m_collectionView->numberOfItemsInSection(section);
}

std::shared_ptr<platform::CollectionViewCell> RQCollectionView::cellForItemAtIndexPath(const platform::IndexPath& path)
{
    return m_collectionView->cellForItem(path);
}

void RQCollectionView::registerClass(const std::string& reuseIdentifier, platform::CollectionView::CellFactory factory)
{
    // Cells are dequeued by this identifier, so a screen registers it before its data source first
    // asks for one.
    m_collectionView->registerCell(reuseIdentifier, std::move(factory));
}

std::shared_ptr<platform::CollectionViewCell> RQCollectionView::dequeueReusableCellWithIdentifier(
    const std::string& reuseIdentifier, const platform::IndexPath& path)
{
    return m_collectionView->dequeueReusableCell(reuseIdentifier, path);
}

// The platform's questions, forwarded.

int RQCollectionView::numberOfSections(platform::CollectionView&)
{
    auto source = m_dataSource.lock();
    // With no data source the list has one section, and the next method gives that section zero
    // items.
    return source ? source->numberOfSectionsInCollectionView(*this).value_or(1) : 1;
}

int RQCollectionView::numberOfItemsInSection(platform::CollectionView&, int section)
{
    auto source = m_dataSource.lock();
    return source ? source->collectionViewNumberOfItemsInSection(*this, section) : 0;
}

std::shared_ptr<platform::CollectionViewCell> RQCollectionView::cellForItem(
    platform::CollectionView&, const platform::IndexPath& path)
{
    auto source = m_dataSource.lock();
    return source ? source->collectionViewCellForItemAtIndexPath(*this, path) : nullptr;
}

int RQCollectionView::headerStyleForSection(int section)
{
    // Both the header's size and its view take their style from here, so a delegate should give
    // the same answer to both calls or the height will not suit the look.
    auto delegate = m_delegate.lock();
    return delegate ? delegate->collectionViewStyleForHeaderInSection(*this, section).value_or(0) : 0;
}

std::optional<platform::Size> RQCollectionView::referenceSizeForHeaderInSection(
    platform::CollectionView& inner, platform::CollectionViewLayout&, int section)
{
    // In a list 320 wide, a section titled "OR" with header style 3 gets 320 by 40, and an
    // untitled one with style 2 gets 320 by 20. An untitled one with style 1 gets a zero size. A
    // titled section whose style is outside 0 to 3 keeps the width but has height 0.
    int headerStyle = headerStyleForSection(section);
    auto source = m_dataSource.lock();
    auto title = source ? source->collectionViewTitleForHeaderInSection(*this, section) : std::nullopt;
    // A separator needs no text.
    bool hasHeader = (title && !title->empty()) || headerStyle == kSeparatorHeaderStyle;
    if (!hasHeader) {
        return platform::Size {};
    }
    return platform::Size { inner.bounds().width(), RQCollectionHeaderView::headerHeightWithStyle(headerStyle) };
}

std::shared_ptr<platform::CollectionReusableView> RQCollectionView::viewForSupplementaryElement(
    platform::CollectionView& inner, const std::string& kind, const platform::IndexPath& path)
{
    // Only section headers are registered, so other kinds, such as footers, get no view.
    if (kind != platform::kCollectionElementKindSectionHeader) {
        return nullptr;
    }
    auto source = m_dataSource.lock();
    std::string title = source ? source->collectionViewTitleForHeaderInSection(*this, path.section).value_or("") : "";
    auto header = std::static_pointer_cast<RQCollectionHeaderView>(
        inner.dequeueReusableSupplementaryView(kind, RQCollectionHeaderView::kReuseIdentifier, path));
    int headerStyle = headerStyleForSection(path.section);
    // A dequeued header may still carry another section's look and text, so both are set every
    // time, even when the title is empty. The style goes first because setStyle also sets the
    // font, which would undo the choice made below.
    header->setStyle(headerStyle);
    header->textLabel()->setText(title);
    // The list's own type scale wins over the style's: cards take a larger title, and a divider
    // title reads like the section titles.
    if (m_style == kCardsStyle && headerStyle == 0) {
        header->textLabel()->setFont(RQFont::narrowMediumWithFontSize(16));
    } else if (headerStyle == 1) {
        header->textLabel()->setFont(RQFont::news10());
    } else {
        // Covers style 0 in lists other than cards, and style 3, whose own navigation bar font is
        // replaced. For style 2 the font has no visible effect, as the label is hidden.
        header->textLabel()->setFont(RQFont::narrowMediumWithFontSize(12));
    }
    return header;
}

bool RQCollectionView::shouldSelectItem(platform::CollectionView&, const platform::IndexPath& path)
{
    auto delegate = m_delegate.lock();
    // Selection is refused only by an explicit false; a missing delegate and an unanswered
    // question both allow it.
    return delegate ? delegate->collectionViewShouldSelectItemAtIndexPath(*this, path).value_or(true) : true;
}

void RQCollectionView::didSelectItem(platform::CollectionView&, const platform::IndexPath& path)
{
    if (auto delegate = m_delegate.lock()) {
        delegate->collectionViewDidSelectItemAtIndexPath(*this, path);
    }
}

void RQCollectionView::willDisplayCell(
    platform::CollectionView&, platform::CollectionViewCell& cell, const platform::IndexPath& path)
{
    if (auto delegate = m_delegate.lock()) {
        delegate->collectionViewWillDisplayCellForItemAtIndexPath(*this, cell, path);
    }
}

void RQCollectionView::scrollViewDidScroll(platform::ScrollView&)
{
    if (auto delegate = m_delegate.lock()) {
        delegate->collectionViewDidScroll(*this);
    }
}

std::optional<platform::Size> RQCollectionView::sizeForItem(
    platform::CollectionView&, platform::CollectionViewLayout&, const platform::IndexPath& path)
{
    auto delegate = m_delegate.lock();
    // The delegate receives the kit's own layout object, since the parameter has only the
    // platform's base type. This question belongs to the basic protocol, so the delegate needs no
    // cast, unlike in the three methods that follow.
    auto size = delegate ? delegate->collectionViewLayoutSizeForItemAtIndexPath(*this, *m_flowLayout, path) : std::nullopt;
    return size.value_or(platform::Size {});
}

std::optional<platform::EdgeInsets> RQCollectionView::insetForSection(
    platform::CollectionView&, platform::CollectionViewLayout&, int section)
{
    auto delegate = flowLayoutDelegate();
    auto inset = delegate ? delegate->collectionViewLayoutInsetForSectionAtIndex(*this, *m_flowLayout, section) : std::nullopt;
    // The layout's inset is read at each call, so a later change to it applies to sections the
    // delegate leaves unanswered.
    return inset.value_or(m_flowLayout->sectionInset());
}

std::optional<double> RQCollectionView::minimumLineSpacingForSection(
    platform::CollectionView&, platform::CollectionViewLayout&, int section)
{
    auto delegate = flowLayoutDelegate();
    auto spacing = delegate
        ? delegate->collectionViewLayoutMinimumLineSpacingForSectionAtIndex(*this, *m_flowLayout, section)
        : std::nullopt;
    // The fallback depends on whether there is an answer, not on its value: a delegate that
    // returns 0 gets lines with no minimum spacing, while std::nullopt gives the layout's figure.
    return spacing.value_or(m_flowLayout->minimumLineSpacing());
}

std::optional<double> RQCollectionView::minimumInteritemSpacingForSection(
    platform::CollectionView&, platform::CollectionViewLayout&, int section)
{
    auto delegate = flowLayoutDelegate();
    auto spacing = delegate
        ? delegate->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(*this, *m_flowLayout, section)
        : std::nullopt;
    // Resolved apart from the line spacing, so a delegate may answer one of the two and leave the
    // other to the layout.
    return spacing.value_or(m_flowLayout->minimumInteritemSpacing());
}

} // namespace rider
