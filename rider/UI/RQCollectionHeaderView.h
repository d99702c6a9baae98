#pragma once

// The kit list's section header, in four styles: 0 a section title on grey, 1 a small centred
// caption on grey, 2 a hairline separator on white (no text needed), 3 a centred title between two
// hairlines. Styles outside 0-3 have no look of their own. Main thread only.
//
//   auto header = rider::RQCollectionHeaderView::create();
//   header->setStyle(3);
//   header->textLabel()->setText("OR");

#include "platform/ui/CollectionReusableView.h"

#include <memory>
#include <vector>

namespace platform {
class Label;
class LayoutConstraint;
} // namespace platform

namespace rider {

class RQCollectionHeaderView : public platform::CollectionReusableView {
public:
    // The reuse identifier under which lists register it.
    static constexpr const char* kReuseIdentifier = "RQCollectionHeaderView";

    static std::shared_ptr<RQCollectionHeaderView> create(const platform::Rect& frame = {});
    explicit RQCollectionHeaderView(const platform::Rect& frame);
    ~RQCollectionHeaderView() override;

    // 45, 30, 20 and 40 for styles 0 to 3; 0 for any other.
    static double headerHeightWithStyle(int style);

    const std::shared_ptr<platform::Label>& textLabel() const { return m_textLabel; }
    const std::shared_ptr<platform::View>& firstSeparatorView() const { return m_firstSeparatorView; }
    const std::shared_ptr<platform::View>& secondSeparatorView() const { return m_secondSeparatorView; }
    int style() const { return m_style; }
    // Colours, font and visibility of the style at once; the layout at the next constraint update.
    void setStyle(int);

    // View
    void updateConstraints() override;

private:
    void setUp();

    std::shared_ptr<platform::Label> m_textLabel;
    std::shared_ptr<platform::View> m_firstSeparatorView;
    std::shared_ptr<platform::View> m_secondSeparatorView;
    std::vector<std::shared_ptr<platform::LayoutConstraint>> m_styleConstraints;
    int m_style { 0 };
};

} // namespace rider
