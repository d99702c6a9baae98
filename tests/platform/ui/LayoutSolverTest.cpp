#include "platform/ui/LayoutSolver.h"

#include "support/PlatformTest.h"
#include "LayoutRelationNames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::kLayoutPriorityRequired;
using platform::LayoutRelation;
using platform::LayoutSolver;
using Expression = LayoutSolver::Expression;


// `variable (relation) value`.
Expression is(LayoutSolver::Variable v, double value)
{
    return { { { v, 1 } }, -value };
}

class LayoutSolverTest : public tavo::test::PlatformTest {
protected:
    LayoutSolver solver;
};

TEST_F(LayoutSolverTest, RequiredEqualitiesChainThroughVariables)
{
    auto left = solver.makeVariable("left");
    auto width = solver.makeVariable("width");
    auto right = solver.makeVariable("right");
    ASSERT_TRUE(solver.addConstraint(is(left, 20), EQ, kLayoutPriorityRequired));
    // right == left + width; width == 100
    ASSERT_TRUE(solver.addConstraint(
        { { { right, 1 }, { left, -1 }, { width, -1 } }, 0 }, EQ, kLayoutPriorityRequired));
    ASSERT_TRUE(solver.addConstraint(is(width, 100), EQ, kLayoutPriorityRequired));
    solver.updateVariables();
    EXPECT_DOUBLE_EQ(solver.value(right), 120);
    EXPECT_EQ(solver.variableName(width), "width");
}

