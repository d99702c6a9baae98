/*
 * Draws a text field's placeholder itself, choosing the font and colour at draw time and falling
 * back to defaults while either is unset. The setters store the value and request a redraw.
 * Measuring and drawing share effectivePlaceholderFont(), so the computed position fits the text
 * that appears.
 */
#include "rider/UI/RQTextField.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"

namespace rider {

RQTextField::RQTextField(const platform::Rect& frame)
    : TextField(frame)
{
}

RQTextField::~RQTextField() = default;

void RQTextField::setPlaceholderFont(std::optional<platform::Font> font)
{
    m_placeholderFont = std::move(font);
    setNeedsDisplay();
}

void RQTextField::setPlaceholderColor(std::optional<platform::Color> color)
{
    m_placeholderColor = std::move(color);
    setNeedsDisplay();
}

platform::Font RQTextField::effectivePlaceholderFont() const
{
    // Measured with the font it is drawn with, so an unset font still centres the text.
    return m_placeholderFont.value_or(RQFont::systemFont12());
}

platform::Rect RQTextField::placeholderDrawingRect(const platform::Rect& rect) const
{
    // In a rect at the origin, 300 wide and 44 high, a text of 80 by 14 gets y = (44 - 14) / 2 =
    // 15, and x = 0, 110 or 220 for left, centred or right alignment.
    const platform::Size measured = platform::TextLayout::measure(placeholder(), effectivePlaceholderFont());
    const double y = (rect.height() - measured.height) * 0.5;
    double x = rect.x();
    if (textAlignment() == platform::TextAlignment::Center)
        x = (rect.width() - measured.width) * 0.5;
    else if (textAlignment() == platform::TextAlignment::Right)
        x = rect.width() - measured.width;
    return { x, y, rect.width(), rect.height() };
}

void RQTextField::drawPlaceholderInRect(platform::Context& context, const platform::Rect& rect)
{
    const platform::TextAttributes attributes { .font = effectivePlaceholderFont(),
        .color = m_placeholderColor.value_or(RQColor::tavoBlack60()) };
    platform::ParagraphStyle oneLine;
    oneLine.maxLines = 1;
    context.drawText(placeholder(), placeholderDrawingRect(rect), attributes, oneLine);
}

} // namespace rider
