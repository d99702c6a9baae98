#pragma once

// A scrolling set of items in sections, placed by a CollectionViewLayout (a flow layout for grids
// and lists, or a custom one). The data source gives the counts, the cells and the supplementary
// views (section headers and footers); the layout may add decoration views of its own. Only the
// elements in view have views: those that scroll away go to reuse pools, and dequeueing hands
// them out again. Main thread only.
//
//   auto flow = std::make_shared<platform::CollectionViewFlowLayout>();
//   auto list = platform::CollectionView::create(frame, flow);
//   list->registerCellClass<PlaceCell>("Place");
//   list->setDataSource(self);
//   std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& view, const IndexPath& path) override
//   {
//       auto cell = std::static_pointer_cast<PlaceCell>(view.dequeueReusableCell("Place", path));
//       cell->setPlace(m_places[path.item]);
//       return cell;
//   }
//
// Updates (insertions, deletions, moves, reloads) check the data source's new counts as the
// table view does and throw std::logic_error when they disagree; performBatchUpdates() groups
// them and calls its completion on the main queue once applied. Items change at once.

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ListSelection.h"
#include "platform/ui/ListUpdates.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"

#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class CollectionView;

// Where scrollToItem() and selectItem() put an item: one vertical and one horizontal choice may
// be combined; none scrolls only as far as needed to show it.
namespace CollectionViewScrollPosition {
inline constexpr unsigned None = 0;
inline constexpr unsigned Top = 1U << 0;
inline constexpr unsigned CenteredVertically = 1U << 1;
inline constexpr unsigned Bottom = 1U << 2;
inline constexpr unsigned Left = 1U << 3;
inline constexpr unsigned CenteredHorizontally = 1U << 4;
inline constexpr unsigned Right = 1U << 5;
} // namespace CollectionViewScrollPosition

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView&) { return 1; }
    virtual int numberOfItemsInSection(CollectionView&, int section) = 0;
    // Must return a cell (usually a dequeued one).
    virtual std::shared_ptr<CollectionViewCell> cellForItem(CollectionView&, const IndexPath&) = 0;
    // The view of a supplementary element the layout places (null shows none).
    virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElement(
        CollectionView&, const std::string& /*kind*/, const IndexPath&)
    {
        return nullptr;
    }
};

// Every method is optional.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual bool shouldHighlightItem(CollectionView&, const IndexPath&) { return true; }
    virtual void didHighlightItem(CollectionView&, const IndexPath&) { }
    virtual void didUnhighlightItem(CollectionView&, const IndexPath&) { }
    virtual bool shouldSelectItem(CollectionView&, const IndexPath&) { return true; }
    virtual void didSelectItem(CollectionView&, const IndexPath&) { }
    virtual bool shouldDeselectItem(CollectionView&, const IndexPath&) { return true; }
    virtual void didDeselectItem(CollectionView&, const IndexPath&) { }
    virtual void willDisplayCell(CollectionView&, CollectionViewCell&, const IndexPath&) { }
    virtual void didEndDisplayingCell(CollectionView&, CollectionViewCell&, const IndexPath&) { }
    virtual void willDisplaySupplementaryView(
        CollectionView&, CollectionReusableView&, const std::string& /*kind*/, const IndexPath&)
    {
    }
};

