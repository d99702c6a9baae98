/*
 * Computes the frame of every header, item and footer in one pass and answers later queries from
 * the stored result. prepareLayout() walks the sections with a running position along the
 * scrolling direction, breaking each section's items into lines, and leaves the sections, the
 * content size and the cross length it used. The queries read only that state, so they reflect the
 * last preparation. Property setters invalidate the layout only when the value really changes.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

namespace {

// Rounding must not push an item that just fits onto the next line.
constexpr double kFitTolerance = 1e-6;

} // namespace

CollectionViewFlowLayout::CollectionViewFlowLayout() = default;

CollectionViewFlowLayout::~CollectionViewFlowLayout() = default;

void CollectionViewFlowLayout::setScrollDirection(CollectionViewScrollDirection direction)
{
    if (m_scrollDirection == direction)
        return;
    m_scrollDirection = direction;
    invalidateLayout();
}

void CollectionViewFlowLayout::setItemSize(Size size)
{
    // Checked before anything is stored, so a throw leaves the layout as it was; zero is accepted.
    if (size.width < 0 || size.height < 0)
        throw std::invalid_argument("CollectionViewFlowLayout::setItemSize: negative size");
    if (m_itemSize == size)
        return;
    m_itemSize = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(double spacing)
{
    if (m_minimumLineSpacing == spacing)
        return;
    m_minimumLineSpacing = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(double spacing)
{
    if (m_minimumInteritemSpacing == spacing)
        return;
    m_minimumInteritemSpacing = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setSectionInset(const EdgeInsets& inset)
{
    if (m_sectionInset == inset)
        return;
    m_sectionInset = inset;
    invalidateLayout();
}

void CollectionViewFlowLayout::setHeaderReferenceSize(Size size)
{
    if (m_headerReferenceSize == size)
        return;
    m_headerReferenceSize = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setFooterReferenceSize(Size size)
{
    if (m_footerReferenceSize == size)
        return;
    m_footerReferenceSize = size;
    invalidateLayout();
}

// Comes out negative when the content insets exceed the bounds, so prepareLayout() clamps the
// result.
double CollectionViewFlowLayout::crossLength(const CollectionView& view) const
{
    Rect b = view.bounds();
    EdgeInsets inset = view.contentInset();
    return m_scrollDirection == CollectionViewScrollDirection::Vertical ? b.width() - inset.horizontal()
                                                                        : b.height() - inset.vertical();
}

void CollectionViewFlowLayout::prepareLayout()
{
    // Cleared first, so that with no collection view the queries find no sections and a zero size
    // instead of the previous results.
    m_sections.clear();
    m_contentSize = {};
    auto view = collectionView();
    if (!view)
        return;
    // Null when there is no delegate or it is of another type; the layout's own properties then
    // serve every section and item.
    auto flowDelegate = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(view->delegate());
    const bool vertical = m_scrollDirection == CollectionViewScrollDirection::Vertical;
    const double cross = std::max(0.0, crossLength(*view));
    m_preparedCrossLength = cross;

    // Positions along the scrolling direction ("along") and across it, turned into a rect.
    auto rectFor = [vertical](double along, double across, double alongLength, double acrossLength) {
        // For along 40, across 15, alongLength 100 and acrossLength 80, vertical scrolling gives x
        // 15, y 40, 80 wide and 100 high; horizontal gives x 40, y 15, 100 wide and 80 high.
        return vertical ? Rect { across, along, acrossLength, alongLength }
                        : Rect { along, across, alongLength, acrossLength };
    };
    auto alongOf = [vertical](Size s) { return vertical ? s.height : s.width; };
    auto acrossOf = [vertical](Size s) { return vertical ? s.width : s.height; };

    double along = 0;
    int sections = view->numberOfSections();
    // Sized once before the loop, so the reference to a section stays valid while it is filled; a
    // negative count gives no sections.
    m_sections.resize(std::size_t(std::max(0, sections)));
    for (int s = 0; s < sections; ++s) {
        Section& section = m_sections[std::size_t(s)];
        EdgeInsets inset = m_sectionInset;
        double lineSpacing = m_minimumLineSpacing;
        double itemSpacing = m_minimumInteritemSpacing;
        Size headerSize = m_headerReferenceSize;
        Size footerSize = m_footerReferenceSize;
        if (flowDelegate) {
            inset = flowDelegate->insetForSection(*view, *this, s).value_or(inset);
            lineSpacing = flowDelegate->minimumLineSpacingForSection(*view, *this, s).value_or(lineSpacing);
            itemSpacing
                = flowDelegate->minimumInteritemSpacingForSection(*view, *this, s).value_or(itemSpacing);
            headerSize = flowDelegate->referenceSizeForHeaderInSection(*view, *this, s).value_or(headerSize);
            footerSize = flowDelegate->referenceSizeForFooterInSection(*view, *this, s).value_or(footerSize);
        }
        double leadingInset = vertical ? inset.top : inset.left;
        double trailingInset = vertical ? inset.bottom : inset.right;
        double crossStart = vertical ? inset.left : inset.top;
        double crossEnd = vertical ? inset.right : inset.bottom;
        double available = std::max(0.0, cross - crossStart - crossEnd);

        // A header with no length along the scrolling direction is left null, which the queries
        // allow for. Otherwise it starts at 0 across, outside the section's insets.
        if (alongOf(headerSize) > 0) {
            section.header = CollectionViewLayoutAttributes::forSupplementaryView(
                kCollectionElementKindSectionHeader, IndexPath::forItem(0, s));
            section.header->setFrame(rectFor(along, 0, alongOf(headerSize), cross));
            along += alongOf(headerSize);
        }
        // Added whether or not there are items, so an empty section still takes up both of its
        // insets.
        along += leadingInset;

        int items = view->numberOfItemsInSection(s);
        std::vector<Size> sizes;
        sizes.reserve(std::size_t(std::max(0, items)));
        // Sizes are collected up front because the line loop reads them several times; the
        // delegate is asked once per item in each preparation.
        for (int i = 0; i < items; ++i) {
            std::optional<Size> size = flowDelegate
                ? flowDelegate->sizeForItem(*view, *this, IndexPath::forItem(i, s))
                : std::nullopt;
            sizes.push_back(size.value_or(m_itemSize));
        }
        bool firstLine = true;
        std::size_t lineStart = 0;
        while (lineStart < sizes.size()) {
            // Fill the line.
            std::size_t lineEnd = lineStart + 1;
            double used = acrossOf(sizes[lineStart]);
            // With a cross length of 320, side insets of 15 and spacing of 10, 290 is available.
            // Items 100 wide use 100, then 210; a third would need 320, so the line holds two.
            while (lineEnd < sizes.size()
                && used + itemSpacing + acrossOf(sizes[lineEnd]) <= available + kFitTolerance) {
                used += itemSpacing + acrossOf(sizes[lineEnd]);
                ++lineEnd;
            }
            double thickness = 0;
            double itemsLength = 0;
            for (std::size_t i = lineStart; i < lineEnd; ++i) {
                thickness = std::max(thickness, alongOf(sizes[i]));
                itemsLength += acrossOf(sizes[i]);
            }
            if (!firstLine)
                along += lineSpacing;
            firstLine = false;
            std::size_t count = lineEnd - lineStart;
            // In that example the gap is (290 - 200) / 1 = 90: the items start at 15 and 205, and
            // the second ends at 305, right at the inset. A section's last line is spread out the
            // same way.
            double gap = count > 1 ? (available - itemsLength) / double(count - 1) : 0;
            // A lone item 100 wide starts at 15 + 190 / 2 = 110. One 310 wide starts at 15 - 10 =
            // 5, overhanging the available room equally on both sides.
            double position = count > 1 ? crossStart : crossStart + (available - itemsLength) / 2;
            for (std::size_t i = lineStart; i < lineEnd; ++i) {
                auto attributes = CollectionViewLayoutAttributes::forCell(IndexPath::forItem(int(i), s));
                double offset = (thickness - alongOf(sizes[i])) / 2;
                attributes->setFrame(
                    rectFor(along + offset, position, alongOf(sizes[i]), acrossOf(sizes[i])));
                // Lines are filled in item order, so an item's position in this vector equals its
                // item index; layoutAttributesForItem() relies on that.
                section.items.push_back(attributes);
                position += acrossOf(sizes[i]) + gap;
            }
            along += thickness;
            lineStart = lineEnd;
        }
        along += trailingInset;

        if (alongOf(footerSize) > 0) {
            section.footer = CollectionViewLayoutAttributes::forSupplementaryView(
                kCollectionElementKindSectionFooter, IndexPath::forItem(0, s));
            section.footer->setFrame(rectFor(along, 0, alongOf(footerSize), cross));
            along += alongOf(footerSize);
        }
    }
    m_contentSize = vertical ? Size { cross, along } : Size { along, cross };
}

// Scans every stored element, so the cost grows with the total number of items, not with the size
// of the rect. Results come in section order: header, items, footer.
CollectionViewLayout::AttributesList CollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const Rect& rect)
{
    AttributesList result;
    auto add = [&](const std::shared_ptr<CollectionViewLayoutAttributes>& attributes) {
        if (attributes && attributes->frame().intersects(rect))
            result.push_back(attributes->copy());
    };
    for (auto& section : m_sections) {
        add(section.header);
        for (auto& item : section.items)
            add(item);
        add(section.footer);
    }
    return result;
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItem(
    const IndexPath& path)
{
    if (path.section < 0 || path.section >= int(m_sections.size()))
        return nullptr;
    auto& items = m_sections[std::size_t(path.section)].items;
    if (path.item < 0 || path.item >= int(items.size()))
        return nullptr;
    return items[std::size_t(path.item)]->copy();
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForSupplementaryView(const std::string& kind, const IndexPath& path)
{
    // Headers and footers are created with item 0 in their index path, so another item index finds
    // nothing.
    if (path.section < 0 || path.section >= int(m_sections.size()) || path.item != 0)
        return nullptr;
    auto& section = m_sections[std::size_t(path.section)];
    // The nullptr branch makes this expression a temporary shared_ptr, which the const reference
    // keeps alive until the return.
    const auto& attributes = kind == kCollectionElementKindSectionHeader ? section.header
        : kind == kCollectionElementKindSectionFooter                    ? section.footer
                                                                         : nullptr;
    return attributes ? attributes->copy() : nullptr;
}

Size CollectionViewFlowLayout::collectionViewContentSize()
{
    return m_contentSize;
}

bool CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const Rect& newBounds)
{
    auto view = collectionView();
    if (!view)
        return false;
    EdgeInsets inset = view->contentInset();
    double cross = m_scrollDirection == CollectionViewScrollDirection::Vertical
        ? newBounds.width() - inset.horizontal()
        : newBounds.height() - inset.vertical();
    // Clamped as in prepareLayout(), since a negative length would never equal the stored 0. Plain
    // scrolling changes only the origin and gives false, as does a new height under vertical
    // scrolling.
    return std::max(0.0, cross) != m_preparedCrossLength;
}

} // namespace platform
