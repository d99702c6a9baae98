/*
 * Checks three kinds of button by their drawn shape, the frames of their picture and title, and
 * their colours under touch, selection and disabling. Tests that touch put the button in the
 * window and send down, move and up at window points; the others change state through setters.
 * Several results depend on the order of calls, above all between title, picture, style and touch
 * colour, so the order in these tests is part of what they check. The last test draws flat and tab
 * buttons side by side for a snapshot.
 */
#include "rider/UI/RQFlatButton.h"
#include "rider/UI/RQCrossFadeButton.h"
#include "rider/UI/RQFlatTabButton.h"

#include "platform/ui/UITest.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "support/SourceDir.h"

using namespace rider;
using platform::Color;
using platform::Rect;

namespace {

// A filled circle at scale 2. Its size in points matters as well as its colour, since the button's
// picture view takes its size from the image.
std::shared_ptr<const platform::Image> dot(const Color& color, double size = 20)
{
    return platform::Image::draw({ size, size }, 2, [&](platform::Context& c) {
        c.fill(platform::Path::ellipse({ 0, 0, size, size }), color);
    });
}

} // namespace

class RQFlatButtonTest : public tavo::test::UITest { };

TEST_F(RQFlatButtonTest, TheShapeRoundsTheChosenCornersByTheStylesRadius)
{
    const Rect bounds { 0, 0, 120, 50 };
    struct Case {
        int style;
        unsigned corners;
        platform::CornerRadii radii;
    };
    // The radii run clockwise from the top left, as the rows show: TopLeft with BottomRight gives
    // { 4, 0, 4, 0 }. Style 2 rounds by 3, the others by 4, and a corner that was not asked for
    // stays at 0.
    const Case cases[] {
        { 0, RQRectCorner::AllCorners, platform::CornerRadii::all(4) },
        { 1, RQRectCorner::TopLeft | RQRectCorner::BottomRight, { 4, 0, 4, 0 } },
        { 2, RQRectCorner::AllCorners, platform::CornerRadii::all(3) },
        { 2, RQRectCorner::TopRight, { 0, 3, 0, 0 } },
        { 3, RQRectCorner::BottomLeft, { 0, 0, 0, 4 } },
    };
    for (const auto& c : cases) {
        auto button = RQFlatButton::create(bounds, c.corners);
        button->setStyle(c.style);
        button->layoutIfNeeded();
        // Compares the path piece by piece, so a shape that merely has the same bounds would fail.
        EXPECT_EQ(
            button->maskLayer()->path().elements(), platform::Path::roundedRect(bounds, c.radii).elements())
            << "style " << c.style << " corners " << c.corners;
    }
    // Without a corners argument no corner is rounded, and setting a style later does not change
    // that.
    auto square = RQFlatButton::create(bounds);
    EXPECT_EQ(square->maskLayer()->path().elements(), platform::Path::rect(bounds).elements())
        << "before any layout";
    square->setStyle(2);
    square->layoutIfNeeded();
    EXPECT_EQ(square->maskLayer()->path().elements(), platform::Path::rect(bounds).elements());
    EXPECT_EQ(square->maskLayer()->fillColor(), RQColor::whiteColor());
    EXPECT_EQ(square->maskLayer()->strokeColor(), RQColor::tavoGrey80());
    EXPECT_EQ(square->maskLayer()->lineWidth(), 0.5) << "one pixel at scale 2";
}

