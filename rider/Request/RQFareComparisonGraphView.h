#pragma once

// The price gauge of the fare comparison module: a dashed grey bar between "$" and "$$$$" whose
// blue part covers a fraction of it, from 0 (nothing blue) to 1 (all blue). The blue dashes keep
// the grey ones' rhythm at every fraction. Main thread only.
//
//   auto graph = RQFareComparisonGraphView::create();
//   graph->setValue(0.4, true);   // 0.8 seconds from 0

#include "platform/ui/View.h"

#include <memory>

namespace platform {
class Label;
class ShapeLayer;
} // namespace platform

namespace rider {

class RQFareComparisonGraphView : public platform::View {
public:
    static constexpr double kLineWidth = 193;
    static constexpr double kLineHeight = 3;
    // A change across the whole bar takes this long; a smaller one its share of it.
    static constexpr platform::Duration kFullSweepDuration = std::chrono::seconds(2);

    static std::shared_ptr<RQFareComparisonGraphView> create(const platform::Rect& frame = {});
    explicit RQFareComparisonGraphView(const platform::Rect& frame = {});
    ~RQFareComparisonGraphView() override;

    const std::shared_ptr<platform::View>& lineView() const { return m_lineView; }
    const std::shared_ptr<platform::View>& lineFillView() const { return m_lineFillView; }
    const std::shared_ptr<platform::Label>& dollarLabel() const { return m_dollarLabel; }
    const std::shared_ptr<platform::Label>& fourDollarLabel() const { return m_fourDollarLabel; }

    double value() const { return m_value; }
    // Stores the fraction (kept within 0 to 1) without moving the blue part.
    void setValue(double value);
    // Moves the blue part; the same value again changes nothing.
    void setValue(double value, bool animated);

    // View
    void layoutSubviews() override;

private:
    void build();
    platform::Rect lineFillViewFrame() const;
    static void updateLineFill(platform::ShapeLayer&, double barWidth, const platform::Color&);

    std::shared_ptr<platform::View> m_lineView;
    std::shared_ptr<platform::View> m_lineFillView;
    std::shared_ptr<platform::ShapeLayer> m_lineDashes;
    std::shared_ptr<platform::ShapeLayer> m_lineFillDashes;
    std::shared_ptr<platform::Label> m_dollarLabel;
    std::shared_ptr<platform::Label> m_fourDollarLabel;
    double m_value { 0 };
};

} // namespace rider
