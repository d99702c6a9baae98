#pragma once

// The rider's photo in two rings with a caption below, as a control: it darkens while touched and
// sends its touch-up to whoever listens (the account menu opens the profile). Two looks: 0 dark,
// 1 light; any other style looks dark. The photo starts as the "avatar" picture.
//
//   auto header = rider::RQAvatarHeaderView::create(0);
//   header->label()->setText("Ann Sandbox");
//   header->setUnderneathStatusBar(true);
//
// Main thread only.

#include "platform/graphics/Color.h"
#include "platform/ui/Control.h"

#include <memory>

namespace platform {
class ImageView;
class Label;
}

namespace rider {

class RQAvatarHeaderView : public platform::Control {
public:
    // The outer ring's height as a share of the header's.
    static constexpr double kRingHeightShare = 16.0 / 43.0;
    static constexpr double kInnerRingInset = 2;
    static constexpr double kLabelGap = 10;
    static constexpr double kSideMargin = 20;
    // How far the rings and caption move down under the status bar.
    static constexpr double kStatusBarShift = 10;

    static std::shared_ptr<RQAvatarHeaderView> create(unsigned style = 0, const platform::Rect& frame = {});
    RQAvatarHeaderView(unsigned style, const platform::Rect& frame);
    ~RQAvatarHeaderView() override;

    // 0 or 1, as built.
    unsigned style() const { return m_style; }
    const std::shared_ptr<platform::ImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<platform::Label>& label() const { return m_label; }
    const std::shared_ptr<platform::View>& centeringView() const { return m_centeringView; }
    const std::shared_ptr<platform::View>& outerRingView() const { return m_outerRingView; }
    const std::shared_ptr<platform::View>& innerRingView() const { return m_innerRingView; }

    const platform::Color& highlightedBackgroundColor() const { return m_highlightedBackgroundColor; }
    void setHighlightedBackgroundColor(const platform::Color&);
    const platform::Color& normalBackgroundColor() const { return m_normalBackgroundColor; }
    bool isUnderneathStatusBar() const { return m_underneathStatusBar; }
    void setUnderneathStatusBar(bool);

    // The colour while not touched (through this class; the view's own setter sets only what
    // shows now).
    void setBackgroundColor(const platform::Color&);
    void setHighlighted(bool) override;
    void layoutSubviews() override;

private:
    void build();
    void updateBackgroundColor();

    unsigned m_style;
    platform::Color m_normalBackgroundColor;
    std::shared_ptr<platform::View> m_centeringView;
    std::shared_ptr<platform::View> m_outerRingView;
    std::shared_ptr<platform::View> m_innerRingView;
    bool m_underneathStatusBar { false };
    std::shared_ptr<platform::ImageView> m_imageView;
    std::shared_ptr<platform::Label> m_label;
    platform::Color m_highlightedBackgroundColor;
};

} // namespace rider
