#pragma once

// Text and font measures for work off the main thread, such as laying a web page out on a worker.
// The workers shape with one Pango context, set up as the main thread's, one at a time, so the
// numbers equal those of TextLayout::measure and of Font's metrics there, and each font is loaded
// once for all workers. Nothing is cached: callers keep what they use again. Any thread.
//
//   const auto measures = platform::measureFont(font);
//   double width = platform::measureTextWidth("Surge pricing", font);

#include "platform/graphics/Font.h"

#include <string_view>

namespace platform {

// A font's metrics in points, as Font reports them; the descender is negative.
struct FontMeasures {
    double ascender { 0 };
    double descender { 0 };
    double leading { 0 };
    double capHeight { 0 };
    double xHeight { 0 };
    double lineHeight() const { return ascender - descender + leading; }
};

FontMeasures measureFont(const Font&);
// The width of `text` on one line in `font`: TextLayout::measure(text, font).width.
double measureTextWidth(std::string_view text, const Font&);

} // namespace platform
