#pragma once

// The bar of the fare split drawer: 44 points high, of which the top 8 are clear, so that a
// 36-point strip with the service's pattern, a soft gradient and a shadow reads how many riders
// split the fare, with the split icon at its right end. The gradient darkens while pressed. Main
// thread only.

#include "rider/UI/RQButton.h"

#include <memory>

namespace platform {
class GradientLayer;
class Label;
} // namespace platform

namespace rider {

class RQFareSplitMapDrawerViewHeaderButton final : public RQButton {
public:
    static std::shared_ptr<RQFareSplitMapDrawerViewHeaderButton> initWithFrame(const platform::Rect&);
    RQFareSplitMapDrawerViewHeaderButton();
    ~RQFareSplitMapDrawerViewHeaderButton() override;

    static double height() { return 44; }
    static double topPadding() { return 8; }

    const std::shared_ptr<platform::Label>& textLabel() const { return m_textLabel; }

protected:
    // Control: the gradient follows the highlight.
    void stateDidChange() override;

private:
    void build();

    std::shared_ptr<platform::Label> m_textLabel;
    std::shared_ptr<platform::GradientLayer> m_backgroundGradientLayer;
    std::shared_ptr<platform::GradientLayer> m_highlightedBackgroundGradientLayer;
};

} // namespace rider
