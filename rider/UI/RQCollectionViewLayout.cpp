/*
 * Configures a flow layout for one of four list styles and, for the grouped one, computes a
 * background panel per section. The constructor fixes the style's spacing and insets. In each pass
 * prepareLayout() lets the flow layout place the cells, then measures the first and last cell of
 * each section and stores a panel around them. The two attribute queries answer from that store,
 * so they are right only after prepareLayout() has run. RQCollectionViewGroupBackground is the
 * view drawn for those panels.
 */
#include "rider/UI/RQCollectionViewLayout.h"

#include "rider/UI/RQColor.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

#include <set>

namespace rider {

namespace {
constexpr int kGroupedStyle = 1;
// Far below the cells, so that the panel stays behind them.
constexpr int kBackgroundZIndex = -100;
} // namespace

std::shared_ptr<RQCollectionViewLayout> RQCollectionViewLayout::create(int style)
{
    return std::make_shared<RQCollectionViewLayout>(style);
}

RQCollectionViewLayout::RQCollectionViewLayout(int style)
    : m_style(style)
{
    switch (style) {
    case 0:
        setMinimumLineSpacing(0);
        setMinimumInteritemSpacing(0);
        setSectionInset({});
        break;
    case kGroupedStyle:
        // The gap lets the grey panel show through between two cells as a thin line.
        setMinimumLineSpacing(0.5);
        setSectionInset({ 15, 15, 0, 15 });
        // Ties the kind to its view class; the attributes made in prepareLayout() carry the same
        // kind.
        registerDecorationViewClass<RQCollectionViewGroupBackground>(kRQCollectionViewBackgroundDecorationKind);
        break;
    case 2:
        setMinimumLineSpacing(12.5);
        setMinimumInteritemSpacing(15);
        setSectionInset({ 0, 15, 0, 15 });
        break;
    case 3:
        setMinimumLineSpacing(0);
        setMinimumInteritemSpacing(0);
        setSectionInset({});
        setScrollDirection(platform::CollectionViewScrollDirection::Horizontal);
        break;
    default:
        break;
    }
}

RQCollectionViewLayout::~RQCollectionViewLayout() = default;

void RQCollectionViewLayout::prepareLayout()
{
    // The base goes first: the item frames read below are its results.
    CollectionViewFlowLayout::prepareLayout();
    // Cleared before the early return, so that no panel survives from an earlier pass.
    m_backgroundAttributes.clear();
    auto view = collectionView();
    if (m_style != kGroupedStyle || !view) {
        return;
    }
    for (int section = 0; section < view->numberOfSections(); ++section) {
        int items = view->numberOfItemsInSection(section);
        // An empty section has no first or last cell to measure, and items - 1 would be -1.
        if (items == 0) {
            continue;
        }
        auto first = layoutAttributesForItem(platform::IndexPath::forItem(0, section));
        auto last = layoutAttributesForItem(platform::IndexPath::forItem(items - 1, section));
        if (!first || !last) {
            continue;
        }
        platform::IndexPath path = platform::IndexPath::forItem(0, section);
        auto attributes = platform::CollectionViewLayoutAttributes::forDecorationView(
            kRQCollectionViewBackgroundDecorationKind, path);
        attributes->setZIndex(kBackgroundZIndex);
        // Half a point beyond the cells on every side, symmetric about the list's centre.
        double x = first->frame().minX() - 0.5;
        // Two cells 50 high, starting at y = 15 with a gap of 0.5, end at 115.5. The panel then
        // starts at 14.5 and is 101.5 high, so it ends at 116.
        double y = first->frame().minY() - 0.5;
        // In a list 320 wide with the first cell at 15, x is 14.5 and the width 291, so the right
        // edge is at 305.5. Only the first cell's left edge counts, not its width.
        double width = view->bounds().width() - 2 * x;
        double height = last->frame().maxY() - first->frame().minY() + 1;
        attributes->setFrame({ x, y, width, height });
        m_backgroundAttributes[path] = attributes;
    }
}

platform::CollectionViewLayout::AttributesList RQCollectionViewLayout::layoutAttributesForElementsInRect(
    const platform::Rect& rect)
{
    AttributesList result = CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    if (m_style != kGroupedStyle) {
        return result;
    }
    // The flow layout does not report the panels, so they are added here. The set yields one panel
    // per section, however many of its cells are in the rectangle.
    std::set<int> sections;
    for (const auto& attributes : result) {
        sections.insert(attributes->indexPath().section);
    }
    for (int section : sections) {
        // Null for a section without a stored panel, which is then skipped.
        if (auto background = layoutAttributesForDecorationView(
                kRQCollectionViewBackgroundDecorationKind, platform::IndexPath::forItem(0, section))) {
            result.push_back(std::move(background));
        }
    }
    return result;
}

std::shared_ptr<platform::CollectionViewLayoutAttributes> RQCollectionViewLayout::layoutAttributesForDecorationView(
    const std::string& kind, const platform::IndexPath& path)
{
    if (kind != kRQCollectionViewBackgroundDecorationKind) {
        return nullptr;
    }
    auto found = m_backgroundAttributes.find(path);
    // A copy, as the flow layout answers: callers may change what they get.
    return found == m_backgroundAttributes.end() ? nullptr : found->second->copy();
}

RQCollectionViewGroupBackground::RQCollectionViewGroupBackground()
    : RQCollectionViewGroupBackground(platform::Rect {})
{
}

RQCollectionViewGroupBackground::RQCollectionViewGroupBackground(const platform::Rect& frame)
    : CollectionReusableView(frame)
{
    setBackgroundColor(RQColor::tavoGrey80());
    auto backing = layer();
    backing->setCornerRadius(3);
    // The shadow falls outside the bounds and would be cut off by masking.
    backing->setMasksToBounds(false);
    backing->setBorderColor(RQColor::tavoGrey80());
    backing->setBorderWidth(platform::Screen::main().hairlineWidth());
}

void RQCollectionViewGroupBackground::applyLayoutAttributes(const platform::CollectionViewLayoutAttributes& attributes)
{
    // The base applies the attributes first; the shadow set afterwards is the same for each panel
    // and falls one point downwards.
    CollectionReusableView::applyLayoutAttributes(attributes);
    auto backing = layer();
    backing->setShadowColor(RQColor::blackColor());
    backing->setShadowOffset({ 0, 1 });
    backing->setShadowOpacity(0.1);
    backing->setShadowRadius(1);
}

} // namespace rider
