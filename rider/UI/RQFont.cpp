#include "rider/UI/RQFont.h"

#include "platform/foundation/SharedInstances.h"
#include "rider/Models/RQLocalization.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace rider {

namespace {

// The packaged fonts that draw the brand faces: Inter for the main family, Open Sans for the
// second; where they are missing, the platform draws in its system family. The main family is
// also the kit's system face.
constexpr const char* kMainFamily = "Inter";
constexpr const char* kSecondFamily = "Open Sans";

struct BrandFace {
    std::string_view name;
    const char* family;
    platform::FontWeight weight;
    bool italic;
    // The system face that replaces it for the fallback languages; empty: none.
    std::string_view fallback;
};

constexpr std::array kBrandFaces {
    BrandFace { kRQFontBook, kMainFamily, platform::FontWeight::Light, false, "HelveticaNeue-Light" },
    BrandFace { kRQFontNews, kMainFamily, platform::FontWeight::Regular, false, "HelveticaNeue" },
    BrandFace { kRQFontNarrowBook, kMainFamily, platform::FontWeight::Light, false, "" },
    BrandFace { kRQFontNarrowBookItalic, kMainFamily, platform::FontWeight::Light, true, "" },
    BrandFace { kRQFontNarrowNews, kMainFamily, platform::FontWeight::Regular, false, "HelveticaNeue-Medium" },
    BrandFace { kRQFontNarrowMedium, kMainFamily, platform::FontWeight::Medium, false, "HelveticaNeue-Bold" },
    BrandFace { kRQFontCondensedNews, kMainFamily, platform::FontWeight::Regular, false, "HelveticaNeue-CondensedBold" },
    BrandFace { kRQFontCondensedMedium, kMainFamily, platform::FontWeight::Medium, false, "" },
    BrandFace { kRQFontUltra, kMainFamily, platform::FontWeight::Black, false, "HelveticaNeue-Bold" },
    BrandFace { kRQFontUltraItalic, kMainFamily, platform::FontWeight::Black, true, "HelveticaNeue-Bold" },
    BrandFace { kRQFontSecondMedium, kSecondFamily, platform::FontWeight::Semibold, false, "" },
    BrandFace { kRQFontSecondWideBook, kSecondFamily, platform::FontWeight::Regular, false, "HelveticaNeue" },
};

const BrandFace* brandFace(std::string_view name)
{
    auto found = std::ranges::find(kBrandFaces, name, &BrandFace::name);
    return found == kBrandFaces.end() ? nullptr : &*found;
}

// Class-wide state, kept with the shared instances so that every test starts without it.
struct FontState {
    std::optional<double> scaleFactor;
    std::optional<bool> fallback; // Decided at the first lookup of the run.
};

FontState& state() { return *platform::SharedInstances::get<FontState>(); }

bool usesFallbackFaces()
{
    auto& fontState = state();
    if (!fontState.fallback) {
        std::string language = RQPreferredLanguageCode().substr(0, 2);
        std::ranges::transform(language, language.begin(), [](unsigned char c) { return std::tolower(c); });
        fontState.fallback = language == "cs" || language == "pl" || language == "vi";
    }
    return *fontState.fallback;
}

// The phone's system family under its names in the table.
bool isSystemFamily(std::string_view family)
{
    return family == "HelveticaNeue" || family == "Helvetica Neue";
}

} // namespace

void RQFont::setScaleFactor(double factor) { state().scaleFactor = factor; }

std::optional<double> RQFont::scaleFactor() { return state().scaleFactor; }

platform::Font RQFont::directFontWithName(std::string_view faceName, double size)
{
    if (const BrandFace* face = brandFace(faceName))
        return platform::Font(face->family, size, face->weight, face->italic);
    // The system faces the table names are drawn in the main family too, at their own weight and
    // slant, so that no screen mixes two typefaces; characters the main family lacks still come
    // from the system's fallback fonts, character by character.
    platform::Font font = platform::Font::named(faceName, size);
    if (isSystemFamily(font.family()))
        return platform::Font(kMainFamily, size, font.weight(), font.italic());
    return font;
}

platform::Font RQFont::systemFontWithSize(double size, platform::FontWeight weight)
{
    return platform::Font(kMainFamily, size, weight);
}

platform::Font RQFont::fontWithName(std::string_view faceName, double size)
{
    const bool fallback = usesFallbackFaces();
    if (const BrandFace* face = brandFace(faceName); fallback && face && !face->fallback.empty())
        faceName = face->fallback;
    if (auto factor = state().scaleFactor)
        size *= *factor;
    return directFontWithName(faceName, size);
}

platform::Font RQFont::buttonText() { return fontWithName(kRQFontNarrowMedium, 15); }
platform::Font RQFont::navBarText() { return fontWithName(kRQFontBook, 17); }
platform::Font RQFont::navBarButtonText() { return fontWithName(kRQFontNarrowMedium, 10); }
platform::Font RQFont::h1() { return fontWithName(kRQFontNarrowMedium, 17); }
platform::Font RQFont::h2() { return fontWithName(kRQFontNarrowMedium, 14); }
platform::Font RQFont::h3() { return fontWithName(kRQFontNarrowNews, 13); }
platform::Font RQFont::h4() { return fontWithName(kRQFontSecondMedium, 12); }
platform::Font RQFont::h5() { return fontWithName(kRQFontNews, 13); }
platform::Font RQFont::h6() { return fontWithName(kRQFontNarrowNews, 12); }
platform::Font RQFont::paragraphText() { return fontWithName(kRQFontNews, 14); }
platform::Font RQFont::minorText() { return fontWithName(kRQFontNews, 11); }
platform::Font RQFont::bylineText() { return fontWithName(kRQFontNews, 12); }
platform::Font RQFont::bookWithFontSize(double size) { return fontWithName(kRQFontBook, size); }
platform::Font RQFont::narrowBookWithFontSize(double size) { return directFontWithName(kRQFontNarrowBook, size); }
platform::Font RQFont::narrowBookItalicWithFontSize(double size)
{
    return directFontWithName(kRQFontNarrowBookItalic, size);
}
platform::Font RQFont::condensedNews76() { return fontWithName(kRQFontCondensedNews, 76); }
platform::Font RQFont::narrowMediumWithFontSize(double size) { return fontWithName(kRQFontNarrowMedium, size); }
platform::Font RQFont::narrowNewsWithFontSize(double size) { return fontWithName(kRQFontNarrowNews, size); }
platform::Font RQFont::newsWithFontSize(double size) { return fontWithName(kRQFontNews, size); }
platform::Font RQFont::ultraItalic30() { return fontWithName(kRQFontUltraItalic, 30); }

} // namespace rider
