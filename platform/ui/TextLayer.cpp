/*
 * Draws a plain or attributed string as layer content, with its settings gathered in m_text.
 * Measuring and drawing both build a fresh TextLayout through layout(), so they follow the same
 * wrapping and truncation rules. The setters go through changeValue() with a key name, and
 * foregroundColor can also be read and set by key.
 */
#include "platform/ui/TextLayer.h"

#include "platform/graphics/TextLayout.h"

#include <cmath>
#include <stdexcept>

namespace platform {

std::shared_ptr<TextLayer> TextLayer::create()
{
    return std::make_shared<TextLayer>();
}

TextLayer::TextLayer() = default;

void TextLayer::setString(std::string s)
{
    changeValue(m_text.string, s, "string");
}

void TextLayer::setAttributedString(std::optional<AttributedString> s)
{
    changeValue(m_text.attributed, s, "attributedString");
}

void TextLayer::setFont(const Font& f)
{
    changeValue(m_text.font, f, "font");
}

void TextLayer::setForegroundColor(const Color& c)
{
    changeValue(m_text.foregroundColor, c, "foregroundColor");
}

void TextLayer::setAlignment(TextAlignment a)
{
    changeValue(m_text.alignment, a, "alignmentMode");
}

void TextLayer::setWrapped(bool w)
{
    changeValue(m_text.wrapped, w, "wrapped");
}

void TextLayer::setTruncationMode(LineBreakMode m)
{
    changeValue(m_text.truncation, m, "truncationMode");
}

// Wrapped text breaks at words with no line limit set here; unwrapped text gets one line and the
// truncation mode. An attributed string brings its own attributes, so font and colour apply only
// to the plain one.
TextLayout TextLayer::layout(double width) const
{
    ParagraphStyle style;
    style.alignment = m_text.alignment;
    if (m_text.wrapped) {
        style.lineBreakMode = LineBreakMode::WordWrap;
    } else {
        style.lineBreakMode = m_text.truncation;
        style.maxLines = 1;
    }
    if (m_text.attributed)
        return TextLayout(*m_text.attributed, style, width);
    TextAttributes attributes;
    attributes.font = m_text.font;
    attributes.color = m_text.foregroundColor;
    return TextLayout(m_text.string, attributes, style, width);
}

Size TextLayer::preferredFrameSize() const
{
    // Wrapped text needs its bounds' width set beforehand; unwrapped text ignores the bounds.
    Size size = layout(m_text.wrapped ? bounds().width() : 0).size();
    // Rounded up so a frame of this size is not smaller than the text: 41.2 by 14.3 gives 42 by
    // 15.
    return { std::ceil(size.width), std::ceil(size.height) };
}

std::optional<AnimationValue> TextLayer::valueForKey(std::string_view key) const
{
    if (key == "foregroundColor")
        return m_text.foregroundColor;
    return Layer::valueForKey(key);
}

void TextLayer::setValueForKey(std::string_view key, const AnimationValue& value)
{
    if (key == "foregroundColor") {
        auto color = std::get_if<Color>(&value);
        // A value of another type throws before anything changes.
        if (!color)
            throw std::invalid_argument("TextLayer: foregroundColor takes a colour");
        setForegroundColor(*color);
    } else {
        Layer::setValueForKey(key, value);
    }
}

bool TextLayer::isAnimatableKey(std::string_view key) const
{
    // Keep this in step with the two key methods above when adding a key.
    return key == "foregroundColor" || Layer::isAnimatableKey(key);
}

void TextLayer::drawInContext(Context& context) const
{
    if (m_text.string.empty() && (!m_text.attributed || m_text.attributed->empty()))
        return;
    // Unwrapped text still truncates (or clips) at the layer's width.
    layout(bounds().width()).draw(context, bounds());
}

std::shared_ptr<Layer> TextLayer::makeEmptyCopy() const
{
    return std::make_shared<TextLayer>();
}

// The cast requires `other` to be a TextLayer, which is what makeEmptyCopy() creates. Copying
// m_text whole carries over properties added to the struct later.
void TextLayer::copyPropertiesTo(Layer& other) const
{
    Layer::copyPropertiesTo(other);
    static_cast<TextLayer&>(other).m_text = m_text;
}

} // namespace platform
