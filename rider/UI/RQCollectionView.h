#pragma once

// The kit's list: a view around the platform's collection view, laid out by RQCollectionViewLayout
// in one list style (0 plain, 1 grouped, 2 cards, 3 horizontal strip), with an optional kit header
// per section. Screens talk to it through the two small protocols below, whose calls always name
// the wrapper, never the inner view. Where a data source or delegate lacks an operation the list
// answers with its defaults: one section, no header title, zero-sized items, every item
// selectable, the layout's spacing and insets. Main thread only.
//
//   auto list = rider::RQCollectionView::create(frame, 1);
//   list->registerClass("Row", [] { return MyRow::create({}); });
//   list->setDataSource(self);
//   list->setDelegate(self);

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQCollectionView;
class RQCollectionViewLayout;

class RQCollectionViewDataSource {
public:
    virtual ~RQCollectionViewDataSource() = default;
    virtual int collectionViewNumberOfItemsInSection(RQCollectionView&, int section) = 0;
    // Needed whenever a section has items: a cell dequeued from the list.
    virtual std::shared_ptr<platform::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        RQCollectionView&, const platform::IndexPath&)
    {
        return nullptr;
    }
    virtual std::optional<int> numberOfSectionsInCollectionView(RQCollectionView&) { return std::nullopt; }
    virtual std::optional<std::string> collectionViewTitleForHeaderInSection(RQCollectionView&, int /*section*/)
    {
        return std::nullopt;
    }
};

// Every operation is optional; std::nullopt means the delegate does not answer it.
class RQCollectionViewDelegate {
public:
    virtual ~RQCollectionViewDelegate() = default;
    virtual void collectionViewDidSelectItemAtIndexPath(RQCollectionView&, const platform::IndexPath&) { }
    virtual std::optional<platform::Size> collectionViewLayoutSizeForItemAtIndexPath(
        RQCollectionView&, RQCollectionViewLayout&, const platform::IndexPath&)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> collectionViewShouldSelectItemAtIndexPath(RQCollectionView&, const platform::IndexPath&)
    {
        return std::nullopt;
    }
    // A header style 0-3 (see RQCollectionHeaderView).
    virtual std::optional<int> collectionViewStyleForHeaderInSection(RQCollectionView&, int /*section*/)
    {
        return std::nullopt;
    }
    virtual void collectionViewWillDisplayCellForItemAtIndexPath(
        RQCollectionView&, platform::CollectionViewCell&, const platform::IndexPath&)
    {
    }
    virtual void collectionViewDidScroll(RQCollectionView&) { }
};

class RQCollectionViewDelegateFlowLayout : public RQCollectionViewDelegate {
public:
    virtual std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
        RQCollectionView&, RQCollectionViewLayout&, int /*section*/)
    {
        return std::nullopt;
    }
    virtual std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
        RQCollectionView&, RQCollectionViewLayout&, int /*section*/)
    {
        return std::nullopt;
    }
    virtual std::optional<platform::EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(
        RQCollectionView&, RQCollectionViewLayout&, int /*section*/)
    {
        return std::nullopt;
    }
};

class RQCollectionView : public platform::View,
                         public platform::CollectionViewDataSource,
                         public platform::CollectionViewDelegateFlowLayout {
public:
    // `cellStyle` is the list style, chosen once.
    static std::shared_ptr<RQCollectionView> create(const platform::Rect& frame, int cellStyle);
    RQCollectionView(const platform::Rect& frame, int cellStyle);
    ~RQCollectionView() override;

    std::shared_ptr<RQCollectionViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<RQCollectionViewDataSource> d) { m_dataSource = std::move(d); }
    std::shared_ptr<RQCollectionViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQCollectionViewDelegate> d) { m_delegate = std::move(d); }

    const std::shared_ptr<platform::CollectionView>& collectionView() const { return m_collectionView; }
    const std::shared_ptr<platform::CollectionView>& underlyingCollectionView() const { return m_collectionView; }
    const std::shared_ptr<RQCollectionViewLayout>& flowLayout() const { return m_flowLayout; }
    int style() const { return m_style; }

    // The last inset given here (all zero at first), not the inner view's current one.
    platform::EdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(const platform::EdgeInsets&);
    platform::Size contentSize() const;
    platform::Point contentOffset() const;
    void setContentOffset(platform::Point);
    bool isScrollEnabled() const;
    void setScrollEnabled(bool);
    void setAllowsSelection(bool);
    void flashScrollIndicators();
    void reloadData();
    // `position` combines platform::CollectionViewScrollPosition values.
    void scrollToItemAtIndexPath(const platform::IndexPath&, unsigned position, platform::Animated);
    void selectItemAtIndexPath(const std::optional<platform::IndexPath>&, platform::Animated, unsigned scrollPosition);
    void deselectItemAtIndexPath(const platform::IndexPath&, platform::Animated);
    std::optional<platform::IndexPath> indexPathForItemAtPoint(platform::Point);
    std::optional<platform::IndexPath> indexPathForCell(const platform::CollectionViewCell&) const;
    int numberOfItemsInSection(int section) const;
    std::shared_ptr<platform::CollectionViewCell> cellForItemAtIndexPath(const platform::IndexPath&);
    void registerClass(const std::string& reuseIdentifier, platform::CollectionView::CellFactory);
    std::shared_ptr<platform::CollectionViewCell> dequeueReusableCellWithIdentifier(
        const std::string& reuseIdentifier, const platform::IndexPath&);

    // platform::CollectionViewDataSource
    int numberOfSections(platform::CollectionView&) override;
    int numberOfItemsInSection(platform::CollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> cellForItem(platform::CollectionView&, const platform::IndexPath&) override;
    std::shared_ptr<platform::CollectionReusableView> viewForSupplementaryElement(
        platform::CollectionView&, const std::string& kind, const platform::IndexPath&) override;

    // platform::CollectionViewDelegateFlowLayout
    bool shouldSelectItem(platform::CollectionView&, const platform::IndexPath&) override;
    void didSelectItem(platform::CollectionView&, const platform::IndexPath&) override;
    void willDisplayCell(platform::CollectionView&, platform::CollectionViewCell&, const platform::IndexPath&) override;
    void scrollViewDidScroll(platform::ScrollView&) override;
    std::optional<platform::Size> sizeForItem(
        platform::CollectionView&, platform::CollectionViewLayout&, const platform::IndexPath&) override;
    std::optional<platform::EdgeInsets> insetForSection(
        platform::CollectionView&, platform::CollectionViewLayout&, int section) override;
    std::optional<double> minimumLineSpacingForSection(
        platform::CollectionView&, platform::CollectionViewLayout&, int section) override;
    std::optional<double> minimumInteritemSpacingForSection(
        platform::CollectionView&, platform::CollectionViewLayout&, int section) override;
    std::optional<platform::Size> referenceSizeForHeaderInSection(
        platform::CollectionView&, platform::CollectionViewLayout&, int section) override;

private:
    void setUp();
    std::shared_ptr<RQCollectionViewDelegateFlowLayout> flowLayoutDelegate() const;
    int headerStyleForSection(int section);

    std::weak_ptr<RQCollectionViewDataSource> m_dataSource;
    std::weak_ptr<RQCollectionViewDelegate> m_delegate;
    std::shared_ptr<RQCollectionViewLayout> m_flowLayout;
    std::shared_ptr<platform::CollectionView> m_collectionView;
    platform::EdgeInsets m_contentInset;
    int m_style;
};

} // namespace rider
