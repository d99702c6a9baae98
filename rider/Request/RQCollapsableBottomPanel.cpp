/*
 * Stacks the module views from top to bottom by the heights their frames already have, and keeps
 * one offset per module that is added only to that module's position. The setters just store
 * values and ask for layout; layoutSubviews then works out every frame afresh, so offsets never
 * build up from pass to pass.
 */
#include "rider/Request/RQCollapsableBottomPanel.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"

namespace rider {

std::shared_ptr<RQCollapsableBottomPanel> RQCollapsableBottomPanel::create(const platform::Rect& frame)
{
    // The parts are added after construction, and build must run before the first layout, which
    // uses the shadow and the filler unchecked.
    auto panel = std::make_shared<RQCollapsableBottomPanel>(frame);
    panel->build();
    return panel;
}

RQCollapsableBottomPanel::RQCollapsableBottomPanel(const platform::Rect& frame)
    : RQEventPassThroughView(frame)
{
}

void RQCollapsableBottomPanel::build()
{
    setBackgroundColor(platform::Color::white());
    m_paddingView = platform::View::create();
    m_paddingView->setBackgroundColor(platform::Color::white());
    addSubview(m_paddingView);
    std::shared_ptr<platform::Image> shadow;
    // The caps leave a single column to stretch: a picture 10 wide keeps 1 on the left and 8 on
    // the right.
    if (auto image = platform::Image::named("vehicle_picker_background_drop_shadow"))
        shadow = image->resizableImage({ 0, 1, 0, std::max(0.0, image->size().width - 2) });
    m_dropShadow = platform::ImageView::create(shadow);
    m_dropShadow->setUserInteractionEnabled(false);
    addSubview(m_dropShadow);
    // The shadow lies above the top edge and the filler can reach past the bottom one, so clipping
    // would cut them off.
    setClipsToBounds(false);
}

RQCollapsableBottomPanel::~RQCollapsableBottomPanel() = default;

void RQCollapsableBottomPanel::setPanelModuleViews(std::vector<std::shared_ptr<platform::View>> views)
{
    if (views != m_panelModuleViews) {
        for (const auto& old : m_panelModuleViews)
            old->removeFromSuperview();
        m_panelModuleViews = std::move(views);
        for (const auto& view : m_panelModuleViews)
            insertSubviewBelow(view, *m_dropShadow);
        // Offsets go by index, so old ones would shift the wrong modules.
        m_panelModuleHeightOffsets.assign(m_panelModuleViews.size(), 0);
    }
    // Even an unchanged list may hold views whose heights have changed.
    setNeedsLayout();
}

void RQCollapsableBottomPanel::setPanelModuleHeightOffset(double offset, std::size_t index)
{
    if (index >= m_panelModuleHeightOffsets.size())
        return;
    m_panelModuleHeightOffsets[index] = offset;
    setNeedsLayout();
}

double RQCollapsableBottomPanel::panelModuleHeightOffset(std::size_t index) const
{
    return index < m_panelModuleHeightOffsets.size() ? m_panelModuleHeightOffsets[index] : 0;
}

void RQCollapsableBottomPanel::clearOffsets()
{
    std::fill(m_panelModuleHeightOffsets.begin(), m_panelModuleHeightOffsets.end(), 0);
    setNeedsLayout();
}

void RQCollapsableBottomPanel::layoutSubviews()
{
    RQEventPassThroughView::layoutSubviews();
    const double width = bounds().width();
    double sum = 0;
    for (std::size_t i = 0; i < m_panelModuleViews.size(); ++i) {
        auto& view = *m_panelModuleViews[i];
        const double height = view.frame().height();
        // An offset moves its own module only: the next one still starts below this one's place.
        view.setFrame({ 0, panelModuleHeightOffset(i) + sum, width, height });
        // With heights 46, 100 and 60 and an offset of -43 on module 1, the tops are 0, 3 and 146.
        sum += height;
    }
    m_dropShadow->setFrame({ 0, -kDropShadowHeight, width, kDropShadowHeight });
    m_paddingView->setFrame({ 0, sum, width, kPaddingHeight });
}

} // namespace rider