class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;
    using SupplementaryFactory = std::function<std::shared_ptr<CollectionReusableView>()>;

    static std::shared_ptr<CollectionView> create(const Rect& frame, std::shared_ptr<CollectionViewLayout>);
    CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout>);
    ~CollectionView() override;

    const std::shared_ptr<CollectionViewLayout>& collectionViewLayout() const { return m_layout; }
    // The items keep their cells; the new layout places them at the next layout pass.
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout>, Animated = Animated::No);
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource>);
    // Also the scroll view's delegate; a CollectionViewDelegateFlowLayout answers the flow layout.
    std::shared_ptr<CollectionViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<CollectionViewDelegate>);
    // Behind every element, the size of the visible area.
    const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View>);
    bool allowsSelection() const { return m_selection.allowsSelection(); }
    void setAllowsSelection(bool);
    bool allowsMultipleSelection() const { return m_selection.allowsMultipleSelection(); }
    void setAllowsMultipleSelection(bool);

    // Reuse.
    void registerCell(const std::string& identifier, CellFactory);
    template <class T> void registerCellClass(const std::string& identifier)
    {
        registerCell(identifier, [] { return std::make_shared<T>(Rect {}); });
    }
    void registerSupplementaryView(
        const std::string& kind, const std::string& identifier, SupplementaryFactory);
    template <class T>
    void registerSupplementaryViewClass(const std::string& kind, const std::string& identifier)
    {
        registerSupplementaryView(kind, identifier, [] { return std::make_shared<T>(Rect {}); });
    }
    // Never null; throws std::logic_error for an identifier never registered.
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath&);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryView(
        const std::string& kind, const std::string& identifier, const IndexPath&);

    // Data.
    // Reads everything again at the next layout; clears the selection.
    void reloadData();
    void reloadSections(const std::vector<int>&);
    void reloadItems(const std::vector<IndexPath>&);
    void insertSections(const std::vector<int>&);
    void deleteSections(const std::vector<int>&);
    void insertItems(const std::vector<IndexPath>&);
    void deleteItems(const std::vector<IndexPath>&);
    void moveItem(const IndexPath& from, const IndexPath& to);
    void performBatchUpdates(
        const std::function<void()>& updates, std::function<void(bool finished)> completion = {});
    int numberOfSections() const;
    int numberOfItemsInSection(int section) const;

    // Geometry and what is on screen (after laying out what is pending).
    std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForItem(const IndexPath&);
    std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryElement(
        const std::string& kind, const IndexPath&);
    std::optional<IndexPath> indexPathForItemAtPoint(Point);
    std::shared_ptr<CollectionViewCell> cellForItem(const IndexPath&);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell&) const;
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    std::shared_ptr<CollectionReusableView> supplementaryView(const std::string& kind, const IndexPath&);
    // The decoration views on screen, by kind.
    std::vector<std::shared_ptr<CollectionReusableView>> visibleDecorationViews(const std::string& kind);
    // `position` combines CollectionViewScrollPosition values.
    void scrollToItem(const IndexPath&, unsigned position, Animated);

    // Selection. The programmatic calls do not ask or tell the delegate.
    std::vector<IndexPath> indexPathsForSelectedItems() const;
    void selectItem(const std::optional<IndexPath>&, Animated, unsigned scrollPosition);
    void deselectItem(const IndexPath&, Animated);

    // View
    void layoutSubviews() override;
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void touchesCancelled(const TouchSet&, const Event&) override;

protected:
    // ScrollView
    Point targetContentOffsetForEndOfDrag(Point proposed, Point velocity) override;

private:
    friend class CollectionViewLayout;

    struct ElementKey {
        CollectionElementCategory category;
        std::string kind;
        IndexPath path;
        auto operator<=>(const ElementKey&) const = default;
    };

    void layoutDidInvalidate();
    void loadIfNeeded() const;
    std::vector<int> readCounts();
    void checkIndexPath(const IndexPath&, const char* caller) const;
    void prepareLayoutIfNeeded();
    std::shared_ptr<CollectionReusableView> makeView(const CollectionViewLayoutAttributes&);
    void recycle(const ElementKey&, const std::shared_ptr<CollectionReusableView>&);
    void recycleAllButCells();
    void updateBatch(const std::function<void(ListUpdateBatch&)>&);
    void applyBatch(const ListUpdateBatch&);
    std::shared_ptr<CollectionViewCell> visibleCell(const IndexPath&) const;
    // Shows a selection change on the item's cell, if it has one on screen.
    ListSelection::Show showSelection();
    ListSelection::Show showHighlight();
    void unhighlightPressedItem();

    std::shared_ptr<CollectionViewLayout> m_layout;
    std::weak_ptr<CollectionViewDataSource> m_dataSource;
    std::weak_ptr<CollectionViewDelegate> m_delegate;
    std::shared_ptr<View> m_backgroundView;

    mutable bool m_needsReload { true };
    std::vector<int> m_counts;
    std::optional<Rect> m_lastLayoutBounds;

    std::map<ElementKey, std::shared_ptr<CollectionReusableView>> m_visible;
    // Pools by cell identifier, by supplementary kind and identifier, by decoration kind.
    ReusePool<CollectionReusableView> m_cellPool;
    ReusePool<CollectionReusableView, std::pair<std::string, std::string>> m_supplementaryPool;
    ReusePool<CollectionReusableView> m_decorationPool;

    ListSelection m_selection;
    ListUpdates m_updates { "collection view", "item" };
    bool m_inLayout { false };
};

} // namespace platform
