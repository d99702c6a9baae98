#include "platform/ui/CollectionView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace platform {

namespace {

// A pooled view, or a new one from the registered factory marked with its identifier.
template <class Key>
std::shared_ptr<CollectionReusableView> dequeueFrom(ReusePool<CollectionReusableView, Key>& pool,
    const Key& key, const std::string& kind, const std::string& identifier)
{
    if (auto waiting = pool.take(key))
        return waiting;
    if (!pool.isRegistered(key))
        throw std::logic_error("could not dequeue a view of kind: " + kind + " with identifier " + identifier
            + " - must register a class or a factory for the identifier");
    auto view = pool.dequeue(key);
    if (!view)
        throw std::logic_error("CollectionView: the factory for '" + identifier + "' made no " + kind);
    return view;
}

} // namespace

std::shared_ptr<CollectionView> CollectionView::create(
    const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
{
    auto view = std::make_shared<CollectionView>(frame, std::move(layout));
    view->m_layout->attach(view);
    return view;
}

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame)
    , m_layout(std::move(layout))
{
    if (!m_layout)
        throw std::invalid_argument("CollectionView: a layout is needed");
}

CollectionView::~CollectionView() = default;

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout, Animated)
{
    assertMainThread();
    if (!layout)
        throw std::invalid_argument("CollectionView::setCollectionViewLayout: a layout is needed");
    if (layout == m_layout)
        return;
    m_layout->detach();
    m_layout = std::move(layout);
    m_layout->attach(sharedAs<CollectionView>());
    recycleAllButCells();
    setNeedsLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate)
{
    ScrollView::setDelegate(delegate);
    m_delegate = std::move(delegate);
    // Sizes may come from the delegate now.
    layoutDidInvalidate();
}

void CollectionView::setBackgroundView(std::shared_ptr<View> view)
{
    if (m_backgroundView == view)
        return;
    if (m_backgroundView && m_backgroundView->superview().get() == this)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    if (m_backgroundView)
        insertSubview(m_backgroundView, 0);
    setNeedsLayout();
}

void CollectionView::setAllowsSelection(bool allows)
{
    m_selection.setAllowsSelection(allows, showSelection());
}

void CollectionView::setAllowsMultipleSelection(bool allows)
{
    m_selection.setAllowsMultipleSelection(allows, showSelection());
}

void CollectionView::layoutDidInvalidate()
{
    if (m_layout)
        m_layout->m_needsPrepare = true;
    setNeedsLayout();
}

// MARK: Reuse

void CollectionView::registerCell(const std::string& identifier, CellFactory factory)
{
    if (identifier.empty())
        throw std::invalid_argument("CollectionView::registerCell: an identifier is needed");
    m_cellPool.registerFactory(identifier, [identifier, factory = std::move(factory)] {
        std::shared_ptr<CollectionReusableView> cell = factory ? factory() : nullptr;
        if (cell)
            cell->m_reuseIdentifier = identifier;
        return cell;
    });
}

