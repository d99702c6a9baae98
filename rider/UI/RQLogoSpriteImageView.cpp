#include "rider/UI/RQLogoSpriteImageView.h"

#include "rider/UI/LayerAdditions.h"
#include "rider/UI/RQLogoSpriteLayer.h"

#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace rider {

RQLogoSpriteImageView::RQLogoSpriteImageView(const platform::Rect& frame)
    : platform::View(frame)
    , m_animationLayer(RQLogoSpriteLayer::create())
{
    m_animationLayer->setFrame(bounds());
    // Frame 1's picture is decoded only when the view is laid out: a view that enters a window
    // rests on the end frame at once, and the splash screen must not decode two pictures before
    // the first ping goes out.
    m_animationLayer->setValueForKey(RQLogoSpriteLayer::kCurrentFrameKey, 1.0);
    layer()->addSublayer(m_animationLayer);
}

void RQLogoSpriteImageView::playFrames(double from, double to, double seconds)
{
    auto animation = platform::BasicAnimation::create(RQLogoSpriteLayer::kCurrentFrameKey, from, to);
    animation->setDuration(
        std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds)));
    animation->setRepeatCount(1);
    animation->setAutoreverses(false);
    m_animationLayer->setCurrentFrame(kRestingFrame);
    m_animationLayer->addAnimation(animation, RQLogoSpriteLayer::kCurrentFrameKey);
}

void RQLogoSpriteImageView::startAnimating()
{
    playFrames(0, kLastFrame, kAnimationSeconds);
}

void RQLogoSpriteImageView::goToEnd()
{
    playFrames(kLastFrame, kLastFrame, 0.01);
}

void RQLogoSpriteImageView::goToStart()
{
    m_animationLayer->setCurrentFrame(1);
}

void RQLogoSpriteImageView::setPosition(double position)
{
    double frame = std::round(position * kLastFrame);
    frame = std::isfinite(frame) ? std::clamp(frame, 0.0, static_cast<double>(kLastFrame)) : 0;
    m_animationLayer->setCurrentFrame(static_cast<unsigned long>(frame));
}

double RQLogoSpriteImageView::position() const
{
    return static_cast<double>(m_animationLayer->currentFrame()) / kRestingFrame;
}

void RQLogoSpriteImageView::didMoveToWindow()
{
    if (!window())
        return;
    m_animationLayer->setCurrentFrame(kRestingFrame);
}

void RQLogoSpriteImageView::layoutSubviews()
{
    platform::View::layoutSubviews();
    // The picture follows the view's size at once: an implicit animation would start it at the
    // old size, nothing at all for a view laid out the first time.
    withoutImplicitAnimation([&] { m_animationLayer->setFrame(bounds()); });
    m_animationLayer->display();
}

platform::Size RQLogoSpriteImageView::intrinsicContentSize() const
{
    return { 277, 277 };
}

} // namespace rider
