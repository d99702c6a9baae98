#include "rider/Request/RQFareComparisonGraphView.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "rider/Request/RQFareComparisonLabelView.h"
#include "rider/UI/RQColor.h"

#include <algorithm>
#include <cmath>

namespace rider {

namespace {

constexpr double kFareGraphStrokeWidth = 5;
constexpr double kFareGraphDash = 46;
constexpr double kFareGraphGap = 3;
constexpr double kFareGraphLabelSize = 8;

} // namespace

std::shared_ptr<RQFareComparisonGraphView> RQFareComparisonGraphView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQFareComparisonGraphView>(frame);
    view->build();
    return view;
}

RQFareComparisonGraphView::RQFareComparisonGraphView(const platform::Rect& frame)
    : View(frame)
{
}

RQFareComparisonGraphView::~RQFareComparisonGraphView() = default;

void RQFareComparisonGraphView::build()
{
    setBackgroundColor(platform::Color::clear());
    m_lineView = platform::View::create();
    m_lineView->setClipsToBounds(true);
    m_lineFillView = platform::View::create();
    m_lineFillView->setClipsToBounds(true);
    addSubview(m_lineView);
    addSubview(m_lineFillView);
    // One dash layer per bar, drawn again on every layout: the line runs along the top edge of a
    // 3-point view that clips it, so only the lower half of the stroke shows.
    m_lineDashes = platform::ShapeLayer::create();
    m_lineView->layer()->addSublayer(m_lineDashes);
    m_lineFillDashes = platform::ShapeLayer::create();
    m_lineFillView->layer()->addSublayer(m_lineFillDashes);
    m_dollarLabel = RQFareComparisonLabelView::labelWithFontSize(kFareGraphLabelSize, "$", RQColor::tavoGrey100());
    m_fourDollarLabel = RQFareComparisonLabelView::labelWithFontSize(kFareGraphLabelSize, "$$$$", RQColor::tavoGrey100());
    addSubview(m_dollarLabel);
    addSubview(m_fourDollarLabel);
}

void RQFareComparisonGraphView::setValue(double value)
{
    // Outside 0 to 1 the blue part would leave the bar.
    m_value = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

void RQFareComparisonGraphView::setValue(double value, bool animated)
{
    const double old = m_value;
    setValue(value);
    if (m_value == old)
        return;
    const auto frame = lineFillViewFrame();
    if (!animated) {
        m_lineFillView->setFrame(frame);
        return;
    }
    const auto duration = std::chrono::duration_cast<platform::Duration>(kFullSweepDuration * std::abs(m_value - old));
    platform::Animation::animate(duration, [this, frame] { m_lineFillView->setFrame(frame); });
}

platform::Rect RQFareComparisonGraphView::lineFillViewFrame() const
{
    const auto line = m_lineView->frame();
    return { line.x(), line.y(), line.width() * m_value, line.height() };
}

void RQFareComparisonGraphView::layoutSubviews()
{
    View::layoutSubviews();
    const auto b = bounds();
    const platform::Rect line { (b.width() - kLineWidth) / 2, (b.height() - kLineHeight) / 2, kLineWidth, kLineHeight };
    m_lineView->setFrame(line);
    m_lineFillView->setFrame(lineFillViewFrame());
    // Each label is centred in the room beside the bar.
    m_dollarLabel->setFrame({ 0, 0, line.x(), b.height() });
    m_fourDollarLabel->setFrame({ line.maxX(), 0, b.width() - line.maxX(), b.height() });
    updateLineFill(*m_lineDashes, line.width(), RQColor::tavoGrey100());
    updateLineFill(*m_lineFillDashes, line.width(), RQColor::tavoAccentBlue80());
}

void RQFareComparisonGraphView::updateLineFill(platform::ShapeLayer& dashes, double barWidth, const platform::Color& colour)
{
    // The blue line is as long as the whole bar, so its dashes fall where the grey ones do.
    dashes.setFrame({ 0, 0, barWidth, kLineHeight });
    dashes.setFillColor(platform::Color::clear());
    dashes.setStrokeColor(colour);
    dashes.setLineWidth(kFareGraphStrokeWidth);
    dashes.setLineJoin(platform::LineJoin::Round);
    dashes.setLineDashPattern({ kFareGraphDash, kFareGraphGap });
    platform::Path path;
    path.moveTo({ 0, 0 });
    path.lineTo({ barWidth, 0 });
    dashes.setPath(path);
}

} // namespace rider
