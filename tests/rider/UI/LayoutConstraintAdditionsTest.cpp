/*
 * Checks the helpers that build, install and remove layout constraints, on three sibling views in
 * a 320 by 200 container. Building and installing are separate steps: the format and pin helpers
 * return constraints that take effect only once installed or activated, while the spacing helper
 * installs its own. Frames are computed by layoutIfNeeded(), so tests that compare frames call it
 * after the constraints are in place. Expected frames follow from simple sums over the container's
 * size.
 */
#include "rider/UI/LayoutConstraintAdditions.h"

#include "support/PlatformTest.h"

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"
#include "rider/UI/RQEvenlySpacedViewConstraints.h"

#include <gtest/gtest.h>

namespace {

using platform::LayoutAttribute;
using platform::LayoutConstraint;
using platform::LayoutRelation;
using platform::Rect;
using platform::View;

class LayoutConstraintAdditionsTest : public tavo::test::PlatformTest {
protected:
    // The base fixture is set up before any view is made. Each test then gets fresh views that are
    // already siblings, which constraints between them need in order to have a common ancestor.
    void SetUp() override
    {
        PlatformTest::SetUp();
        container = View::create({ 0, 0, 320, 200 });
        for (auto* view : { &a, &b, &c }) {
            *view = View::create();
            container->addSubview(*view);
        }
    }

