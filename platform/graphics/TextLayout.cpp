/*
 * Lays out styled text with Pango and draws, measures and reads it back. Each constructor turns
 * its text, attributes, paragraph style and limits into a byte key, takes a finished layout from
 * the main-thread cache on a hit, and otherwise has build() make one and stores it. The result is
 * an immutable Impl that copies and the cache share, so drawing only has to work out an origin and
 * a clip for it. placeAt() and placeIn() do that for a point and for a rect, and shownText() uses
 * the same placement as draw(), so both agree on what is cut. measureTextWidth() stays outside the
 * cache and uses a Pango context of its own.
 */
#include "platform/graphics/TextLayout.h"

#include "platform/foundation/Clock.h"
#include "platform/graphics/CairoSupport.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/LruCache.h"
#include "platform/graphics/TextMeasure.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>

namespace platform {

// What build() works out for one text. It is filled once and then shared as const, so a getter
// only reads a field. For empty text just the limit, the alignment and the break mode are set, and
// the rest keeps its zeros.
struct TextLayout::Impl {
    Impl() = default;
    // Not copyable: the struct owns one reference to `layout`, and a copy's destructor would
    // release it a second time.
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl()
    {
        if (layout)
            g_object_unref(layout);
    }

    PangoLayout* layout { nullptr }; // Null for empty text.
    // The widest line shown, capped at the width limit, by the bottom of the last line shown.
    Size size;
    Rect ink; // Bounds of the painted glyphs, relative to the layout's origin.
    int lineCount { 0 };
    // Set when an ellipsis was placed, when lines are left out, or when a single clipped line is
    // wider than its limit.
    bool truncated { false };
    // Baselines are distances from the layout's top, of the first and last lines shown.
    double firstBaseline { 0 };
    double lastBaseline { 0 };
    // In points; 0 means no limit.
    double widthLimit { 0 };
    // Lines past the limit that Pango laid out anyway (modes without an ellipsis) are clipped.
    bool clipToShownLines { false };
    // One unwrapped line cut at the width limit: Pango has no width to align within, so we do.
    bool singleClippedLine { false };
    // The widest line shown before the cap: a 130-point line clipped at 100 has 130 here and 100
    // in `size`.
    double naturalWidth { 0 };
    TextAlignment alignment { TextAlignment::Natural };
    LineBreakMode lineBreakMode { LineBreakMode::WordWrap };
    // Text whose colour tiles a picture: the glyphs' outlines are filled with it.
    std::shared_ptr<const Image> fillPattern;
};

namespace {

constexpr std::size_t kDefaultCacheCapacity = 1024;

// There is no lock here: the constructors assert the main thread before they come to the cache. An
// entry that is dropped lives on while a TextLayout still holds its Impl.
LruCache<std::string, std::shared_ptr<const TextLayout::Impl>>& layoutCache()
{
    static LruCache<std::string, std::shared_ptr<const TextLayout::Impl>> cache(kDefaultCacheCapacity);
    return cache;
}

// Counted on every thread that measures.
std::atomic<std::size_t> s_layoutsBuilt = 0;

// Pango counts in 1/1024 of a point: 1536 units are 1.5 points.
double fromPango(int units)
{
    return static_cast<double>(units) / PANGO_SCALE;
}
// Rounds to the nearest unit, where a plain cast would cut towards zero.
int toPango(double points)
{
    return static_cast<int>(std::lround(points * PANGO_SCALE));
}

// With an explicit length GLib also refuses a NUL byte inside the text, so text that passes can be
// handled as a C string too.
bool isValidUtf8(std::string_view text)
{
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

// Valid text comes back as it is; otherwise GLib puts U+FFFD in place of the bad bytes, in a
// buffer of its own that has to be freed with g_free.
std::string validUtf8(const std::string& text)
{
    if (isValidUtf8(text))
        return text;
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

// The value's raw bytes, not digits: exact, of fixed width and without formatting. Keys live only
// in this process, so byte order does not matter.
void appendNumber(std::string& key, double value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void appendColor(std::string& key, const Color& c)
{
    appendNumber(key, c.r);
    appendNumber(key, c.g);
    appendNumber(key, c.b);
    appendNumber(key, c.a);
    // Pattern colours draw differently: the picture is part of the key.
    const void* pattern = c.pattern.get();
    // The picture counts by address, not by content: two images with equal pixels give two keys.
    key.append(reinterpret_cast<const char*>(&pattern), sizeof pattern);
}

// Everything applyAttributes() reads from a run has to go in here. An attribute left out would let
// a lookup return a layout built with another value of it.
void appendRunKey(std::string& key, std::string_view text, const TextAttributes& a)
{
    // The length goes first so that run boundaries count: "ab" + "c" starts with 2 and "a" + "bc"
    // with 1, though the joined text is the same. The family name ends in a NUL for the same
    // reason.
    std::size_t length = text.size();
    key.append(reinterpret_cast<const char*>(&length), sizeof length);
    key += text;
    key += a.font.family();
    key += '\0';
    appendNumber(key, a.font.size());
    key += static_cast<char>(a.font.weight());
    key += static_cast<char>(a.font.italic());
    appendColor(key, a.color);
    // Whether there is a background is written before its colour, so a run without one cannot be
    // read as a run with one.
    key += static_cast<char>(a.backgroundColor.has_value());
    if (a.backgroundColor)
        appendColor(key, *a.backgroundColor);
    key += static_cast<char>(a.underline);
    key += static_cast<char>(a.strikethrough);
    appendNumber(key, a.kerning);
}

// Ends the key with the paragraph's part. A style field that build() starts to read must be added
// here as well, or texts that differ only in that field would share a layout.
void appendLayoutKey(std::string& key, const ParagraphStyle& style, double width, double height)
{
    key += static_cast<char>(style.alignment);
    key += static_cast<char>(style.lineBreakMode);
    appendNumber(key, style.maxLines);
    appendNumber(key, style.lineSpacing);
    appendNumber(key, width);
    appendNumber(key, height);
}

// One buffer for every lookup's key: labels look their layouts up each time they draw, and a
// lookup that hits then allocates nothing. Main thread only, as layouts are.
std::string& scratchKey()
{
    static std::string key;
    // There is one buffer, so the next call empties the key that an earlier caller still refers
    // to. A constructor can use its key after build() because build() does not come here.
    key.clear();
    return key;
}

// Maps 0 to 1 onto Pango's 0 to 65535, clamping what lies outside: 0.5 gives 32768, and 1.2 gives
// 65535.
guint16 channel(double v)
{
    return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}
guint16 alphaChannel(double v)
{
    return std::max<guint16>(1, channel(v));
} // Pango treats 0 as "unset".

// Styles each run over its range of bytes. Pango's indices are bytes of the layout's text, so the
// runs must be the ones whose texts were joined, in the same order: "Hé" and "llo" cover 0 to 3
// and 3 to 6, as "é" takes two bytes.
void applyAttributes(PangoLayout* layout, const std::vector<AttributedString::Run>& runs)
{
    PangoAttrList* list = pango_attr_list_new();
    guint start = 0;
    // Inserting hands the attribute over to the list, so nothing here frees it. `start` is
    // captured by reference and moves on with the loop.
    auto add = [&](PangoAttribute* attribute, guint end) {
        attribute->start_index = start;
        attribute->end_index = end;
        pango_attr_list_insert(list, attribute);
    };
    for (const auto& run : runs) {
        const auto& a = run.attributes;
        guint end = start + static_cast<guint>(run.text.size());
        // Pango copies the description into the attribute, so this one may go at the end of the
        // pass.
        auto description = fontDescription(a.font);
        add(pango_attr_font_desc_new(description.get()), end);
        add(pango_attr_foreground_new(channel(a.color.r), channel(a.color.g), channel(a.color.b)), end);
        if (a.color.a < 1)
            add(pango_attr_foreground_alpha_new(alphaChannel(a.color.a)), end);
        if (a.backgroundColor && !a.backgroundColor->isClear()) {
            const Color& b = *a.backgroundColor;
            add(pango_attr_background_new(channel(b.r), channel(b.g), channel(b.b)), end);
            if (b.a < 1)
                add(pango_attr_background_alpha_new(alphaChannel(b.a)), end);
        }
        if (a.underline)
            add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), end);
        if (a.strikethrough)
            add(pango_attr_strikethrough_new(TRUE), end);
        if (a.kerning != 0)
            add(pango_attr_letter_spacing_new(toPango(a.kerning)), end);
        start = end;
    }
    pango_layout_set_attributes(layout, list);
    // The layout holds its own reference to the list by now; this drops ours.
    pango_attr_list_unref(list);
}

// Bottom edge (in points) of each line of the layout as it is now.
std::vector<double> lineBottoms(PangoLayout* layout)
{
    // A new iterator already stands on the first line, hence the test at the end of the loop.
    std::vector<double> bottoms;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        bottoms.push_back(fromPango(logical.y + logical.height));
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return bottoms;
}

// The share of the free width that goes before the text: with 60 points free, centred text starts
// 30 in and right-aligned text 60 in.
double alignmentFactor(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::Center:
        return 0.5;
    case TextAlignment::Right:
        return 1;
    case TextAlignment::Left:
    case TextAlignment::Justified:
    case TextAlignment::Natural:
        return 0;
    }
    return 0;
}

// Lays the runs out from scratch; the result is not null. The text must be valid UTF-8, a width or
// height of 0 means no limit, and `pango` must be a context the calling thread may use. The order
// matters: text, attributes, alignment and width come first, since the line limit is found by
// measuring the lines they give, and the ellipsis is set from that limit.
std::shared_ptr<const TextLayout::Impl> build(const std::vector<AttributedString::Run>& runs,
    const ParagraphStyle& style, double width, double height, PangoContext* pango)
{
    auto impl = std::make_shared<TextLayout::Impl>();
    impl->widthLimit = width;
    impl->alignment = style.alignment;
    impl->lineBreakMode = style.lineBreakMode;
    std::string text;
    for (const auto& run : runs)
        text += run.text;
    // No Pango layout is made, so drawImpl() and shownText() test for null. Past this point there
    // is at least one run, which runs.front() relies on.
    if (text.empty())
        return impl;

    PangoLayout* layout = pango_layout_new(pango);
    impl->layout = layout;
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    applyAttributes(layout, runs);
    // Pango draws plain colours only; text of one pattern colour is filled as outlines instead.
    if (std::all_of(runs.begin(), runs.end(), [&](const auto& run) {
            // Pictures are compared by address. One run with a plain colour or another picture is
            // enough for the whole text to be drawn in plain colours.
            return run.attributes.color.pattern
                && run.attributes.color.pattern == runs.front().attributes.color.pattern;
        }))
        impl->fillPattern = runs.front().attributes.color.pattern;
    auto baseFont = fontDescription(runs.front().attributes.font);
    pango_layout_set_font_description(layout, baseFont.get());

    switch (style.alignment) {
    case TextAlignment::Natural:
        // Pango takes each paragraph's direction from its text and swaps left and right where that
        // differs from the context's, so a right-to-left paragraph in a left-to-right context
        // lines up on the right.
        pango_layout_set_auto_dir(layout, TRUE);
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        break;
    case TextAlignment::Justified:
        pango_layout_set_auto_dir(layout, FALSE);
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        pango_layout_set_justify(layout, TRUE);
        break;
    case TextAlignment::Left:
    case TextAlignment::Center:
    case TextAlignment::Right:
        // Explicit sides stay put in right-to-left text, unlike natural alignment.
        pango_layout_set_auto_dir(layout, FALSE);
        pango_layout_set_alignment(layout,
            style.alignment == TextAlignment::Left         ? PANGO_ALIGN_LEFT
                : style.alignment == TextAlignment::Center ? PANGO_ALIGN_CENTER
                                                           : PANGO_ALIGN_RIGHT);
        break;
    }
    if (style.lineSpacing > 0)
        pango_layout_set_spacing(layout, toPango(style.lineSpacing));
    // The word-and-character mode breaks inside a word only when the word does not fit on a line
    // of its own.
    pango_layout_set_wrap(
        layout, style.lineBreakMode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);

    const bool truncating = style.lineBreakMode == LineBreakMode::TruncateHead
        || style.lineBreakMode == LineBreakMode::TruncateMiddle
        || style.lineBreakMode == LineBreakMode::TruncateTail;
    const bool limited = width > 0;
    // This case gets no Pango width: with one, Pango would wrap, and the line would end at the
    // last word that fits in place of being cut at the limit.
    impl->singleClippedLine = limited && style.maxLines == 1 && style.lineBreakMode == LineBreakMode::Clip;
    if (limited && !impl->singleClippedLine)
        pango_layout_set_width(layout, toPango(width));

    // The lines allowed: maxLines, and those whose bottom fits in the height limit (at least one,
    // so a too-short box still shows the start of the text).
    const int naturalLines = pango_layout_get_line_count(layout);
    // 0 stands for no limit, and a negative maxLines counts as that. The line count just taken is
    // the one before any ellipsis, kept for `truncated` below.
    int lineLimit = std::max(0, style.maxLines);
    if (height > 0) {
        auto bottoms = lineBottoms(layout);
        int fit = 0;
        // With bottoms at 20, 40 and 60, a height of 50 fits two lines, and a maxLines of 3 is
        // then lowered to 2. A height of 10 fits none and is raised to one. The small tolerance
        // keeps a line whose bottom equals the height.
        while (fit < static_cast<int>(bottoms.size()) && bottoms[fit] <= height + 1e-6)
            ++fit;
        fit = std::max(fit, 1);
        lineLimit = lineLimit > 0 ? std::min(lineLimit, fit) : fit;
    }
    // Pango places an ellipsis only in a layout that has a width, so without a width limit the
    // truncating modes leave the lines whole.
    if (truncating && limited && lineLimit > 0) {
        pango_layout_set_ellipsize(layout,
            style.lineBreakMode == LineBreakMode::TruncateHead         ? PANGO_ELLIPSIZE_START
                : style.lineBreakMode == LineBreakMode::TruncateMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                       : PANGO_ELLIPSIZE_END);
        if (text.find_first_of("\n\r") == std::string::npos) {
            pango_layout_set_height(layout, -lineLimit);
        } else {
            // A negative height counts lines per paragraph; across paragraphs, a height in units
            // is what makes Pango put the ellipsis on the last line that fits.
            auto bottoms = lineBottoms(layout);
            if (lineLimit < static_cast<int>(bottoms.size()))
                pango_layout_set_height(layout, toPango(bottoms[lineLimit - 1] + 0.25));
        }
    }

    // Counted again, since the ellipsis may have left fewer lines than there were.
    const int total = pango_layout_get_line_count(layout);
    const int shown = lineLimit > 0 ? std::min(total, lineLimit) : total;
    impl->lineCount = shown;
    impl->clipToShownLines = shown < total;

    double widest = 0;
    double bottom = 0;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    // Only the lines shown are measured, so a longer line past the limit does not widen the size.
    for (int line = 0; line < shown; ++line) {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        widest = std::max(widest, fromPango(logical.width));
        bottom = fromPango(logical.y + logical.height);
        double baseline = fromPango(pango_layout_iter_get_baseline(iter));
        if (line == 0)
            impl->firstBaseline = baseline;
        impl->lastBaseline = baseline;
        if (!pango_layout_iter_next_line(iter))
            break;
    }
    pango_layout_iter_free(iter);

    impl->naturalWidth = widest;
    impl->size = { limited ? std::min(widest, width) : widest, bottom };
    // Pango drops whole paragraphs past the limit without an ellipsis when the last line shown
    // fits; the text is cut all the same.
    impl->truncated = pango_layout_is_ellipsized(layout) || shown < naturalLines
        || (impl->singleClippedLine && widest > width + 1e-6);
    // These extents take in the whole layout, lines past the limit included; the clip from
    // placeAt() or placeIn() cuts those off.
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    impl->ink = { fromPango(ink.x), fromPango(ink.y), fromPango(ink.width), fromPango(ink.height) };
    // Empty text has returned earlier and is not counted.
    ++s_layoutsBuilt;
    return impl;
}

// Draws the layout with its top left corner at `origin`, cut to `clip` when there is one. The
// bounds handed to perform() are the ink, one point wider on each side, within that clip.
void drawImpl(Context& context, const TextLayout::Impl& impl, Point origin, std::optional<Rect> clip)
{
    if (!impl.layout)
        return;
    Rect bounds = impl.ink.offsetBy(origin.x, origin.y).insetBy(-1, -1);
    if (clip)
        bounds = bounds.intersection(*clip);
    context.impl().perform(
        [&](cairo_t* cr, double alpha) {
            cairo_save(cr);
            if (clip) {
                cairo_new_path(cr);
                cairo_rectangle(cr, clip->x(), clip->y(), clip->width(), clip->height());
                cairo_clip(cr);
            }
            // The text is drawn opaque into a group and then painted once at `alpha`, so glyphs
            // that overlap each other or their background do not show through one another.
            if (alpha < 1)
                cairo_push_group(cr);
            cairo_new_path(cr);
            // Pango draws from the current point, which is why the path is started anew after the
            // clip.
            cairo_move_to(cr, origin.x, origin.y);
            if (impl.fillPattern) {
                pango_cairo_layout_path(cr, impl.layout);
                // The picture takes the place of the runs' colours; build() has made sure that all
                // runs share it.
                setSource(cr, Color::patternImage(impl.fillPattern), 1);
                cairo_fill(cr);
            } else {
                pango_cairo_show_layout(cr, impl.layout);
            }
            if (alpha < 1) {
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, alpha);
            }
            cairo_restore(cr);
        },
        bounds);
}

} // namespace

