#pragma once

// Decides where a collection view's elements go. The collection view asks it, in each layout pass,
// to prepare (once after every invalidation), for the content size, and for the attributes of the
// elements in the visible rect. Subclasses override what they place; the base places nothing.
// Decoration views (backgrounds, separators that no data source knows of) are registered here.
// Main thread only.
//
//   class GridLayout : public platform::CollectionViewLayout {
//       void prepareLayout() override { ...compute frames from collectionView()->numberOfItemsInSection(0)...
//       } std::vector<std::shared_ptr<CollectionViewLayoutAttributes>>
//       layoutAttributesForElementsInRect(const Rect&) override; Size collectionViewContentSize() override;
//   };

#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/CollectionViewLayoutAttributes.h"
#include "platform/ui/IndexPath.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class CollectionReusableView;
class CollectionView;

class CollectionViewLayout : public Object {
public:
    using DecorationFactory = std::function<std::shared_ptr<CollectionReusableView>()>;
    using AttributesList = std::vector<std::shared_ptr<CollectionViewLayoutAttributes>>;

    CollectionViewLayout();
    ~CollectionViewLayout() override;

    // The collection view using this layout; null before it is set on one.
    std::shared_ptr<CollectionView> collectionView() const { return m_collectionView.lock(); }

    // Computes what the queries below answer; runs once after each invalidation.
    virtual void prepareLayout() { }
    virtual AttributesList layoutAttributesForElementsInRect(const Rect&) { return {}; }
    virtual std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForItem(const IndexPath&)
    {
        return nullptr;
    }
    virtual std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryView(
        const std::string& /*kind*/, const IndexPath&)
    {
        return nullptr;
    }
    virtual std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForDecorationView(
        const std::string& /*kind*/, const IndexPath&)
    {
        return nullptr;
    }
    virtual Size collectionViewContentSize() { return {}; }
    // Whether scrolling or resizing to `newBounds` needs a new layout; false by default.
    virtual bool shouldInvalidateLayoutForBoundsChange(const Rect& /*newBounds*/) { return false; }
    // Where a drag that ends with `velocity` (points per millisecond) comes to rest.
    virtual Point targetContentOffsetForProposedContentOffset(Point proposed, Point /*velocity*/)
    {
        return proposed;
    }
    // The layout is prepared again before the collection view's next layout pass.
    virtual void invalidateLayout();

    void registerDecorationView(const std::string& kind, DecorationFactory);
    template <class T> void registerDecorationViewClass(const std::string& kind)
    {
        registerDecorationView(kind, [] { return std::make_shared<T>(); });
    }
    bool needsPrepare() const { return m_needsPrepare; }

private:
    friend class CollectionView;
    void attach(const std::shared_ptr<CollectionView>&);
    void detach();
    void prepareIfNeeded();
    std::shared_ptr<CollectionReusableView> makeDecorationView(const std::string& kind) const;

    std::weak_ptr<CollectionView> m_collectionView;
    std::map<std::string, DecorationFactory> m_decorationFactories;
    bool m_needsPrepare { true };
};

} // namespace platform
