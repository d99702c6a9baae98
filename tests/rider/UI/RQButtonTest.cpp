#include "rider/UI/RQButton.h"

#include "support/PlatformTest.h"
#include "support/Snapshots.h"

#include "platform/graphics/Image.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "rider/Models/RQException.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include <algorithm>
#include <string>

using namespace rider;
using platform::Color;
namespace ControlState = platform::ControlState;
using platform::EdgeInsets;
using platform::Rect;
using VS = RQButtonVisualState;

namespace {

constexpr VS kAllStates[] { VS::Normal, VS::Highlighted, VS::Selected, VS::SelectedHighlighted, VS::Disabled,
    VS::DisabledSelected };
constexpr unsigned kControlStates[] { ControlState::Normal, ControlState::Highlighted, ControlState::Selected,
    ControlState::Selected | ControlState::Highlighted, ControlState::Disabled,
    ControlState::Disabled | ControlState::Selected };

bool hasSublayer(const RQButton& button, const platform::Layer& layer)
{
    const auto& sublayers = button.layer()->sublayers();
    return std::any_of(sublayers.begin(), sublayers.end(), [&](const auto& l) { return l.get() == &layer; });
}

// Everything a style row can set, as it shows on a button.
void expectUnstyled(RQButton& button)
{
    for (unsigned state : kControlStates)
        EXPECT_FALSE(button.titleColorForState(state)) << "state " << state;
    EXPECT_EQ(button.titleLabel()->font(), platform::Button::defaultTitleFont());
    EXPECT_FALSE(button.titleShadowColorForState(ControlState::Normal));
    EXPECT_FALSE(button.titleShadowColorForState(ControlState::Highlighted));
    EXPECT_EQ(button.titleEdgeInsets(), EdgeInsets::zero());
    EXPECT_FALSE(button.backgroundImageForState(ControlState::Normal));
    EXPECT_FALSE(button.backgroundImageForState(ControlState::Highlighted));
    for (VS s : kAllStates) {
        EXPECT_FALSE(button.gradient(s));
        EXPECT_FALSE(button.backgroundColor(s));
        EXPECT_FALSE(button.borderColor(s));
    }
    EXPECT_EQ(button.backgroundColor(), Color::clear());
    EXPECT_EQ(button.layer()->cornerRadius(), 0);
    EXPECT_EQ(button.layer()->borderWidth(), 0);
    for (const auto& sublayer : button.layer()->sublayers())
        EXPECT_FALSE(std::dynamic_pointer_cast<platform::GradientLayer>(sublayer));
}

} // namespace

class RQButtonTest : public tavo::test::PlatformTest { };

TEST_F(RQButtonTest, OnlyTheStyleFactoryMakesButtons)
{
    try {
        RQButton::buttonWithType(0);
        FAIL() << "no exception";
    } catch (const RQException& e) {
        EXPECT_EQ(e.name(), "NSObjectNotAvailableException");
        EXPECT_EQ(
            e.reason(), "+[RQButton buttonWithType:] isn't available.  Use +[RQButton buttonWithStyle:]");
    }
    auto plain = RQButton::buttonWithStyle(0);
    EXPECT_EQ(plain->style(), 0U);
    EXPECT_EQ(plain->hitTargetEdgeInsets(), EdgeInsets::zero());
    expectUnstyled(*plain);

    auto filled = RQButton::buttonWithStyle(3);
    EXPECT_EQ(filled->style(), 3U);
    EXPECT_EQ(filled->titleColorForState(ControlState::Normal), RQColor::whiteColor());
    EXPECT_EQ(filled->titleLabel()->font(), RQFont::narrowMedium16());
    EXPECT_EQ(filled->backgroundColor(), RQColor::tavoAccentBlue100());
    EXPECT_EQ(filled->layer()->borderColor(), RQColor::tavoAccentBlue120());
    EXPECT_EQ(filled->layer()->cornerRadius(), 2);
    EXPECT_EQ(RQButton::height(), 42.0F);
}

