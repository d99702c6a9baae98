/*
 * Ties views together with layout constraints, lays out the window and compares the resulting
 * frames with rectangles worked out by hand. The fixture gives each test a fresh 300 by 200
 * container; its helpers add views to it and activate constraints as soon as they are created, so
 * both items must already hang in one tree. A changed constant, priority or text reaches the
 * frames with the next layout(). Some tests also look at which view holds a constraint, at the
 * logged lines and at the counts kept by the shared LayoutEngine.
 */
#include "platform/ui/LayoutConstraint.h"

#include "UITest.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutEngine.h"
#include "LayoutRelationNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

namespace AutoresizingMask = platform::AutoresizingMask;
using platform::Label;
using platform::LayoutAttribute;
using platform::LayoutAxis;
using platform::LayoutConstraint;
using platform::LayoutEngine;
using platform::LayoutRelation;
using platform::Rect;
using platform::View;

using A = LayoutAttribute;

class LayoutConstraintTest : public tavo::test::UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // The origin is away from zero so that mixing up the container's space with the window's
        // shows: a view pinned left and top belongs at (0, 0), not (10, 20).
        m_container = addView({ 10, 20, 300, 200 });
    }

    View& container() { return *m_container; }
    std::shared_ptr<View> containerPtr() { return m_container; }

    // A subview of the container placed by constraints.
    template <class V = View> std::shared_ptr<V> addManaged(const std::shared_ptr<View>& parent = nullptr)
    {
        // The view starts with an empty rectangle and gives up its mask, so the position and size
        // a test reads come from constraints.
        auto view = std::make_shared<V>(Rect {});
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        (parent ? parent : m_container)->addSubview(view);
        return view;
    }

    // Ties the same attribute of both views: a.attribute relation b.attribute * multiplier +
    // constant. It activates at once, so a and b need a common ancestor by then; without one the
    // constraint stays inactive and only a log line tells. The priority stays as created, and
    // tests lower it afterwards.
    std::shared_ptr<LayoutConstraint> pin(const std::shared_ptr<View>& a, A attribute,
        LayoutRelation relation, const std::shared_ptr<View>& b, double constant = 0, double multiplier = 1)
    {
        auto c = LayoutConstraint::create(a, attribute, relation, b, attribute, multiplier, constant);
        c->setActive(true);
        return c;
    }

    std::shared_ptr<LayoutConstraint> size(
        const std::shared_ptr<View>& a, A attribute, LayoutRelation relation, double value)
    {
        auto c = LayoutConstraint::create(a, attribute, relation, value);
        c->setActive(true);
        return c;
    }

    void layout() { window().layoutIfNeeded(); }

private:
    std::shared_ptr<View> m_container;
};

