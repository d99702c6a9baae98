/*
 * Stretches a wrapping text label over the whole cell and works out, without needing a cell, how
 * tall such a label has to be. Measuring and drawing both use RQFont::news13() and must change
 * together, or items come out too short or too tall for their text.
 */
#include "rider/UI/RQTextBodyCollectionViewCell.h"

#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/TextLayout.h"
#include "platform/ui/Label.h"

namespace rider {

std::shared_ptr<RQTextBodyCollectionViewCell> RQTextBodyCollectionViewCell::create(
    const platform::Rect& frame)
{
    return make<RQTextBodyCollectionViewCell>(frame);
}

void RQTextBodyCollectionViewCell::setUp()
{
    RQCollectionViewCell::setUp();
    setStyle(4);
    const auto& label = textLabel();
    label->setFont(RQFont::news13());
    label->setTextColor(RQColor::tavoBlack80());
    label->setLineBreakMode(platform::LineBreakMode::WordWrap);
    label->setNumberOfLines(0);
    label->setHighlightedTextColor(label->textColor());
    // The label fills the cell, sized by cellHeightWithText(), rather than hugging its text.
    label->setContentHuggingPriority(250, platform::LayoutAxis::Vertical);
}

float RQTextBodyCollectionViewCell::cellHeightWithText(
    const std::optional<std::string>& text, double cellWidth)
{
    if (!text) {
        return 0;
    }
    // Unbounded height: every line is measured, none is truncated.
    double height = platform::TextLayout::measure(*text, RQFont::news13(), cellWidth).height;
    // The extra 15 percent is taken from the whole height, so it grows with the text: 20 points
    // become 23, and 200 become 230.
    return static_cast<float>(height * 1.15);
}

void RQTextBodyCollectionViewCell::updateConstraints()
{
    RQCollectionViewCell::updateConstraints();
    std::shared_ptr<platform::View> label = textLabel();
    // Old constraints go first, so that a repeated pass does not add a second set.
    removeLayoutConstraintsOf({ label });
    addLayoutConstraints(pinEdges(label, containerView()));
}

} // namespace rider