TEST_F(RQButtonTest, VisualStateFollowsEnabledSelectedAndHighlighted)
{
    struct Case {
        bool enabled, selected, highlighted;
        VS expected;
    };
    const Case cases[] {
        { true, false, false, VS::Normal },
        { true, false, true, VS::Highlighted },
        { true, true, false, VS::Selected },
        { true, true, true, VS::SelectedHighlighted },
        { false, false, false, VS::Disabled },
        { false, false, true, VS::Disabled },
        { false, true, false, VS::DisabledSelected },
        { false, true, true, VS::DisabledSelected },
    };
    for (const auto& c : cases) {
        auto button = RQButton::buttonWithStyle(1);
        button->setEnabled(c.enabled);
        button->setSelected(c.selected);
        button->setHighlighted(c.highlighted);
        SCOPED_TRACE(testing::Message() << c.enabled << c.selected << c.highlighted);
        EXPECT_EQ(button->visualState(), c.expected);
        // Style 1 gives every state a background colour: the one shown is the state's.
        EXPECT_EQ(button->backgroundColor(), *button->backgroundColor(c.expected));
    }
}

TEST_F(RQButtonTest, StateChangesSwapGradientAndKeepTheLastBorderColour)
{
    auto button = RQButton::buttonWithStyle(0);
    button->setFrame({ 0, 0, 100, 30 });
    button->setStyle(4);
    EXPECT_EQ(button->gradient(VS::Normal)->frame(), Rect(1, 1, 98, 28));
    EXPECT_EQ(button->layer()->sublayers().front(), button->gradient(VS::Normal)) << "below title and image";
    EXPECT_EQ(button->layer()->borderColor(), RQColor::tavoGrey120());

    button->setSelected(true);
    EXPECT_EQ(button->backgroundColor(), RQColor::tavoAccentBlue100());
    EXPECT_FALSE(hasSublayer(*button, *button->gradient(VS::Normal)));
    EXPECT_EQ(button->layer()->borderColor(), RQColor::tavoAccentBlue120());

    // Selected and touched has no border colour of its own: the selected one stays.
    button->setHighlighted(true);
    EXPECT_EQ(button->layer()->sublayers().front(), button->gradient(VS::SelectedHighlighted));
    EXPECT_EQ(button->layer()->borderColor(), RQColor::tavoAccentBlue120());

    // The gradients follow the frame.
    button->setFrame({ 0, 0, 200, 40 });
    for (VS s : { VS::Normal, VS::Highlighted, VS::SelectedHighlighted, VS::Disabled })
        EXPECT_EQ(button->gradient(s)->frame(), Rect(1, 1, 198, 38));

    // A row without gradients takes the old one away at once.
    auto shown = button->gradient(VS::SelectedHighlighted);
    button->setStyle(1);
    EXPECT_FALSE(shown->superlayer());
    EXPECT_EQ(button->backgroundColor(), RQColor::tavoBlack80()) << "style 1 while selected and touched";
}

TEST_F(RQButtonTest, StylesWithoutARowClearEverythingAnEarlierStyleSet)
{
    for (unsigned empty : { 0U, 8U, 14U, 17U, 46U, 47U, 1000U }) {
        SCOPED_TRACE(empty);
        for (unsigned earlier : { 4U, 10U, 40U }) {
            auto button = RQButton::buttonWithStyle(earlier);
            button->setFrame({ 0, 0, 120, 42 });
            button->setStyle(empty);
            EXPECT_EQ(button->style(), empty);
            expectUnstyled(*button);
        }
    }
}

TEST_F(RQButtonTest, SettingTheSameStyleAgainChangesNothing)
{
    auto button = RQButton::buttonWithStyle(2);
    button->setTitleColor(RQColor::redColor(), ControlState::Normal);
    button->titleLabel()->setFont(RQFont::book30());
    button->setStyle(2);
    EXPECT_EQ(button->titleColorForState(ControlState::Normal), RQColor::redColor());
    EXPECT_EQ(button->titleLabel()->font(), RQFont::book30());
}

TEST_F(RQButtonTest, HairlineBordersAreOneDevicePixel)
{
    for (double scale : { 1.0, 2.0, 3.0 }) {
        platform::Screen::main().setScale(scale);
        EXPECT_DOUBLE_EQ(RQButton::buttonWithStyle(1)->layer()->borderWidth(), 1 / scale);
        EXPECT_DOUBLE_EQ(RQButton::buttonWithStyle(31)->layer()->borderWidth(), 1) << "a width in points";
    }
    platform::Screen::main().setScale(platform::Screen::kDefaultScale);
}

