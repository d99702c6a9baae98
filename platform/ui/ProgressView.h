/*
 * Declares a display-only view that keeps its progress and look in its own fields, apart from the
 * two child views that show them. The getters read those fields, so they answer correctly even
 * before the children exist. An image set for either part takes precedence over that part's tint,
 * which stays stored and shows again once the image is null.
 */
#pragma once

// A thin bar that fills from the left as a task progresses (0 to 1).

#include "platform/graphics/Color.h"
#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

namespace platform {

class Image;
class ImageView;

class ProgressView : public View {
public:
    // The fitted and intrinsic height, whatever height is offered; layout itself fills the actual
    // bounds.
    static constexpr double kBarHeight = 2;

    static std::shared_ptr<ProgressView> create(const Rect& frame = {});
    ProgressView();
    explicit ProgressView(const Rect& frame);
    ~ProgressView() override;

    double progress() const { return m_progress; }
    // Clamped to 0..1.
    void setProgress(double, Animated = Animated::No);
    const Color& progressTintColor() const { return m_progressColor; }
    void setProgressTintColor(const Color&);
    const Color& trackTintColor() const { return m_trackColor; }
    void setTrackTintColor(const Color&);
    const std::shared_ptr<const Image>& progressImage() const { return m_progressImage; }
    void setProgressImage(std::shared_ptr<const Image>);
    const std::shared_ptr<const Image>& trackImage() const { return m_trackImage; }
    void setTrackImage(std::shared_ptr<const Image>);

    // View
    void layoutSubviews() override;
    Size sizeThatFits(Size) const override;
    Size intrinsicContentSize() const override;
    std::string accessibilityValue() const override;
    AccessibilityTraits accessibilityTraits() const override;
    bool isAccessibilityElement() const override;

private:
    void ensureParts();
    void updateLook();

    double m_progress { 0 };
    Color m_progressColor { Color::fromHex(0x007AFF) };
    Color m_trackColor { Color::fromHex(0xB7B7B7) };
    std::shared_ptr<const Image> m_progressImage;
    std::shared_ptr<const Image> m_trackImage;
    // Both are null until the first layout and are made together, so checking m_bar covers m_track
    // too.
    std::shared_ptr<ImageView> m_track;
    std::shared_ptr<ImageView> m_bar;
};

} // namespace platform
