#pragma once

// The small rounded badge of the kit's list cells: a count or a short word, white on grey. Its
// height is fixed and its width follows the text, with 5 points of margin on each side while
// there is text and none when the text is empty. Main thread only.
//
//   auto badge = RQBadgeView::create();
//   badge->textLabel()->setText("3");

#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace platform {
class Label;
class LayoutConstraint;
}

namespace rider {

class RQBadgeView : public platform::View {
public:
    static constexpr double kHeight = 17;
    static constexpr double kTextMargin = 5;

    static std::shared_ptr<RQBadgeView> create(const platform::Rect& frame = {});
    explicit RQBadgeView(const platform::Rect& frame);
    ~RQBadgeView() override;

    const std::shared_ptr<platform::Label>& textLabel() const { return m_textLabel; }

    // No width of its own; 17 high.
    platform::Size intrinsicContentSize() const override;
    void updateConstraints() override;
    void layoutSubviews() override;

private:
    double textMargin() const;

    std::shared_ptr<platform::Label> m_textLabel;
    std::vector<std::shared_ptr<platform::LayoutConstraint>> m_labelConstraints;
};

} // namespace rider
