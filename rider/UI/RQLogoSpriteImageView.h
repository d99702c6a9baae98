#pragma once

// The logo that draws itself in on the splash and welcome screens: frames 0 to 68 of the logo
// pictures played in 2.333 seconds, resting on frame 67 afterwards and whenever the view enters
// a window. A position from 0 to 1 picks a frame by hand (for screens that scrub it).
//
//   auto logo = std::make_shared<rider::RQLogoSpriteImageView>(platform::Rect { 0, 0, 277, 277 });
//   logo->startAnimating();

#include "platform/ui/View.h"

#include <memory>

namespace rider {

class RQLogoSpriteLayer;

class RQLogoSpriteImageView : public platform::View {
public:
    static constexpr unsigned long kLastFrame = 68;
    static constexpr unsigned long kRestingFrame = 67;
    static constexpr double kAnimationSeconds = 2.333;

    explicit RQLogoSpriteImageView(const platform::Rect& frame = {});

    const std::shared_ptr<RQLogoSpriteLayer>& animationLayer() const { return m_animationLayer; }

    // Plays every frame once, then rests on frame 67.
    void startAnimating();
    // Shows the end picture at once (frame 68 while it lasts, then frame 67).
    void goToEnd();
    // Shows frame 1 at once.
    void goToStart();
    // The frame `position` of the way through (rounded, kept within 0 to 68).
    void setPosition(double position);
    // The current frame over the resting frame.
    double position() const;

    // View
    void didMoveToWindow() override;
    void layoutSubviews() override;
    platform::Size intrinsicContentSize() const override;

private:
    void playFrames(double from, double to, double seconds);

    std::shared_ptr<RQLogoSpriteLayer> m_animationLayer;
};

} // namespace rider
