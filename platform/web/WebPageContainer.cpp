/*
 * Answers the layout engine's callbacks while a page is built, laid out, drawn and clicked. A
 * reference from the page is turned into an absolute URL by resolve and looked up in the maps of
 * fetched style sheets and pictures; what is not there goes into a set of missing URLs that the
 * caller takes, fetches and puts into the maps before trying again. beginBuild has to come before
 * the engine parses a page, because import_css counts sheets, bytes and rules from the totals it
 * sets. Drawing runs between beginDrawing and endDrawing, which give the clip calls their context.
 * Fonts are owned here and known to the engine by address, so this object has to outlive the
 * document that uses them.
 */
#include "platform/web/WebPageContainer.h"

#include "platform/foundation/Url.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/web/WebDefaultStyleSheet.h"

#include <litehtml/el_comment.h>

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace platform {

namespace {

// Pictures are tiled at most this many times per background: a 1-point picture repeated over a
// long page would otherwise cost millions of draws for nothing anyone can see.
constexpr int kWebContainerMaxTiles = 4096;

Rect webContainerRect(const litehtml::position& pos)
{
    return { double(pos.x), double(pos.y), double(pos.width), double(pos.height) };
}

// The engine's channels run from 0 to 255 and ours from 0 to 1, so an alpha of 51 becomes 0.2.
Color webContainerColor(const litehtml::web_color& color)
{
    return Color::rgb(color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
}

// One radius is kept for each corner, the horizontal one, and a negative value counts as a square
// corner.
CornerRadii webContainerRadii(const litehtml::border_radiuses& r)
{
    return { double(std::max(r.top_left_x, 0)), double(std::max(r.top_right_x, 0)),
        double(std::max(r.bottom_right_x, 0)), double(std::max(r.bottom_left_x, 0)) };
}

Path webContainerBox(const Rect& rect, const CornerRadii& radii)
{
    return radii.isZero() ? Path::rect(rect) : Path::roundedRect(rect, radii);
}

// The cuts lie halfway between the CSS hundreds, so an in-between weight takes the nearest face:
// 400 is Regular, 700 is Bold, 750 is still Bold and 751 is Heavy. Anything above 850 is Black.
FontWeight webContainerWeight(int weight)
{
    if (weight <= 150)
        return FontWeight::UltraLight;
    if (weight <= 250)
        return FontWeight::Thin;
    if (weight <= 350)
        return FontWeight::Light;
    if (weight <= 450)
        return FontWeight::Regular;
    if (weight <= 550)
        return FontWeight::Medium;
    if (weight <= 650)
        return FontWeight::Semibold;
    if (weight <= 750)
        return FontWeight::Bold;
    if (weight <= 850)
        return FontWeight::Heavy;
    return FontWeight::Black;
}

// Quotes are stripped along with white space, in any mix and at both ends, so a quoted family name
// or URL reads the same as a bare one. Text made of nothing else comes back empty.
std::string webContainerTrimmed(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\''; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// The first family of a CSS font-family list that is installed; generic families map to our
// faces, so pages look like the rest of the application.
std::string webContainerFamily(std::string_view list)
{
    // Pages are built on workers, several at a time, and a build may still be running while the
    // program exits: never destroyed, as a worker may read them after the statics are gone.
    static std::mutex& chosenMutex = *new std::mutex;
    static std::unordered_map<std::string, std::string>& chosen = *new std::unordered_map<std::string, std::string>;
    const std::string key(list);
    {
        // The lock covers only the lookup, not the search below. Two workers may therefore work
        // out the same list at once, which costs time but does no harm: both reach an answer of
        // their own, and emplace keeps the first one stored.
        std::lock_guard lock(chosenMutex);
        if (auto it = chosen.find(key); it != chosen.end())
            return it->second;
    }
    // This is the answer when the list is empty or none of its names can be used.
    std::string family = Font::systemFamily();
    std::size_t start = 0;
    // The bound includes list.size() because a trailing comma puts start exactly there. substr
    // then yields an empty name, which the checks below pass over, and the loop ends as no further
    // comma is found.
    while (start <= list.size()) {
        const auto comma = list.find(',', start);
        const auto name = webContainerTrimmed(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        // The generic names are compared in lower case and leave the system family chosen above in
        // place. Names are taken in order, so in "Missing, serif, Other" the search stops at serif
        // and never looks at Other.
        if (lower == "sans-serif" || lower == "system-ui" || lower == "-apple-system") {
            break;
        }
        if (lower == "serif") {
            family = "DejaVu Serif";
            break;
        }
        if (lower == "monospace") {
            family = "DejaVu Sans Mono";
            break;
        }
        // The installed-family check gets the name as the page wrote it, not the lowered copy.
        if (!name.empty() && name.size() < 128 && Font::isFamilyAvailable(name)) {
            family = name;
            break;
        }
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    std::lock_guard lock(chosenMutex);
    // The key is text from a page, so the table has to be bounded. It is emptied whole once it
    // holds more than 256 lists; callers are not affected, as they get copies of the family name.
    if (chosen.size() > 256)
        chosen.clear();
    chosen.emplace(key, family);
    return family;
}

// Tells an absolute reference from a relative one by the URL syntax: a letter, then letters,
// digits, "+", "-" or ".", up to the first colon. "mailto:x" has a scheme; "a/b:c" has none
// because of the slash before the colon, and neither have "1a:b" and ":x".
bool webContainerHasScheme(std::string_view reference)
{
    const auto colon = reference.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = reference[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return false;
    }
    return true;
}

} // namespace

WebPageContainer::WebPageContainer() = default;
WebPageContainer::~WebPageContainer() = default;

litehtml::context& WebPageContainer::engineContext()
{
    // Initialising a local static is thread-safe, so the first build to come here loads the style
    // sheet while others wait for it. The context is never deleted, so a worker still building
    // while the program exits keeps a valid one.
    static litehtml::context* context = [] {
        auto* made = new litehtml::context();
        made->load_master_stylesheet(webDefaultStyleSheet());
        return made;
    }();
    return *context;
}

std::string WebPageContainer::resolve(const std::string& reference, const std::string& base) const
{
    // Both the lookups and the lists of missing URLs use the result as their key, so every
    // reference has to pass through here to be found again. An empty reference names the base
    // itself.
    const std::string trimmed = webContainerTrimmed(reference);
    if (trimmed.empty())
        return base;
    // An absolute reference stays as written, so a page's own links ("native://accept_surge")
    // reach the delegate word for word.
    if (webContainerHasScheme(trimmed))
        return trimmed;
    if (!base.empty()) {
        if (auto baseUrl = Url::parse(base)) {
            if (auto resolved = baseUrl->resolve(trimmed))
                return resolved->absoluteString();
        }
    }
    // A relative reference without a base names nothing.
    return {};
}

std::vector<std::string> WebPageContainer::takeMissingStyleSheets()
{
    // The set gives each URL once and in sorted order, however often the page names it.
    std::vector<std::string> missing(m_missingStyleSheets.begin(), m_missingStyleSheets.end());
    m_missingStyleSheets.clear();
    return missing;
}

std::vector<std::string> WebPageContainer::takeMissingImages()
{
    std::vector<std::string> missing(m_missingImages.begin(), m_missingImages.end());
    m_missingImages.clear();
    return missing;
}

std::optional<std::string> WebPageContainer::takeClickedLink()
{
    auto link = std::move(m_clickedLink);
    // Moving from an optional leaves it holding a moved-from string, so without the reset the next
    // call would report a click that never happened.
    m_clickedLink.reset();
    return link;
}

// Only the address is kept, so the context must stay alive until endDrawing.
void WebPageContainer::beginDrawing(Context& context)
{
    m_drawing = &context;
    m_clipDepth = 0;
}

void WebPageContainer::endDrawing()
{
    // Each open clip stands for one save made by set_clip, so one restore for each brings the
    // context back to the state it had at beginDrawing.
    if (m_drawing) {
        // A clip the engine left open must not leak into the rest of the frame.
        for (; m_clipDepth > 0; --m_clipDepth)
            m_drawing->restore();
    }
    m_drawing = nullptr;
}

litehtml::uint_ptr WebPageContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
    litehtml::font_style italic, unsigned int decoration, litehtml::font_metrics* fm)
{
    // Each entry has its own allocation because its address is the handle the engine keeps;
    // entries stored directly in the vector would move when it grows.
    auto entry = std::make_unique<FontEntry>();
    const double points = std::clamp(size, 1, 512);
    entry->font = Font(webContainerFamily(faceName ? faceName : ""), points, webContainerWeight(weight),
        italic == litehtml::fontStyleItalic);
    entry->underline = decoration & litehtml::font_decoration_underline;
    entry->strikethrough = decoration & litehtml::font_decoration_linethrough;
    entry->overline = decoration & litehtml::font_decoration_overline;
    const auto measures = measureFont(entry->font);
    // Descender is negative below the baseline, so it is negated before rounding up: an ascender
    // of 14.2 and a descender of -3.6 give 15 and 4. The rounded values are kept because draw_text
    // has to find the same baseline the engine laid out with.
    entry->ascent = std::ceil(measures.ascender);
    entry->descent = std::ceil(-measures.descender);
    if (fm) {
        fm->ascent = int(entry->ascent);
        fm->descent = int(entry->descent);
        fm->height = int(std::ceil(measures.lineHeight()));
        fm->x_height = int(std::round(measures.xHeight));
        // Spaces need drawing only when a line runs under, through or over the text; skipped, they
        // would leave gaps in it between words.
        fm->draw_spaces = entry->underline || entry->strikethrough || entry->overline;
    }
    m_fonts.push_back(std::move(entry));
    return reinterpret_cast<litehtml::uint_ptr>(m_fonts.back().get());
}

void WebPageContainer::delete_font(litehtml::uint_ptr font)
{
    // This frees the entry and its cached widths, so the handle must not be used afterwards. A
    // handle that is not in the list changes nothing.
    std::erase_if(m_fonts, [font](const auto& entry) { return reinterpret_cast<litehtml::uint_ptr>(entry.get()) == font; });
}

int WebPageContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font)
{
    if (!text || !font)
        return 0;
    auto& entry = *reinterpret_cast<FontEntry*>(font);
    // The engine measures every word, and most words of a page come again.
    auto [known, added] = entry.widths.try_emplace(text, 0);
    // A new word is first stored with 0 and then measured; a known one skips the measuring. Widths
    // are rounded up, so a word of 31.2 points gets 32 and is never given less room than it takes.
    if (added)
        known->second = int(std::ceil(measureTextWidth(text, entry.font)));
    return known->second;
}

void WebPageContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
    litehtml::web_color color, const litehtml::position& pos)
{
    if (!hdc || !text || !font || !*text)
        return;
    // The handle is the address of a Context, so whoever asks the document to draw must pass
    // exactly that.
    auto& context = *reinterpret_cast<Context*>(hdc);
    const auto& entry = *reinterpret_cast<const FontEntry*>(font);
    TextAttributes attributes { .font = entry.font, .color = webContainerColor(color) };
    attributes.underline = entry.underline;
    attributes.strikethrough = entry.strikethrough;
    const TextLayout layout(text, attributes);
    // The engine gives the box of the line and the layout wants its top left corner, so the
    // baseline links the two. With a box ending at 120 and a descent of 4 the baseline is 116, and
    // the layout is raised by its own first baseline to meet it.
    const double baseline = pos.bottom() - entry.descent;
    layout.draw(context, Point { double(pos.x), baseline - layout.firstBaseline() });
    // The attributes carry underline and strikethrough but no overline is set on them, so it is
    // drawn by hand, one point thick at the top of the ascent and as wide as the text.
    if (entry.overline) {
        const double top = baseline - entry.ascent;
        context.fillRect({ double(pos.x), top, layout.size().width, 1 }, attributes.color);
    }
}

int WebPageContainer::pt_to_px(int pt) const
{
    // There are 72 points and 96 CSS pixels to the inch, so 12pt becomes 16.
    return int(std::lround(pt * 96.0 / 72.0));
}

int WebPageContainer::get_default_font_size() const
{
    return 16;
}

const litehtml::tchar_t* WebPageContainer::get_default_font_name() const
{
    // The engine receives a bare pointer, so systemFamily() has to return a reference to a string
    // that lives on; a temporary would be gone before the name is read.
    return Font::systemFamily().c_str();
}

void WebPageContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker)
{
    if (!hdc)
        return;
    auto& context = *reinterpret_cast<Context*>(hdc);
    const Rect box = webContainerRect(marker.pos);
    // A picture comes before the marker type, even when the type is none. One that is not fetched,
    // or that failed, falls through to the type.
    if (!marker.image.empty()) {
        if (auto image = imageFor(marker.image.c_str(), marker.baseurl)) {
            context.drawImage(*image, box);
            return;
        }
    }
    const Color color = webContainerColor(marker.color);
    switch (marker.marker_type) {
    case litehtml::list_style_type_none:
        return;
    case litehtml::list_style_type_circle:
        // Half of a stroke's width lies outside its path, so the circle is drawn in a little to
        // keep within the box.
        context.stroke(Path::ellipse(box.insetBy(0.5, 0.5)), color);
        return;
    case litehtml::list_style_type_square:
        context.fillRect(box, color);
        return;
    case litehtml::list_style_type_disc:
        context.fill(Path::ellipse(box), color);
        return;
    default:
        break;
    }
    // Numbered kinds: the number and a dot, ending just before the item.
    if (!marker.font) {
        context.fill(Path::ellipse(box), color);
        return;
    }
    const auto& entry = *reinterpret_cast<const FontEntry*>(marker.font);
    const TextLayout layout(std::to_string(marker.index) + ".", TextAttributes { .font = entry.font, .color = color });
    const Size size = layout.size();
    // The text is aligned by its right edge, so the dots of "9." and "10." stand in one column and
    // longer numbers grow to the left, out of the box if need be.
    layout.draw(context, Point { box.maxX() - size.width, box.midY() - size.height / 2 });
}

void WebPageContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool)
{
    if (!src)
        return;
    const auto url = resolve(src, baseurl && *baseurl ? baseurl : m_baseURL);
    // A failed picture is in the map with a null pointer and counts as present here, which keeps
    // it from being asked for in every round.
    if (url.empty() || m_images.contains(url))
        return;
    m_missingImages.insert(url);
}

