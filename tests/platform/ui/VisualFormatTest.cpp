/*
 * Feeds layout format strings to the parser and compares the resulting constraints, as text, with
 * the expected lines. The fixture supplies a superview and three subviews whose identifiers double
 * as the names used in the strings and in the constraint descriptions. Failing strings are checked
 * for their message and for the position they report. One last test activates the constraints and
 * checks real frames.
 */
#include "platform/ui/VisualFormat.h"

#include "UITest.h"

#include <gtest/gtest.h>

namespace {

using platform::LayoutConstraint;
using platform::Rect;
using platform::View;
using platform::VisualFormat;
namespace Options = platform::LayoutFormatOptions;

class VisualFormatTest : public tavo::test::UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        m_superview = addView({ 0, 0, 300, 400 });
        // Constraint descriptions name views by this identifier, so the expected strings depend on
        // it.
        m_superview->setAccessibilityIdentifier("super");
        for (const char* name : { "a", "b", "c" }) {
            auto view = View::create();
            view->setAccessibilityIdentifier(name);
            // Otherwise the autoresizing masks would be turned into constraints as well and
            // compete with the ones under test.
            view->setTranslatesAutoresizingMaskIntoConstraints(false);
            m_superview->addSubview(view);
            m_views[name] = view;
        }
    }

    // Returns one line for each constraint, in the order the parser made them. A failed parse is
    // reported with its message and gives an empty list, so the caller's comparison fails too,
    // without reading a missing value.
    std::vector<std::string> describe(
        std::string_view format, unsigned options = 0, const VisualFormat::Metrics& metrics = {})
    {
        auto result = VisualFormat::constraints(format, options, metrics, m_views);
        EXPECT_TRUE(result) << (result ? "" : result.error().localizedDescription);
        std::vector<std::string> lines;
        for (const auto& constraint : result.valueOr(VisualFormat::Constraints {}))
            lines.push_back(constraint->description());
        return lines;
    }

    VisualFormat::Views m_views;
    std::shared_ptr<View> m_superview;
};

