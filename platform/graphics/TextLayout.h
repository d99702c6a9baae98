#pragma once

// Text laid out into lines: measured once, drawn any number of times. Layouts are cached by
// text, attributes, paragraph style and limits (a bounded LRU), so measuring a label and then
// drawing it shapes the text once. Main thread only (Pango).
//
//   platform::TextAttributes body { .font = platform::Font::system(15) };
//   platform::ParagraphStyle two { .lineBreakMode = platform::LineBreakMode::TruncateTail, .maxLines = 2 };
//   platform::TextLayout layout("Your driver is arriving now", body, two, 120);
//   Size needed = layout.size();          // at most 120 points wide, at most two lines
//   layout.draw(context, labelBounds);

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Geometry.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Context;

class TextLayout {
public:
    // An empty layout: zero size, no lines.
    TextLayout();
    // `widthLimit` is the width lines wrap or truncate at and the width alignment works within;
    // 0 means unlimited (one line per paragraph). `heightLimit`, when above 0, drops the lines
    // that do not fit, truncating the last one that does when the mode truncates.
    TextLayout(std::string_view text, const TextAttributes&, const ParagraphStyle& = {},
        double widthLimit = 0, double heightLimit = 0);
    TextLayout(
        const AttributedString&, const ParagraphStyle& = {}, double widthLimit = 0, double heightLimit = 0);
    ~TextLayout();
    TextLayout(const TextLayout&);
    TextLayout& operator=(const TextLayout&);

    // The size the shown lines take, in points: the widest line (never above the width limit) by
    // the height of the lines with their spacing. Not rounded; callers round up to pixels.
    Size size() const;
    // The number of lines shown (after maxLines and the height limit).
    int lineCount() const;
    // Whether the text did not fit: an ellipsis was placed or lines were dropped or clipped.
    bool isTruncated() const;
    // Distance from the top of the layout to the first and the last baseline.
    double firstBaseline() const;
    double lastBaseline() const;
    double widthLimit() const;

    // Draws with the top-left corner at `origin`.
    void draw(Context&, Point origin) const;
    // Draws at the top of `rect`; without a width limit the lines are aligned within rect's width.
    // Clipped to `rect` in clip mode.
    void draw(Context&, const Rect&) const;
    // The text a reader sees of these lines drawn into `rect` as draw(Context&, const Rect&) draws
    // them, where only `visible` shows: the glyph clusters that lie wholly within it, an ellipsis
    // as "\u2026" for the text it stands for, lines joined by a space.
    std::string shownText(const Rect& rect, const Rect& visible) const;

    // Convenience: the size of `text` in one font, wrapped at `widthLimit` (0: one line).
    static Size measure(std::string_view text, const Font&, double widthLimit = 0);

    // The layout cache. Entries are dropped least recently used first beyond the capacity.
    static void setCacheCapacity(std::size_t);
    static void clearCache();
    static std::size_t cacheSizeForTesting();
    // Layouts made from scratch since the last clearCache(), to see that cache hits happen.
    static std::size_t layoutsBuiltForTesting();

    struct Impl;

private:
    // Where the lines go, and what drawing clips them to.
    struct Placement {
        Point origin;
        std::optional<Rect> clip;
    };
    Placement placeAt(Point origin) const;
    Placement placeIn(const Rect&) const;

    std::shared_ptr<const Impl> m_impl;
};

} // namespace platform