std::shared_ptr<Image> WebPageContainer::imageFor(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl) const
{
    if (!src)
        return nullptr;
    // The base is chosen just as in load_image; if the two differed, a picture would be fetched
    // under one URL and looked for under another. The result is null both for a picture not
    // fetched and for one that failed.
    const auto url = resolve(src, baseurl && *baseurl ? baseurl : m_baseURL);
    auto it = m_images.find(url);
    return it == m_images.end() ? nullptr : it->second;
}

void WebPageContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz)
{
    // A picture that is not there measures 0 by 0, so its real size enters the layout only when
    // the page is laid out after it has arrived.
    sz.width = 0;
    sz.height = 0;
    if (auto image = imageFor(src, baseurl)) {
        sz.width = int(std::ceil(image->size().width));
        sz.height = int(std::ceil(image->size().height));
    }
}

void WebPageContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg)
{
    if (!hdc)
        return;
    auto& context = *reinterpret_cast<Context*>(hdc);
    const Rect clip = webContainerRect(bg.clip_box);
    if (clip.isEmpty())
        return;
    const CornerRadii radii = webContainerRadii(bg.border_radius);
    if (bg.color.alpha > 0) {
        if (radii.isZero())
            context.fillRect(clip, webContainerColor(bg.color));
        else
            context.fill(Path::roundedRect(clip, radii), webContainerColor(bg.color));
    }
    if (bg.image.empty())
        return;
    auto image = imageFor(bg.image.c_str(), bg.baseurl.c_str());
    if (!image)
        return;
    // A size the engine leaves at zero means the picture's own size. Tiles under one point are
    // refused below, which also keeps zero out of the divisions.
    const double width = bg.image_size.width > 0 ? bg.image_size.width : image->size().width;
    const double height = bg.image_size.height > 0 ? bg.image_size.height : image->size().height;
    if (width < 1 || height < 1)
        return;
    const Point origin { double(bg.origin_box.x + bg.position_x), double(bg.origin_box.y + bg.position_y) };
    double startX = origin.x;
    double startY = origin.y;
    int columns = 1;
    int rows = 1;
    const bool repeatX = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
    const bool repeatY = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
    if (repeatX) {
        // Steps back, or forward, by whole tiles to the last tile edge at or before the clip's
        // left side, which keeps the pattern in line with the origin. With an origin of 10, tiles
        // of 4 and a clip from 0 to 20, startX is 10 - 3 * 4 = -2, and ceil(22 / 4) = 6 columns
        // reach 22.
        startX = origin.x - std::ceil((origin.x - clip.minX()) / width) * width;
        columns = int(std::ceil((clip.maxX() - startX) / width));
    }
    if (repeatY) {
        startY = origin.y - std::ceil((origin.y - clip.minY()) / height) * height;
        rows = int(std::ceil((clip.maxY() - startY) / height));
    }
    // The product is taken in double because two large ints could overflow. Past the limit no tile
    // is drawn at all, and only the background colour painted above remains: 64 by 64 tiles still
    // pass, 64 by 65 do not.
    if (columns <= 0 || rows <= 0 || double(columns) * rows > kWebContainerMaxTiles)
        return;
    context.save();
    // Tiles begin before the clip box and run past its end, so they are cut to it, with its
    // rounded corners.
    context.clip(webContainerBox(clip, radii));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            context.drawImage(*image, { startX + column * width, startY + row * height, width, height });
    }
    context.restore();
}