TEST_F(LayoutConstraintTest, RejectsRelationsLayoutCannotMean)
{
    auto a = View::create();
    auto b = View::create();
    struct Case {
        const char* name;
        std::shared_ptr<View> first;
        A firstAttribute;
        std::shared_ptr<View> second;
        A secondAttribute;
        double multiplier;
    };
    // Each row is named for the rule it breaks. Nothing is activated, so the refusal has to come
    // from create() itself and not from a later layout.
    const Case cases[] = {
        { "no first item", nullptr, A::Width, nullptr, A::NotAnAttribute, 1 },
        { "no first attribute", a, A::NotAnAttribute, b, A::Width, 1 },
        { "different axes", a, A::Left, b, A::Top, 1 },
        { "size against location", a, A::Width, b, A::Left, 1 },
        { "location against a constant", a, A::Top, nullptr, A::NotAnAttribute, 1 },
        { "left against leading", a, A::Left, b, A::Leading, 1 },
        { "location times zero", a, A::CenterX, b, A::CenterX, 0 },
        { "second attribute without item", a, A::Width, nullptr, A::Height, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(LayoutConstraint::create(
                         c.first, c.firstAttribute, EQ, c.second, c.secondAttribute, c.multiplier, 0),
            std::invalid_argument);
    }
}

TEST_F(LayoutConstraintTest, ActivatingInstallsOnTheClosestCommonAncestor)
{
    auto row = addManaged();
    auto icon = addManaged(row);
    auto title = addManaged();
    // The icon sits one level deeper than the title, so their paths upwards first meet in the
    // container. The width involves the icon alone and is held there, which is why the container
    // counts one constraint and not two.
    auto across = pin(icon, A::Leading, EQ, title, 0);
    auto own = size(icon, A::Width, EQ, 24);
    EXPECT_EQ(across->holder(), containerPtr());
    EXPECT_EQ(own->holder(), icon);
    EXPECT_TRUE(across->isActive());
    EXPECT_EQ(container().constraints().size(), 1u);

    across->setActive(false);
    EXPECT_FALSE(across->isActive());
    EXPECT_TRUE(container().constraints().empty());

    auto stranger = View::create();
    // A constraint to a view outside the tree can be created; it is activation that fails, by
    // leaving the constraint inactive and logging, not by throwing.
    auto orphan = LayoutConstraint::create(stranger, A::Top, EQ, title, A::Top);
    orphan->setActive(true);
    EXPECT_FALSE(orphan->isActive());
    ASSERT_FALSE(loggedLines().empty());
    EXPECT_NE(loggedLines().back().find("no common ancestor"), std::string::npos);
}

TEST_F(LayoutConstraintTest, EdgesPinnedWithInsetsPlaceTheView)
{
    auto card = addManaged();
    pin(card, A::Leading, EQ, containerPtr(), 16);
    // With the container first the inset stays positive: 300 = card trailing + 16, so the trailing
    // edge is at 284 and the width is 284 - 16 = 268. At a container width of 200 it becomes 200 -
    // 32 = 168.
    pin(containerPtr(), A::Trailing, EQ, card, 16);
    pin(card, A::Top, EQ, containerPtr(), 8);
    size(card, A::Height, EQ, 44);
    layout();
    EXPECT_EQ(card->frame(), Rect(16, 8, 268, 44));

    // The container's own size is an input: resizing it moves the card with it.
    container().setFrame({ 0, 0, 200, 100 });
    layout();
    EXPECT_EQ(card->frame(), Rect(16, 8, 168, 44));
}

TEST_F(LayoutConstraintTest, NewConstantResolvesWithoutRebuilding)
{
    auto bar = addManaged();
    pin(bar, A::Leading, EQ, containerPtr());
    pin(bar, A::Trailing, EQ, containerPtr());
    size(bar, A::Height, EQ, 30);
    auto top = pin(bar, A::Top, EQ, containerPtr(), 0);
    layout();
    // Counted after the first layout, once the bar's constraints are in the solver, so the
    // comparison below shows whether a new constant added or dropped any.
    auto solverConstraints = LayoutEngine::shared().solverForTesting().constraintCount();

    top->setConstant(70);
    EXPECT_TRUE(container().needsLayout());
    layout();
    EXPECT_EQ(bar->frame(), Rect(0, 70, 300, 30));
    EXPECT_EQ(LayoutEngine::shared().solverForTesting().constraintCount(), solverConstraints);
}

TEST_F(LayoutConstraintTest, PrioritiesDecideBetweenConflictingWishes)
{
    auto box = addManaged();
    pin(box, A::Left, EQ, containerPtr());
    pin(box, A::Top, EQ, containerPtr());
    size(box, A::Height, EQ, 10);
    // The stronger wish is 250, the weaker 100, and the cap is 200. The solver comes as near to
    // the stronger wish as the cap allows, which is 200. With the weaker one raised to 800 its 100
    // fits under the cap and is met exactly.
    auto wide = size(box, A::Width, EQ, 250);
    wide->setPriority(750);
    auto narrow = size(box, A::Width, EQ, 100);
    narrow->setPriority(250);
    size(box, A::Width, LE, 200);
    layout();
    EXPECT_EQ(box->frame().width(), 200) << "the required maximum beats both";

    narrow->setPriority(800);
    layout();
    EXPECT_EQ(box->frame().width(), 100);
}

TEST_F(LayoutConstraintTest, MultiplierAndCentringAcrossNestedViews)
{
    auto panel = addManaged();
    pin(panel, A::Left, EQ, containerPtr(), 20);
    pin(panel, A::Top, EQ, containerPtr(), 10);
    pin(panel, A::Width, EQ, containerPtr(), 0, 0.5);
    pin(panel, A::Height, EQ, containerPtr(), 0, 0.5);
    auto dot = addManaged(panel);
    size(dot, A::Width, EQ, 10);
    size(dot, A::Height, EQ, 10);
    // Centred on the container although it lives in the panel.
    pin(dot, A::CenterX, EQ, containerPtr());
    pin(dot, A::CenterY, EQ, containerPtr());
    layout();
    EXPECT_EQ(panel->frame(), Rect(20, 10, 150, 100));
    // The container's centre is (150, 100), so a dot of 10 starts at (145, 95) there. Taking off
    // the panel's origin (20, 10) gives (125, 85).
    EXPECT_EQ(dot->frame(), Rect(125, 85, 10, 10)) << "in the panel's space";

    // A width against a height keeps an aspect ratio.
    auto pill = addManaged();
    pin(pill, A::Left, EQ, containerPtr());
    pin(pill, A::Top, EQ, containerPtr());
    size(pill, A::Height, EQ, 12);
    // Two different attributes of one view are beyond pin(), so this is created directly: 12 * 2.5
    // = 30.
    LayoutConstraint::create(pill, A::Width, EQ, pill, A::Height, 2.5)->setActive(true);
    layout();
    EXPECT_EQ(pill->frame(), Rect(0, 0, 30, 12));
}

TEST_F(LayoutConstraintTest, IntrinsicSizeWithHuggingAndCompressionResistance)
{
    auto label = addManaged<Label>();
    label->setText("Pickup");
    auto natural = label->intrinsicContentSize();
    pin(label, A::Leading, EQ, containerPtr(), 10);
    pin(label, A::Top, EQ, containerPtr());
    layout();
    EXPECT_NEAR(label->frame().width(), natural.width, 0.5) << "hugging keeps it at its text";
    EXPECT_NEAR(label->frame().height(), natural.height, 0.5);

    // A stronger wish to fill the row beats the hugging; a required cap beats the resistance.
    auto fill = pin(label, A::Trailing, EQ, containerPtr(), -10);
    // From 10 to 300 - 10 = 290 is a width of 280. At 500 this wish beats the label's default
    // hugging, and hugging raised to 600 beats it in turn.
    fill->setPriority(500);
    layout();
    EXPECT_EQ(label->frame().width(), 280);
    label->setContentHuggingPriority(600, LayoutAxis::Horizontal);
    layout();
    EXPECT_NEAR(label->frame().width(), natural.width, 0.5);
    // The cap is required and stays active for the rest of the test, so the longer text set below
    // cannot widen the label past 20 either.
    size(label, A::Width, LE, 20);
    layout();
    EXPECT_EQ(label->frame().width(), 20);

    // New text changes the intrinsic size, and layout follows.
    label->setText("Pickup at the north entrance");
    layout();
    EXPECT_EQ(label->frame().width(), 20);
}

TEST_F(LayoutConstraintTest, TwoLabelsShareARowByCompressionResistance)
{
    auto left = addManaged<Label>();
    auto right = addManaged<Label>();
    left->setText("A long name that does not fit in the row at all");
    right->setText("12 min");
    double rightWidth = right->intrinsicContentSize().width;
    pin(left, A::Leading, EQ, containerPtr());
    // The trailing edge of the left label meets the right label's leading edge.
    LayoutConstraint::create(right, A::Leading, EQ, left, A::Trailing, 1, 8)->setActive(true);
    // Both ends of the row are now fixed with a gap of 8, so the two texts compete for 292 and one
    // has to give way.
    pin(right, A::Trailing, EQ, containerPtr());
    // Whichever resists more keeps its text.
    right->setContentCompressionResistancePriority(760, LayoutAxis::Horizontal);
    layout();
    EXPECT_NEAR(right->frame().width(), rightWidth, 0.5);
    EXPECT_NEAR(left->frame().maxX() + 8, right->frame().x(), 0.01);
}

TEST_F(LayoutConstraintTest, AutoresizedViewsFeedConstraintsAsTheirMaskSays)
{
    // A managed panel whose plain subview stretches with it by its mask; a managed badge sits
    // at that subview's right edge.
    auto panel = addManaged();
    pin(panel, A::Left, EQ, containerPtr());
    pin(panel, A::Top, EQ, containerPtr());
    size(panel, A::Height, EQ, 50);
    auto width = size(panel, A::Width, EQ, 100);
    // The panel gets its size before the strip is added, so the strip's margins are taken against
    // a width of 100: 10 on the left and 100 - 10 - 80 = 10 on the right.
    panel->setFrame({ 0, 0, 100, 50 });
    auto strip = View::create({ 10, 0, 80, 50 });
    strip->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    panel->addSubview(strip);
    auto badge = addManaged(panel);
    size(badge, A::Width, EQ, 6);
    size(badge, A::Height, EQ, 6);
    pin(badge, A::Top, EQ, panel);
    LayoutConstraint::create(badge, A::Left, EQ, strip, A::Right)->setActive(true);
    layout();
    EXPECT_EQ(badge->frame().x(), 90);

    // The margins stay and the flexible width takes all the growth: 200 - 10 - 10 = 180. The
    // strip's right edge, and the badge on it, moves from 90 to 190.
    width->setConstant(200);
    layout();
    EXPECT_EQ(strip->frame(), Rect(10, 0, 180, 50));
    EXPECT_EQ(badge->frame().x(), 190);
}

// A view that reserves room above its content (a picker whose card opens upwards) and has a
// shadow on its left.
class InsetView final : public View {
public:
    using View::View;
    platform::EdgeInsets alignmentRectInsets() const override { return { 120, 4, 0, 0 }; }
};

TEST_F(LayoutConstraintTest, ConstraintsMeetTheAlignmentRectangleNotTheFrame)
{
    // Placed by its frame: a banner sits on its content, not on the reserved room.
    auto picker = std::make_shared<InsetView>(Rect { 0, 40, 300, 160 });
    // This view keeps its frame, and its alignment rectangle follows from it: left 0 + 4 = 4, top
    // 40 + 120 = 160. The banner's bottom meets 160, so with a height of 30 it starts at 130.
    container().addSubview(picker);
    auto banner = addManaged();
    pin(banner, A::Left, EQ, picker);
    size(banner, A::Width, EQ, 100);
    size(banner, A::Height, EQ, 30);
    LayoutConstraint::create(banner, A::Bottom, EQ, picker, A::Top)->setActive(true);
    layout();
    EXPECT_EQ(banner->frame(), Rect(4, 130, 100, 30));

    // Placed by constraints: the content goes where the constraints say, the frame around it.
    auto placed = addManaged<InsetView>();
    pin(placed, A::Left, EQ, containerPtr());
    pin(placed, A::Top, EQ, containerPtr(), 10);
    size(placed, A::Width, EQ, 50);
    size(placed, A::Height, EQ, 20);
    layout();
    // Here the insets are added outwards: content of 50 by 20 at (0, 10) needs a frame at (-4,
    // -110) that is 50 + 4 wide and 20 + 120 high.
    EXPECT_EQ(placed->frame(), Rect(-4, -110, 54, 140));
}

TEST_F(LayoutConstraintTest, ViewsThatLeaveHandTheirPlaceToNewOnesCleanly)
{
    // A panel with an autoresized strip that a badge follows, then taken down; a new layout
    // takes over the engine's room without inheriting anything from it.
    auto panel = addManaged();
    panel->setFrame({ 0, 0, 100, 50 });
    pin(panel, A::Left, EQ, containerPtr());
    pin(panel, A::Top, EQ, containerPtr());
    size(panel, A::Width, EQ, 100);
    size(panel, A::Height, EQ, 50);
    auto strip = View::create({ 10, 0, 80, 50 });
    strip->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    panel->addSubview(strip);
    auto badge = addManaged(panel);
    LayoutConstraint::create(badge, A::Left, EQ, strip, A::Right)->setActive(true);
    layout();
    panel->removeFromSuperview();
    panel.reset();
    strip.reset();
    badge.reset();
    layout();

    auto row = addManaged();
    pin(row, A::Leading, EQ, containerPtr(), 4);
    pin(row, A::Trailing, EQ, containerPtr(), -4);
    pin(row, A::Top, EQ, containerPtr(), 6);
    size(row, A::Height, EQ, 30);
    layout();
    EXPECT_EQ(row->frame(), Rect(4, 6, 292, 30));
    // A constraint left over from the old panel could clash with the row and be given up without
    // moving it, so the log is searched as well as the frame checked.
    for (const auto& line : loggedLines())
        EXPECT_EQ(line.find("unable"), std::string::npos) << line;
}

TEST_F(LayoutConstraintTest, BaselinesAlignTextOfDifferentSizes)
{
    auto big = addManaged<Label>();
    auto small = addManaged<Label>();
    big->setFont(platform::Font::system(30));
    big->setText("12");
    small->setFont(platform::Font::system(12));
    small->setText("min");
    pin(big, A::Leading, EQ, containerPtr());
    pin(big, A::Top, EQ, containerPtr());
    LayoutConstraint::create(small, A::Leading, EQ, big, A::Trailing, 1, 4)->setActive(true);
    pin(small, A::LastBaseline, EQ, big);
    layout();
    // The baseline is reached from the frame's bottom edge by adding the descender, which
    // therefore has to be negative to lead upwards.
    double bigBaseline = big->frame().maxY() + big->font().descender();
    double smallBaseline = small->frame().maxY() + small->font().descender();
    EXPECT_NEAR(bigBaseline, smallBaseline, 0.5);
}

TEST_F(LayoutConstraintTest, ConflictingRequiredConstraintIsLoggedAndBroken)
{
    auto box = addManaged();
    pin(box, A::Left, EQ, containerPtr());
    pin(box, A::Top, EQ, containerPtr());
    size(box, A::Height, EQ, 20);
    size(box, A::Width, EQ, 100);
    // Both widths are required and 100 is active first, so the later 150 is the one given up. It
    // stays active but unsatisfied, and its identifier is what the log line is recognised by.
    auto conflicting = LayoutConstraint::create(box, A::Width, EQ, 150);
    conflicting->setIdentifier("too-wide");
    conflicting->setActive(true);
    layout();
    EXPECT_EQ(box->frame(), Rect(0, 0, 100, 20));
    EXPECT_TRUE(conflicting->isActive());
    EXPECT_FALSE(LayoutEngine::shared().isSatisfying(*conflicting));
    ASSERT_FALSE(loggedLines().empty());
    EXPECT_NE(loggedLines().back().find("too-wide"), std::string::npos);

    // A constant that fits again brings it back.
    conflicting->setConstant(100);
    // No layout() comes in between: the engine has to reconsider a broken constraint as soon as
    // its constant changes, and 100 agrees with the other width.
    EXPECT_TRUE(LayoutEngine::shared().isSatisfying(*conflicting));
}

TEST_F(LayoutConstraintTest, LeavingTheTreeDeactivatesConstraintsThatReachOutside)
{
    auto chip = addManaged();
    auto outside = pin(chip, A::Leading, EQ, containerPtr(), 5);
    auto own = size(chip, A::Width, EQ, 40);
    chip->removeFromSuperview();
    // The container held this constraint, and the chip no longer shares an ancestor with it. The
    // test's own pointer keeps the object alive, so its state can still be asked.
    EXPECT_FALSE(outside->isActive());
    EXPECT_TRUE(container().constraints().empty());
    EXPECT_TRUE(own->isActive()) << "held by the chip itself";
}

TEST_F(LayoutConstraintTest, ConstraintsGoWithTheirViews)
{
    {
        auto box = addManaged();
        pin(box, A::Left, EQ, containerPtr());
        size(box, A::Width, EQ, 10);
        layout();
        // Without this check the zeros below would also pass for an engine that had never tracked
        // a view.
        EXPECT_GT(LayoutEngine::shared().trackedViewCountForTesting(), 0u);
        box->removeFromSuperview();
    }
    layout();
    // Zero covers the container too: it took part while the box was pinned to it, and has no
    // constraint left now.
    EXPECT_EQ(LayoutEngine::shared().trackedViewCountForTesting(), 0u);
    EXPECT_EQ(LayoutEngine::shared().solverForTesting().constraintCount(), 0u);
}

// A view with a content size of its own, which brings its hugging and compression resistance.
class Chip : public View {
public:
    using View::View;
    platform::Size intrinsicContentSize() const override { return { 40, 20 }; }
};

TEST_F(LayoutConstraintTest, TiesBreakTheSameWayWhereverTheViewsLie)
{
    // A row of chips that cannot all keep their content width, each resisting as much as the
    // others: which ones give way is a tie. Each round makes the same calls in the same order on
    // a fresh engine; only where the views and constraints lie in memory changes (made in a
    // shuffled order, between blocks of other sizes), and every round must lay the row out as the
    // first did.
    constexpr int kViews = 12;
    std::mt19937 random(23);
    std::vector<Rect> first;
    for (int round = 0; round < 12; ++round) {
        // The engine goes before this round's views exist, so solver state from earlier rounds
        // cannot sway the tie.
        platform::SharedInstances::destroy<LayoutEngine>();
        std::vector<int> order(kViews);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), random);
        // The spacers live to the end of the round, so their memory is not handed out again and
        // the objects land at varying distances.
        std::vector<std::unique_ptr<char[]>> spacers;
        std::vector<std::shared_ptr<View>> views(kViews);
        for (int i : order) {
            spacers.push_back(std::make_unique<char[]>(random() % 512 + 1));
            views[i] = std::make_shared<Chip>(Rect {});
            views[i]->setTranslatesAutoresizingMaskIntoConstraints(false);
        }
        // Two slots a view, leading at i * 2 and top at i * 2 + 1, and a last one for the row's
        // trailing edge, 25 in all. Filling them by index lets creation be shuffled while
        // activation keeps one order.
        std::vector<std::shared_ptr<LayoutConstraint>> constraints(kViews * 2 + 1);
        for (int i : order) {
            spacers.push_back(std::make_unique<char[]>(random() % 512 + 1));
            constraints[i * 2] = i == 0
                ? LayoutConstraint::create(views[i], A::Leading, EQ, containerPtr(), A::Leading)
                : LayoutConstraint::create(views[i], A::Leading, EQ, views[i - 1], A::Trailing, 1, 4);
            constraints[i * 2 + 1] = LayoutConstraint::create(views[i], A::Top, EQ, containerPtr(), A::Top);
        }
        // Twelve chips of 40 and eleven gaps of 4 are 524: 224 more than the row holds, taken from
        // the chips' widths in some way the solver is free to choose.
        constraints.back() = LayoutConstraint::create(views.back(), A::Trailing, EQ, containerPtr(), A::Trailing);
        // Views are added by index, not in the shuffled order, because the order of calls is
        // allowed to decide a tie.
        for (const auto& view : views)
            container().addSubview(view);
        LayoutConstraint::activate(constraints);
        layout();
        std::vector<Rect> frames;
        for (const auto& view : views)
            frames.push_back(view->frame());
        // The first round sets the expectation, since no particular split of the shortage is
        // prescribed; later rounds must match it exactly.
        if (round == 0)
            first = frames;
        else
            EXPECT_EQ(frames, first) << "round " << round;
        for (const auto& view : views)
            view->removeFromSuperview();
    }
}

TEST_F(LayoutConstraintTest, DescriptionNamesItemsByIdentifier)
{
    auto a = View::create();
    a->setAccessibilityIdentifier("pin");
    auto c = LayoutConstraint::create(a, A::Width, EQ, containerPtr(), A::Width, 0.5, -10);
    container().setAccessibilityIdentifier("map");
    // The priority and the container's identifier are set after the constraint was created, so
    // description() has to read them when called. A negative constant is written as a subtraction.
    c->setPriority(750);
    EXPECT_EQ(c->description(), "pin.width == map.width * 0.5 - 10 @750");
}

} // namespace
