/*
 * Draws a card list row as an outlined shape set in from the row's edges. The constructor styles
 * the base class's two mask layers, and layoutSubviews fits the content, backgrounds and layers to
 * m_edgeInsets.
 */
#include "rider/Payment/RQCardListViewCell.h"

#include "rider/UI/LayerAdditions.h"
#include "rider/UI/RQColor.h"

#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"

namespace rider {

std::shared_ptr<RQCardListViewCell> RQCardListViewCell::create(platform::TableViewCellStyle style, std::string reuseIdentifier)
{
    return std::make_shared<RQCardListViewCell>(style, std::move(reuseIdentifier));
}

RQCardListViewCell::RQCardListViewCell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : RQTableViewCell(style, std::move(reuseIdentifier))
{
    // A white row in a hairline grey outline; touched, the outline stays around the kit's
    // selected fill.
    const double hairline = platform::Screen::main().hairlineWidth();
    maskLayer()->setFillColor(platform::Color::white());
    for (const auto& shape : { maskLayer(), selectedMaskLayer() }) {
        shape->setStrokeColor(RQColor::tavoGrey80());
        shape->setLineWidth(hairline);
    }
}

RQCardListViewCell::~RQCardListViewCell() = default;

void RQCardListViewCell::setEdgeInsets(const platform::EdgeInsets& insets)
{
    m_edgeInsets = insets;
    setNeedsLayout();
}

void RQCardListViewCell::layoutSubviews()
{
    // Runs first, so that the inset frames set below have the last word.
    RQTableViewCell::layoutSubviews();
    const auto inner = bounds().inset(m_edgeInsets);
    contentView()->setFrame(inner);
    // The rounded shapes follow the inset backgrounds, not the whole row.
    const platform::Rect shapeBounds { 0, 0, inner.width(), inner.height() };
    withoutImplicitAnimation([&] {
        if (backgroundView())
            backgroundView()->setFrame(inner);
        if (selectedBackgroundView())
            selectedBackgroundView()->setFrame(inner);
        // The shapes start at 0 because the inset is already in the backgrounds' frames: a
        // 320-wide row with the default insets has backgrounds at x 10, 300 wide, and shapes at x
        // 0, also 300 wide.
        maskLayer()->setFrame(shapeBounds);
        selectedMaskLayer()->setFrame(shapeBounds);
    });
    // Given its own value again because the frames of the shapes have just changed.
    setCornersToRound(cornersToRound());
}

} // namespace rider