TEST_F(RQFlatButtonTest, EachStylePlacesPictureAndTitle)
{
    // Style 0 gives its title exactly one line, so the expected frame follows the font's height.
    const double line = RQFont::narrowNews10().lineHeight();
    struct Case {
        int style;
        Rect picture, title;
    };
    // Style 0 centres the picture at (120 - 20) / 2 = 50, 6 from the top, with the title ending 6
    // above the bottom. Style 1 puts the picture on the left at half height, (60 - 20) / 2 = 20,
    // with the title beside it. Styles 2 and 3 leave 10 on either side of the title.
    const Case cases[] {
        { 0, { 50, 6, 20, 20 }, { 0, 60 - 6 - line, 120, line } },
        { 1, { 14.5, 20, 20, 20 }, { 45, 0, 63, 60 } },
        { 2, {}, { 10, 0, 100, 60 } },
        { 3, {}, { 10, 0, 100, 60 } },
    };
    for (const auto& c : cases) {
        auto button = RQFlatButton::create({ 0, 0, 120, 60 });
        button->setTitle("Cash");
        // Given before the style, so styles 2 and 3 have a picture to remove.
        button->setTouchDownImage(dot(RQColor::tavoAccentBlue100()), dot(RQColor::tavoBlack60()));
        button->setStyle(c.style);
        button->layoutIfNeeded();
        SCOPED_TRACE(c.style);
        if (c.style < 2) {
            ASSERT_TRUE(button->imageView());
            // Whole device pixels: 14.5 stays at scale 2.
            EXPECT_EQ(button->imageView()->frame(), c.picture);
        } else {
            EXPECT_FALSE(button->imageView());
        }
        EXPECT_EQ(button->titleLabel()->frame(), c.title);
        EXPECT_EQ(button->title(), "Cash");
        EXPECT_EQ(button->accessibilityLabel(), "Cash");
    }
    auto other = RQFlatButton::create({ 0, 0, 120, 60 });
    other->setTitle("Cash");
    other->setStyle(7);
    EXPECT_EQ(other->titleLabel()->font(), RQFont::narrowNews10()) << "other styles keep the last look";
    EXPECT_EQ(other->titleLabel()->textColor(), RQColor::tavoBlack40());
}

TEST_F(RQFlatButtonTest, StylesWithoutPictureDropItForGood)
{
    auto button = RQFlatButton::create({ 0, 0, 120, 60 });
    button->setTouchDownImage(dot(RQColor::tavoAccentBlue100()), dot(RQColor::tavoBlack60()));
    // Holding the view lets the test ask for its superview after the button has let go of it.
    auto picture = button->imageView();
    button->setStyle(3);
    EXPECT_FALSE(button->imageView());
    EXPECT_FALSE(picture->superview());
    EXPECT_FALSE(button->touchDownImage());
    EXPECT_FALSE(button->touchUpImage());
    // Style 0 has room for a picture, but the images went with style 3, so nothing brings the old
    // one back.
    button->setStyle(0);
    EXPECT_FALSE(button->imageView()) << "no picture until new ones are set";
    button->setTouchDownImage(dot(RQColor::redColor(), 10), dot(RQColor::greenColor(), 10));
    ASSERT_TRUE(button->imageView());
    // The new view is sized by the new image, 10, and not by the 20 of the one dropped before.
    EXPECT_EQ(button->imageView()->frame().size, platform::Size(10, 10));
}

