/*
 * Turns drags on a thumb into a value between a minimum and a maximum, shown by three image views.
 * setValue() stores the value and asks for layout, and layoutSubviews() derives the thumb and
 * track frames from it. During a drag, beginTracking() records where the thumb was gripped, then
 * continueTracking() and endTracking() map the finger back to a value through valueAt(). Colours
 * and images are stored by their setters and applied by updateLook(), which does nothing until the
 * first layout has built the views.
 */
#include "platform/ui/Slider.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// The thumb answers touches a little beyond its edge, as fingers are broad.
constexpr double kThumbTouchMargin = 10;
constexpr auto kValueAnimationDuration = std::chrono::milliseconds(200);
} // namespace

std::shared_ptr<Slider> Slider::create(const Rect& frame)
{
    return std::make_shared<Slider>(frame);
}

Slider::Slider()
    : Slider(Rect {})
{
}

Slider::Slider(const Rect& frame)
    : Control(frame)
{
}

Slider::~Slider() = default;

// Builds the views once, on the first layout; m_thumb doubles as the mark that they exist, so it
// must be set before updateLook() runs. The thumb is added last to lie above both tracks.
void Slider::ensureParts()
{
    if (m_thumb)
        return;
    m_maximumTrack = ImageView::create();
    m_minimumTrack = ImageView::create();
    m_thumb = ImageView::create();
    m_thumb->setContentMode(ContentMode::Center);
    addSubview(m_maximumTrack);
    addSubview(m_minimumTrack);
    addSubview(m_thumb);
    updateLook();
}

// The fallback works per image: a state holding just a thumb image still takes its track images
// from the normal state. The state is matched as a whole key, so a combination of flags isn't
// split into its parts.
std::shared_ptr<const Image> Slider::lookup(
    unsigned state, std::shared_ptr<const Image> Images::*member) const
{
    if (auto it = m_images.find(state); it != m_images.end() && it->second.*member)
        return it->second.*member;
    if (auto it = m_images.find(ControlState::Normal); it != m_images.end())
        return it->second.*member;
    return nullptr;
}

void Slider::updateLook()
{
    if (!m_thumb)
        return;
    unsigned s = state();
    auto minimumImage = lookup(s, &Images::minimumTrack);
    auto maximumImage = lookup(s, &Images::maximumTrack);
    auto thumbImage = lookup(s, &Images::thumb);
    m_minimumTrack->setImage(minimumImage);
    m_minimumTrack->setBackgroundColor(minimumImage ? Color::clear() : m_minimumTrackColor);
    m_minimumTrack->layer()->setCornerRadius(minimumImage ? 0 : kTrackHeight / 2);
    m_maximumTrack->setImage(maximumImage);
    m_maximumTrack->setBackgroundColor(maximumImage ? Color::clear() : m_maximumTrackColor);
    m_maximumTrack->layer()->setCornerRadius(maximumImage ? 0 : kTrackHeight / 2);
    m_thumb->setImage(thumbImage);
    auto thumbLayer = m_thumb->layer();
    if (thumbImage) {
        m_thumb->setBackgroundColor(Color::clear());
        thumbLayer->setCornerRadius(0);
        thumbLayer->setShadowOpacity(0);
    } else {
        // The plain thumb: a round knob with a soft shadow.
        m_thumb->setBackgroundColor(m_thumbColor);
        thumbLayer->setCornerRadius(kThumbSide / 2);
        thumbLayer->setShadowOpacity(0.25);
        thumbLayer->setShadowRadius(2);
        thumbLayer->setShadowOffset({ 0, 2 });
    }
    setAlpha(isEnabled() ? 1 : 0.5);
    // Image sizes feed into the track and thumb rectangles, so a new look may move the frames.
    setNeedsLayout();
}

// The stored value jumps to its end at once, even when animated; just the frames glide, because
// the pending layout is carried out inside the animation block.
void Slider::setValue(double value, Animated animated)
{
    value = std::clamp(value, m_minimum, m_maximum);
    if (m_value == value)
        return;
    m_value = value;
    setNeedsLayout();
    if (animated == Animated::Yes && window())
        Animation::animate(kValueAnimationDuration, [this] { layoutIfNeeded(); });
}

// Pushes the maximum up when needed, as std::clamp requires ordered bounds. With a range of 0 to
// 1, a new minimum of 5 gives 5 to 5 and a value of 5.
void Slider::setMinimumValue(double v)
{
    m_minimum = v;
    m_maximum = std::max(m_maximum, v);
    m_value = std::clamp(m_value, m_minimum, m_maximum);
    setNeedsLayout();
}

void Slider::setMaximumValue(double v)
{
    m_maximum = v;
    m_minimum = std::min(m_minimum, v);
    m_value = std::clamp(m_value, m_minimum, m_maximum);
    setNeedsLayout();
}

void Slider::setMinimumTrackTintColor(const Color& c)
{
    m_minimumTrackColor = c;
    updateLook();
}

void Slider::setMaximumTrackTintColor(const Color& c)
{
    m_maximumTrackColor = c;
    updateLook();
}

void Slider::setThumbTintColor(const Color& c)
{
    m_thumbColor = c;
    updateLook();
}

void Slider::setThumbImage(std::shared_ptr<const Image> image, unsigned state)
{
    m_images[state].thumb = std::move(image);
    updateLook();
}