void WebPageContainer::draw_borders(
    litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos, bool)
{
    if (!hdc)
        return;
    auto& context = *reinterpret_cast<Context*>(hdc);
    const Rect box = webContainerRect(draw_pos);
    const auto visible = [](const litehtml::border& side) {
        return side.width > 0 && side.color.alpha > 0 && side.style != litehtml::border_style_none
            && side.style != litehtml::border_style_hidden;
    };
    const auto same = [](const litehtml::border& a, const litehtml::border& b) {
        return a.width == b.width && a.style == b.style && a.color.red == b.color.red && a.color.green == b.color.green
            && a.color.blue == b.color.blue && a.color.alpha == b.color.alpha;
    };
    const auto& top = borders.top;
    if (visible(top) && same(top, borders.left) && same(top, borders.right) && same(top, borders.bottom)) {
        // One stroke along the middle of the border, so rounded corners stay round.
        const double half = top.width / 2.0;
        // A stroke spreads evenly to both sides of its path. For a box of 100 by 50 and a border
        // of 4 the path is inset by 2 to 96 by 46, and the stroke fills exactly the outer 4
        // points.
        const Rect middle = box.insetBy(half, half);
        // The border is at least as thick as the box in one direction, so there is no middle left
        // to stroke and the border covers the whole box.
        if (middle.width() <= 0 || middle.height() <= 0) {
            context.fillRect(box, webContainerColor(top.color));
            return;
        }
        CornerRadii radii = webContainerRadii(borders.radius);
        // The path runs half a border inside the edge, so its corners are tighter by that much: an
        // outer radius of 10 with a border of 4 is stroked at 8. The floor of 0 keeps a small
        // radius from turning negative.
        radii = { std::max(radii.topLeft - half, 0.0), std::max(radii.topRight - half, 0.0),
            std::max(radii.bottomRight - half, 0.0), std::max(radii.bottomLeft - half, 0.0) };
        StrokeStyle style { .width = double(top.width) };
        if (top.style == litehtml::border_style_dashed)
            style.dash = { 3.0 * top.width, 2.0 * top.width };
        else if (top.style == litehtml::border_style_dotted)
            style.dash = { double(top.width), double(top.width) };
        context.stroke(webContainerBox(middle, radii), webContainerColor(top.color), style);
        return;
    }
    // Sides that differ are filled as separate bars. Each bar spans the full length of its side,
    // so they overlap at the corners, where the left and right ones, drawn last, win.
    if (visible(top))
        context.fillRect({ box.minX(), box.minY(), box.width(), double(top.width) }, webContainerColor(top.color));
    if (visible(borders.bottom))
        context.fillRect({ box.minX(), box.maxY() - borders.bottom.width, box.width(), double(borders.bottom.width) },
            webContainerColor(borders.bottom.color));
    if (visible(borders.left))
        context.fillRect({ box.minX(), box.minY(), double(borders.left.width), box.height() },
            webContainerColor(borders.left.color));
    if (visible(borders.right))
        context.fillRect({ box.maxX() - borders.right.width, box.minY(), double(borders.right.width), box.height() },
            webContainerColor(borders.right.color));
}

