#pragma once

// Text with attributes over its parts: runs of UTF-8 text, each with a font, a colour and
// decorations. Offsets and lengths are in bytes of the UTF-8 text. A plain value.
//
//   platform::AttributedString s("Arriving in ", { .font = platform::Font::system(15) });
//   s.append("3 min", { .font = platform::Font::boldSystem(15), .color = accent });
//   s.updateAttributes(0, 8, [](auto& a) { a.underline = true; });

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct TextAttributes {
    Font font {};
    Color color { Color::black() };
    // Painted behind the glyphs of the run.
    std::optional<Color> backgroundColor {};
    bool underline { false };
    bool strikethrough { false };
    // Extra space between characters, in points (may be negative).
    double kerning { 0 };

    bool operator==(const TextAttributes&) const = default;
};

enum class TextAlignment { Left, Center, Right, Justified, Natural };

// How lines end: wrapping at words or characters, clipping, or an ellipsis at the head, middle
// or tail of the last line that fits.
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

struct ParagraphStyle {
    TextAlignment alignment { TextAlignment::Natural };
    LineBreakMode lineBreakMode { LineBreakMode::WordWrap };
    // The most lines shown; 0 means no limit.
    int maxLines { 0 };
    // Extra space between lines, in points.
    double lineSpacing { 0 };

    bool operator==(const ParagraphStyle&) const = default;
};

class AttributedString {
public:
    struct Run {
        std::string text;
        TextAttributes attributes;
        bool operator==(const Run&) const = default;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, const TextAttributes& = {});

    void append(std::string_view text, const TextAttributes&);
    void append(const AttributedString&);
    // Gives the bytes [start, start + length) the attributes (cut to the text's end); runs are
    // split where the range begins and ends, and equal neighbours merged.
    void setAttributes(std::size_t start, std::size_t length, const TextAttributes&);
    // Changes the attributes of every run inside the range with `change`.
    void updateAttributes(
        std::size_t start, std::size_t length, const std::function<void(TextAttributes&)>& change);

    // The whole text.
    std::string string() const;
    std::size_t length() const;
    bool empty() const { return length() == 0; }
    const std::vector<Run>& runs() const { return m_runs; }
    // The attributes at byte `offset`; those of the last run past the end; nullopt when empty.
    std::optional<TextAttributes> attributesAt(std::size_t offset) const;

    bool operator==(const AttributedString&) const = default;

private:
    void splitAt(std::size_t offset);
    void merge();

    std::vector<Run> m_runs;
};

} // namespace platform
