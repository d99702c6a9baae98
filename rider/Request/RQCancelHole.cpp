/*
 * Draws and times a circular mask whose outline is the path of one shape layer. Growing and
 * shrinking store the end circle as the layer's own path and lay an explicit animation over it,
 * while a bulge animates without touching the stored path. Path changes go through setPath, which
 * also decides whether the masked view is hidden. Finished grow and shrink animations stay on the
 * layer and cover its path until reset, clear or freezeShown removes them. The free functions at
 * the end build and cross-fade the texts of the hold-to-cancel screens.
 */
#include "rider/Request/RQCancelHole.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/LayerAdditions.h"
#include "rider/UI/RQFont.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

namespace rider {

using namespace std::chrono_literals;

RQCancelHole::RQCancelHole(std::shared_ptr<platform::ShapeLayer> layer, std::function<platform::Point()> centre,
    std::function<platform::Rect()> bounds, std::function<void(Kind, bool finished)> onStop)
    : m_layer(std::move(layer))
    , m_centre(std::move(centre))
    , m_bounds(std::move(bounds))
    , m_onStop(std::move(onStop))
{
}

void RQCancelHole::setMaskedView(const std::shared_ptr<platform::View>& view)
{
    m_maskedView = view;
    updateMaskedView();
}

// Call setMaskedView first: without a live view no mask is installed, and setMaskedView does not
// install one later. The mask changes before updateMaskedView runs because that method compares it
// with the layer; with masking off the comparison fails, so the view shows even if the path is
// empty.
void RQCancelHole::setMasking(bool masking)
{
    if (auto view = m_maskedView.lock())
        view->layer()->setMask(masking ? m_layer : nullptr);
    updateMaskedView();
}

void RQCancelHole::updateMaskedView()
{
    if (auto view = m_maskedView.lock())
        view->setHidden(view->layer()->mask() == m_layer && m_layer->path().isEmpty());
}

platform::Path RQCancelHole::circle(double diameter) const
{
    return platform::Path::circle(m_centre(), diameter / 2);
}

// The radius is the largest distance from the button's centre to a corner. With bounds of 300 by
// 400 at the origin and the centre at (60, 320), the top right corner is farthest: hypot(240, 320)
// = 400. Centre and bounds must be in the same coordinate space.
platform::Path RQCancelHole::coveringCircle() const
{
    const auto c = m_centre();
    const auto b = m_bounds();
    double radius = 0;
    for (const platform::Point corner : { platform::Point { b.minX(), b.minY() }, platform::Point { b.maxX(), b.minY() },
             platform::Point { b.minX(), b.maxY() }, platform::Point { b.maxX(), b.maxY() } })
        radius = std::max(radius, std::hypot(corner.x - c.x, corner.y - c.y));
    return platform::Path::circle(c, radius);
}

void RQCancelHole::setPath(const platform::Path& path)
{
    withoutImplicitAnimation([&] { m_layer->setPath(path); });
    updateMaskedView();
}

void RQCancelHole::reset(double diameter)
{
    m_layer->removeAllAnimations();
    setPath(circle(diameter));
}

void RQCancelHole::clear()
{
    m_layer->removeAllAnimations();
    setPath({});
}

// The shown path has to be read before the animations go, since the presentation value is what
// they produce. If there is no presentation value, the stored path stays as it is.
void RQCancelHole::freezeShown()
{
    if (auto shown = m_layer->presentationValueForKey("path"))
        if (const auto* path = std::get_if<platform::Path>(&*shown))
            setPath(*path);
    m_layer->removeAllAnimations();
}

// Grow and shrink animations are not removed on completion, so for these two the answer stays true
// after the circle has reached its end, until the animations are dropped.
bool RQCancelHole::isAnimating(Kind kind) const
{
    switch (kind) {
    case Kind::Grow:
        return m_layer->animationForKey(kGrowKey) != nullptr;
    case Kind::Shrink:
        return m_layer->animationForKey(kShrinkKey) != nullptr;
    case Kind::Bulge:
        return m_layer->animationForKey(kBulgeKey) != nullptr;
    }
    return false;
}

void RQCancelHole::startHoldTimer(std::function<void()> fired)
{
    stopHoldTimer();
    m_holdTimer = platform::Timer::scheduled(kHoldDelay, platform::Timer::Repeats::No,
        [this, fired = std::move(fired)](platform::Timer&) {
            // Cleared before the callback, so that holdTimer() is already empty inside it and a
            // timer started by the callback is not dropped afterwards.
            m_holdTimer.reset();
            fired();
        });
}

void RQCancelHole::stopHoldTimer()
{
    if (m_holdTimer)
        m_holdTimer->invalidate();
    m_holdTimer.reset();
}

RQCancelHole::~RQCancelHole()
{
    // The timer's block captures this hole by raw pointer, so it must not fire after destruction.
    stopHoldTimer();
}

// The animation starts from the stored path, read before setPath overwrites it, not from what is
// on screen. To continue from a half-finished animation, call freezeShown first. Without
// animation, onStop is not called for this change.
void RQCancelHole::grow(platform::Animated animated)
{
    const auto from = m_layer->path();
    const auto to = coveringCircle();
    setPath(to);
    if (animated == platform::Animated::Yes)
        addAnimation(Kind::Grow, from, to);
}

void RQCancelHole::shrink()
{
    const auto from = m_layer->path();
    const auto to = circle(kDiameter);
    setPath(to);
    addAnimation(Kind::Shrink, from, to);
}

void RQCancelHole::bulge()
{
    addAnimation(Kind::Bulge, m_layer->path(), circle(kBulgeDiameter));
}

void RQCancelHole::addAnimation(Kind kind, const platform::Path& from, const platform::Path& to)
{
    auto animation = platform::BasicAnimation::create("path", from, to);
    const char* key = kGrowKey;
    switch (kind) {
    case Kind::Grow:
        animation->setDuration(kGrowDuration);
        animation->setTimingFunction(platform::TimingFunction::easeOut());
        break;
    case Kind::Shrink:
        key = kShrinkKey;
        animation->setDuration(kShrinkDuration);
        animation->setTimingFunction(platform::TimingFunction::easeOut());
        break;
    case Kind::Bulge:
        key = kBulgeKey;
        animation->setDuration(kBulgeDuration);
        animation->setTimingFunction(platform::TimingFunction::easeInEaseOut());
        animation->setAutoreverses(true);
        break;
    }
    if (kind != Kind::Bulge) {
        // The hole stays at its end until something else moves it.
        animation->setFillMode(platform::FillMode::Forwards);
        animation->setRemovedOnCompletion(false);
    }
    // The owner's callback, not this hole, is captured: the owner decides what a late stop means.
    animation->setCompletion([onStop = m_onStop, kind](bool finished) {
        if (onStop)
            onStop(kind, finished);
    });
    m_layer->addAnimation(animation, key);
}

} // namespace rider

