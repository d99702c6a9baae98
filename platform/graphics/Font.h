#pragma once

// A font: family, size in points, weight and slant. A plain value; its metrics come from Pango
// and are computed once per distinct font. Metrics and everything that shapes text run on the
// main thread only (Pango's font map is not thread-safe); copying and comparing work anywhere.
//
//   auto title = platform::Font::system(17, platform::FontWeight::Semibold);
//   double line = title.lineHeight();
//   auto brand = platform::Font::named("HelveticaNeue-Light", 14);  // substituted when missing

#include <ostream>
#include <string>
#include <string_view>

namespace platform {

enum class FontWeight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };

class Font {
public:
    // The system font at 17 points.
    Font();
    // `family` is kept as given; where it is not installed, text is measured and drawn in the
    // system family, so that it looks the same on every machine.
    Font(std::string family, double size, FontWeight = FontWeight::Regular, bool italic = false);

    static Font system(double size, FontWeight = FontWeight::Regular);
    static Font boldSystem(double size) { return system(size, FontWeight::Bold); }
    static Font italicSystem(double size) { return Font(systemFamily(), size, FontWeight::Regular, true); }
    // A face by its "Family-Style" name ("HelveticaNeue-Medium", "Avenir-BookOblique"): the style
    // gives the weight and slant; the family is substituted as above.
    static Font named(std::string_view faceName, double size);
    // "DejaVu Sans": packaged everywhere, so measurements and snapshots agree across machines.
    static const std::string& systemFamily();
    // Whether fontconfig knows the family. Main thread only.
    static bool isFamilyAvailable(std::string_view family);

    const std::string& family() const { return m_family; }
    double size() const { return m_size; }
    FontWeight weight() const { return m_weight; }
    bool italic() const { return m_italic; }
    Font withSize(double size) const;
    Font withWeight(FontWeight) const;
    Font withItalic(bool) const;

    // Metrics in points. The descender is negative (below the baseline), so
    // lineHeight() == ascender() - descender() + leading().
    double ascender() const;
    double descender() const;
    double leading() const;
    double lineHeight() const;
    double capHeight() const;
    double xHeight() const;

    // Pango's description text ("DejaVu Sans Semi-Bold 17px"); also a stable cache key.
    std::string description() const;

    bool operator==(const Font&) const = default;

private:
    struct Metrics;
    const Metrics& metrics() const;

    std::string m_family;
    double m_size { 17 };
    FontWeight m_weight { FontWeight::Regular };
    bool m_italic { false };
};

std::ostream& operator<<(std::ostream&, const Font&);

} // namespace platform