void WebPageContainer::set_caption(const litehtml::tchar_t* caption)
{
    m_title = caption ? caption : "";
}

void WebPageContainer::set_base_url(const litehtml::tchar_t* base_url)
{
    if (!base_url || !*base_url)
        return;
    // The new base is resolved against the current one, so a relative base works too. One that
    // resolves to nothing leaves the old base standing.
    auto resolved = resolve(base_url);
    if (!resolved.empty())
        m_baseURL = std::move(resolved);
}

void WebPageContainer::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) { }

void WebPageContainer::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&)
{
    if (!url)
        return;
    auto resolved = resolve(url);
    // The click is only noted, for takeClickedLink to pick up; a second click before that replaces
    // the first.
    m_clickedLink = resolved.empty() ? std::string(url) : std::move(resolved);
}

void WebPageContainer::set_cursor(const litehtml::tchar_t*) { }

void WebPageContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt)
{
    // GLib's case functions need valid UTF-8, so malformed text is left as it is.
    if (text.empty() || !g_utf8_validate(text.data(), gssize(text.size()), nullptr))
        return;
    gchar* changed = nullptr;
    switch (tt) {
    case litehtml::text_transform_uppercase:
        // The case is changed by Unicode rules, so the result may differ in length from the input.
        // It is a new string from GLib, which has to be released with g_free.
        changed = g_utf8_strup(text.data(), gssize(text.size()));
        break;
    case litehtml::text_transform_lowercase:
        changed = g_utf8_strdown(text.data(), gssize(text.size()));
        break;
    case litehtml::text_transform_capitalize: {
        const gunichar first = g_utf8_get_char(text.data());
        gchar buffer[8] = {};
        const gint length = g_unichar_to_utf8(g_unichar_totitle(first), buffer);
        const char* rest = g_utf8_next_char(text.data());
        // Only the first character changes. The buffer is not relied on to end in a zero, hence
        // the explicit length. The new string is complete before it is assigned, which matters
        // because rest points into text itself.
        text = std::string(buffer, std::size_t(length)) + rest;
        return;
    }
    default:
        return;
    }
    if (changed) {
        text = changed;
        g_free(changed);
    }
}

