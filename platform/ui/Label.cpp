/*
 * Keeps a label's settings and builds a fresh TextLayout from them whenever it measures or draws;
 * no layout is stored. Setters that alter the text's measured size go through textDidChange, which
 * asks for a redraw and a new intrinsic size, while purely visual ones ask for the redraw alone.
 * Drawing finds the shrink scale for the current bounds, centres a rectangle vertically and lays
 * the text out again inside it. Self-sizing leaves shrinking out and measures at full size.
 */
#include "platform/ui/Label.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Text sizes are rounded up to whole pixels, so a label sized to fit never clips its text.
Size ceilToPixels(Size s)
{
    // Rounding happens in device pixels: at scale 2 a width of 10.3 is 20.6 pixels, goes up to 21
    // and comes back as 10.5. The 1e-6 keeps floating-point noise on a whole number from adding a
    // pixel.
    double scale = Screen::main().scale();
    return { std::ceil(s.width * scale - 1e-6) / scale, std::ceil(s.height * scale - 1e-6) / scale };
}

// The smallest font size shrinking goes to, whatever the minimum scale.
constexpr double kSmallestFontSize = 1;

} // namespace

std::shared_ptr<Label> Label::create(const Rect& frame)
{
    return std::make_shared<Label>(frame);
}

Label::Label()
    : Label(Rect {})
{
}