// Has an Impl too, so the getters and draw() need no null test: the size is zero and nothing is
// drawn.
TextLayout::TextLayout()
    : m_impl(std::make_shared<Impl>())
{
}

TextLayout::TextLayout(std::string_view text, const TextAttributes& attributes, const ParagraphStyle& style,
    double widthLimit, double heightLimit)
{
    assertMainThread();
    // Text that needs repair goes to the other constructor, which repairs it and does its own
    // lookup. That one does not call back here, so this goes one level deep.
    if (!isValidUtf8(text)) {
        *this = TextLayout(AttributedString(std::string(text), attributes), style, widthLimit, heightLimit);
        return;
    }
    // A negative limit becomes 0, no limit. A negative zero becomes plain 0 as well, so both give
    // the same key bytes.
    widthLimit = std::max(0.0, widthLimit);
    heightLimit = std::max(0.0, heightLimit);
    auto& key = scratchKey();
    if (!text.empty())
        appendRunKey(key, text, attributes);
    appendLayoutKey(key, style, widthLimit, heightLimit);
    auto& cache = layoutCache();
    // A hit shares the Impl already built. The run with its copy of the text is made only below,
    // on a miss.
    if (auto* hit = cache.find(key)) {
        m_impl = *hit;
        return;
    }
    std::vector<AttributedString::Run> runs;
    if (!text.empty())
        runs.push_back({ std::string(text), attributes });
    m_impl = build(runs, style, widthLimit, heightLimit, sharedPangoContext());
    cache.insert(key, m_impl);
}

