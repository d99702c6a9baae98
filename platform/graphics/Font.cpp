/*
 * Turns face names into font values and measures fonts with Pango. Both ways of measuring share
 * one helper that takes a Pango context and returns plain numbers: metrics() calls it with the
 * shared context on the main thread and keeps the result, while measureFont() calls it through a
 * ThreadPangoContext and keeps nothing. The metric accessors read the kept result, so the first
 * one called for a font pays for the measuring. Constructing or naming a font does not look at
 * what is installed.
 */
#include "platform/graphics/Font.h"

#include "platform/foundation/Clock.h"
#include "platform/graphics/CairoSupport.h"
#include "platform/graphics/TextMeasure.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace platform {

// Defined here so that the header can do with a declaration; a Font holds no Metrics itself, and
// copying one copies no measurements.
struct Font::Metrics : FontMeasures { };

namespace {

// Never destroyed: text is measured on worker threads that may still run while the program's
// statics are torn down at exit. Read through a font map of its own, not a thread's context: a
// worker measuring text holds the workers' context and asks for this list, and the first asker
// builds it, so building it under that context's lock could wait for a worker that waits for it.
const std::set<std::string>& installedFamilies()
{
    static const std::set<std::string>* const families = [] {
        auto* names = new std::set<std::string>;
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoFontFamily** list = nullptr;
        int count = 0;
        // The array is the caller's to free, but the families in it belong to the font map, so
        // their names are copied into the set before the map is released.
        pango_font_map_list_families(map, &list, &count);
        for (int i = 0; i < count; ++i)
            names->insert(pango_font_family_get_name(list[i]));
        g_free(list);
        g_object_unref(map);
        return names;
    }();
    return *families;
}

std::string lowercase(std::string_view s)
{
    std::string out(s);
    // Taking each byte as unsigned char matters: std::tolower is undefined for the negative values
    // a plain char can hold.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Changes `s` only when it returns true, so a failed attempt can be followed by one with another
// suffix. The size test comes first because the subtraction after it would wrap around for a
// shorter string.
bool consumeSuffix(std::string& s, std::string_view suffix)
{
    if (s.size() < suffix.size() || s.compare(s.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    s.erase(s.size() - suffix.size());
    return true;
}

// The ink height of `text` drawn in `font`, for the cap and x heights Pango does not report.
double inkHeight(PangoContext* pango, PangoFontDescription* description, const char* text)
{
    PangoLayout* layout = pango_layout_new(pango);
    pango_layout_set_font_description(layout, description);
    pango_layout_set_text(layout, text, -1);
    PangoRectangle ink;
    // Only the ink rectangle, which bounds the marks themselves, is asked for; the logical one
    // would span the line height whatever the letter.
    pango_layout_get_extents(layout, &ink, nullptr);
    g_object_unref(layout);
    return static_cast<double>(ink.height) / PANGO_SCALE;
}

FontMeasures measureFontWith(PangoContext* pango, const Font& font)
{
    auto description = fontDescription(font);
    PangoFontMetrics* pm = pango_context_get_metrics(pango, description.get(), nullptr);
    FontMeasures m;
    m.ascender = static_cast<double>(pango_font_metrics_get_ascent(pm)) / PANGO_SCALE;
    // Pango reports the descent as a positive distance, so the sign is flipped here to keep the
    // descender below zero.
    m.descender = -static_cast<double>(pango_font_metrics_get_descent(pm)) / PANGO_SCALE;
    double height = static_cast<double>(pango_font_metrics_get_height(pm)) / PANGO_SCALE;
    // Leading is what the line height has beyond ascent and descent: with 16 up, 4 down and a
    // height of 23 it is 3. A reported height smaller than the two together gives 0 instead of a
    // negative leading.
    m.leading = std::max(0.0, height - (m.ascender - m.descender));
    pango_font_metrics_unref(pm);
    m.capHeight = inkHeight(pango, description.get(), "H");
    m.xHeight = inkHeight(pango, description.get(), "x");
    return m;
}

} // namespace

Font::Font()
    : Font(systemFamily(), 17)
{
}

Font::Font(std::string family, double size, FontWeight weight, bool italic)
    : m_family(std::move(family))
    , m_size(size)
    , m_weight(weight)
    , m_italic(italic)
{
}

Font Font::system(double size, FontWeight weight)
{
    return Font(systemFamily(), size, weight);
}

Font Font::named(std::string_view faceName, double size)
{
    std::string family(faceName);
    std::string style;
    // The last dash splits the name, so "Noto-Sans-Bold" gives the family "Noto-Sans". Without a
    // dash the style stays empty, which the weight table maps to Regular.
    if (auto dash = faceName.rfind('-'); dash != std::string_view::npos) {
        family = std::string(faceName.substr(0, dash));
        style = lowercase(faceName.substr(dash + 1));
    }
    // The slant has to come off before the lookup, since the table holds bare weight words:
    // "bookoblique" becomes "book", and a plain "italic" becomes the empty, Regular entry.
    bool italic = consumeSuffix(style, "italic") || consumeSuffix(style, "oblique");
    // Width is not part of a Font, so the word is dropped and only the weight after it counts:
    // "condensedbold" is looked up as "bold".
    if (style.starts_with("condensed"))
        style.erase(0, 9);
    static const std::map<std::string, FontWeight, std::less<>> kWeights = {
        { "", FontWeight::Regular },
        { "regular", FontWeight::Regular },
        { "roman", FontWeight::Regular },
        { "book", FontWeight::Regular },
        { "normal", FontWeight::Regular },
        { "ultralight", FontWeight::UltraLight },
        { "extralight", FontWeight::UltraLight },
        { "thin", FontWeight::Thin },
        { "light", FontWeight::Light },
        { "medium", FontWeight::Medium },
        { "semibold", FontWeight::Semibold },
        { "demibold", FontWeight::Semibold },
        { "demi", FontWeight::Semibold },
        { "bold", FontWeight::Bold },
        { "heavy", FontWeight::Heavy },
        { "extrabold", FontWeight::Heavy },
        { "black", FontWeight::Black },
    };
    auto weight = kWeights.find(style);
    // An unknown style word is taken as part of a family name that has a dash in it.
    if (weight == kWeights.end())
        return Font(std::string(faceName), size);
    return Font(family, size, weight->second, italic);
}

const std::string& Font::systemFamily()
{
    static const std::string family = "DejaVu Sans";
    return family;
}

bool Font::isFamilyAvailable(std::string_view family)
{
    const auto& families = installedFamilies();
    // The match is exact, case included, and no substitution is applied.
    return families.find(std::string(family)) != families.end();
}

Font Font::withSize(double size) const
{
    Font f = *this;
    f.m_size = size;
    return f;
}

Font Font::withWeight(FontWeight weight) const
{
    Font f = *this;
    f.m_weight = weight;
    return f;
}

Font Font::withItalic(bool italic) const
{
    Font f = *this;
    f.m_italic = italic;
    return f;
}

const Font::Metrics& Font::metrics() const
{
    assertMainThread();
    using Key = std::tuple<std::string, double, FontWeight, bool>;
    // Every field that takes part in equality is in the key. Entries are never removed, and
    // std::map does not move its nodes on insertion, so the references handed out stay valid as
    // the cache grows.
    static std::map<Key, Metrics> cache;
    Key key { m_family, m_size, m_weight, m_italic };
    if (auto it = cache.find(key); it != cache.end())
        return it->second;

    Metrics m { measureFontWith(sharedPangoContext(), *this) };
    return cache.emplace(key, m).first->second;
}

FontMeasures measureFont(const Font& font)
{
    // The cache in metrics() is for the main thread alone, so this measures afresh at each call.
    // The context stays alive until the result, which holds no Pango objects, has been computed.
    const ThreadPangoContext pango;
    return measureFontWith(pango.get(), font);
}

double Font::ascender() const
{
    return metrics().ascender;
}
double Font::descender() const
{
    return metrics().descender;
}
double Font::leading() const
{
    return metrics().leading;
}
double Font::lineHeight() const
{
    return metrics().ascender - metrics().descender + metrics().leading;
}
double Font::capHeight() const
{
    return metrics().capHeight;
}
double Font::xHeight() const
{
    return metrics().xHeight;
}

std::string Font::description() const
{
    auto d = fontDescription(*this);
    char* text = pango_font_description_to_string(d.get());
    // Pango allocates the text for the caller, so it is copied before being freed.
    std::string result(text);
    g_free(text);
    return result;
}

std::ostream& operator<<(std::ostream& os, const Font& f)
{
    return os << f.description();
}

} // namespace platform
