/*
 * Checks how a button turns a style number and its enabled, selected and highlighted flags into
 * title, fill, gradient, border, picture and touch area. The first tests take single behaviours
 * such as the factory, the state mapping and what a change of state or style removes. A snapshot
 * sheet then compares rendered buttons with a stored image. The last part writes the expected
 * looks as StyleRow values and holds a fresh button against each. State arrays, bit names and
 * per-state cells share one index order, which is what ties the table to the button.
 */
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
#include "support/SourceDir.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

using namespace rider;
using platform::Color;
namespace ControlState = platform::ControlState;
using platform::EdgeInsets;
using platform::Rect;
using VS = RQButtonVisualState;

namespace {

// The order is part of the contract: the table test walks this array, kControlStates and the cells
// of a StyleRow with one index, so entry 3 must mean selected and touched in all three.
constexpr VS kAllStates[] { VS::Normal, VS::Highlighted, VS::Selected, VS::SelectedHighlighted, VS::Disabled,
    VS::DisabledSelected };
// The same six states as flag sets, in the form the title getters take. Disabled with Highlighted
// is left out because it shows as VS::Disabled, as the state test below spells out.
constexpr unsigned kControlStates[] { ControlState::Normal, ControlState::Highlighted, ControlState::Selected,
    ControlState::Selected | ControlState::Highlighted, ControlState::Disabled,
    ControlState::Disabled | ControlState::Selected };

// Compares addresses, not looks, so another layer with the same colours and frame does not count
// as a match.
bool hasSublayer(const RQButton& button, const platform::Layer& layer)
{
    const auto& sublayers = button.layer()->sublayers();
    return std::any_of(sublayers.begin(), sublayers.end(), [&](const auto& l) { return l.get() == &layer; });
}

// Everything a style row can set, as it shows on a button.
void expectUnstyled(RQButton& button)
{
    // Not even the normal state may hold a title colour, so a fallback from another state to the
    // normal one cannot hide a leftover.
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
    // With no state colour left to show, the view's own background has to be back at clear instead
    // of staying at the last colour shown.
    EXPECT_EQ(button.backgroundColor(), Color::clear());
    EXPECT_EQ(button.layer()->cornerRadius(), 0);
    EXPECT_EQ(button.layer()->borderWidth(), 0);
    // Looks at the real layer tree too, because a gradient forgotten by the per-state slots could
    // still sit on the layer. Sublayers of other kinds are let through.
    for (const auto& sublayer : button.layer()->sublayers())
        EXPECT_FALSE(std::dynamic_pointer_cast<platform::GradientLayer>(sublayer));
}

} // namespace

class RQButtonTest : public tavo::test::PlatformTest { };

TEST_F(RQButtonTest, OnlyTheStyleFactoryMakesButtons)
{
    // FAIL() records a fatal failure and returns from the test, so if nothing is thrown the
    // factory checks further down do not run.
    try {
        RQButton::buttonWithType(0);
        FAIL() << "no exception";
    } catch (const RQException& e) {
        EXPECT_EQ(e.name(), "NSObjectNotAvailableException");
        EXPECT_EQ(
            e.reason(), "+[RQButton buttonWithType:] isn't available.  Use +[RQButton buttonWithStyle:]");
    }
    // Style 0 has no row in the style table, so the factory must still hand out a button, but one
    // with the bare look.
    auto plain = RQButton::buttonWithStyle(0);
    EXPECT_EQ(plain->style(), 0U);
    EXPECT_EQ(plain->hitTargetEdgeInsets(), EdgeInsets::zero());
    expectUnstyled(*plain);

    // Spot check of a filled style in its normal state: the colours read from the view and its
    // layer are what is on show, not just what is stored per state.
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
    // Eight flag combinations give six states. Touch is ignored while the button is disabled, so
    // the last four rows collapse into two, while selection still counts there.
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
        // A new button for each case keeps the flags of the previous one from leaking in.
        auto button = RQButton::buttonWithStyle(1);
        button->setEnabled(c.enabled);
        button->setSelected(c.selected);
        button->setHighlighted(c.highlighted);
        SCOPED_TRACE(testing::Message() << c.enabled << c.selected << c.highlighted);
        // Style 1 fills Normal and Selected with the same black100, so the colour alone could not
        // tell those two apart; the state itself is compared first.
        EXPECT_EQ(button->visualState(), c.expected);
        // Style 1 gives every state a background colour: the one shown is the state's.
        EXPECT_EQ(button->backgroundColor(), *button->backgroundColor(c.expected));
    }
}

