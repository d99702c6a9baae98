#pragma once

// The type scale of the application: named fonts of the brand typeface at fixed sizes, so every
// view takes its type from one place. The brand typeface comes in a main family (Book, News,
// Narrow Book, Narrow Book Italic, Narrow News, Narrow Medium, Condensed News, Condensed Medium,
// Ultra, Ultra Italic) and a second family (Medium, Wide Book); each face has one constant name
// below, and one table maps each to the packaged font that draws it.
//
// Most operations go through the kit lookup (fontWithName): where the application's language is
// Czech, Polish or Vietnamese, whose letters the brand typeface lacks, a system face replaces the
// brand face; and a scale factor, once set, multiplies every size. The "direct" operations
// (narrowBook..., the system fonts) take neither. The system faces, "system" and "HelveticaNeue"
// alike, are drawn in the brand's main family, so that a screen shows one typeface; letters that
// family lacks (Chinese, Arabic, Thai...) come from the system's fallback fonts.
//
//   label->setFont(RQFont::h1());
//   RQFont::setScaleFactor(1.5);   // larger type from now on

#include "platform/graphics/Font.h"

#include <optional>
#include <string_view>

namespace rider {

// The brand faces.
inline constexpr std::string_view kRQFontBook = "TavoBrand-Book";
inline constexpr std::string_view kRQFontNews = "TavoBrand-News";
inline constexpr std::string_view kRQFontNarrowBook = "TavoBrand-NarrowBook";
inline constexpr std::string_view kRQFontNarrowBookItalic = "TavoBrand-NarrowBookItalic";
inline constexpr std::string_view kRQFontNarrowNews = "TavoBrand-NarrowNews";
inline constexpr std::string_view kRQFontNarrowMedium = "TavoBrand-NarrowMedium";
inline constexpr std::string_view kRQFontCondensedNews = "TavoBrand-CondensedNews";
inline constexpr std::string_view kRQFontCondensedMedium = "TavoBrand-CondensedMedium";
inline constexpr std::string_view kRQFontUltra = "TavoBrand-Ultra";
inline constexpr std::string_view kRQFontUltraItalic = "TavoBrand-UltraItalic";
inline constexpr std::string_view kRQFontSecondMedium = "TavoBrandTwo-Medium";
inline constexpr std::string_view kRQFontSecondWideBook = "TavoBrandTwo-WideBook";

class RQFont final {
public:
    RQFont() = delete;

    static platform::Font buttonText();
    static platform::Font navBarText();
    static platform::Font navBarButtonText();
    static platform::Font h1();
    static platform::Font h2();
    static platform::Font h3();
    static platform::Font h4();
    static platform::Font h5();
    static platform::Font h6();
    static platform::Font paragraphText();
    static platform::Font minorText();
    static platform::Font bylineText();

    static platform::Font bookWithFontSize(double size);
    static platform::Font book8() { return bookWithFontSize(8); }
    static platform::Font book10() { return bookWithFontSize(10); }
    static platform::Font book11() { return bookWithFontSize(11); }
    static platform::Font book12() { return bookWithFontSize(12); }
    static platform::Font book13() { return bookWithFontSize(13); }
    static platform::Font book14() { return bookWithFontSize(14); }
    static platform::Font book15() { return bookWithFontSize(15); }
    static platform::Font book16() { return bookWithFontSize(16); }
    static platform::Font book17() { return bookWithFontSize(17); }
    static platform::Font book18() { return bookWithFontSize(18); }
    static platform::Font book20() { return bookWithFontSize(20); }
    static platform::Font book22() { return bookWithFontSize(22); }
    static platform::Font book30() { return bookWithFontSize(30); }
    static platform::Font book45() { return bookWithFontSize(45); }
    static platform::Font book60() { return bookWithFontSize(60); }
    static platform::Font book72() { return bookWithFontSize(72); }

    static platform::Font narrowBookWithFontSize(double size);
    static platform::Font narrowBookItalicWithFontSize(double size);
    static platform::Font condensedNews76();

    static platform::Font narrowMediumWithFontSize(double size);
    static platform::Font narrowMedium8() { return narrowMediumWithFontSize(8); }
    static platform::Font narrowMedium9() { return narrowMediumWithFontSize(9); }
    static platform::Font narrowMedium10() { return narrowMediumWithFontSize(10); }
    static platform::Font narrowMedium11() { return narrowMediumWithFontSize(11); }
    static platform::Font narrowMedium12() { return narrowMediumWithFontSize(12); }
    static platform::Font narrowMedium13() { return narrowMediumWithFontSize(13); }
    static platform::Font narrowMedium14() { return narrowMediumWithFontSize(14); }
    static platform::Font narrowMedium15() { return narrowMediumWithFontSize(15); }
    static platform::Font narrowMedium16() { return narrowMediumWithFontSize(16); }
    static platform::Font narrowMedium20() { return narrowMediumWithFontSize(20); }

