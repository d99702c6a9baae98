#pragma once

// A view that shows read-only text: one font and colour, or attributed text with its own. The
// text is centred vertically in the bounds; lines beyond numberOfLines (or the height) are
// dropped and the last shown one truncated as lineBreakMode says. It can shrink its font to fit
// its width down to a minimum scale.
//
//   auto eta = platform::Label::create();
//   eta->setFont(platform::Font::system(15, platform::FontWeight::Medium));
//   eta->setText("Arriving in 3 min");
//   eta->sizeToFit();

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>

namespace platform {

class TextLayout;

class Label : public View {
public:
    static std::shared_ptr<Label> create(const Rect& frame = {});
    Label();
    explicit Label(const Rect& frame);
    ~Label() override;

    // The plain text, or the attributed text's characters when that is set.
    std::string text() const;
    // Clears the attributed text.
    void setText(std::string);
    const std::optional<AttributedString>& attributedText() const { return m_attributedText; }
    // Virtual, like setHighlighted: a label may show other text of its own while highlighted.
    virtual void setAttributedText(std::optional<AttributedString>);
    const Font& font() const { return m_font; }
    void setFont(const Font&);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color&);
    // Used instead of the text colour (of every run) while highlighted.
    const std::optional<Color>& highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(std::optional<Color>);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool);
    // A disabled label draws its text dimmed.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment);
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode);
    // 0 for as many as the height holds.
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int);
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSize; }
    void setAdjustsFontSizeToFitWidth(bool);
    // The smallest share of the font size shrinking may reach (0..1).
    double minimumScaleFactor() const { return m_minimumScaleFactor; }
    void setMinimumScaleFactor(double);
    // A hard shadow under the text, drawn when set.
    const std::optional<Color>& shadowColor() const { return m_shadowColor; }
    void setShadowColor(std::optional<Color>);
    Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size);
    // The width multi-line text wraps at when the label sizes itself; 0 for none.
    double preferredMaxLayoutWidth() const { return m_preferredMaxLayoutWidth; }
    void setPreferredMaxLayoutWidth(double);

    // Where the text goes within `bounds` when at most `numberOfLines` lines show.
    virtual Rect textRectForBounds(const Rect& bounds, int numberOfLines) const;
    // Draws the text into `rect`; override to adjust it (insets) and call this.
    virtual void drawTextInRect(Context&, const Rect& rect);
    // The share of the font size that fits the current bounds (1 without shrinking).
    double fittingScaleFactor() const;
    // The text as drawn where `visible` (in the label's own coordinates) shows it: cut where
    // the label truncates it, and only what lies within `visible`.
    std::string shownText(const Rect& visible) const;

    // View
    Size sizeThatFits(Size) const override;
    Size intrinsicContentSize() const override;
    void draw(Context&, const Rect&) override;
    std::string accessibilityLabel() const override;
    AccessibilityTraits accessibilityTraits() const override;
    bool isAccessibilityElement() const override;

protected:
    // For labels backed by another kind of layer.
    Label(std::shared_ptr<Layer>, const Rect& frame);

private:
    TextLayout makeLayout(double widthLimit, double heightLimit, int lines, double scale,
        const std::optional<Color>& colorOverride) const;
    void textDidChange();

    std::string m_text;
    std::optional<AttributedString> m_attributedText;
    Font m_font { Font::system(17) };
    Color m_textColor { Color::black() };
    std::optional<Color> m_highlightedTextColor;
    bool m_highlighted { false };
    bool m_enabled { true };
    TextAlignment m_alignment { TextAlignment::Natural };
    LineBreakMode m_lineBreakMode { LineBreakMode::TruncateTail };
    int m_numberOfLines { 1 };
    bool m_adjustsFontSize { false };
    double m_minimumScaleFactor { 0 };
    std::optional<Color> m_shadowColor;
    Size m_shadowOffset { 0, -1 };
    double m_preferredMaxLayoutWidth { 0 };
};

} // namespace platform