void WebPageContainer::beginBuild(const WebPageShape& shape)
{
    m_shape = shape;
    // Sheets imported by an earlier build would otherwise be taken for repeats and give this one
    // no text.
    m_imported.clear();
    // The totals start from the style measured in the page itself, so the limits hold for that and
    // the imported sheets together.
    m_styleBytes = shape.styleBytes;
    m_styleRules = shape.styleRules;
    m_overLimit.reset();
}

void WebPageContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl)
{
    const auto absolute = resolve(url, baseurl.empty() ? m_baseURL : baseurl);
    // Every early return below has to hand the engine an empty sheet, so the text is cleared
    // first. Once a limit is passed, all later imports come back empty too.
    text.clear();
    if (absolute.empty() || m_overLimit)
        return;
    // Once per page: the engine parses an imported sheet's own imports as it goes, so a sheet
    // met again (one that imports itself, or two that import each other) would never end.
    if (!m_imported.insert(absolute).second)
        return;
    if (m_imported.size() > std::size_t(WebPageLimits::kMaxStyleSheets)) {
        m_overLimit = "names more than " + std::to_string(WebPageLimits::kMaxStyleSheets) + " style sheets";
        return;
    }
    // A sheet not fetched yet has already been counted towards the number of sheets. One that
    // failed is present with an empty text, so it is not reported as missing again.
    auto it = m_styleSheets.find(absolute);
    if (it == m_styleSheets.end()) {
        m_missingStyleSheets.insert(absolute);
        return;
    }
    m_styleBytes += it->second.size();
    m_styleRules += countStyleRules(it->second);
    if (m_styleBytes > WebPageLimits::kMaxStyleBytes) {
        m_overLimit = "has more than " + std::to_string(WebPageLimits::kMaxStyleBytes) + " bytes of style";
        return;
    }
    // Matching may try each rule on each element, so the product bounds the work: 2000 elements
    // and 500 rules make 1000000 pairs. The check comes before the text is handed over, so the
    // sheet that passes the limit is never parsed.
    if (m_shape.elements * m_styleRules > WebPageLimits::kMaxStyleWork) {
        m_overLimit = "has " + std::to_string(m_styleRules) + " style rules for " + std::to_string(m_shape.elements)
            + " elements, " + std::to_string(WebPageLimits::kMaxStyleWork) + " pairs at most";
        return;
    }
    text = it->second;
    baseurl = absolute; // The sheet's own imports resolve against it.
}