TextLayout::TextLayout(
    const AttributedString& string, const ParagraphStyle& style, double widthLimit, double heightLimit)
{
    assertMainThread();
    widthLimit = std::max(0.0, widthLimit);
    heightLimit = std::max(0.0, heightLimit);
    const auto& given = string.runs();
    bool valid = std::all_of(given.begin(), given.end(), [](auto& run) { return isValidUtf8(run.text); });
    std::vector<AttributedString::Run> repaired;
    // The runs are copied only when one needs repair. The key is then made from the repaired text,
    // so it matches what build() lays out.
    if (!valid) {
        repaired = given;
        for (auto& run : repaired)
            run.text = validUtf8(run.text);
    }
    const auto& runs = valid ? given : repaired;
    auto& key = scratchKey();
    for (const auto& run : runs)
        appendRunKey(key, run.text, run.attributes);
    appendLayoutKey(key, style, widthLimit, heightLimit);
    auto& cache = layoutCache();
    if (auto* hit = cache.find(key)) {
        m_impl = *hit;
        return;
    }
    m_impl = build(runs, style, widthLimit, heightLimit, sharedPangoContext());
    cache.insert(key, m_impl);
}

TextLayout::~TextLayout() = default;
// A copy shares the Impl; nothing is laid out again.
TextLayout::TextLayout(const TextLayout&) = default;
TextLayout& TextLayout::operator=(const TextLayout&) = default;