    std::shared_ptr<View> container;
    std::shared_ptr<View> a;
    std::shared_ptr<View> b;
    std::shared_ptr<View> c;
};

TEST_F(LayoutConstraintAdditionsTest, SeveralFormatsInOrderWithFrameBasedExceptions)
{
    // The horizontal format yields three constraints (left edge, gap, right edge) and the vertical
    // one two, hence 5 in all with the first vertical one at index 3. The last argument lists
    // views whose autoresizing setting must be left alone.
    auto constraints = rider::rq_constraintsWithVisualFormats(
        { "H:|[a]-[b]|", "V:|[a]|" }, 0, {}, { { "a", a }, { "b", b } }, { b });
    EXPECT_FALSE(a->translatesAutoresizingMaskIntoConstraints());
    EXPECT_TRUE(b->translatesAutoresizingMaskIntoConstraints()) << "left frame-based";
    ASSERT_EQ(constraints.size(), 5u);
    EXPECT_EQ(constraints[3]->firstAttribute(), LayoutAttribute::Top)
        << "the second format follows the first";
    for (const auto& constraint : constraints)
        EXPECT_FALSE(constraint->isActive()) << "returned, not installed";

    // A name missing from the view map must throw instead of being skipped.
    EXPECT_THROW(rider::rq_constraintsWithVisualFormats({ "H:[a]-[nobody]" }, 0, {}, { { "a", a } }),
        std::invalid_argument);
}

TEST_F(LayoutConstraintAdditionsTest, InstallsOnTheViewThatMustHoldIt)
{
    auto own = LayoutConstraint::create(a, LayoutAttribute::Width, LayoutRelation::Equal, 40);
    auto self = LayoutConstraint::create(
        a, LayoutAttribute::Width, LayoutRelation::Equal, a, LayoutAttribute::Height);
    auto siblings
        = LayoutConstraint::create(a, LayoutAttribute::Top, LayoutRelation::Equal, b, LayoutAttribute::Top);
    // A constraint on one view alone belongs to that view, even when it relates two of its
    // attributes; one between siblings belongs to their nearest common ancestor.
    EXPECT_EQ(rider::rq_installationView(*own), a);
    EXPECT_EQ(rider::rq_installationView(*self), a);
    EXPECT_EQ(rider::rq_installationView(*siblings), container);

    rider::rq_installConstraints({ own, siblings });
    EXPECT_EQ(own->holder(), a);
    EXPECT_EQ(siblings->holder(), container);
    // Null entries in the list are tolerated, so a caller can pass constraints it never created.
    rider::rq_uninstallConstraints({ own, siblings, nullptr });
    EXPECT_FALSE(own->isActive());
    EXPECT_TRUE(container->constraints().empty());
}

TEST_F(LayoutConstraintAdditionsTest, PinsPlaceViewsOneEqualityEach)
{
    using A = platform::LayoutAttribute;
    // Switched off by hand because the pins are expected to define the frames alone; constraints
    // made from the autoresizing mask would compete with them.
    for (auto* view : { &a, &b, &c })
        (*view)->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The bottom of a is 5 + 20 = 25, so c starts at 25 + 4 = 29 and takes its left edge, 10, from
    // a. Its width of 50 is required, so the 80 at priority 250 loses without an error.
    LayoutConstraint::activate({ rider::pin(a, A::Left, container, A::Left, 10), rider::pin(a, container, A::Top, 5),
        rider::pin(a, A::Width, 100), rider::pin(a, A::Height, 20), rider::pin(c, A::Top, a, A::Bottom, 4),
        rider::pin(c, a, A::Left), rider::pin(c, A::Height, 10), rider::pin(c, A::Width, 50),
        rider::withPriority(rider::pin(c, A::Width, 80), 250) });
    auto edges = rider::pinEdges(b, container);
    ASSERT_EQ(edges.size(), 4U);
    LayoutConstraint::activate(edges);
    container->layoutIfNeeded();
    EXPECT_EQ(a->frame(), platform::Rect(10, 5, 100, 20));
    EXPECT_EQ(b->frame(), container->bounds()) << "all four edges";
    EXPECT_EQ(c->frame(), platform::Rect(10, 29, 50, 10)) << "the weaker width gives way";
}

TEST_F(LayoutConstraintAdditionsTest, SpacingThreeViewsMakesTwoSpacers)
{
    auto spacing = rider::RQEvenlySpacedViewConstraints::installEvenlySpacingViews(
        { a, b, c }, *container, platform::LayoutAxis::Vertical);
    const auto& spacers = spacing->spacingViews();
    ASSERT_EQ(spacers.size(), 3u);
    // The list has one entry for each view, and the first is null because no gap comes before the
    // first view. Code that walks it must check for null.
    EXPECT_EQ(spacers[0], nullptr);
    ASSERT_TRUE(spacers[1] && spacers[2]);
    EXPECT_EQ(spacers[1]->superview(), container);
    EXPECT_EQ(spacers[1]->backgroundColor(), platform::Color::clear());
    ASSERT_EQ(spacing->constraints().size(), 6u) << "two for the first spacer, four for the second";
    for (const auto& constraint : spacing->constraints())
        EXPECT_TRUE(constraint->isActive()) << "installed as made";

    // Uninstalling removes the spacer views as well as the constraints, leaving the container as
    // it was.
    spacing->uninstall();
    EXPECT_FALSE(spacers[1]->superview());
    EXPECT_TRUE(container->constraints().empty());
}

TEST_F(LayoutConstraintAdditionsTest, SpacedViewsGetEqualGaps)
{
    // Fixes a to the left and c to the right but gives b only a width, so its position is left for
    // the spacers to decide.
    auto constraints = rider::rq_constraintsWithVisualFormats(
        { "H:|[a(==40)]", "H:[c(==40)]|", "H:[b(==60)]", "V:|[a(==20)]", "V:|[b(==20)]", "V:|[c(==20)]" }, 0,
        {}, { { "a", a }, { "b", b }, { "c", c } });
    rider::rq_installConstraints(constraints);
    // The returned object is dropped, yet the spacing must still hold at the layout below.
    rider::RQEvenlySpacedViewConstraints::installEvenlySpacingViews(
        { a, b, c }, *container, platform::LayoutAxis::Horizontal);
    container->layoutIfNeeded();
    EXPECT_EQ(a->frame(), Rect(0, 0, 40, 20));
    // The views use 40 + 60 + 40 = 140 of 320, leaving 180, or 90 for each gap. So b starts at 40
    // + 90 = 130 and ends at 190, and c starts at 280.
    EXPECT_EQ(b->frame(), Rect(130, 0, 60, 20));
    EXPECT_EQ(c->frame(), Rect(280, 0, 40, 20));
}

} // namespace
