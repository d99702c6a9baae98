/*
 * Checks how a button shows its title, colours and images for each state, how it lays out its
 * content, and how touches and accessibility work on it. Each test makes its own button, most of
 * them through the base fixture's addView so that touches can be sent to it. Tests change state or
 * insets, then read the results from the title label and image view. Where frames are checked,
 * layoutIfNeeded or sizeToFit has to run first.
 */
#include "UITest.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform;
namespace CS = platform::ControlState;

namespace tavo::test {

class ButtonTest : public UITest { };

TEST_F(ButtonTest, TitlesAndColoursFollowTheStateWithNormalAsFallback)
{
    auto button = addView<Button>({ 0, 0, 200, 44 });
    button->setTitle("Request", CS::Normal);
    button->setTitle("Requesting", CS::Highlighted);
    button->setTitleColor(Color::black(), CS::Normal);
    button->setTitleColor(Color::gray(), CS::Disabled);

    // The cases cover the gaps in what was set: Highlighted has its own title but no colour, so it
    // shows "Requesting" in the Normal black. Disabled has a colour but no title, so it shows
    // "Request" in gray. Selected has neither and takes both from Normal.
    struct Case {
        const char* name;
        unsigned state;
        const char* title;
        Color color;
    };
    const Case cases[] = {
        { "normal", CS::Normal, "Request", Color::black() },
        { "highlighted", CS::Highlighted, "Requesting", Color::black() },
        { "disabled", CS::Disabled, "Request", Color::gray() },
        { "selected", CS::Selected, "Request", Color::black() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One button serves all cases, so all three flags are set each time. Otherwise the
        // disabled state of one case would still hold in the next.
        button->setEnabled(!(c.state & CS::Disabled));
        button->setHighlighted(c.state & CS::Highlighted);
        button->setSelected(c.state & CS::Selected);
        EXPECT_EQ(button->currentTitle(), c.title);
        EXPECT_EQ(button->currentTitleColor(), c.color);
        EXPECT_EQ(button->titleLabel()->text(), c.title);
        EXPECT_EQ(button->titleLabel()->textColor(), c.color);
    }
}

TEST_F(ButtonTest, PressingHighlightsAndReleasingInsideActs)
{
    auto button = addView<Button>({ 0, 0, 200, 44 });
    button->setTitle("Go");
    button->setTitle("Going", CS::Highlighted);
    int taps = 0;
    button->addTarget(
        nullptr, [&](Control&) { ++taps; }, ControlEvent::TouchUpInside);
    // The label is read between down and up because the highlighted title lasts only while the
    // touch is held.
    down({ 100, 20 });
    EXPECT_EQ(button->titleLabel()->text(), "Going");
    up({ 100, 20 });
    EXPECT_EQ(button->titleLabel()->text(), "Go");
    EXPECT_EQ(taps, 1);
}

TEST_F(ButtonTest, ImageAndTitleSitSideBySideInTheContentRect)
{
    auto button = addView<Button>({ 0, 0, 200, 60 });
    button->setImage(Image::withColor(Color::red(), { 20, 20 }));
    button->setTitle("Pay");
    button->layoutIfNeeded();
    Rect image = button->imageView()->frame();
    Rect title = button->titleLabel()->frame();
    EXPECT_EQ(image.size, Size(20, 20));
    EXPECT_EQ(image.maxX(), title.minX());
    // The centre of the pair is halfway between the image's left edge and the title's right edge:
    // half of the 200 point width, whatever the title measures.
    EXPECT_NEAR((image.minX() + title.maxX()) / 2, 100, 0.01) << "centred as a pair";
    EXPECT_NEAR(image.midY(), 30, 0.01);

    button->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    button->setContentEdgeInsets({ 0, 10, 0, 0 });
    button->setTitleEdgeInsets({ 0, 8, 0, 0 });
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->frame().minX(), 10);
    // The content starts at the left inset of 10, the image takes 20, and the title's own inset
    // adds 8: 10 + 20 + 8 = 38.
    EXPECT_EQ(button->titleLabel()->frame().minX(), 38);
}

TEST_F(ButtonTest, FilledContentStretchesAPictureWithoutTitle)
{
    auto button = addView<Button>({ 0, 0, 200, 60 });
    button->setImage(Image::withColor(Color::red(), { 20, 20 }));
    button->setContentHorizontalAlignment(ContentHorizontalAlignment::Fill);
    button->setContentVerticalAlignment(ContentVerticalAlignment::Fill);
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->frame(), Rect(0, 0, 200, 60));
    EXPECT_EQ(button->imageView()->contentMode(), ContentMode::ScaleToFill);

    button->setContentHorizontalAlignment(ContentHorizontalAlignment::Center);
    button->setContentVerticalAlignment(ContentVerticalAlignment::Center);
    button->layoutIfNeeded();
    // Centring gives the picture its own size back: (200 - 20) / 2 = 90 across and (60 - 20) / 2 =
    // 20 down.
    EXPECT_EQ(button->imageView()->frame(), Rect(90, 20, 20, 20));
    EXPECT_EQ(button->imageView()->contentMode(), ContentMode::Center);
}

TEST_F(ButtonTest, SizeToFitCoversContentAndInsets)
{
    auto button = Button::create();
    button->setTitle("Cancel");
    button->setContentEdgeInsets({ 5, 10, 5, 10 });
    Size title = button->titleLabel()->sizeThatFits({});
    button->sizeToFit();
    // The insets add 10 + 10 to the width and 5 + 5 to the height of the measured title.
    EXPECT_EQ(button->bounds().size, Size(title.width + 20, title.height + 10));
}

TEST_F(ButtonTest, TheImageDarkensWhileHighlightedUnlessItHasItsOwn)
{
    auto button = addView<Button>({ 0, 0, 100, 100 });
    auto red = Image::withColor(Color::red(), { 10, 10 });
    button->setImage(red);
    EXPECT_EQ(button->imageView()->image(), red);
    button->setHighlighted(true);
    auto shown = button->imageView()->image();
    ASSERT_NE(shown, red);
    // With no highlighted image set, a darker picture made from the normal one stands in, so the
    // red at its centre falls below 0.8.
    EXPECT_LT(shown->pixelColor(5, 5).r, 0.8);

    auto blue = Image::withColor(Color::blue(), { 10, 10 });
    button->setImage(blue, CS::Highlighted);
    // The button is still highlighted here, so its own highlighted image must replace the darkened
    // one at once, without another state change.
    EXPECT_EQ(button->imageView()->image(), blue);
}

TEST_F(ButtonTest, ReadsAsAButtonNamedByItsTitle)
{
    auto button = Button::create();
    button->setTitle("Confirm pickup");
    EXPECT_EQ(button->accessibilityLabel(), "Confirm pickup");
    EXPECT_TRUE(button->accessibilityTraits() & AccessibilityTrait::Button);
    button->setEnabled(false);
    EXPECT_TRUE(button->accessibilityTraits() & AccessibilityTrait::NotEnabled);
    EXPECT_TRUE(button->isAccessibilityElement());
}

} // namespace tavo::test
