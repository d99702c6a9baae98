#pragma once

// The standard grid-like layout: items fill lines across the scrolling direction, line after
// line, each section framed by its insets and an optional header and footer. Sizes, insets and
// spacings come from the layout's properties unless the collection view's delegate is a
// CollectionViewDelegateFlowLayout that answers for an item or a section. Main thread only.
//
//   auto flow = std::make_shared<platform::CollectionViewFlowLayout>();
//   flow->setItemSize({ 100, 100 });
//   flow->setSectionInset({ 10, 15, 10, 15 });
//   auto grid = platform::CollectionView::create(frame, flow);
//
// Filling a line: items go in order while they fit with at least minimumInteritemSpacing
// between them. The line is then justified: its first item sits at the section's leading inset,
// its last at the trailing inset, and the spare room is shared equally between the items; a line
// with a single item has it centred. Items are centred across the line's thickness (the largest
// item). Lines are minimumLineSpacing apart. Headers and footers span the whole width (vertical
// scrolling) or height (horizontal), with their reference size's other dimension.

#include "platform/graphics/Geometry.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewLayout.h"

#include <optional>
#include <vector>

namespace platform {

// The kinds of the flow layout's supplementary views.
inline constexpr const char* kCollectionElementKindSectionHeader = "CollectionElementKindSectionHeader";
inline constexpr const char* kCollectionElementKindSectionFooter = "CollectionElementKindSectionFooter";

enum class CollectionViewScrollDirection { Vertical, Horizontal };

// Every method is optional; std::nullopt leaves the layout's own value.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual std::optional<Size> sizeForItem(CollectionView&, CollectionViewLayout&, const IndexPath&)
    {
        return std::nullopt;
    }
    virtual std::optional<EdgeInsets> insetForSection(CollectionView&, CollectionViewLayout&, int /*section*/)
    {
        return std::nullopt;
    }
    virtual std::optional<double> minimumLineSpacingForSection(
        CollectionView&, CollectionViewLayout&, int /*section*/)
    {
        return std::nullopt;
    }
    virtual std::optional<double> minimumInteritemSpacingForSection(
        CollectionView&, CollectionViewLayout&, int /*section*/)
    {
        return std::nullopt;
    }
    virtual std::optional<Size> referenceSizeForHeaderInSection(
        CollectionView&, CollectionViewLayout&, int /*section*/)
    {
        return std::nullopt;
    }
    virtual std::optional<Size> referenceSizeForFooterInSection(
        CollectionView&, CollectionViewLayout&, int /*section*/)
    {
        return std::nullopt;
    }
};

class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    CollectionViewFlowLayout();
    ~CollectionViewFlowLayout() override;

    CollectionViewScrollDirection scrollDirection() const { return m_scrollDirection; }
    void setScrollDirection(CollectionViewScrollDirection);
    Size itemSize() const { return m_itemSize; }
    void setItemSize(Size);
    double minimumLineSpacing() const { return m_minimumLineSpacing; }
    void setMinimumLineSpacing(double);
    double minimumInteritemSpacing() const { return m_minimumInteritemSpacing; }
    void setMinimumInteritemSpacing(double);
    EdgeInsets sectionInset() const { return m_sectionInset; }
    void setSectionInset(const EdgeInsets&);
    Size headerReferenceSize() const { return m_headerReferenceSize; }
    void setHeaderReferenceSize(Size);
    Size footerReferenceSize() const { return m_footerReferenceSize; }
    void setFooterReferenceSize(Size);

    // CollectionViewLayout
    void prepareLayout() override;
    AttributesList layoutAttributesForElementsInRect(const Rect&) override;
    std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForItem(const IndexPath&) override;
    std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryView(
        const std::string& kind, const IndexPath&) override;
    Size collectionViewContentSize() override;
    bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) override;

private:
    struct Section {
        std::shared_ptr<CollectionViewLayoutAttributes> header;
        std::shared_ptr<CollectionViewLayoutAttributes> footer;
        std::vector<std::shared_ptr<CollectionViewLayoutAttributes>> items;
    };

    // The length across the scrolling direction that lines fill.
    double crossLength(const CollectionView&) const;

    CollectionViewScrollDirection m_scrollDirection { CollectionViewScrollDirection::Vertical };
    Size m_itemSize { 50, 50 };
    double m_minimumLineSpacing { 10 };
    double m_minimumInteritemSpacing { 10 };
    EdgeInsets m_sectionInset;
    Size m_headerReferenceSize;
    Size m_footerReferenceSize;

    // What prepareLayout() computed; queries answer with copies, so callers may change them.
    std::vector<Section> m_sections;
    Size m_contentSize;
    double m_preparedCrossLength { 0 };
};

} // namespace platform