TEST_F(LayoutSolverTest, StrongerOptionalConstraintWinsAndWeakerHoldsAsFarAsItCan)
{
    struct Case {
        const char* name;
        float firstPriority;
        float secondPriority;
        double expected;
    };
    const Case cases[] = {
        { "first stronger", 750, 250, 100 },
        { "second stronger", 250, 750, 300 },
        { "just stronger", 251, 250, 100 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutSolver s;
        auto x = s.makeVariable();
        ASSERT_TRUE(s.addConstraint(is(x, 100), EQ, c.firstPriority));
        ASSERT_TRUE(s.addConstraint(is(x, 300), EQ, c.secondPriority));
        s.updateVariables();
        EXPECT_NEAR(s.value(x), c.expected, 1e-6);
    }
}

TEST_F(LayoutSolverTest, InequalitiesBoundOptionalWishes)
{
    struct Case {
        const char* name;
        LayoutRelation relation;
        double bound;
        double wish;
        double expected;
    };
    const Case cases[] = {
        { "minimum above the wish", GE, 44, 10, 44 },
        { "minimum below the wish", GE, 44, 80, 80 },
        { "maximum below the wish", LE, 200, 500, 200 },
        { "maximum above the wish", LE, 200, 120, 120 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutSolver s;
        auto height = s.makeVariable();
        ASSERT_TRUE(s.addConstraint(is(height, c.bound), c.relation, kLayoutPriorityRequired));
        ASSERT_TRUE(s.addConstraint(is(height, c.wish), EQ, 500));
        s.updateVariables();
        EXPECT_NEAR(s.value(height), c.expected, 1e-6);
    }
}

TEST_F(LayoutSolverTest, ConflictingRequiredConstraintIsRefusedAndTheRestStands)
{
    auto width = solver.makeVariable();
    auto height = solver.makeVariable();
    ASSERT_TRUE(solver.addConstraint(is(width, 100), GE, kLayoutPriorityRequired));
    ASSERT_TRUE(solver.addConstraint(is(height, 30), EQ, kLayoutPriorityRequired));
    EXPECT_FALSE(solver.addConstraint(is(width, 80), LE, kLayoutPriorityRequired));
    EXPECT_FALSE(solver.addConstraint(is(height, 40), EQ, kLayoutPriorityRequired));
    EXPECT_EQ(solver.constraintCount(), 2u);

    // The solver carries on as if the refused constraints had never been offered.
    ASSERT_TRUE(solver.addConstraint(is(width, 150), EQ, 750));
    solver.updateVariables();
    EXPECT_NEAR(solver.value(width), 150, 1e-6);
    EXPECT_NEAR(solver.value(height), 30, 1e-6);
}

TEST_F(LayoutSolverTest, ChangingAConstantResolvesInPlace)
{
    auto top = solver.makeVariable();
    auto height = solver.makeVariable();
    auto bottom = solver.makeVariable();
    ASSERT_TRUE(solver.addConstraint(
        { { { bottom, 1 }, { top, -1 }, { height, -1 } }, 0 }, EQ, kLayoutPriorityRequired));
    auto pinTop = solver.addConstraint(is(top, 10), EQ, kLayoutPriorityRequired);
    auto wish = solver.addConstraint(is(height, 50), EQ, 250);
    ASSERT_TRUE(solver.addConstraint(is(height, 20), GE, kLayoutPriorityRequired));
    ASSERT_TRUE(pinTop && wish);

    solver.setConstant(*wish, -80);
    ASSERT_TRUE(solver.setConstant(*pinTop, -30));
    solver.updateVariables();
    EXPECT_NEAR(solver.value(bottom), 110, 1e-6);

    // The optional wish gives way to the required minimum.
    solver.setConstant(*wish, -5);
    solver.updateVariables();
    EXPECT_NEAR(solver.value(height), 20, 1e-6);
    EXPECT_EQ(solver.constraintCount(), 4u);
}

TEST_F(LayoutSolverTest, RequiredConstantThatNoLongerFitsIsDropped)
{
    auto x = solver.makeVariable();
    ASSERT_TRUE(solver.addConstraint(is(x, 100), LE, kLayoutPriorityRequired));
    auto pin = solver.addConstraint(is(x, 50), EQ, kLayoutPriorityRequired);
    ASSERT_TRUE(pin);

    EXPECT_FALSE(solver.setConstant(*pin, -150));
    EXPECT_FALSE(solver.hasConstraint(*pin));
    ASSERT_TRUE(solver.addConstraint(is(x, 70), EQ, 250));
    solver.updateVariables();
    EXPECT_NEAR(solver.value(x), 70, 1e-6);
}

TEST_F(LayoutSolverTest, RemovingAConstraintLetsTheOthersTakeOver)
{
    auto x = solver.makeVariable();
    auto strong = solver.addConstraint(is(x, 10), EQ, 750);
    ASSERT_TRUE(solver.addConstraint(is(x, 40), EQ, 250));
    ASSERT_TRUE(strong);
    solver.updateVariables();
    EXPECT_NEAR(solver.value(x), 10, 1e-6);

    EXPECT_TRUE(solver.removeConstraint(*strong));
    EXPECT_FALSE(solver.removeConstraint(*strong));
    solver.updateVariables();
    EXPECT_NEAR(solver.value(x), 40, 1e-6);
}

TEST_F(LayoutSolverTest, EqualSpacingAcrossARow)
{
    // Three boxes of 50 in a row of 300 with equal gaps before, between and after them.
    LayoutSolver::Variable x[3];
    for (auto& v : x)
        v = solver.makeVariable();
    auto gap = solver.makeVariable();
    auto add = [&](Expression e) { ASSERT_TRUE(solver.addConstraint(e, EQ, kLayoutPriorityRequired)); };
    add({ { { x[0], 1 }, { gap, -1 } }, 0 });
    add({ { { x[1], 1 }, { x[0], -1 }, { gap, -1 } }, -50 });
    add({ { { x[2], 1 }, { x[1], -1 }, { gap, -1 } }, -50 });
    add({ { { x[2], 1 }, { gap, 1 } }, 50 - 300 });
    solver.updateVariables();
    EXPECT_NEAR(solver.value(gap), 37.5, 1e-6);
    EXPECT_NEAR(solver.value(x[2]), 212.5, 1e-6);
}

TEST_F(LayoutSolverTest, RepeatedRequiredEqualityStillHoldsWhenItsTwinGoes)
{
    // A weak wish pulls x away from the two identical required pins; removing either pin must
    // leave the other in force, and the solver must still know what it holds.
    for (int removed = 0; removed < 2; ++removed) {
        SCOPED_TRACE(removed == 0 ? "first pin removed" : "second pin removed");
        LayoutSolver s;
        auto x = s.makeVariable();
        ASSERT_TRUE(s.addConstraint(is(x, 0), EQ, 50));
        auto first = s.addConstraint(is(x, 12), EQ, kLayoutPriorityRequired);
        auto second = s.addConstraint(is(x, 12), EQ, kLayoutPriorityRequired);
        ASSERT_TRUE(first && second);

        ASSERT_TRUE(s.removeConstraint(removed == 0 ? *first : *second));
        s.updateVariables();
        EXPECT_NEAR(s.value(x), 12, 1e-6);
        EXPECT_TRUE(s.addConstraint(is(x, 12), EQ, kLayoutPriorityRequired)) << "a copy fits";
        auto kept = removed == 0 ? *second : *first;
        EXPECT_FALSE(s.setConstant(kept, -20)) << "the copy still pins x at 12";
        s.updateVariables();
        EXPECT_NEAR(s.value(x), 12, 1e-6);
    }
}

TEST_F(LayoutSolverTest, HigherPriorityOutweighsAnyNumberOfLowerOnes)
{
    struct Wish {
        double value;
        LayoutRelation relation;
        float priority;
        int copies;
    };
    struct Case {
        const char* name;
        std::vector<Wish> wishes;
        double expected;
    };
    const Case cases[] = {
        { "one at 751 against two at 750", { { 10, GE, 750, 2 }, { 0, LE, 751, 1 } }, 0 },
        { "zero height at 751 against a crowd at 750",
            { { 44, EQ, 750, 6 }, { 20, GE, 750, 3 }, { 0, EQ, 751, 1 } }, 0 },
        { "one at 250 against many at 50", { { 300, EQ, 50, 40 }, { 100, EQ, 250, 1 } }, 100 },
        { "close priorities below one", { { 7, EQ, 1.5f, 9 }, { 3, EQ, 2, 1 } }, 3 },
        // The weaker wishes still decide among what the stronger one leaves open.
        { "weaker wishes settle the rest", { { 10, LE, 750, 1 }, { 40, EQ, 250, 3 }, { 0, EQ, 50, 5 } },
            10 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutSolver s;
        auto x = s.makeVariable();
        for (const auto& wish : c.wishes) {
            for (int i = 0; i < wish.copies; ++i)
                ASSERT_TRUE(s.addConstraint(is(x, wish.value), wish.relation, wish.priority));
        }
        s.updateVariables();
        EXPECT_NEAR(s.value(x), c.expected, 1e-6);
    }
}

TEST_F(LayoutSolverTest, PrioritiesOrderTradesBetweenVariables)
{
    // A view squeezed between two edges: its height may only grow at the expense of a gap whose
    // wish is stronger, so the gap wins however many weaker wishes want the height.
    auto top = solver.makeVariable();
    auto height = solver.makeVariable();
    auto gap = solver.makeVariable();
    ASSERT_TRUE(solver.addConstraint(is(top, 0), EQ, kLayoutPriorityRequired));
    ASSERT_TRUE(solver.addConstraint(
        { { { top, 1 }, { height, 1 }, { gap, 1 } }, -100 }, EQ, kLayoutPriorityRequired));
    ASSERT_TRUE(solver.addConstraint(is(gap, 0), GE, kLayoutPriorityRequired));
    ASSERT_TRUE(solver.addConstraint(is(gap, 30), EQ, 751));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(solver.addConstraint(is(height, 100), EQ, 750));
    solver.updateVariables();
    EXPECT_NEAR(solver.value(gap), 30, 1e-6);
    EXPECT_NEAR(solver.value(height), 70, 1e-6);
}

TEST_F(LayoutSolverTest, RefusedRequiredConstraintLeavesTheSolutionAsItWas)
{
    // Optional wishes make the refused constraint's feasibility test move the tableau; after the
    // refusal every variable must be back where it was, and the solver must carry on normally.
    constexpr int kViews = 40;
    std::vector<LayoutSolver::Variable> left, width;
    for (int i = 0; i < kViews; ++i) {
        left.push_back(solver.makeVariable());
        width.push_back(solver.makeVariable());
        ASSERT_TRUE(solver.addConstraint(is(width[i], 10), GE, kLayoutPriorityRequired));
        ASSERT_TRUE(solver.addConstraint(is(width[i], 10 + i), EQ, 250));
        if (i == 0)
            ASSERT_TRUE(solver.addConstraint(is(left[i], 0), EQ, kLayoutPriorityRequired));
        else
            ASSERT_TRUE(solver.addConstraint(
                { { { left[i], 1 }, { left[i - 1], -1 }, { width[i - 1], -1 } }, -8 }, EQ, kLayoutPriorityRequired));
    }
    solver.updateVariables();
    std::vector<double> before;
    for (int i = 0; i < kViews; ++i)
        before.push_back(solver.value(left[i]));
    const auto count = solver.constraintCount();

    // The last view cannot end before the row's natural minimum.
    EXPECT_FALSE(solver.addConstraint({ { { left[kViews - 1], 1 }, { width[kViews - 1], 1 } }, -100 }, LE,
        kLayoutPriorityRequired));
    EXPECT_FALSE(solver.addConstraint(is(width[3], 5), EQ, kLayoutPriorityRequired));
    EXPECT_EQ(solver.constraintCount(), count);
    solver.updateVariables();
    for (int i = 0; i < kViews; ++i)
        EXPECT_NEAR(solver.value(left[i]), before[i], 1e-6) << "view " << i;

    ASSERT_TRUE(solver.addConstraint(is(width[0], 50), EQ, kLayoutPriorityRequired));
    solver.updateVariables();
    EXPECT_NEAR(solver.value(left[1]), 58, 1e-6);
}

// A row of views whose equally strong wishes for their widths cannot all hold: which views give
// way is a tie. Between the steps, each of two required constraints the row cannot take is
// offered `refusals` times. Returns the widths after each step.
std::vector<std::vector<double>> tiedRowAfterEdits(int refusals)
{
    constexpr int kViews = 12;
    LayoutSolver solver;
    std::vector<LayoutSolver::Variable> left, width;
    std::vector<LayoutSolver::ConstraintId> wishes;
    auto refuse = [&] {
        for (int i = 0; i < refusals; ++i) {
            EXPECT_FALSE(solver.addConstraint({ { { left[kViews - 1], 1 }, { width[kViews - 1], 1 } }, -50 }, LE,
                kLayoutPriorityRequired));
            EXPECT_FALSE(solver.addConstraint(is(width[kViews / 2], 4), LE, kLayoutPriorityRequired));
        }
    };
    for (int i = 0; i < kViews; ++i) {
        left.push_back(solver.makeVariable());
        width.push_back(solver.makeVariable());
        EXPECT_TRUE(solver.addConstraint(is(width[i], 10), GE, kLayoutPriorityRequired));
        wishes.push_back(*solver.addConstraint(is(width[i], 40), EQ, 500));
        if (i == 0)
            EXPECT_TRUE(solver.addConstraint(is(left[i], 0), EQ, kLayoutPriorityRequired));
        else
            EXPECT_TRUE(solver.addConstraint(
                { { { left[i], 1 }, { left[i - 1], -1 }, { width[i - 1], -1 } }, -4 }, EQ, kLayoutPriorityRequired));
    }
    // The row is 300 wide: twelve views of 40 do not fit.
    auto end = *solver.addConstraint(
        { { { left[kViews - 1], 1 }, { width[kViews - 1], 1 } }, -300 }, EQ, kLayoutPriorityRequired);
    std::vector<std::vector<double>> steps;
    auto record = [&] {
        solver.updateVariables();
        auto& widths = steps.emplace_back();
        for (auto w : width)
            widths.push_back(solver.value(w));
    };
    refuse();
    record();
    EXPECT_TRUE(solver.setConstant(end, -360));
    refuse();
    record();
    EXPECT_TRUE(solver.setConstant(wishes[2], -10));
    EXPECT_TRUE(solver.removeConstraint(wishes[7]));
    refuse();
    record();
    EXPECT_TRUE(solver.setConstant(end, -250));
    record();
    return steps;
}

TEST_F(LayoutSolverTest, RefusalsLeaveNoTraceInHowTiesAreBroken)
{
    // A refusal puts the solver back exactly as it was, so it breaks later ties as a twin that
    // never saw the refused constraints does, and a second run breaks them as the first. Many
    // refusals in a row, each starting from what the one before left behind, change nothing either.
    auto plain = tiedRowAfterEdits(0);
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_EQ(tiedRowAfterEdits(1), plain);
    EXPECT_EQ(tiedRowAfterEdits(30), plain);
    EXPECT_EQ(tiedRowAfterEdits(0), plain);
    // Whichever views give way, the row is filled: its width less eleven gaps of 4.
    const double filled[] = { 256, 316, 316, 206 };
    for (std::size_t step = 0; step < plain.size(); ++step) {
        double total = 0;
        for (double w : plain[step])
            total += w;
        EXPECT_NEAR(total, filled[step], 1e-6) << "step " << step;
    }
}

TEST_F(LayoutSolverTest, UnknownVariableIsAProgrammingError)
{
    EXPECT_THROW(solver.addConstraint(is(42, 1), EQ, kLayoutPriorityRequired), std::out_of_range);
}

} // namespace