    static platform::Font narrowNewsWithFontSize(double size);
    static platform::Font narrowNews8() { return narrowNewsWithFontSize(8); }
    static platform::Font narrowNews9() { return narrowNewsWithFontSize(9); }
    static platform::Font narrowNews10() { return narrowNewsWithFontSize(10); }
    static platform::Font narrowNews11() { return narrowNewsWithFontSize(11); }
    static platform::Font narrowNews12() { return narrowNewsWithFontSize(12); }
    static platform::Font narrowNews13() { return narrowNewsWithFontSize(13); }
    static platform::Font narrowNews14() { return narrowNewsWithFontSize(14); }
    static platform::Font narrowNews15() { return narrowNewsWithFontSize(15); }
    static platform::Font narrowNews16() { return narrowNewsWithFontSize(16); }

    static platform::Font newsWithFontSize(double size);
    static platform::Font news8() { return newsWithFontSize(8); }
    static platform::Font news9() { return newsWithFontSize(9); }
    static platform::Font news10() { return newsWithFontSize(10); }
    static platform::Font news11() { return newsWithFontSize(11); }
    static platform::Font news12() { return newsWithFontSize(12); }
    static platform::Font news13() { return newsWithFontSize(13); }
    static platform::Font news14() { return newsWithFontSize(14); }
    static platform::Font news15() { return newsWithFontSize(15); }
    static platform::Font news22() { return newsWithFontSize(22); }
    static platform::Font news36() { return newsWithFontSize(36); }

    static platform::Font ultraItalic30();

    static platform::Font helveticaNeue7() { return fontWithName("HelveticaNeue", 7); }
    static platform::Font helveticaNeue8() { return fontWithName("HelveticaNeue", 8); }
    static platform::Font helveticaNeue8andahalf() { return fontWithName("HelveticaNeue", 8.5); }
    static platform::Font helveticaNeue9() { return fontWithName("HelveticaNeue", 9); }
    static platform::Font helveticaNeue10() { return fontWithName("HelveticaNeue", 10); }
    static platform::Font helveticaNeue11() { return fontWithName("HelveticaNeue", 11); }
    static platform::Font helveticaNeue13() { return fontWithName("HelveticaNeue", 13); }
    static platform::Font helveticaNeue16() { return fontWithName("HelveticaNeue", 16); }
    static platform::Font helveticaNeueBold9() { return fontWithName("HelveticaNeue-Bold", 9); }
    static platform::Font helveticaNeueBold12() { return fontWithName("HelveticaNeue-Bold", 12); }
    static platform::Font helveticaNeueBold18() { return fontWithName("HelveticaNeue-Bold", 18); }
    static platform::Font helveticaNeueMedium9() { return fontWithName("HelveticaNeue-Medium", 9); }
    static platform::Font helveticaNeueMedium10() { return fontWithName("HelveticaNeue-Medium", 10); }

    static platform::Font boldSystemFont12() { return systemFontWithSize(12, platform::FontWeight::Bold); }
    static platform::Font boldSystemFont15() { return systemFontWithSize(15, platform::FontWeight::Bold); }
    static platform::Font boldSystemFont16() { return systemFontWithSize(16, platform::FontWeight::Bold); }
    static platform::Font boldSystemFont18() { return systemFontWithSize(18, platform::FontWeight::Bold); }
    static platform::Font boldSystemFont21() { return systemFontWithSize(21, platform::FontWeight::Bold); }
    static platform::Font boldSystemFont72() { return systemFontWithSize(72, platform::FontWeight::Bold); }
    static platform::Font systemFont10() { return systemFontWithSize(10); }
    static platform::Font systemFont12() { return systemFontWithSize(12); }
    // The kit's system face: the main family of the brand faces, as it stands.
    static platform::Font systemFontWithSize(double size, platform::FontWeight = platform::FontWeight::Regular);

    // Every later lookup multiplies its size by `factor`.
    static void setScaleFactor(double factor);
    static std::optional<double> scaleFactor();

    // The kit lookup: the face by its constant name (a brand face, or a system face such as
    // "HelveticaNeue-Bold", drawn in the main family at its weight), replaced for the fallback
    // languages and scaled.
    static platform::Font fontWithName(std::string_view faceName, double size);
    // The face at the size, as it stands.
    static platform::Font directFontWithName(std::string_view faceName, double size);
};

} // namespace rider