Size TextLayout::size() const
{
    return m_impl->size;
}
int TextLayout::lineCount() const
{
    return m_impl->lineCount;
}
bool TextLayout::isTruncated() const
{
    return m_impl->truncated;
}
double TextLayout::firstBaseline() const
{
    return m_impl->firstBaseline;
}
double TextLayout::lastBaseline() const
{
    return m_impl->lastBaseline;
}
double TextLayout::widthLimit() const
{
    return m_impl->widthLimit;
}

// Where drawing at a point starts and what it is cut to. Most layouts need neither a shift nor a
// clip, as Pango has aligned the lines within the width limit.
TextLayout::Placement TextLayout::placeAt(Point origin) const
{
    const Impl& impl = *m_impl;
    if (impl.singleClippedLine) {
        const double dx = std::max(0.0, (impl.widthLimit - impl.naturalWidth) * alignmentFactor(impl.alignment));
        return { { origin.x + dx, origin.y }, Rect { origin, Size { impl.widthLimit, impl.size.height } } };
    }
    if (impl.clipToShownLines) {
        // Cut below the last line shown; sideways, anything the glyphs reach.
        return { origin, Rect { origin.x + impl.ink.x() - 1, origin.y, impl.ink.width() + 2, impl.size.height } };
    }
    return { origin, std::nullopt };
}

