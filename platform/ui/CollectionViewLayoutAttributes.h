#pragma once

// Where a collection view shows one of its elements (a cell, a supplementary view such as a
// section header, or a decoration view), as its layout decides: frame, transparency, transform,
// stacking and visibility. Layouts make and return these; the collection view applies them to
// the element's view. Main thread only.
//
//   auto attributes = platform::CollectionViewLayoutAttributes::forDecorationView("Background", path);
//   attributes->setFrame(sectionFrame);
//   attributes->setZIndex(-100);   // behind the cells

#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/IndexPath.h"

#include <memory>
#include <string>

namespace platform {

enum class CollectionElementCategory { Cell, SupplementaryView, DecorationView };

class CollectionViewLayoutAttributes : public Object {
public:
    static std::shared_ptr<CollectionViewLayoutAttributes> forCell(const IndexPath& path)
    {
        return std::make_shared<CollectionViewLayoutAttributes>(
            CollectionElementCategory::Cell, std::string(), path);
    }
    static std::shared_ptr<CollectionViewLayoutAttributes> forSupplementaryView(
        std::string kind, const IndexPath& path)
    {
        return std::make_shared<CollectionViewLayoutAttributes>(
            CollectionElementCategory::SupplementaryView, std::move(kind), path);
    }
    static std::shared_ptr<CollectionViewLayoutAttributes> forDecorationView(
        std::string kind, const IndexPath& path)
    {
        return std::make_shared<CollectionViewLayoutAttributes>(
            CollectionElementCategory::DecorationView, std::move(kind), path);
    }

    CollectionViewLayoutAttributes(
        CollectionElementCategory category, std::string kind, const IndexPath& path)
        : m_category(category)
        , m_kind(std::move(kind))
        , m_indexPath(path)
    {
    }

    CollectionElementCategory representedElementCategory() const { return m_category; }
    // The supplementary or decoration kind; empty for cells.
    const std::string& representedElementKind() const { return m_kind; }
    const IndexPath& indexPath() const { return m_indexPath; }
    void setIndexPath(const IndexPath& p) { m_indexPath = p; }

    // The untransformed frame; the transform turns and scales it around its centre.
    const Rect& frame() const { return m_frame; }
    void setFrame(const Rect& f) { m_frame = f; }
    Point center() const { return m_frame.center(); }
    void setCenter(Point c) { m_frame.origin = { c.x - m_frame.width() / 2, c.y - m_frame.height() / 2 }; }
    Size size() const { return m_frame.size; }
    void setSize(Size s)
    {
        Point c = center();
        m_frame.size = s;
        setCenter(c);
    }
    double alpha() const { return m_alpha; }
    void setAlpha(double a) { m_alpha = a; }
    const AffineTransform& transform() const { return m_transform; }
    void setTransform(const AffineTransform& t) { m_transform = t; }
    // Higher is in front; cells are 0 unless the layout says otherwise.
    int zIndex() const { return m_zIndex; }
    void setZIndex(int z) { m_zIndex = z; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool h) { m_hidden = h; }

    // An independent copy; subclasses with more properties override it.
    virtual std::shared_ptr<CollectionViewLayoutAttributes> copy() const
    {
        auto result = std::make_shared<CollectionViewLayoutAttributes>(m_category, m_kind, m_indexPath);
        copyTo(*result);
        return result;
    }

protected:
    void copyTo(CollectionViewLayoutAttributes& other) const
    {
        other.m_frame = m_frame;
        other.m_alpha = m_alpha;
        other.m_transform = m_transform;
        other.m_zIndex = m_zIndex;
        other.m_hidden = m_hidden;
    }

private:
    CollectionElementCategory m_category;
    std::string m_kind;
    IndexPath m_indexPath;
    Rect m_frame;
    double m_alpha { 1 };
    AffineTransform m_transform;
    int m_zIndex { 0 };
    bool m_hidden { false };
};

} // namespace platform