void CollectionView::registerSupplementaryView(
    const std::string& kind, const std::string& identifier, SupplementaryFactory factory)
{
    if (kind.empty() || identifier.empty())
        throw std::invalid_argument(
            "CollectionView::registerSupplementaryView: a kind and an identifier are needed");
    m_supplementaryPool.registerFactory({ kind, identifier }, [identifier, factory = std::move(factory)] {
        auto view = factory ? factory() : nullptr;
        if (view)
            view->m_reuseIdentifier = identifier;
        return view;
    });
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(
    const std::string& identifier, const IndexPath&)
{
    assertMainThread();
    return std::static_pointer_cast<CollectionViewCell>(
        dequeueFrom(m_cellPool, identifier, "cell", identifier));
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryView(
    const std::string& kind, const std::string& identifier, const IndexPath&)
{
    assertMainThread();
    return dequeueFrom(m_supplementaryPool, std::pair(kind, identifier), kind, identifier);
}

void CollectionView::recycle(const ElementKey& key, const std::shared_ptr<CollectionReusableView>& view)
{
    view->removeFromSuperview();
    switch (key.category) {
    case CollectionElementCategory::Cell: {
        auto cell = std::static_pointer_cast<CollectionViewCell>(view);
        cell->setHighlighted(false);
        if (auto d = delegate())
            d->didEndDisplayingCell(*this, *cell, key.path);
        if (!view->reuseIdentifier().empty())
            m_cellPool.enqueue(view->reuseIdentifier(), view);
        break;
    }
    case CollectionElementCategory::SupplementaryView:
        if (!view->reuseIdentifier().empty())
            m_supplementaryPool.enqueue({ key.kind, view->reuseIdentifier() }, view);
        break;
    case CollectionElementCategory::DecorationView:
        m_decorationPool.enqueue(key.kind, view);
        break;
    }
}

void CollectionView::recycleAllButCells()
{
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (it->first.category == CollectionElementCategory::Cell) {
            ++it;
            continue;
        }
        auto key = it->first;
        auto view = it->second;
        it = m_visible.erase(it);
        recycle(key, view);
    }
}

// MARK: Data

void CollectionView::loadIfNeeded() const
{
    if (!m_needsReload)
        return;
    auto self = const_cast<CollectionView*>(this);
    self->m_needsReload = false;
    self->m_counts = self->readCounts();
}

std::vector<int> CollectionView::readCounts()
{
    std::vector<int> counts;
    auto source = dataSource();
    if (!source)
        return counts;
    auto protector = sharedAs<CollectionView>(); // The data source may release us.
    int sections = std::max(0, source->numberOfSections(*this));
    for (int s = 0; s < sections; ++s)
        counts.push_back(std::max(0, source->numberOfItemsInSection(*this, s)));
    return counts;
}

int CollectionView::numberOfSections() const
{
    loadIfNeeded();
    return int(m_counts.size());
}

int CollectionView::numberOfItemsInSection(int section) const
{
    loadIfNeeded();
    if (section < 0 || section >= int(m_counts.size())) {
        std::ostringstream m;
        m << "CollectionView: section " << section << " is beyond the " << m_counts.size() << " sections";
        throw std::out_of_range(m.str());
    }
    return m_counts[std::size_t(section)];
}

void CollectionView::checkIndexPath(const IndexPath& path, const char* caller) const
{
    int items = numberOfItemsInSection(path.section);
    if (path.item < 0 || path.item >= items) {
        std::ostringstream m;
        m << caller << ": item " << path.item << " is beyond the " << items << " items of section "
          << path.section;
        throw std::out_of_range(m.str());
    }
}

void CollectionView::reloadData()
{
    assertMainThread();
    for (auto& [key, view] : std::map(m_visible))
        recycle(key, view);
    m_visible.clear();
    m_selection.reset();
    m_needsReload = true;
    layoutDidInvalidate();
}

void CollectionView::updateBatch(const std::function<void(ListUpdateBatch&)>& change)
{
    assertMainThread();
    if (m_updates.begin())
        loadIfNeeded();
    change(m_updates.batch());
    if (auto batch = m_updates.end("CollectionView update"))
        applyBatch(*batch);
}

void CollectionView::performBatchUpdates(
    const std::function<void()>& updates, std::function<void(bool)> completion)
{
    assertMainThread();
    m_updates.perform(
        updates, std::move(completion), [this] { loadIfNeeded(); },
        [this](const ListUpdateBatch& batch) { applyBatch(batch); });
}

void CollectionView::reloadSections(const std::vector<int>& sections)
{
    updateBatch([&](ListUpdateBatch& b) { b.reloadSections(sections); });
}

void CollectionView::reloadItems(const std::vector<IndexPath>& paths)
{
    updateBatch([&](ListUpdateBatch& b) { b.reloadItems(paths); });
}

void CollectionView::insertSections(const std::vector<int>& sections)
{
    updateBatch([&](ListUpdateBatch& b) { b.insertSections(sections); });
}

void CollectionView::deleteSections(const std::vector<int>& sections)
{
    updateBatch([&](ListUpdateBatch& b) { b.deleteSections(sections); });
}

void CollectionView::insertItems(const std::vector<IndexPath>& paths)
{
    updateBatch([&](ListUpdateBatch& b) { b.insertItems(paths); });
}

void CollectionView::deleteItems(const std::vector<IndexPath>& paths)
{
    updateBatch([&](ListUpdateBatch& b) { b.deleteItems(paths); });
}

void CollectionView::moveItem(const IndexPath& from, const IndexPath& to)
{
    updateBatch([&](ListUpdateBatch& b) { b.moveItem(from, to); });
}

void CollectionView::applyBatch(const ListUpdateBatch& batch)
{
    auto protector = sharedAs<CollectionView>();
    auto newCounts = readCounts();
    batch.validate(m_counts, newCounts);
    unhighlightPressedItem();
    std::map<ElementKey, std::shared_ptr<CollectionReusableView>> kept;
    for (auto& [key, view] : m_visible) {
        if (key.category != CollectionElementCategory::Cell) {
            recycle(key, view);
            continue;
        }
        auto moved = batch.newIndexPath(key.path);
        if (!moved || batch.isReloaded(key.path))
            recycle(key, view);
        else
            kept[{ key.category, key.kind, *moved }] = view;
    }
    m_visible = std::move(kept);
    m_selection.remap(batch);
    m_counts = std::move(newCounts);
    m_needsReload = false;
    for (auto& [key, view] : m_visible)
        std::static_pointer_cast<CollectionViewCell>(view)->setSelected(m_selection.contains(key.path));
    layoutDidInvalidate();
}

// MARK: Layout

void CollectionView::prepareLayoutIfNeeded()
{
    if (m_layout->collectionView().get() != this)
        m_layout->attach(sharedAs<CollectionView>());
    loadIfNeeded();
    Rect b = bounds();
    if (m_lastLayoutBounds && *m_lastLayoutBounds != b && m_layout->shouldInvalidateLayoutForBoundsChange(b))
        m_layout->m_needsPrepare = true;
    m_lastLayoutBounds = b;
    m_layout->prepareIfNeeded();
}

std::shared_ptr<CollectionReusableView> CollectionView::makeView(
    const CollectionViewLayoutAttributes& attributes)
{
    const IndexPath& path = attributes.indexPath();
    switch (attributes.representedElementCategory()) {
    case CollectionElementCategory::Cell: {
        auto source = dataSource();
        if (!source)
            return nullptr;
        auto cell = source->cellForItem(*this, path);
        if (!cell) {
            std::ostringstream m;
            m << "CollectionView: the data source returned no cell for item " << path.item << " of section "
              << path.section;
            throw std::logic_error(m.str());
        }
        cell->setSelected(m_selection.contains(path));
        return cell;
    }
    case CollectionElementCategory::SupplementaryView: {
        auto source = dataSource();
        return source ? source->viewForSupplementaryElement(*this, attributes.representedElementKind(), path)
                      : nullptr;
    }
    case CollectionElementCategory::DecorationView: {
        const std::string& kind = attributes.representedElementKind();
        if (auto waiting = m_decorationPool.take(kind))
            return waiting;
        auto view = m_layout->makeDecorationView(kind);
        if (view)
            view->m_reuseIdentifier = kind;
        return view;
    }
    }
    return nullptr;
}

void CollectionView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    if (m_inLayout)
        return;
    auto protector = sharedAs<CollectionView>();
    m_inLayout = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset { m_inLayout };

    prepareLayoutIfNeeded();
    setContentSize(m_layout->collectionViewContentSize());
    Rect visible = bounds();
    if (m_backgroundView)
        m_backgroundView->setFrame(visible);

    std::map<ElementKey, std::shared_ptr<CollectionViewLayoutAttributes>> wanted;
    for (auto& attributes : m_layout->layoutAttributesForElementsInRect(visible)) {
        if (!attributes || !attributes->frame().intersects(visible))
            continue;
        const IndexPath& path = attributes->indexPath();
        if (attributes->representedElementCategory() == CollectionElementCategory::Cell
            && (path.section < 0 || path.section >= int(m_counts.size()) || path.item < 0
                || path.item >= m_counts[std::size_t(path.section)]))
            continue;
        wanted[{ attributes->representedElementCategory(), attributes->representedElementKind(), path }]
            = attributes;
    }
    for (auto& [key, view] : std::map(m_visible)) {
        if (!wanted.contains(key)) {
            m_visible.erase(key);
            recycle(key, view);
        }
    }
    bool added = false;
    for (auto& [key, attributes] : wanted) {
        auto it = m_visible.find(key);
        if (it == m_visible.end()) {
            auto view = makeView(*attributes);
            if (!view)
                continue;
            view->applyLayoutAttributes(*attributes);
            if (key.category == CollectionElementCategory::Cell) {
                if (auto d = delegate())
                    d->willDisplayCell(*this, static_cast<CollectionViewCell&>(*view), key.path);
            } else if (key.category == CollectionElementCategory::SupplementaryView) {
                if (auto d = delegate())
                    d->willDisplaySupplementaryView(*this, *view, key.kind, key.path);
            }
            it = m_visible.emplace(key, view).first;
            addSubview(view);
            added = true;
        } else {
            it->second->applyLayoutAttributes(*attributes);
        }
    }
    if (added) {
        // Subviews follow the z-index, so that touches find what is drawn in front.
        std::vector<std::pair<int, std::shared_ptr<CollectionReusableView>>> order;
        for (auto& [key, view] : m_visible)
            order.emplace_back(int(view->layer()->zPosition()), view);
        std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [z, view] : order)
            bringSubviewToFront(*view);
    }
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItem(const IndexPath& path)
{
    prepareLayoutIfNeeded();
    return m_layout->layoutAttributesForItem(path);
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForSupplementaryElement(
    const std::string& kind, const IndexPath& path)
{
    prepareLayoutIfNeeded();
    return m_layout->layoutAttributesForSupplementaryView(kind, path);
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point)
{
    prepareLayoutIfNeeded();
    std::optional<IndexPath> found;
    int frontmost = 0;
    for (auto& attributes :
        m_layout->layoutAttributesForElementsInRect({ point.x - 0.5, point.y - 0.5, 1, 1 })) {
        if (!attributes || attributes->representedElementCategory() != CollectionElementCategory::Cell
            || attributes->isHidden() || !attributes->frame().contains(point))
            continue;
        if (!found || attributes->zIndex() >= frontmost) {
            found = attributes->indexPath();
            frontmost = attributes->zIndex();
        }
    }
    return found;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(const IndexPath& path)
{
    if (!m_inLayout)
        layoutIfNeeded();
    return visibleCell(path);
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const
{
    for (auto& [key, view] : m_visible) {
        if (key.category == CollectionElementCategory::Cell && view.get() == &cell)
            return key.path;
    }
    return std::nullopt;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells()
{
    if (!m_inLayout)
        layoutIfNeeded();
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    for (auto& [key, view] : m_visible) {
        if (key.category == CollectionElementCategory::Cell)
            cells.push_back(std::static_pointer_cast<CollectionViewCell>(view));
    }
    return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems()
{
    if (!m_inLayout)
        layoutIfNeeded();
    std::vector<IndexPath> paths;
    for (auto& [key, view] : m_visible) {
        if (key.category == CollectionElementCategory::Cell)
            paths.push_back(key.path);
    }
    return paths;
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryView(
    const std::string& kind, const IndexPath& path)
{
    if (!m_inLayout)
        layoutIfNeeded();
    auto it = m_visible.find({ CollectionElementCategory::SupplementaryView, kind, path });
    return it == m_visible.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionReusableView>> CollectionView::visibleDecorationViews(
    const std::string& kind)
{
    if (!m_inLayout)
        layoutIfNeeded();
    std::vector<std::shared_ptr<CollectionReusableView>> views;
    for (auto& [key, view] : m_visible) {
        if (key.category == CollectionElementCategory::DecorationView && key.kind == kind)
            views.push_back(view);
    }
    return views;
}

void CollectionView::scrollToItem(const IndexPath& path, unsigned position, Animated animated)
{
    checkIndexPath(path, "CollectionView::scrollToItem");
    auto attributes = layoutAttributesForItem(path);
    if (!attributes)
        return;
    namespace Position = CollectionViewScrollPosition;
    Rect item = attributes->frame();
    Rect visible = bounds();
    EdgeInsets inset = contentInset();
    Point offset = visible.origin;
    // One axis: the start of the visible area that puts the item at the chosen place.
    auto axis = [](double current, double length, double insetStart, double insetEnd, double low, double high,
                    bool start, bool centre, bool end) {
        double inner = length - insetStart - insetEnd;
        if (start)
            return low - insetStart;
        if (centre)
            return (low + high) / 2 - insetStart - inner / 2;
        if (end)
            return high - length + insetEnd;
        if (low < current + insetStart)
            return low - insetStart;
        if (high > current + length - insetEnd)
            return high - length + insetEnd;
        return current;
    };
    offset.y = axis(offset.y, visible.height(), inset.top, inset.bottom, item.minY(), item.maxY(),
        position & Position::Top, position & Position::CenteredVertically, position & Position::Bottom);
    offset.x = axis(offset.x, visible.width(), inset.left, inset.right, item.minX(), item.maxX(),
        position & Position::Left, position & Position::CenteredHorizontally, position & Position::Right);
    setContentSize(m_layout->collectionViewContentSize());
    Point low = minimumContentOffset();
    Point high = maximumContentOffset();
    setContentOffset({ std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y) }, animated);
}

Point CollectionView::targetContentOffsetForEndOfDrag(Point proposed, Point velocity)
{
    return m_layout->targetContentOffsetForProposedContentOffset(proposed, velocity);
}

// MARK: Selection

std::shared_ptr<CollectionViewCell> CollectionView::visibleCell(const IndexPath& path) const
{
    auto it = m_visible.find({ CollectionElementCategory::Cell, {}, path });
    return it == m_visible.end() ? nullptr : std::static_pointer_cast<CollectionViewCell>(it->second);
}

ListSelection::Show CollectionView::showSelection()
{
    return [this](const IndexPath& path, bool selected) {
        if (auto cell = visibleCell(path))
            cell->setSelected(selected);
    };
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const
{
    return m_selection.sorted();
}

void CollectionView::selectItem(
    const std::optional<IndexPath>& path, Animated animated, unsigned scrollPosition)
{
    assertMainThread();
    if (!path) {
        m_selection.deselectAll(showSelection());
        return;
    }
    checkIndexPath(*path, "CollectionView::selectItem");
    if (!allowsSelection())
        return;
    m_selection.select(*path, showSelection());
    if (scrollPosition != CollectionViewScrollPosition::None)
        scrollToItem(*path, scrollPosition, animated);
}

void CollectionView::deselectItem(const IndexPath& path, Animated)
{
    assertMainThread();
    m_selection.set(path, false, showSelection());
}

ListSelection::Show CollectionView::showHighlight()
{
    return [this](const IndexPath& path, bool highlighted) {
        if (auto cell = visibleCell(path))
            cell->setHighlighted(highlighted);
    };
}

void CollectionView::unhighlightPressedItem()
{
    auto pressed = m_selection.release(showHighlight());
    if (auto d = delegate(); d && pressed)
        d->didUnhighlightItem(*this, *pressed);
}

void CollectionView::touchesBegan(const TouchSet& touches, const Event&)
{
    // A touch that stops the scrolling content is not a tap on an item.
    if (touches.empty() || m_selection.pressed() || !allowsSelection() || touchStoppedMotion())
        return;
    auto path = indexPathForItemAtPoint(touches.front()->locationInView(this));
    if (!path)
        return;
    auto protector = sharedAs<CollectionView>();
    auto d = delegate();
    if (d && !d->shouldHighlightItem(*this, *path))
        return;
    m_selection.press(*path, showHighlight());
    if (d)
        d->didHighlightItem(*this, *path);
}

void CollectionView::touchesMoved(const TouchSet&, const Event&)
{
}

void CollectionView::touchesEnded(const TouchSet& touches, const Event&)
{
    auto protector = sharedAs<CollectionView>();
    auto pressed = m_selection.pressed();
    unhighlightPressedItem();
    if (!pressed || touches.empty()
        || indexPathForItemAtPoint(touches.front()->locationInView(this)) != pressed)
        return;
    auto d = delegate();
    auto show = showSelection();
    if (m_selection.contains(*pressed)) {
        // Tapping a selected item deselects it only where several may be selected.
        if (!allowsMultipleSelection())
            return;
        if (d && !d->shouldDeselectItem(*this, *pressed))
            return;
        m_selection.set(*pressed, false, show);
        if (d)
            d->didDeselectItem(*this, *pressed);
        return;
    }
    if (d && !d->shouldSelectItem(*this, *pressed))
        return;
    if (!allowsMultipleSelection()) {
        for (auto& selected : m_selection.othersThan(*pressed)) {
            m_selection.set(selected, false, show);
            if (d)
                d->didDeselectItem(*this, selected);
        }
    }
    m_selection.set(*pressed, true, show);
    if (d)
        d->didSelectItem(*this, *pressed);
}

void CollectionView::touchesCancelled(const TouchSet&, const Event&)
{
    unhighlightPressedItem();
}

} // namespace platform
