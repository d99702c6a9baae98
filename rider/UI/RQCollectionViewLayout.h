#pragma once

// The kit's flow layout. Its list style sets the spacing and the section insets; the grouped style
// also lays one rounded grey panel (RQCollectionViewGroupBackground) behind every section that has
// items, so that the section's cells read as one card with hairline gaps between them. Main
// thread only.
//
//   auto layout = rider::RQCollectionViewLayout::create(1);   // grouped
//   auto list = platform::CollectionView::create(frame, layout);

#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/CollectionViewFlowLayout.h"

#include <map>
#include <memory>

namespace rider {

// The decoration kind of the group background.
inline constexpr const char* kRQCollectionViewBackgroundDecorationKind = "BackgroundDecoration";

class RQCollectionViewLayout : public platform::CollectionViewFlowLayout {
public:
    // 0 plain list: no spacing, no insets. 1 grouped list: half-point line gaps, insets of 15 at
    // the top and the sides, a group background behind each section. 2 cards: 12.5 between lines,
    // 15 between items, insets of 15 at the sides. 3 horizontal strip: no spacing, no insets,
    // horizontal scrolling. Any other style keeps the flow layout's defaults.
    static std::shared_ptr<RQCollectionViewLayout> create(int style);
    explicit RQCollectionViewLayout(int style);
    ~RQCollectionViewLayout() override;

    int style() const { return m_style; }

    // CollectionViewLayout
    void prepareLayout() override;
    AttributesList layoutAttributesForElementsInRect(const platform::Rect&) override;
    std::shared_ptr<platform::CollectionViewLayoutAttributes> layoutAttributesForDecorationView(
        const std::string& kind, const platform::IndexPath&) override;

private:
    // Rebuilt on every pass, under (item 0, section).
    std::map<platform::IndexPath, std::shared_ptr<platform::CollectionViewLayoutAttributes>> m_backgroundAttributes;
    int m_style;
};

// The grouped style's panel behind a section: grey, rounded, with a faint shadow.
class RQCollectionViewGroupBackground : public platform::CollectionReusableView {
public:
    RQCollectionViewGroupBackground();
    explicit RQCollectionViewGroupBackground(const platform::Rect& frame);

    // CollectionReusableView
    void applyLayoutAttributes(const platform::CollectionViewLayoutAttributes&) override;
};

} // namespace rider