std::shared_ptr<const Image> Slider::thumbImageForState(unsigned state) const
{
    return lookup(state, &Images::thumb);
}

void Slider::setMinimumTrackImage(std::shared_ptr<const Image> image, unsigned state)
{
    m_images[state].minimumTrack = std::move(image);
    updateLook();
}

std::shared_ptr<const Image> Slider::minimumTrackImageForState(unsigned state) const
{
    return lookup(state, &Images::minimumTrack);
}

void Slider::setMaximumTrackImage(std::shared_ptr<const Image> image, unsigned state)
{
    m_images[state].maximumTrack = std::move(image);
    updateLook();
}

std::shared_ptr<const Image> Slider::maximumTrackImageForState(unsigned state) const
{
    return lookup(state, &Images::maximumTrack);
}

void Slider::stateDidChange()
{
    updateLook();
}

Rect Slider::trackRectForBounds(const Rect& bounds) const
{
    double height = kTrackHeight;
    if (auto image = lookup(state(), &Images::minimumTrack))
        height = image->size().height;
    return { bounds.minX(), bounds.midY() - height / 2, bounds.width(), height };
}

// The thumb travels the track's width less its own. With a track 118 wide from 0, a 28-wide thumb
// and a value of 0.5 in 0 to 1, x is 0.5 * 90 = 45. An empty range puts it at the left end.
Rect Slider::thumbRectForBounds(const Rect&, const Rect& track, double value) const
{
    Size thumb { kThumbSide, kThumbSide };
    if (auto image = lookup(state(), &Images::thumb))
        thumb = image->size();
    double span = m_maximum - m_minimum;
    double fraction = span > 0 ? (value - m_minimum) / span : 0;
    double x = track.minX() + fraction * std::max(0.0, track.width() - thumb.width);
    return { x, track.midY() - thumb.height / 2, thumb.width, thumb.height };
}

void Slider::layoutSubviews()
{
    Control::layoutSubviews();
    ensureParts();
    Rect b = bounds();
    Rect track = trackRectForBounds(b);
    Rect thumb = thumbRectForBounds(b, track, m_value);
    m_thumb->setFrame(thumb);
    double split = thumb.midX();
    m_minimumTrack->setFrame(
        { track.minX(), track.minY(), std::max(0.0, split - track.minX()), track.height() });
    m_maximumTrack->setFrame({ split, track.minY(), std::max(0.0, track.maxX() - split), track.height() });
}

// The inverse of thumbRectForBounds(): in its example, a finger at 59 with no grab offset gives
// (59 - 14) / 90 = 0.5. A thumb with no room to move yields the minimum, which also avoids
// dividing by zero.
double Slider::valueAt(Point point) const
{
    Rect b = bounds();
    Rect track = trackRectForBounds(b);
    double thumbWidth = thumbRectForBounds(b, track, m_value).width();
    double usable = track.width() - thumbWidth;
    if (usable <= 0)
        return m_minimum;
    double fraction = (point.x - m_grabOffset - track.minX() - thumbWidth / 2) / usable;
    return m_minimum + std::clamp(fraction, 0.0, 1.0) * (m_maximum - m_minimum);
}

bool Slider::beginTracking(const Touch& touch, const Event&)
{
    Rect b = bounds();
    Rect thumb = thumbRectForBounds(b, trackRectForBounds(b), m_value);
    Point p = touch.locationInView(this);
    if (!thumb.insetBy(-kThumbTouchMargin, -kThumbTouchMargin).contains(p))
        return false;
    // Keeps the thumb from jumping to centre itself under the finger: gripped 6 right of its
    // centre, it stays 6 behind during the drag.
    m_grabOffset = p.x - thumb.midX();
    m_valueAtTouchDown = m_value;
    return true;
}

bool Slider::continueTracking(const Touch& touch, const Event&)
{
    double before = m_value;
    setValue(valueAt(touch.locationInView(this)));
    layoutIfNeeded();
    if (m_continuous && m_value != before)
        sendActionsForControlEvents(ControlEvent::ValueChanged);
    return true;
}

// A null touch leaves the value where the drag brought it. When continuous, earlier moves were
// already reported, so just a change made here is sent; otherwise a drag that ends on its
// touch-down value sends nothing.
void Slider::endTracking(const Touch* touch, const Event*)
{
    double before = m_value;
    if (touch)
        setValue(valueAt(touch->locationInView(this)));
    if (m_continuous ? m_value != before : m_value != m_valueAtTouchDown)
        sendActionsForControlEvents(ControlEvent::ValueChanged);
}

Size Slider::sizeThatFits(Size size) const
{
    return { size.width > 0 ? size.width : 118, 31 };
}

Size Slider::intrinsicContentSize() const
{
    return { kNoIntrinsicMetric, 31 };
}

// The position within the range, not the raw value: 12.5 in 10 to 20 reads as 25%.
std::string Slider::accessibilityValue() const
{
    double span = m_maximum - m_minimum;
    int percent = static_cast<int>(std::lround(span > 0 ? 100 * (m_value - m_minimum) / span : 0));
    return std::to_string(percent) + "%";
}

AccessibilityTraits Slider::accessibilityTraits() const
{
    return Control::accessibilityTraits() | AccessibilityTrait::Adjustable;
}

} // namespace platform
