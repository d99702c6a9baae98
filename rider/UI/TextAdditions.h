#pragma once

// Text helpers the screens share: texts whose spans marked with double asterisks show bold (fare
// quotes, product taglines), the height a text layer needs for its text, and narrowing a label so
// that its lines come out of even length. Main thread only (text layout).
//
//   auto quote = rider::attributedStringWithBoldFont("Fares are **1.5x** higher",
//       RQFont::h4Bold(), RQColor::tavoBlack100(), RQFont::h4(), RQColor::tavoGrey100());
//   rider::equalizeMaxNumberOfLines(*notice, 3, 10);

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Geometry.h"

#include <string_view>

namespace platform {
class Label;
class TextLayer;
} // namespace platform

namespace rider {

// The whole text in the regular font and colour, where each span between two "**" markers (on one
// line) is in the bold font and colour, and every "**" is taken out. An unpaired marker is taken
// out too; its text stays regular.
platform::AttributedString attributedStringWithBoldFont(std::string_view text, const platform::Font& boldFont,
    const platform::Color& boldColor, const platform::Font& regularFont, const platform::Color& regularColor);

// The layer's width by the height its text needs when broken into lines at that width, rounded up
// to a whole point (one line at least, even for no text).
platform::Size typesetSize(const platform::TextLayer&);

// Narrows the label, keeping its origin, in steps of `step` points for as long as its text needs
// no more lines than `maxNumberOfLines` and no more than it needed at its full width, so that it
// ends at the narrowest width that keeps that line count. A text that already needs more than
// `maxNumberOfLines` lines at the full width gets the size that fits that width instead.
void equalizeMaxNumberOfLines(platform::Label&, unsigned maxNumberOfLines, float step);

} // namespace rider