TEST_F(RQFlatButtonTest, TouchesColourTheShape)
{
    // The flags are separate because the title settles its touched colour when it is set, while
    // the shape looks at the soft setting later. Rows three and four end with the same settings
    // and the same grey shape, and differ only in the title.
    struct Case {
        bool soft, dimmed, softBeforeTitle;
        Color touched;
        bool whiteTitleWhileTouched;
    };
    const Case cases[] {
        { false, false, false, RQColor::tavoAccentBlue100(), true },
        { false, true, false, RQColor::tavoAccentBlue100(), true },
        { true, false, true, RQColor::tavoGrey20(), false },
        // Set after the title: the colour changes, the title keeps its white.
        { true, false, false, RQColor::tavoGrey20(), true },
    };
    for (const auto& c : cases) {
        auto button = RQFlatButton::create({ 10, 10, 120, 60 });
        window().addSubview(button);
        if (c.softBeforeTitle)
            button->setUseSoftWhiteBackgroundTouchColor(c.soft);
        button->setTitle("Cash");
        button->setTouchDownImage(dot(RQColor::tavoAccentBlue100()), dot(RQColor::tavoBlack60()));
        // Repeats the value for a row that set it before the title, and is the first call for the
        // rest.
        button->setUseSoftWhiteBackgroundTouchColor(c.soft);
        button->setDimmed(c.dimmed);
        SCOPED_TRACE(testing::Message() << c.soft << c.dimmed << c.softBeforeTitle);

        down({ 50, 40 });
        EXPECT_TRUE(button->isHighlighted());
        EXPECT_EQ(button->maskLayer()->fillColor(), c.touched);
        EXPECT_TRUE(button->imageView()->isHighlighted());
        EXPECT_TRUE(button->titleLabel()->isHighlighted());
        // No highlighted colour means that the title keeps its normal one during the touch.
        EXPECT_EQ(button->titleLabel()->highlightedTextColor().has_value(), c.whiteTitleWhileTouched);
        // Dimming fades title and picture to 0.3 but leaves the touched colour of the shape as it
        // is.
        EXPECT_EQ(button->titleLabel()->alpha(), c.dimmed ? 0.3 : 1);
        EXPECT_EQ(button->imageView()->alpha(), c.dimmed ? 0.3 : 1);

        up({ 50, 40 });
        EXPECT_EQ(button->maskLayer()->fillColor(), RQColor::whiteColor());
        EXPECT_FALSE(button->imageView()->isHighlighted());
        EXPECT_FALSE(button->maskLayer()->hasAnimations())
            << "colours and shape switch at once"
            << testing::PrintToString(button->maskLayer()->animationKeys());
        // The next case puts its button at the same place; one left behind would share the window
        // with it.
        button->removeFromSuperview();
    }
}

TEST_F(RQFlatButtonTest, TabButtonColoursFollowSelectionAndTouches)
{
    auto tab = RQFlatTabButton::create({ 10, 10, 120, 44 }, 0);
    window().addSubview(tab);
    tab->setTitle("Cards");
    // Read from the layer because the strip is as thick as the outline and set in by half of it.
    // With a line of 0.5 the strip is { 0.25, 43.75, 119.5, 0.5 }.
    const double w = tab->maskLayer()->lineWidth();
    EXPECT_EQ(tab->selectedView()->frame(), Rect(w / 2, 44 - w / 2, 120 - w, w));
    // Never selected: it looks selected until first touched.
    EXPECT_FALSE(tab->selectedView()->isHidden());
    EXPECT_EQ(tab->maskLayer()->fillColor(), RQColor::whiteColor());

    down({ 50, 30 });
    EXPECT_EQ(tab->maskLayer()->fillColor(), RQColor::tavoGrey80());
    up({ 50, 30 });
    // After a touch the tab takes the unselected grey, not the white it started with, though
    // selection was not set in between.
    EXPECT_EQ(tab->maskLayer()->fillColor(), RQColor::tavoGrey20());

    tab->setSelected(true);
    EXPECT_FALSE(tab->selectedView()->isHidden());
    EXPECT_EQ(tab->maskLayer()->fillColor(), RQColor::whiteColor());
    down({ 50, 30 });
    EXPECT_EQ(tab->maskLayer()->fillColor(), RQColor::whiteColor()) << "a selected tab does not change";
    EXPECT_FALSE(tab->titleLabel()->isHighlighted());
    up({ 50, 30 });
    EXPECT_EQ(tab->maskLayer()->fillColor(), RQColor::whiteColor());

    // The same selection again changes nothing, not even colours set since.
    tab->maskLayer()->setFillColor(RQColor::redColor());
    // The red is a mark: any recolouring by this call would overwrite it.
    tab->setSelected(true);
    EXPECT_EQ(tab->maskLayer()->fillColor(), RQColor::redColor());

    tab->setSelected(false);
    EXPECT_TRUE(tab->selectedView()->isHidden());
    EXPECT_EQ(tab->maskLayer()->fillColor(), RQColor::tavoGrey20());
    // The strip is hidden by now but must still follow the new size, so that it is in place when
    // the tab is selected again.
    tab->setFrame({ 10, 10, 200, 50 });
    EXPECT_EQ(tab->selectedView()->frame(), Rect(w / 2, 50 - w / 2, 200 - w, w))
        << "it stays on the bottom edge";
}