void WebPageContainer::set_clip(
    const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x, bool valid_y)
{
    // The engine passes no drawing handle for clips, so they go to the context from beginDrawing.
    // It has to be the one the draw calls receive, or the clips would not affect what is drawn.
    if (!m_drawing)
        return;
    Rect rect = webContainerRect(pos);
    // An axis that does not clip reaches far past any page.
    constexpr double kFar = 1e7;
    if (!valid_x) {
        rect.origin.x = -kFar;
        rect.size.width = 2 * kFar;
    }
    if (!valid_y) {
        rect.origin.y = -kFar;
        rect.size.height = 2 * kFar;
    }
    m_drawing->save();
    ++m_clipDepth;
    const CornerRadii radii = webContainerRadii(bdr_radius);
    // With one axis left open the corners of the rectangle lie far away, so rounding them would
    // mean nothing.
    if (radii.isZero() || !valid_x || !valid_y)
        m_drawing->clip(rect);
    else
        m_drawing->clip(Path::roundedRect(rect, radii));
}

void WebPageContainer::del_clip()
{
    // Without an open clip of ours, a restore would undo a state saved by the caller.
    if (!m_drawing || m_clipDepth == 0)
        return;
    m_drawing->restore();
    --m_clipDepth;
}

void WebPageContainer::get_client_rect(litehtml::position& client) const
{
    // Fractions are cut off, so a viewport 375.5 wide is laid out as 375. get_media_features cuts
    // the same way, which keeps media queries in step with the layout.
    client = litehtml::position(0, 0, int(m_viewport.width), int(m_viewport.height));
}

std::shared_ptr<litehtml::element> WebPageContainer::create_element(
    const litehtml::tchar_t* tag_name, const litehtml::string_map&, const std::shared_ptr<litehtml::document>& doc)
{
    // No scripts run: a script element becomes an inert comment, its text kept nowhere.
    if (tag_name && litehtml::t_strcasecmp(tag_name, "script") == 0)
        return std::make_shared<litehtml::el_comment>(doc);
    // Null leaves the engine to make its own element for the tag.
    return nullptr;
}

void WebPageContainer::get_media_features(litehtml::media_features& media) const
{
    media.type = litehtml::media_type_screen;
    media.width = int(m_viewport.width);
    media.height = int(m_viewport.height);
    media.device_width = int(m_screen.width);
    media.device_height = int(m_screen.height);
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    // The same 96 to the inch as in pt_to_px; the two have to agree for lengths and resolution
    // queries to match.
    media.resolution = 96;
}

void WebPageContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const
{
    language = "en";
    culture.clear();
}

} // namespace platform
