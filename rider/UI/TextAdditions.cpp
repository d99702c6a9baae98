/*
 * Builds styled text from marked text and measures or reshapes text views by laying their text
 * out. The three functions share no state; the label narrowing works by trial, asking the label
 * for its size again at each width.
 */
#include "rider/UI/TextAdditions.h"

#include "platform/foundation/RegularExpression.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayer.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace rider {

platform::AttributedString attributedStringWithBoldFont(std::string_view text, const platform::Font& boldFont,
    const platform::Color& boldColor, const platform::Font& regularFont, const platform::Color& regularColor)
{
    static const auto boldSpan = platform::RegularExpression::create(R"(\*\*(.*?)\*\*)");
    const platform::TextAttributes regular { .font = regularFont, .color = regularColor };
    const platform::TextAttributes bold { .font = boldFont, .color = boldColor };

    // The spans are found in the marked text, markers included; the markers go afterwards.
    std::vector<bool> isBold(text.size(), false);
    // Flags are set per byte, markers included. In "a **b** c" bytes 2 to 6 are flagged, and the
    // loop below drops the four asterisks, leaving "b" bold.
    for (const auto& match : boldSpan->matches(text)) {
        const auto& range = match.whole().bytes;
        for (std::size_t i = range.location; i < range.end(); ++i)
            isBold[i] = true;
    }
    platform::AttributedString result;
    std::string run;
    bool runIsBold = false;
    auto flush = [&] {
        if (!run.empty())
            result.append(run, runIsBold ? bold : regular);
        run.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "**") == 0) {
            i += 2;
            continue;
        }
        // The collected bytes must be flushed before the flag changes, or they would take the new
        // style. Bold spans touching each other merge into one run, since skipping a marker does
        // not flush.
        if (isBold[i] != runIsBold) {
            flush();
            runIsBold = isBold[i];
        }
        run.push_back(text[i]);
        ++i;
    }
    flush();
    return result;
}

platform::Size typesetSize(const platform::TextLayer& layer)
{
    const double width = layer.bounds().width();
    // An attributed string wins over the plain one, which is styled with the layer's own font and
    // colour.
    platform::AttributedString text = layer.attributedString().value_or(platform::AttributedString(
        layer.string(), { .font = layer.font(), .color = layer.foregroundColor() }));
    platform::TextLayout layout(text, {}, std::max(width, 0.0));
    double height = layout.size().height;
    if (text.empty()) {
        // One line is measured even for no text.
        height = layer.font().lineHeight();
    }
    return { width, std::ceil(height) };
}

void equalizeMaxNumberOfLines(platform::Label& label, unsigned maxNumberOfLines, float step)
{
    double width = label.bounds().width();
    // A positive step is what makes the loop below end.
    if (width <= 0 || step <= 0)
        return;
    const double lineHeight = label.font().lineHeight();
    const double unlimited = std::numeric_limits<double>::max();
    std::optional<platform::Size> lastFitting;
    unsigned maxLines = maxNumberOfLines;
    while (width > 0) {
        platform::Size fits = label.sizeThatFits({ width, unlimited });
        auto lines = static_cast<long>(std::lround(fits.height / lineHeight));
        // Over the limit on the first pass means even the full width needs too many lines, so
        // nothing has fitted yet; later it means the previous width was the last good one.
        if (lines > static_cast<long>(maxLines)) {
            platform::Size size
                = lastFitting ? *lastFitting : label.sizeThatFits({ label.bounds().width(), unlimited });
            label.setFrame({ label.frame().origin, size });
            return;
        }
        // Tightens the limit to the lines needed so far: with a maximum of 3 and a text taking 2
        // lines at full width, narrowing stops as soon as a third line appears.
        maxLines = std::min<unsigned>(maxLines, static_cast<unsigned>(lines));
        lastFitting = fits;
        width -= step;
    }
}

} // namespace rider