Label::Label(const Rect& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

Label::Label(std::shared_ptr<Layer> layer, const Rect& frame)
    : View(std::move(layer), frame)
{
    setUserInteractionEnabled(false);
}

Label::~Label() = default;

std::string Label::text() const
{
    return m_attributedText ? m_attributedText->string() : m_text;
}

void Label::textDidChange()
{
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
}

void Label::setText(std::string text)
{
    // While attributed text is set, even an equal m_text must go on, because this call also has to
    // clear the attributed text.
    if (!m_attributedText && m_text == text)
        return;
    m_text = std::move(text);
    m_attributedText.reset();
    textDidChange();
}

void Label::setAttributedText(std::optional<AttributedString> text)
{
    if (m_attributedText == text)
        return;
    m_attributedText = std::move(text);
    // Taking the attributed text away leaves an empty label; plain text from an earlier setText
    // does not come back.
    if (!m_attributedText)
        m_text.clear();
    textDidChange();
}

void Label::setFont(const Font& font)
{
    if (m_font == font)
        return;
    m_font = font;
    textDidChange();
}

void Label::setTextColor(const Color& c)
{
    if (m_textColor == c)
        return;
    m_textColor = c;
    setNeedsDisplay();
}

void Label::setHighlightedTextColor(std::optional<Color> c)
{
    m_highlightedTextColor = std::move(c);
    setNeedsDisplay();
}

void Label::setHighlighted(bool h)
{
    if (m_highlighted == h)
        return;
    m_highlighted = h;
    setNeedsDisplay();
}

void Label::setEnabled(bool e)
{
    if (m_enabled == e)
        return;
    m_enabled = e;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment a)
{
    if (m_alignment == a)
        return;
    m_alignment = a;
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode m)
{
    if (m_lineBreakMode == m)
        return;
    m_lineBreakMode = m;
    textDidChange();
}

void Label::setNumberOfLines(int n)
{
    // A negative count becomes 0, meaning no limit. Clamping before the comparison lets a repeated
    // -1 return early.
    n = std::max(0, n);
    if (m_numberOfLines == n)
        return;
    m_numberOfLines = n;
    textDidChange();
}

void Label::setAdjustsFontSizeToFitWidth(bool a)
{
    if (m_adjustsFontSize == a)
        return;
    m_adjustsFontSize = a;
    // sizeThatFits and intrinsicContentSize measure at scale 1, so shrinking affects only the
    // drawing and no new intrinsic size is needed.
    setNeedsDisplay();
}

void Label::setMinimumScaleFactor(double f)
{
    m_minimumScaleFactor = std::clamp(f, 0.0, 1.0);
    setNeedsDisplay();
}

void Label::setShadowColor(std::optional<Color> c)
{
    m_shadowColor = std::move(c);
    setNeedsDisplay();
}

void Label::setShadowOffset(Size s)
{
    m_shadowOffset = s;
    setNeedsDisplay();
}

void Label::setPreferredMaxLayoutWidth(double w)
{
    if (m_preferredMaxLayoutWidth == w)
        return;
    m_preferredMaxLayoutWidth = std::max(0.0, w);
    invalidateIntrinsicContentSize();
}

// Shared by measuring and drawing, so both break lines alike. Callers pass 0 for a side without a
// limit; `colorOverride` replaces the colour of every run.
TextLayout Label::makeLayout(double widthLimit, double heightLimit, int lines, double scale,
    const std::optional<Color>& colorOverride) const
{
    ParagraphStyle style;
    style.alignment = m_alignment;
    style.lineBreakMode = m_lineBreakMode;
    style.maxLines = lines;
    if (m_attributedText) {
        // Changes go into a copy, so the stored text keeps its own sizes. At scale 0.5, runs of 20
        // and 1.5 points are laid out at 10 and 1, the second held by kSmallestFontSize.
        AttributedString text = *m_attributedText;
        if (scale != 1 || colorOverride) {
            text.updateAttributes(0, text.length(), [&](TextAttributes& a) {
                if (scale != 1)
                    a.font = a.font.withSize(std::max(kSmallestFontSize, a.font.size() * scale));
                if (colorOverride)
                    a.color = *colorOverride;
            });
        }
        return TextLayout(text, style, widthLimit, heightLimit);
    }
    TextAttributes attributes;
    attributes.font
        = scale == 1 ? m_font : m_font.withSize(std::max(kSmallestFontSize, m_font.size() * scale));
    attributes.color = colorOverride.value_or(m_textColor);
    return TextLayout(m_text, attributes, style, widthLimit, heightLimit);
}

double Label::fittingScaleFactor() const
{
    Rect b = bounds();
    if (!m_adjustsFontSize || b.width() <= 0 || text().empty())
        return 1;
    // Shrinking is about width: a single line must not be cut, several lines must fit the height.
    auto fits = [&](double scale) {
        // A single line is measured without a width limit, since a limited layout could already be
        // cut to a width that passes.
        if (m_numberOfLines == 1) {
            auto natural = makeLayout(0, 0, 1, scale, std::nullopt);
            return natural.size().width <= b.width() + 1e-6;
        }
        auto wrapped = makeLayout(b.width(), 0, m_numberOfLines, scale, std::nullopt);
        return !wrapped.isTruncated() && wrapped.size().height <= b.height() + 1e-6;
    };
    if (fits(1))
        return 1;
    double low = m_minimumScaleFactor;
    // Without a minimum scale the search may go down to where the label's font reaches
    // kSmallestFontSize: 1/17 for the default 17 points.
    if (low <= 0)
        low = kSmallestFontSize / std::max(kSmallestFontSize, m_font.size());
    // Not even the smallest scale fits, so it is used as it is and truncation does the rest.
    if (!fits(low))
        return low;
    double high = 1;
    // Throughout the loop low is a scale that fits and high one that does not. Twelve halvings
    // bring them within 1/4096 of each other, and low is returned because it passed.
    for (int i = 0; i < 12; ++i) {
        double mid = (low + high) / 2;
        if (fits(mid))
            low = mid;
        else
            high = mid;
    }
    return low;
}

Rect Label::textRectForBounds(const Rect& bounds, int numberOfLines) const
{
    // The scale follows the label's own bounds, whatever rectangle is passed in.
    auto layout
        = makeLayout(bounds.width(), bounds.height(), numberOfLines, fittingScaleFactor(), std::nullopt);
    Size size = ceilToPixels(layout.size());
    // Capping the height keeps the centring offset from going negative. Text 20 high in bounds 40
    // high starts 10 down; the full width is kept so that alignment has room to act.
    double height = std::min(size.height, bounds.height());
    return { bounds.x(), bounds.y() + (bounds.height() - height) / 2, bounds.width(), height };
}

void Label::drawTextInRect(Context& context, const Rect& rect)
{
    if (text().empty())
        return;
    double scale = fittingScaleFactor();
    std::optional<Color> color;
    // Highlighting wins over dimming. A disabled label with attributed text turns grey as a whole,
    // since the override is one colour for all runs.
    if (m_highlighted && m_highlightedTextColor)
        color = m_highlightedTextColor;
    else if (!m_enabled)
        color = (m_attributedText ? Color::gray() : m_textColor).withAlpha(0.44);
    auto layout = makeLayout(rect.width(), rect.height(), m_numberOfLines, scale, color);
    // The shadow is the same layout in a single colour, drawn first so that the text covers it.
    if (m_shadowColor && !m_shadowColor->isClear()) {
        auto shadow = makeLayout(rect.width(), rect.height(), m_numberOfLines, scale, m_shadowColor);
        shadow.draw(context, rect.offsetBy(m_shadowOffset.width, m_shadowOffset.height));
    }
    layout.draw(context, rect);
}

std::string Label::shownText(const Rect& visible) const
{
    if (text().empty())
        return {};
    // Uses the same rectangle, line limit and scale as drawing does, so the text is cut at the
    // same place.
    const Rect textRect = textRectForBounds(bounds(), m_numberOfLines);
    return makeLayout(textRect.width(), textRect.height(), m_numberOfLines, fittingScaleFactor(), std::nullopt)
        .shownText(textRect, visible);
}

void Label::draw(Context& context, const Rect&)
{
    Rect b = bounds();
    Rect textRect = textRectForBounds(b, m_numberOfLines);
    // Lines are dropped to fit the bounds' height, then the rest is centred.
    drawTextInRect(context, textRect);
}

Size Label::sizeThatFits(Size size) const
{
    if (text().empty())
        return {};
    // A single line ignores the offered width, so the result can be wider than `size`.
    double width = m_numberOfLines == 1 ? 0 : std::max(0.0, size.width);
    return ceilToPixels(makeLayout(width, 0, m_numberOfLines, 1, std::nullopt).size());
}

Size Label::intrinsicContentSize() const
{
    if (text().empty())
        return {};
    double width = m_numberOfLines != 1 ? m_preferredMaxLayoutWidth : 0;
    return ceilToPixels(makeLayout(width, 0, m_numberOfLines, 1, std::nullopt).size());
}

std::string Label::accessibilityLabel() const
{
    if (auto& label = explicitAccessibilityLabel())
        return *label;
    return text();
}

AccessibilityTraits Label::accessibilityTraits() const
{
    // Explicit traits replace StaticText, but the disabled state is added to either.
    auto traits = explicitAccessibilityTraits().value_or(AccessibilityTrait::StaticText);
    if (!m_enabled)
        traits |= AccessibilityTrait::NotEnabled;
    return traits;
}

bool Label::isAccessibilityElement() const
{
    // Without an explicit choice, a label with no text is left out of accessibility.
    return explicitIsAccessibilityElement().value_or(!text().empty());
}

} // namespace platform