TEST_F(RQButtonTest, StateChangesSwapGradientAndKeepTheLastBorderColour)
{
    // The frame is in place before the style is, so the gradients must get their size when the
    // style is applied: 100 by 30 less a point on every side gives 98 by 28 at (1, 1).
    auto button = RQButton::buttonWithStyle(0);
    button->setFrame({ 0, 0, 100, 30 });
    button->setStyle(4);
    EXPECT_EQ(button->gradient(VS::Normal)->frame(), Rect(1, 1, 98, 28));
    EXPECT_EQ(button->layer()->sublayers().front(), button->gradient(VS::Normal)) << "below title and image";
    EXPECT_EQ(button->layer()->borderColor(), RQColor::tavoGrey120());

    // Style 4 has a flat fill and no gradient for Selected, so the normal gradient must leave the
    // layer or it would cover the blue. Selecting before touching matters: by way of Highlighted,
    // which names no border colour, the blue border would never have been set.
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
    // Selected and DisabledSelected are not in this list because style 4 gives them no gradient,
    // and the pointer would be null. The three gradients not on show must be resized as well.
    for (VS s : { VS::Normal, VS::Highlighted, VS::SelectedHighlighted, VS::Disabled })
        EXPECT_EQ(button->gradient(s)->frame(), Rect(1, 1, 198, 38));

    // A row without gradients takes the old one away at once.
    auto shown = button->gradient(VS::SelectedHighlighted);
    // The shared pointer in `shown` keeps the layer alive, so it can still be asked for its
    // superlayer after the button has let go of it.
    button->setStyle(1);
    EXPECT_FALSE(shown->superlayer());
    EXPECT_EQ(button->backgroundColor(), RQColor::tavoBlack80()) << "style 1 while selected and touched";
}

