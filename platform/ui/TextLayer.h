#pragma once

// A layer that draws text from the top of its bounds: plain text in one font and colour, or an
// attributed string. Unwrapped text stays on one line; the truncation mode says where an
// ellipsis goes when it does not fit (clipping when none).
//
//   auto caption = platform::TextLayer::create();
//   caption->setString("2 min");
//   caption->setFont(platform::Font::system(12));
//   caption->setFrame({ {}, caption->preferredFrameSize() });
//
// Key paths: "foregroundColor".

#include "platform/graphics/AttributedString.h"
#include "platform/ui/Layer.h"

namespace platform {

class TextLayout;

class TextLayer : public Layer {
public:
    static std::shared_ptr<TextLayer> create();
    TextLayer();

    const std::string& string() const { return m_text.string; }
    void setString(std::string);
    // When set, drawn instead of string() with its own fonts and colours.
    const std::optional<AttributedString>& attributedString() const { return m_text.attributed; }
    void setAttributedString(std::optional<AttributedString>);
    const Font& font() const { return m_text.font; }
    void setFont(const Font&);
    const Color& foregroundColor() const { return m_text.foregroundColor; }
    void setForegroundColor(const Color&);
    TextAlignment alignment() const { return m_text.alignment; }
    void setAlignment(TextAlignment);
    bool isWrapped() const { return m_text.wrapped; }
    void setWrapped(bool);
    // Clip (no ellipsis), or one of the truncating modes.
    LineBreakMode truncationMode() const { return m_text.truncation; }
    void setTruncationMode(LineBreakMode);

    // The size the text takes: unwrapped, or wrapped at the bounds' width.
    Size preferredFrameSize() const;

    // Layer
    std::optional<AnimationValue> valueForKey(std::string_view key) const override;
    void setValueForKey(std::string_view key, const AnimationValue&) override;
    bool isAnimatableKey(std::string_view key) const override;
    void drawInContext(Context&) const override;

protected:
    std::shared_ptr<Layer> makeEmptyCopy() const override;
    void copyPropertiesTo(Layer&) const override;

private:
    TextLayout layout(double width) const;

    struct TextProperties {
        std::string string;
        std::optional<AttributedString> attributed;
        Font font { Font::system(17) };
        Color foregroundColor { Color::white() };
        TextAlignment alignment { TextAlignment::Natural };
        bool wrapped { false };
        LineBreakMode truncation { LineBreakMode::Clip };
    };
    TextProperties m_text;
};

} // namespace platform
