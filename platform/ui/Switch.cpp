/*
 * Draws an on/off switch directly into its context and flips it when a touch ends inside. Changes
 * of state or colour just request a redraw, and draw() works out the whole picture from m_on and
 * the bounds.
 */
#include "platform/ui/Switch.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"

#include <algorithm>

namespace platform {

namespace {
constexpr double kKnobInset = 2;
} // namespace

std::shared_ptr<Switch> Switch::create(const Rect& frame)
{
    return std::make_shared<Switch>(frame);
}

Switch::Switch()
    : Switch(Rect { 0, 0, kSize.width, kSize.height })
{
}

Switch::Switch(const Rect& frame)
    : Control(frame)
{
}

Switch::~Switch() = default;

void Switch::setOn(bool on, Animated)
{
    if (on == m_on) {
        return;
    }
    m_on = on;
    setNeedsDisplay();
}

void Switch::setOnTintColor(const Color& color)
{
    m_onTintColor = color;
    setNeedsDisplay();
}

Size Switch::intrinsicContentSize() const
{
    return kSize;
}

Size Switch::sizeThatFits(Size) const
{
    return kSize;
}

void Switch::draw(Context& context, const Rect&)
{
    // Larger bounds don't stretch the switch: it stays at its natural size in the top left corner,
    // while smaller ones shrink it.
    Rect track { 0, 0, std::min(bounds().width(), kSize.width), std::min(bounds().height(), kSize.height) };
    double radius = track.height() / 2;
    if (m_on) {
        context.fill(Path::roundedRect(track, radius), m_onTintColor);
    } else {
        context.fill(Path::roundedRect(track, radius), Color::white(0.9));
        Rect inner { 1.5, 1.5, track.width() - 3, track.height() - 3 };
        context.fill(Path::roundedRect(inner, inner.height() / 2), Color::white());
    }
    // At 51 x 31 the knob is 31 - 4 = 27 across, and its left edge is at 2 when off and 51 - 2 -
    // 27 = 22 when on.
    double knob = track.height() - 2 * kKnobInset;
    double knobX = m_on ? track.width() - kKnobInset - knob : kKnobInset;
    Rect knobRect { knobX, kKnobInset, knob, knob };
    context.fill(Path::ellipse(knobRect.offsetBy(0, 0.5)), Color::black().withAlpha(0.15));
    context.fill(Path::ellipse(knobRect), Color::white());
}

void Switch::endTracking(const Touch*, const Event*)
{
    if (!isTouchInside()) {
        return;
    }
    // Flipped before sending, so that handlers read the new state from isOn().
    setOn(!m_on, Animated::Yes);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

} // namespace platform