// As placeAt(), for a rect. With a width limit the alignment is within that limit, counted from
// the rect's left edge, and the rect's own width plays no part in it.
TextLayout::Placement TextLayout::placeIn(const Rect& rect) const
{
    const Impl& impl = *m_impl;
    if (impl.widthLimit > 0) {
        if (impl.lineBreakMode != LineBreakMode::Clip)
            return placeAt(rect.origin);
        // Clip mode keeps the text inside the rect, as a label that cuts its text does.
        Rect clip = rect;
        const double dx = impl.singleClippedLine
            ? std::max(0.0, (impl.widthLimit - impl.naturalWidth) * alignmentFactor(impl.alignment))
            : 0;
        // Lines past the limit are still in the Pango layout, so a rect taller than the lines
        // shown must not uncover them.
        if (impl.clipToShownLines)
            clip.size.height = std::min(clip.size.height, impl.size.height);
        return { { rect.x() + dx, rect.y() }, clip };
    }
    // Without a width limit the lines have nothing to align within but the rect.
    const double dx = (rect.width() - impl.size.width) * alignmentFactor(impl.alignment);
    // The shift above may be negative: centred text 140 wide in a rect of 100 starts 20 to its
    // left and overhangs both sides. Only Clip mode cuts it to the rect.
    std::optional<Rect> clip;
    if (impl.lineBreakMode == LineBreakMode::Clip)
        clip = rect;
    return { { rect.x() + dx, rect.y() }, clip };
}