TEST_F(VisualFormatTest, BuildsTheConstraintsTheStringPictures)
{
    // A bare dash means 20 next to the superview and 8 between views. At the far edge the
    // superview comes first, so the constant stays positive. A bracketed list gives one constraint
    // for each condition, in the order written.
    struct Case {
        const char* format;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "H:|[a]|", { "a.leading == super.leading", "super.trailing == a.trailing" } },
        { "|-[a]-|", { "a.leading == super.leading + 20", "super.trailing == a.trailing + 20" } },
        { "[a]-[b]", { "b.leading == a.trailing + 8" } },
        { "[a][b]", { "b.leading == a.trailing" } },
        { "V:|-10-[a]-(>=8,<=20@500)-[b]",
            { "a.top == super.top + 10", "b.top >= a.bottom + 8", "b.top <= a.bottom + 20 @500" } },
        { "[a(==60@750)]", { "a.width == 60 @750" } },
        { "[a(>=44,<=100)]", { "a.width >= 44", "a.width <= 100" } },
        { "V:[a(==b)]", { "a.height == b.height" } },
        { "[ a ] - [ b ]", { "b.leading == a.trailing + 8" } },
        { "[a]-(-4)-[b]", { "b.leading == a.trailing - 4" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(describe(c.format), c.expected);
    }
}

TEST_F(VisualFormatTest, MetricsStandForNumbersAndPriorities)
{
    VisualFormat::Metrics metrics { { "margin", 15 }, { "side", 32 }, { "soft", 250 } };
    // The names resolve to 32 at priority 250 and to 15. A view's own size constraint comes out
    // before the gap that leads to it.
    EXPECT_EQ(describe("H:|-margin-[a(side@soft)]", 0, metrics),
        (std::vector<std::string> { "a.width == 32 @250", "a.leading == super.leading + 15" }));
}

TEST_F(VisualFormatTest, OptionsAlignViewsAcrossTheAxisAndChooseTheDirection)
{
    // Alignment adds one constraint for each neighbouring pair, after the gaps: three views give
    // two.
    EXPECT_EQ(describe("H:[a]-[b]-[c]", Options::AlignAllCenterY),
        (std::vector<std::string> { "b.leading == a.trailing + 8", "c.leading == b.trailing + 8",
            "a.centerY == b.centerY", "b.centerY == c.centerY" }));
    EXPECT_EQ(describe("|-[a]-[b]", Options::DirectionLeftToRight),
        (std::vector<std::string> { "a.left == super.left + 20", "b.left == a.right + 8" }));
    // Right to left mirrors the row: the first view hangs from the superview's right edge and the
    // next one lies to its left.
    EXPECT_EQ(describe("|-[a]-[b]", Options::DirectionRightToLeft),
        (std::vector<std::string> { "super.right == a.right + 20", "a.left == b.right + 8" }));

    // Views in a row cannot share a left edge, so an alignment along the format's own axis is
    // refused.
    auto wrongAxis = VisualFormat::constraints("H:[a][b]", Options::AlignAllLeft, {}, m_views);
    ASSERT_FALSE(wrongAxis);
    EXPECT_TRUE(wrongAxis.error().is(platform::kPlatformErrorDomain, platform::kPlatformErrorMalformed));
    EXPECT_NE(wrongAxis.error().localizedDescription.find("horizontal"), std::string::npos);
}

TEST_F(VisualFormatTest, ParseErrorsSayWhatAndWhere)
{
    // Positions count characters from zero. In "[a(==10@1500)]" the 8 points at the first digit of
    // the priority, and in "H:|-[a]-" it is the end of the string.
    struct Case {
        const char* format;
        const char* message;
        std::size_t position;
    };
    const Case cases[] = {
        { "", "expected a view", 0 },
        { "X:[a]", "orientation", 0 },
        { "H:|-[a]-", "must end at a view", 8 },
        { "[a]-[nobody]", "'nobody' is not a key in the views dictionary", 5 },
        { "[a]-gap-[b]", "'gap' is not a key in the metrics dictionary", 4 },
        { "[a(==60]", "',' or ')'", 7 },
        { "[a", "']'", 2 },
        { "[a]|[b]", "unexpected text after", 4 },
        { "[a(==10@1500)]", "priority", 8 },
        { "[a]-(>=)-[b]", "expected a number", 7 },
        { "a]", "'['", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        auto result = VisualFormat::constraints(c.format, 0, {}, m_views);
        // Stops the test here, because error() is meaningful only on a failed result.
        ASSERT_FALSE(result);
        const auto& error = result.error();
        EXPECT_TRUE(error.is(platform::kPlatformErrorDomain, platform::kPlatformErrorMalformed));
        EXPECT_NE(error.localizedDescription.find(c.message), std::string::npos)
            << error.localizedDescription;
        EXPECT_EQ(VisualFormat::errorPosition(error), c.position);
    }
}

TEST_F(VisualFormatTest, SuperviewBarNeedsASuperview)
{
    // Has no superview, so the bar at position 0 has nothing to stand for, and the error points
    // there.
    auto loose = View::create();
    auto result = VisualFormat::constraints("|[loose]", 0, {}, { { "loose", loose } });
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().localizedDescription.find("superview"), std::string::npos);
    EXPECT_EQ(VisualFormat::errorPosition(result.error()), 0u);
}

TEST_F(VisualFormatTest, LaysOutARowOnceActivated)
{
    // ASSERT_TRUE returns from the lambda, not from the test, so the later formats are still
    // applied after a failure.
    auto apply = [&](const char* format) {
        auto result = VisualFormat::constraints(format, 0, {}, m_views);
        ASSERT_TRUE(result) << format;
        LayoutConstraint::activate(*result);
    };
    apply("H:|-[a]-(>=8)-[b(==60@750)]-|");
    apply("H:[a(==100)]");
    apply("V:|-[a(==30)]");
    apply("V:|-[b(==a)]");
    window().layoutIfNeeded();
    // Both views start 20 from the top. The second one ends at 300 - 20 = 280 and is 60 wide, so
    // it starts at 220. The gap of 100 satisfies the minimum of 8, and its height of 30 comes from
    // the first view.
    EXPECT_EQ(m_views["a"]->frame(), Rect(20, 20, 100, 30));
    EXPECT_EQ(m_views["b"]->frame(), Rect(220, 20, 60, 30));
}

} // namespace