TEST_F(RQButtonTest, StylesWithoutARowClearEverythingAnEarlierStyleSet)
{
    // 8, 14, 17 and 46 have a row that names nothing, 0 comes before the table, and 47 and 1000
    // lie past its end. They must all behave alike, and the number itself is still stored.
    for (unsigned empty : { 0U, 8U, 14U, 17U, 46U, 47U, 1000U }) {
        SCOPED_TRACE(empty);
        // Between them these three styles set everything expectUnstyled looks at: 4 brings
        // gradients and hairlines, 10 a picture and title insets, 40 a title shadow, a fill and
        // rounded corners.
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
    // Both overrides differ from the row of style 2, which has a black60 title in narrowMedium16.
    // Applying the row again would put those back, so the overrides survive only if an unchanged
    // number is ignored.
    button->setTitleColor(RQColor::redColor(), ControlState::Normal);
    button->titleLabel()->setFont(RQFont::book30());
    button->setStyle(2);
    EXPECT_EQ(button->titleColorForState(ControlState::Normal), RQColor::redColor());
    EXPECT_EQ(button->titleLabel()->font(), RQFont::book30());
}

TEST_F(RQButtonTest, HairlineBordersAreOneDevicePixel)
{
    for (double scale : { 1.0, 2.0, 3.0 }) {
        // The scale has to be set before the button is made, since the hairline is worked out when
        // the style is applied. At scale 2 it is 0.5 points wide, while the border of style 31
        // stays at 1.
        platform::Screen::main().setScale(scale);
        EXPECT_DOUBLE_EQ(RQButton::buttonWithStyle(1)->layer()->borderWidth(), 1 / scale);
        EXPECT_DOUBLE_EQ(RQButton::buttonWithStyle(31)->layer()->borderWidth(), 1) << "a width in points";
    }
    // The main screen is shared state, so the default scale is put back for whatever runs next in
    // this process.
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
    // Negative insets push the edges outwards. On a 100 by 40 button, -10 gives an area from -10
    // to 110 across and from -10 to 50 down.
    const EdgeInsets wider = EdgeInsets::all(-10);
    // The points sit close to the limits: x 111 is just past 110 and y 49 just short of 50. With
    // insets of 10 the area shrinks to 10 to 90 by 10 to 30, so x 5 is out although it lies within
    // the bounds.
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
    // The styles whose table row names a picture. A file that cannot be loaded would leave the
    // image empty, which is what this test notices.
    for (unsigned style : { 10U, 19U, 21U, 22U, 36U, 37U, 44U }) {
        auto button = RQButton::buttonWithStyle(style);
        EXPECT_TRUE(button->backgroundImageForState(ControlState::Normal)) << style;
        // Styles 10 and 19 name a picture for the normal state only, so there is no second file to
        // look for.
        if (style != 10 && style != 19) {
            EXPECT_TRUE(button->backgroundImageForState(ControlState::Highlighted)) << style;
        }
    }
    for (unsigned style : { 21U, 22U }) {
        auto title = RQButton::buttonWithStyle(style)->titleColorForState(ControlState::Normal);
        // Has to be an ASSERT, since the optional is dereferenced on the next line.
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
    // Four columns of 110 with gaps of 6 make the sheet 4 * 116 + 6 = 470 points wide. The height
    // grows with the list of styles, so a style added there changes the size of the stored picture
    // too.
    auto sheet = platform::View::create(
        { 0, 0, 4 * (kWidth + kGap) + kGap, std::size(styles) * (kHeight + kGap) + kGap });
    double y = kGap;
    for (unsigned style : styles) {
        // Light titles are made for dark backgrounds.
        bool dark = style == 5 || style == 18 || style == 25 || style == 30 || style == 31 || style == 33;
        // The strip starts half a gap above the buttons and is a whole gap taller, so neighbouring
        // strips meet without a seam: the first runs from 3 to 51, the next from 51 to 99.
        auto row = platform::View::create({ 0, y - kGap / 2, sheet->bounds().width(), kHeight + kGap });
        row->setBackgroundColor(dark ? RQColor::tavoBlack80() : RQColor::tavoGrey20());
        sheet->addSubview(row);
        for (int column = 0; column < 4; ++column) {
            auto button = RQButton::buttonWithStyle(style);
            // Style 44 is a bare picture shown unstretched, with no title colour or font in its
            // row, so it gets a narrower frame and no title.
            button->setFrame({ kGap + column * (kWidth + kGap), y, style == 44 ? 44 : kWidth, kHeight });
            button->setTitle(style == 44 ? std::string() : "Style " + std::to_string(style));
            // Each column changes one flag at most, so the selected and touched and the disabled
            // and selected looks do not appear on the sheet.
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

// MARK: - The style table

namespace {

// The visual states as bits, so that one cell of the table can name several.
enum : unsigned { N = 1U << 0, H = 1U << 1, S = 1U << 2, SH = 1U << 3, D = 1U << 4, DS = 1U << 5 };
// The bit for a state is 1 shifted by its index in kAllStates. StyleRow::put relies on that, so a
// new state needs its bit, its array entries and a place in this mask.
constexpr unsigned kEvery = N | H | S | SH | D | DS;

// The file name is also what a failure message shows, through the trace in expectPicture.
struct Picture {
    std::string name;
    // Stretched with these caps when either is set; else the picture as it is.
    double leftCap { 0 }, topCap { 0 };
};

// Colours run from top to bottom, in the order in which the layer must list them. The radius is
// the gradient's own and is checked apart from that of the button.
struct Gradient {
    Color top, bottom;
    double cornerRadius;
};

// One row of the style table, in the table's own terms; states it does not name get nothing.
struct StyleRow {
    // An empty cell means that the row names nothing for the state. That is an expectation too:
    // the button must then report nothing of its own.
    template <class T> using PerState = std::array<std::optional<T>, kRQButtonVisualStateCount>;

    explicit StyleRow(unsigned s) : style(s) { }

    // Takes a mask of states and returns the row, so that calls can be chained. A later call
    // overwrites the cells it shares with an earlier one.
    StyleRow& title(unsigned states, const Color& c) { return put(titleColors, states, c); }
    // The comma expression assigns first and then yields the row, which keeps these setters to one
    // line.
    StyleRow& font(const platform::Font& f) { return (titleFont = f, *this); }
    StyleRow& titleShadow(const Color& c) { return (shadowColor = c, *this); }
    StyleRow& shadowOffset(double w, double h) { return (titleShadowOffset = { w, h }, *this); }
    StyleRow& insets(double t, double l, double b, double r) { return (titleInsets = { t, l, b, r }, *this); }
    // Takes a single state, not a mask: anything but exactly N goes to the touched picture, so N |
    // H would leave the normal one empty.
    StyleRow& picture(unsigned state, Picture p) { return ((state == N ? normalPicture : touchedPicture) = std::move(p), *this); }
    StyleRow& fill(unsigned states, const Color& c) { return put(backgrounds, states, c); }
    StyleRow& gradient(unsigned states, const Color& top, const Color& bottom, double radius)
    {
        return put(gradients, states, Gradient { top, bottom, radius });
    }
    // A border `width` points wide, or one device pixel wide.
    StyleRow& border(double width, unsigned states, const Color& c) { return (borderPoints = width, put(borders, states, c)); }
    // Leaves borderPoints alone. When the flag is set, the check uses one device pixel and does
    // not look at the width in points.
    StyleRow& hairline(unsigned states, const Color& c) { return (hairlineBorder = true, put(borders, states, c)); }
    StyleRow& corners(double r) { return (cornerRadius = r, *this); }

    unsigned style;
    PerState<Color> titleColors {};
    std::optional<platform::Font> titleFont;
    std::optional<Color> shadowColor;
    // Kept apart from the shadow colour because a row may set one without the other: styles 26 and
    // 41 have an offset but no colour.
    platform::Size titleShadowOffset {};
    EdgeInsets titleInsets {};
    std::optional<Picture> normalPicture, touchedPicture;
    // A cell holding clear differs from an empty one. Styles 15 and 16 name clear for Normal, so
    // the button must report a colour there.
    PerState<Color> backgrounds {};
    PerState<Gradient> gradients {};
    // One width serves the whole button, while the colours are per state. Style 33 calls border
    // twice, and the last width given would win.
    double borderPoints { 0 };
    bool hairlineBorder { false };
    PerState<Color> borders {};
    double cornerRadius { 0 };

private:
    // Writes the value into the cell of each state named in the mask. S | SH is 4 + 8 = 12, so
    // cells 2 and 3 are set and the others keep what they had.
    template <class T> StyleRow& put(PerState<T>& cells, unsigned states, const T& value)
    {
        for (std::size_t i = 0; i < kRQButtonVisualStateCount; ++i) {
            if (states & (1U << i))
                cells[i] = value;
        }
        return *this;
    }
};

// The 46 styles as the kit defines them: one row each, cells as in the style table.
std::vector<StyleRow> styleTable()
{
    using namespace RQColor;
    const Color white = whiteColor(), black = blackColor();
    const Color black100 = tavoBlack100(), black80 = tavoBlack80(), black60 = tavoBlack60(), black40 = tavoBlack40();
    const Color grey120 = tavoGrey120(), grey80 = tavoGrey80(), grey40 = tavoGrey40(), grey20 = tavoGrey20();
    const Color blue100 = tavoAccentBlue100(), blue120 = tavoAccentBlue120();
    // Wraps a picture as a colour, so a patterned title fits in the same cells as a plain one.
    auto pattern = [](const char* name) { return Color::patternImage(platform::Image::named(name)); };
    // Shared row of styles 40, 42 and 43, which differ only in their fill. The gradients are
    // translucent and lie over that fill: darkening towards the bottom at rest, a white sheen
    // while touched.
    auto glossy = [&](unsigned style, const Color& fill) {
        // The chain ends in a reference to a temporary, but the lambda's deduced return type drops
        // the reference, so a copy is returned. Returning the reference itself would leave it
        // dangling.
        return StyleRow(style)
            .title(N, white)
            .font(RQFont::boldSystemFont21())
            .fill(kEvery, fill)
            .gradient(N | S | D | DS, black.withAlpha(0), black.withAlpha(0.25), 8)
            .gradient(H | SH, white.withAlpha(0.4), white.withAlpha(0.1), 8)
            .border(1, N, black.withAlpha(0.8))
            .corners(8)
            .titleShadow(black.withAlpha(0.6))
            .shadowOffset(0, -1);
    };
    // Shared row of styles 4 and 5. Selected and DisabledSelected get a fill but no gradient, and
    // the two touched states name no border colour, which the test of state changes depends on.
    auto segment = [&](unsigned style, const Color& title, const Color& selected, const Color& border,
                       const Color& selectedBorder) {
        return StyleRow(style)
            .title(N, title)
            .title(S | SH, white)
            .font(RQFont::narrowNews10())
            .fill(S | SH | DS, selected)
            .gradient(N | D, white.withAlpha(0.04), black.withAlpha(0.04), 3)
            .gradient(H | SH, white.withAlpha(0.4), white.withAlpha(0.1), 3)
            .hairline(N | D | DS, border)
            .hairline(S, selectedBorder)
            .corners(3);
    };
    // Rows must stay in the order of their style numbers, with a blank row where a style sets
    // nothing, because the test expects entry i to be style i + 1.
    return {
        StyleRow(1).title(N, white).title(D | DS, white.withAlpha(0.6)).font(RQFont::narrowMedium16())
            .fill(N | S, black100).fill(H | SH, black80).fill(D | DS, black100.withAlpha(0.2))
            .hairline(N, black100).hairline(D | DS, black100.withAlpha(0.2)).corners(2),
        StyleRow(2).title(N, black60).title(D | DS, black60.withAlpha(0.4)).font(RQFont::narrowMedium16())
            .fill(N | S, white).fill(H | SH, grey20).fill(D | DS, white.withAlpha(0.4))
            .hairline(N, black40).hairline(D | DS, black40.withAlpha(0.4)).corners(2),
        StyleRow(3).title(N, white).font(RQFont::narrowMedium16())
            .fill(N | S, blue100).fill(H | SH, blue120).fill(D | DS, blue100.withAlpha(0.2))
            .hairline(N, blue120).hairline(D | DS, blue120.withAlpha(0.2)).corners(2),
        segment(4, black80, blue100, grey120, blue120),
        segment(5, grey80, blue100.withAlpha(0.5), grey80, blue120.withAlpha(0.5)),
        StyleRow(6).title(N, black60).font(RQFont::news10()).fill(N | S | D | DS, grey40).fill(H | SH, grey80)
            .hairline(N, grey80).corners(2),
        StyleRow(7).title(N, blue100).font(RQFont::book12()).titleShadow(white).shadowOffset(0, 1),
        StyleRow(8),
        StyleRow(9).title(N, black40).title(H, black60).font(RQFont::boldSystemFont12()).insets(0, 5, 0, 0),
        StyleRow(10).title(N, white).title(H, black40).title(D | DS, white.withAlpha(0.6)).font(RQFont::narrowNews16())
            .insets(1, 40, 0, 0).picture(N, { "facebook_btn.png", 42, 2 }),
        StyleRow(11).title(N, blue100).font(RQFont::narrowMedium11()).titleShadow(white).shadowOffset(0, 1),
        StyleRow(12).title(N, grey80).title(H, blue100).font(RQFont::narrowNews16()).fill(kEvery, black100)
            .insets(0, 0, 0, 54),
        StyleRow(13).title(N, black40).title(H, blue100).font(RQFont::helveticaNeue10()),
        StyleRow(14),
        StyleRow(15).title(N | H, black80).title(D, black40).font(RQFont::navBarButtonText())
            .fill(N, clearColor()).fill(H | S, grey20),
        StyleRow(16).title(N | H, blue100).title(D, black40).font(RQFont::navBarButtonText())
            .fill(N, clearColor()).fill(H | S, grey20),
        StyleRow(17),
        StyleRow(18).title(N, grey20).font(RQFont::narrowNews11()).insets(25, 2, 0, 2),
        StyleRow(19).title(N, grey80).font(RQFont::narrowNews10()).insets(2, 0, 0, 0)
            .picture(N, { "forgot_password_box.png", 3, 3 }),
        StyleRow(20).title(N, black).font(RQFont::book10()),
        StyleRow(21).title(N, pattern("magic_button_text_pattern_up.png"))
            .title(H, pattern("magic_button_text_pattern_down.png")).font(RQFont::narrowNews16())
            .picture(N, { "magic_login_button_up.png", 8, 0 }).picture(H, { "magic_login_button_down.png", 8, 0 }),
        StyleRow(22).title(N, pattern("magic_button_text_pattern_up.png"))
            .title(H, pattern("magic_button_text_pattern_down.png")).font(RQFont::narrowNews16())
            .picture(N, { "magic_register_button_up.png", 2, 0 }).picture(H, { "magic_register_button_down.png", 2, 0 }),
        StyleRow(23).title(N, white).font(RQFont::boldSystemFont12()).insets(2, 7, 0, 0),
        StyleRow(24).title(N, blue100).title(H, black100).font(RQFont::narrowMedium10()),
        StyleRow(25).title(N, grey80).title(H, white).font(RQFont::narrowNews16()).fill(H, blue100).insets(0, 15, 0, 0),
        StyleRow(26).title(N, blue100).title(H, blue120).font(RQFont::narrowNews12()).shadowOffset(0, 1),
        StyleRow(27).title(N, black80).title(H, black60).font(RQFont::narrowNews16()),
        StyleRow(28).title(N, black40).title(H, blue100).font(RQFont::narrowMedium10()),
        StyleRow(29).title(N | H | SH, black80).font(RQFont::narrowNews13()).fill(H | SH, grey20),
        StyleRow(30).title(N, grey80).title(H, white).insets(0, 5, 0, 0),
        StyleRow(31).title(N, grey40).border(1, N, black60).corners(3),
        StyleRow(32).font(RQFont::news10()),
        StyleRow(33).title(N, white).font(RQFont::book10()).border(1, N, blue100).border(1, H, blue120).corners(3),
        StyleRow(34).title(N | H, black100).font(RQFont::narrowNews10()).fill(N | H, tavoEmployeeYellowColor()),
        StyleRow(35).title(N, black60).font(RQFont::narrowNews12()).border(1, N, black60).corners(2),
        StyleRow(36).title(N | H, white).font(RQFont::narrowMedium16()).corners(2).insets(1, 42, 0, 8)
            .picture(N, { "text_invite_btn.png", 42, 2 }).picture(H, { "text_invite_btn_down.png", 42, 2 }),
        StyleRow(37).title(N | H, white).font(RQFont::narrowMedium16()).corners(2).insets(1, 42, 0, 8)
            .picture(N, { "email_invite_btn.png", 42, 2 }).picture(H, { "email_invite_btn_down.png", 42, 2 }),
        StyleRow(38).title(N | S, blue100).title(H | SH, blue120).font(RQFont::h5()),
        StyleRow(39).title(N, black60).font(RQFont::buttonText()).fill(N, white).fill(H | S, grey20),
        glossy(40, greenColor()),
        StyleRow(41).title(N, white).font(RQFont::boldSystemFont15()).fill(N | S | D | DS, grey80).fill(H | SH, black40)
            .hairline(N, black40).corners(3).shadowOffset(0, 1),
        glossy(42, blue100),
        glossy(43, redColor()),
        StyleRow(44).picture(N, { "map_button_up.png" }).picture(H, { "map_button_down.png" }),
        StyleRow(45).title(N, black100).title(H, white).font(RQFont::narrowMedium15())
            .fill(N | S | D | DS, grey40).fill(H | SH, black100).corners(2).insets(0, 0, 1, 0),
        StyleRow(46),
    };
}

// Holds a shown image against a table entry. An empty entry demands that no image is shown.
void expectPicture(const std::shared_ptr<const platform::Image>& shown, const std::optional<Picture>& expected)
{
    if (!expected) {
        EXPECT_FALSE(shown);
        return;
    }
    SCOPED_TRACE(expected->name);
    auto named = platform::Image::named(expected->name);
    // A failed ASSERT leaves just this helper; the calling test goes on with its remaining checks.
    ASSERT_TRUE(named);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->size(), named->size());
    if (expected->leftCap == 0 && expected->topCap == 0) {
        // Compares pointers: without caps the button must show the very object that looking up the
        // name returns, not a resizable copy of it.
        EXPECT_EQ(shown, named) << "the picture as it is";
        return;
    }
    // Stretched from its caps: the left and top caps as given, the rest of the picture but one
    // stretching pixel as the right and bottom caps.
    const EdgeInsets caps = shown->capInsets();
    EXPECT_TRUE(shown->isResizable());
    EXPECT_EQ(caps.left, expected->leftCap);
    EXPECT_EQ(caps.top, expected->topCap);
    // One device pixel of the image in points, for example 0.5 for a picture at scale 2.
    const double pixel = 1 / shown->scale();
    // What the two caps leave over is the part that stretches. With a left cap of 42 at scale 2
    // the right cap is the width less 42.5. With a cap of 0 the whole width must be left over, so
    // the opposite cap has to be 0 as well.
    EXPECT_DOUBLE_EQ(named->size().width - caps.left - caps.right, expected->leftCap > 0 ? pixel : named->size().width);
    EXPECT_DOUBLE_EQ(named->size().height - caps.top - caps.bottom, expected->topCap > 0 ? pixel : named->size().height);
}

} // namespace

TEST_F(RQButtonTest, EveryStyleShowsTheValuesOfItsRow)
{
    const auto table = styleTable();
    ASSERT_EQ(table.size(), 46U);
    const Rect bounds { 0, 0, 120, 42 };
    for (std::size_t i = 0; i < table.size(); ++i) {
        const StyleRow& row = table[i];
        // Stops at once on a row out of place, since later failures would be reported against the
        // wrong style.
        ASSERT_EQ(row.style, i + 1) << "one row per style, in order";
        SCOPED_TRACE("style " + std::to_string(row.style));
        auto button = RQButton::buttonWithStyle(row.style);
        button->setFrame(bounds);

        // The index s picks the same state from both arrays at the top and from the cells of the
        // row.
        for (std::size_t s = 0; s < kRQButtonVisualStateCount; ++s) {
            SCOPED_TRACE("state " + std::to_string(s));
            // A state without a title colour of its own shows the normal one.
            EXPECT_EQ(button->titleColorForState(kControlStates[s]), row.titleColors[s] ? row.titleColors[s] : row.titleColors[0]);
            // Optionals are compared whole, so a colour the button has but the row does not name
            // fails just like a missing or wrong one.
            EXPECT_EQ(button->backgroundColor(kAllStates[s]), row.backgrounds[s]);
            EXPECT_EQ(button->borderColor(kAllStates[s]), row.borders[s]);
            const auto& gradient = button->gradient(kAllStates[s]);
            // Must end the test on a mismatch: the row's gradient is dereferenced below on the
            // strength of the button having one.
            ASSERT_EQ(bool(gradient), bool(row.gradients[s]));
            if (gradient) {
                const Gradient& expected = *row.gradients[s];
                EXPECT_EQ(gradient->colors(), (std::vector<Color> { expected.top, expected.bottom }));
                EXPECT_EQ(gradient->cornerRadius(), expected.cornerRadius);
                EXPECT_EQ(gradient->frame(), bounds.insetBy(1, 1)) << "the bounds less a point on every side";
            }
        }
        // Rows such as 30, 31 and 44 name no font, and the button has to keep the platform's
        // default there.
        EXPECT_EQ(button->titleLabel()->font(), row.titleFont.value_or(platform::Button::defaultTitleFont()));
        // No row gives a touched title shadow or picture of its own: touched, the normal one shows.
        EXPECT_EQ(button->titleShadowColorForState(ControlState::Normal), row.shadowColor);
        EXPECT_EQ(button->titleShadowColorForState(ControlState::Highlighted), row.shadowColor);
        EXPECT_EQ(button->titleLabel()->shadowOffset(), row.titleShadowOffset);
        EXPECT_EQ(button->titleEdgeInsets(), row.titleInsets);
        expectPicture(button->backgroundImageForState(ControlState::Normal), row.normalPicture);
        // Matters for styles 10 and 19, which have a normal picture only.
        expectPicture(button->backgroundImageForState(ControlState::Highlighted),
            row.touchedPicture ? row.touchedPicture : row.normalPicture);
        EXPECT_EQ(button->layer()->cornerRadius(), row.cornerRadius);
        // Rows without any border expect 0 here, the initial value of borderPoints.
        EXPECT_DOUBLE_EQ(button->layer()->borderWidth(),
            row.hairlineBorder ? 1 / platform::Screen::main().scale() : row.borderPoints);
    }
}