void TextLayout::draw(Context& context, Point origin) const
{
    const auto placement = placeAt(origin);
    drawImpl(context, *m_impl, placement.origin, placement.clip);
}

void TextLayout::draw(Context& context, const Rect& rect) const
{
    const auto placement = placeIn(rect);
    drawImpl(context, *m_impl, placement.origin, placement.clip);
}

// The text a viewer sees when the layout is drawn in `rect` and only `visible` is uncovered. It
// walks Pango's lines, runs and clusters and keeps the clusters that lie wholly inside both
// `visible` and the drawing's own clip.
std::string TextLayout::shownText(const Rect& rect, const Rect& visible) const
{
    const Impl& impl = *m_impl;
    if (!impl.layout)
        return {};
    const auto placement = placeIn(rect);
    const Rect seen = placement.clip ? visible.intersection(*placement.clip) : visible;
    if (seen.isEmpty())
        return {};
    // Half a point of slack: a glyph flush with an edge is seen whole.
    const Rect whole = seen.insetBy(-0.5, -0.5);
    const char* text = pango_layout_get_text(impl.layout);

    std::string shown;
    std::string line;
    const PangoLayoutLine* current = nullptr;
    // Joins the finished line to the result, with a space where the text so far does not end in
    // one: "one\ntwo" gives "one two". A line of which nothing was seen adds nothing, not even the
    // space.
    auto endLine = [&] {
        if (line.empty())
            return;
        if (!shown.empty() && !std::isspace(static_cast<unsigned char>(shown.back())))
            shown += ' ';
        shown += line;
        line.clear();
    };
    PangoLayoutIter* iter = pango_layout_get_iter(impl.layout);
    do {
        if (pango_layout_iter_get_line_readonly(iter) != current) {
            endLine();
            current = pango_layout_iter_get_line_readonly(iter);
        }
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
        // Pango ends each line with a null run. In this loop `continue` goes to the condition
        // below, which moves the iterator on.
        if (!run)
            continue;
        int top = 0;
        int bottom = 0;
        // The line's whole height is used, not the run's, so runs of different font sizes on one
        // line pass or fail the vertical test together.
        pango_layout_iter_get_line_yrange(iter, &top, &bottom);
        PangoRectangle logical;
        pango_layout_iter_get_run_extents(iter, nullptr, &logical);
        auto isSeen = [&](int x, int width) {
            const Rect cluster { placement.origin.x + fromPango(x), placement.origin.y + fromPango(top), fromPango(width),
                fromPango(bottom - top) };
            return whole.contains(cluster);
        };
        if (run->item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) {
            // The ellipsis stands for text that is not drawn.
            if (isSeen(logical.x, logical.width))
                line += "\u2026";
            continue;
        }
        const PangoGlyphString* glyphs = run->glyphs;
        PangoGlyphItemIter cluster;
        for (bool more = pango_glyph_item_iter_init_start(&cluster, run, text); more;
             more = pango_glyph_item_iter_next_cluster(&cluster)) {
            // Glyphs are in visual order; a right-to-left cluster counts down.
            const int low = std::min(cluster.start_glyph, cluster.end_glyph + 1);
            // `high` is one past the last glyph. Left to right, a cluster from 2 to 4 gives glyphs
            // 2 and 3; right to left, one from 4 down to 2 gives 3 and 4.
            const int high = std::max(cluster.start_glyph, cluster.end_glyph - 1) + 1;
            // The widths of the glyphs to the left of the cluster, which give its place from the
            // run's left edge.
            int before = 0;
            for (int g = 0; g < low; ++g)
                before += glyphs->glyphs[g].geometry.width;
            int width = 0;
            for (int g = low; g < high; ++g)
                width += glyphs->glyphs[g].geometry.width;
            // The source bytes are added, not the glyphs, so a ligature gives all its letters.
            // Clusters come in text order, so a right-to-left run still reads in its own order.
            if (isSeen(logical.x + before, width))
                line.append(text + cluster.start_index, static_cast<std::size_t>(cluster.end_index - cluster.start_index));
        }
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    // No further line follows to set this off for the last one.
    endLine();
    while (!shown.empty() && std::isspace(static_cast<unsigned char>(shown.back())))
        shown.pop_back();
    return shown;
}

// Goes through the constructor, so it is for the main thread and leaves its layout in the cache.
Size TextLayout::measure(std::string_view text, const Font& font, double widthLimit)
{
    return TextLayout(text, TextAttributes { .font = font }, ParagraphStyle {}, widthLimit).size();
}

// The width of the widest line, with no limits. It touches neither the cache nor the shared key
// and brings its own context, so it does not need the main thread; in return each call lays the
// text out again.
double measureTextWidth(std::string_view text, const Font& font)
{
    if (text.empty())
        return 0;
    const std::vector<AttributedString::Run> runs { { validUtf8(std::string(text)), TextAttributes { .font = font } } };
    const ThreadPangoContext pango;
    // The Impl is a temporary that ends with this statement, before `pango` does.
    return build(runs, ParagraphStyle {}, 0, 0, pango.get())->size.width;
}

void TextLayout::setCacheCapacity(std::size_t capacity)
{
    layoutCache().setCapacity(capacity);
}

// The count of layouts built starts again too, so it then tells what was laid out since the cache
// was emptied.
void TextLayout::clearCache()
{
    layoutCache().clear();
    s_layoutsBuilt = 0;
}

std::size_t TextLayout::cacheSizeForTesting()
{
    return layoutCache().size();
}

std::size_t TextLayout::layoutsBuiltForTesting()
{
    return s_layoutsBuilt;
}

} // namespace platform
