/*
 * Draws a radial shade over the button's area, its radius worked out from the rectangle at each
 * draw, so a resized backdrop gets a fitting shade with no stored state.
 */
#include "rider/Messages/RQMessagePopOverBackgroundButton.h"

#include "rider/UI/RQColor.h"

#include "platform/graphics/Context.h"

#include <algorithm>
#include <cmath>

namespace rider {

std::shared_ptr<RQMessagePopOverBackgroundButton> RQMessagePopOverBackgroundButton::create(const platform::Rect& frame)
{
    return std::make_shared<RQMessagePopOverBackgroundButton>(frame);
}

RQMessagePopOverBackgroundButton::RQMessagePopOverBackgroundButton(const platform::Rect& frame)
    : platform::Button(frame)
{
    setBackgroundColor(platform::Color::clear());
}

// An area of 320 by 480 gives the ratios 0.8 and 1.2; the smaller, 0.8, times the width makes a
// radius of 256.
double RQMessagePopOverBackgroundButton::shadeRadius(const platform::Rect& area)
{
    const double k = std::min(area.width() / kReferenceSide, area.height() / kReferenceSide);
    return area.width() * k;
}

void RQMessagePopOverBackgroundButton::draw(platform::Context& context, const platform::Rect& rect)
{
    platform::Button::draw(context, rect);
    // Whole points, so that the shade's centre does not drift by a fraction between frames.
    const platform::Rect area(rect.x(), rect.y(), std::floor(rect.width() + 0.5), std::floor(rect.height() + 0.5));
    const platform::Gradient shade = platform::Gradient::evenlySpaced(
        { RQColor::tavoBlack100().withAlpha(0.8), platform::Color::black().withAlpha(0.75) });
    // The clip must end with this draw, so it stands between save and restore; otherwise it would
    // cut later drawing in the same context.
    context.save();
    context.clip(area);
    const platform::Point center { area.midX(), area.midY() };
    context.drawRadialGradient(shade, center, 0, center, shadeRadius(area));
    context.restore();
}

} // namespace rider
