/*
 * Holds the screen's size and scale, and hands each new scale on to Image so that the two agree.
 */
#include "platform/ui/Screen.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/graphics/Image.h"

#include <stdexcept>

namespace platform {

Screen& Screen::main()
{
    return *SharedInstances::get<Screen>();
}

Screen::Screen()
{
    Image::setPreferredScale(m_scale);
}

void Screen::setSize(Size size)
{
    assertMainThread();
    // Written as a negation so that NaN, which compares false, is rejected too.
    if (!(size.width > 0 && size.height > 0))
        throw std::invalid_argument("Screen::setSize: the size must be positive");
    m_size = size;
}

void Screen::setScale(double scale)
{
    assertMainThread();
    if (!(scale > 0))
        throw std::invalid_argument("Screen::setScale: the scale must be positive");
    m_scale = scale;
    Image::setPreferredScale(scale);
}

double Screen::roundToPixel(double value) const
{
    return platform::roundToPixel(value, m_scale);
}

Rect Screen::alignToPixels(const Rect& r) const
{
    // Width and height are rounded on their own, not from the edges: at scale 2, x 0.3 and width
    // 0.3 both become 0.5, which puts the right edge at 1.
    return { roundToPixel(r.x()), roundToPixel(r.y()), roundToPixel(r.width()), roundToPixel(r.height()) };
}

} // namespace platform