TEST_F(RQFlatButtonTest, CrossFadeButtonDissolvesIntoItsNewLook)
{
    auto button = RQCrossFadeButton::buttonWithStyle(3);
    button->setFrame({ 10, 10, 100, 42 });
    window().addSubview(button);
    EXPECT_EQ(button->style(), 3U);

    // The old look fades out in a sublayer of the button, so this searches the sublayers for an
    // "opacity" animation and returns null when nothing is fading.
    auto fadingPicture = [&]() -> std::shared_ptr<const platform::LayerAnimation> {
        for (const auto& sublayer : button->layer()->sublayers()) {
            if (auto fade = sublayer->animationForKey("opacity"))
                return fade;
        }
        return nullptr;
    };
    // A touch goes through the same change.
    down({ 50, 30 });
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->backgroundColor(), RQColor::tavoAccentBlue120()) << "the new look is there at once";
    auto fade = fadingPicture();
    ASSERT_TRUE(fade) << "under a fading picture of the old one";
    EXPECT_EQ(fade->duration(), std::chrono::milliseconds(250));
    // Each further fade would need a picture layer of its own, so an unchanged count means that no
    // new one began.
    const auto layersWhileTouched = button->layer()->sublayers().size();
    move({ 55, 32 });
    move({ 60, 34 });
    EXPECT_EQ(button->layer()->sublayers().size(), layersWhileTouched)
        << "moving the finger fades nothing more";
    up({ 50, 30 });

    // Removes the fades left by the touch, so the one found after disabling must come from
    // setEnabled.
    button->layer()->removeAllAnimations();
    // Walks a copy, so the loop stays valid even if a layer leaves the list when its animation
    // ends.
    for (const auto& sublayer : std::vector(button->layer()->sublayers()))
        sublayer->removeAllAnimations();
    button->setEnabled(false);
    EXPECT_EQ(button->backgroundColor(), RQColor::tavoAccentBlue100().withAlpha(0.2));
    EXPECT_TRUE(fadingPicture());
}

TEST_F(RQFlatButtonTest, LooksOfFlatAndTabButtons)
{
    // Each cell is a 120 by 60 button plus 10 of space, hence steps of 130 and 70; the last 10
    // closes the right and bottom edges. Two rows hold the flat buttons, the third the tabs.
    auto sheet = platform::View::create({ 0, 0, 4 * 130 + 10, 3 * 70 + 10 });
    sheet->setBackgroundColor(RQColor::tavoGrey40());
    for (int style = 0; style < 4; ++style) {
        for (int row = 0; row < 2; ++row) {
            // The upper row has all corners rounded and is untouched; the lower one is square and
            // highlighted, so both shapes and both states fit in eight buttons.
            auto button = RQFlatButton::create(
                { 10.0 + style * 130, 10.0 + row * 70, 120, 60 }, row == 0 ? RQRectCorner::AllCorners : 0);
            button->setStyle(style);
            // Styles 2 and 3 show no picture, so they get none here.
            if (style < 2)
                button->setTouchDownImage(dot(RQColor::whiteColor()), dot(RQColor::tavoAccentBlue100()));
            button->setTitle("Style " + std::to_string(style));
            button->setHighlighted(row == 1);
            sheet->addSubview(button);
        }
    }
    // Tabs: never selected, selected, deselected, and an unselected one being touched.
    for (int column = 0; column < 4; ++column) {
        auto tab = RQFlatTabButton::create({ 10.0 + column * 130, 150, 120, 60 }, 0);
        tab->setTitle("Tab");
        tab->setStyle(3);
        // The steps add up: column 2 is selected and then deselected. That differs from column 0,
        // which was never selected and so still looks selected.
        if (column >= 1)
            tab->setSelected(true);
        if (column >= 2)
            tab->setSelected(false);
        if (column == 3)
            tab->setHighlighted(true);
        sheet->addSubview(tab);
    }
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*sheet),
        TAVO_SOURCE_DIR "/tests/rider/UI/snapshots", "flat_buttons.png");
}
