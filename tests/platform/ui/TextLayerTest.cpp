/*
 * Checks a text layer in two ways, by comparing its preferred sizes with and without wrapping and
 * by rendering it in a view and counting inked pixels.
 */
#include "UITest.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextLayer.h"

using namespace platform;

namespace tavo::test {

class TextLayerTest : public PlatformTest { };

TEST_F(TextLayerTest, MeasuresItsTextOnOneLineOrWrapped)
{
    auto text = TextLayer::create();
    text->setFont(Font::system(14));
    text->setString("Arriving in three minutes at the north entrance");
    Size oneLine = text->preferredFrameSize();
    // Only the width limits the wrapped text. The height of 0 must not cap the result, which has
    // to exceed two single lines.
    text->setBounds({ 0, 0, 100, 0 });
    text->setWrapped(true);
    Size wrapped = text->preferredFrameSize();
    EXPECT_GT(oneLine.width, 100);
    EXPECT_LE(wrapped.width, 100);
    EXPECT_GT(wrapped.height, 2 * oneLine.height);
}

TEST_F(TextLayerTest, DrawsFromTheTopInItsForegroundColour)
{
    auto root = View::create({ 0, 0, 100, 60 });
    auto text = TextLayer::create();
    text->setString("Hi");
    text->setForegroundColor(Color::red());
    text->setFrame({ 0, 0, 100, 60 });
    root->layer()->addSublayer(text);
    auto image = Renderer::renderView(*root);
    int topInk = 0;
    int bottomInk = 0;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        for (int x = 0; x < image->pixelWidth(); ++x) {
            auto c = image->pixelColor(x, y);
            // Fainter pixels are skipped, since blended glyph edges say little about the colour.
            // Solid ink must be red and is counted by the half of the picture it falls in.
            if (c.a > 0.5) {
                EXPECT_GT(c.r, 0.9);
                (y < image->pixelHeight() / 2 ? topInk : bottomInk)++;
            }
        }
    }
    EXPECT_GT(topInk, 50);
    EXPECT_EQ(bottomInk, 0);
}

} // namespace tavo::test
