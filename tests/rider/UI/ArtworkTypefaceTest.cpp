// The words in our SVG artwork (card marks, wallet logos, the status bar) are drawn in the kit's
// family like every other text of a screen. A family fontconfig resolves by its own rules
// ("sans-serif") or another installed family gives the screen a second typeface, and loads that
// font's files beside the kit's.

#include "support/PlatformTest.h"
#include "support/SourceDir.h"

#include "rider/UI/RQFont.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tavo::test {

namespace {

std::string readArtwork(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first family a font-family list names, without quotes.
std::string firstFamily(std::string list)
{
    list = list.substr(0, list.find(','));
    std::erase(list, '\'');
    return list;
}

} // namespace

class ArtworkTypefaceTest : public PlatformTest {};

TEST_F(ArtworkTypefaceTest, EveryTextOfTheArtworkNamesTheKitFamily)
{
    const std::string kitFamily = rider::RQFont::systemFontWithSize(12).family();
    const std::regex textElement(R"(<(text|tspan)\b([^>]*)>)");
    const std::regex familyAttribute(R"(font-family\s*=\s*"([^"]*)\")");
    int texts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TAVO_SOURCE_DIR "/resources/images")) {
        if (entry.path().extension() != ".svg")
            continue;
        const std::string svg = readArtwork(entry.path());
        for (std::sregex_iterator it(svg.begin(), svg.end(), textElement), end; it != end; ++it) {
            SCOPED_TRACE(entry.path().filename().string() + ": " + it->str());
            const std::string attributes = (*it)[2];
            std::smatch family;
            const bool named = std::regex_search(attributes, family, familyAttribute);
            // A span inherits its text's family; a text must name one.
            if ((*it)[1] == "text") {
                ++texts;
                EXPECT_TRUE(named) << "a text without a family is drawn in fontconfig's default";
            }
            if (named) {
                EXPECT_EQ(firstFamily(family[1]), kitFamily);
            }
        }
    }
    EXPECT_GT(texts, 0) << "the artwork was not found";
}

} // namespace tavo::test