namespace rider {

// If canceling began 300 ms ago, 700 ms remain and the notice is delayed. If it began 1.4 s ago,
// the difference is negative, max turns it into 0 and the notice is queued at once, with a null
// handle.
std::shared_ptr<platform::DelayedBlock> RQCancelHole::scheduleCanceledNotice(
    std::optional<platform::TimePoint> cancelingBegan, std::function<void()> notify)
{
    platform::Duration remaining = 0s;
    if (cancelingBegan)
        remaining = std::max<platform::Duration>(0s, kCanceledNoticeDelay - (platform::Clock::current().now() - *cancelingBegan));
    if (remaining > 0s)
        return platform::dispatchAfterMain(remaining, std::move(notify));
    platform::dispatchAsyncMain(std::move(notify));
    return nullptr;
}

std::shared_ptr<platform::Label> makeHoldToCancelTextLabel(const platform::Rect& frame, const platform::Color& color)
{
    auto label = platform::Label::create(frame);
    label->setFont(RQFont::narrowNews12());
    label->setTextColor(color);
    label->setBackgroundColor(platform::Color::clear());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setLineBreakMode(platform::LineBreakMode::WordWrap);
    label->setIsAccessibilityElement(false);
    label->setAccessibilityElementsHidden(true);
    label->setUserInteractionEnabled(false);
    return label;
}

// The fades run one after the other, 300 ms each, because the second starts in the first one's
// completion, whether or not that one finished. The canceling label is held weakly there, so a
// screen closed in between is not kept alive.
void fadeHoldAndCancelingTexts(const std::shared_ptr<platform::Label>& hold,
    const std::shared_ptr<platform::Label>& canceling, bool requesting)
{
    static constexpr platform::Duration kFade = 300ms;
    platform::AnimationOptions options;
    options.beginFromCurrentState = true;
    options.allowUserInteraction = true;
    platform::Animation::animate(kFade, 0s, options, [&] { hold->setAlpha(requesting ? 1 : 0); },
        [weak = std::weak_ptr<platform::Label>(canceling), options, requesting](bool) {
            if (auto label = weak.lock())
                platform::Animation::animate(kFade, 0s, options, [&] { label->setAlpha(requesting ? 0 : 1); });
        });
}

} // namespace rider