TEST_F(RQButtonTest, HitTargetInsetsWidenOrNarrowTheTouchArea)
{
    struct Case {
        const char* name;
        EdgeInsets insets;
        bool enabled, hidden;
        platform::Point point;
        bool inside;
    };
    const EdgeInsets wider = EdgeInsets::all(-10);
    const Case cases[] {
        { "outside without insets", {}, true, false, { -5, 10 }, false },
        { "5 points outside a widened edge", wider, true, false, { -5, 10 }, true },
        { "beyond the widened area", wider, true, false, { 111, 10 }, false },
        { "widened bottom", wider, true, false, { 50, 49 }, true },
        { "disabled falls back to the bounds", wider, false, false, { -5, 10 }, false },
        { "hidden falls back to the bounds", wider, true, true, { -5, 10 }, false },
        { "narrowed: the edge no longer counts", EdgeInsets::all(10), true, false, { 5, 10 }, false },
        { "narrowed: the middle does", EdgeInsets::all(10), true, false, { 50, 20 }, true },
    };
    for (const auto& c : cases) {
        auto button = RQButton::buttonWithStyle(24);
        button->setFrame({ 0, 0, 100, 40 });
        button->setHitTargetEdgeInsets(c.insets);
        button->setEnabled(c.enabled);
        button->setHidden(c.hidden);
        EXPECT_EQ(button->pointInside(c.point, nullptr), c.inside) << c.name;
    }
}

TEST_F(RQButtonTest, EveryNamedPictureIsInTheResources)
{
    for (unsigned style : { 10U, 19U, 21U, 22U, 36U, 37U, 44U }) {
        auto button = RQButton::buttonWithStyle(style);
        EXPECT_TRUE(button->backgroundImageForState(ControlState::Normal)) << style;
        if (style != 10 && style != 19) {
            EXPECT_TRUE(button->backgroundImageForState(ControlState::Highlighted)) << style;
        }
    }
    for (unsigned style : { 21U, 22U }) {
        auto title = RQButton::buttonWithStyle(style)->titleColorForState(ControlState::Normal);
        ASSERT_TRUE(title);
        EXPECT_TRUE(title->pattern) << "the title is drawn with a picture";
    }
}

TEST_F(RQButtonTest, LooksOfTheStylesInTheirMainStates)
{
    // One row per style: normal, touched, selected, disabled.
    const unsigned styles[] { 1, 2, 3, 4, 5, 6, 7, 9, 10, 12, 15, 16, 19, 21, 22, 25, 29, 31, 33, 34, 35, 36,
        37, 38, 39, 40, 41, 42, 43, 44, 45 };
    constexpr double kWidth = 110, kHeight = 42, kGap = 6;
    auto sheet = platform::View::create(
        { 0, 0, 4 * (kWidth + kGap) + kGap, std::size(styles) * (kHeight + kGap) + kGap });
    double y = kGap;
    for (unsigned style : styles) {
        // Light titles are made for dark backgrounds.
        bool dark = style == 5 || style == 18 || style == 25 || style == 30 || style == 31 || style == 33;
        auto row = platform::View::create({ 0, y - kGap / 2, sheet->bounds().width(), kHeight + kGap });
        row->setBackgroundColor(dark ? RQColor::tavoBlack80() : RQColor::tavoGrey20());
        sheet->addSubview(row);
        for (int column = 0; column < 4; ++column) {
            auto button = RQButton::buttonWithStyle(style);
            button->setFrame({ kGap + column * (kWidth + kGap), y, style == 44 ? 44 : kWidth, kHeight });
            button->setTitle(style == 44 ? std::string() : "Style " + std::to_string(style));
            button->setHighlighted(column == 1);
            button->setSelected(column == 2);
            button->setEnabled(column != 3);
            sheet->addSubview(button);
        }
        y += kHeight + kGap;
    }
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*sheet),
        TAVO_SOURCE_DIR "/tests/rider/UI/snapshots", "button_styles.png");
}
