#pragma once

// The view of the product panel: module views stacked top to bottom, each as high as its own
// frame and as wide as the panel, a drop shadow just above the top edge and a white filler below
// the last module, so that a panel dragged up never shows the map under it. An offset shifts one
// module alone (insert and remove animations use it to keep neighbours where they are). Touches
// outside the module views pass through to what lies behind. Main thread only.
//
//   auto panel = std::make_shared<rider::RQCollapsableBottomPanel>(bounds);
//   panel->setPanelModuleViews({ slider, comparison });
//   panel->setPanelModuleHeightOffset(-43, 1);   // module 1 drawn 43 points higher

#include "rider/UI/RQEventPassThroughView.h"

#include <memory>
#include <vector>

namespace platform {
class ImageView;
}

namespace rider {

class RQCollapsableBottomPanel : public RQEventPassThroughView {
public:
    static constexpr double kDropShadowHeight = 4;
    static constexpr double kPaddingHeight = 800;

    static std::shared_ptr<RQCollapsableBottomPanel> create(const platform::Rect& frame = {});
    explicit RQCollapsableBottomPanel(const platform::Rect& frame = {});
    ~RQCollapsableBottomPanel() override;

    const std::vector<std::shared_ptr<platform::View>>& panelModuleViews() const { return m_panelModuleViews; }
    // A different list takes the old views out and puts the new ones in with no offsets; the
    // panel lays out again in every case.
    void setPanelModuleViews(std::vector<std::shared_ptr<platform::View>>);
    void setPanelModuleHeightOffset(double offset, std::size_t index);
    double panelModuleHeightOffset(std::size_t index) const;
    void clearOffsets();

    const std::shared_ptr<platform::View>& paddingView() const { return m_paddingView; }
    const std::shared_ptr<platform::ImageView>& dropShadow() const { return m_dropShadow; }

    // View
    void layoutSubviews() override;

private:
    void build();

    std::vector<std::shared_ptr<platform::View>> m_panelModuleViews;
    std::shared_ptr<platform::View> m_paddingView;
    std::shared_ptr<platform::ImageView> m_dropShadow;
    std::vector<double> m_panelModuleHeightOffsets;
};

} // namespace rider
