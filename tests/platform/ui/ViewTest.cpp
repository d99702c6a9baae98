/*
 * Exercises the view tree: geometry, subview order, window hooks, autoresizing, layout passes,
 * point conversion and hit testing. Most tests build a small tree, change one thing and compare
 * frames or a log of calls with values worked out by hand. Views that must sit in a window are
 * added to the fixture's window, and the layout passes start from that window or from a view below
 * it. Recording views write to a log owned by the test, which shows order across parent and child.
 */
#include "UITest.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"

#include <numbers>

using namespace platform;

namespace tavo::test {

class ViewTest : public UITest { };

namespace {

// Records its hooks and layout passes.
class RecordingView : public View {
public:
    using View::View;
    // Not owned by the view. Null switches recording off, so a test can build its tree first and
    // start logging later.
    std::vector<std::string>* log { nullptr };
    std::string name;
    // Runs after the base layout and the log entry, so a child resized here is changed in the
    // middle of its parent's pass.
    std::function<void(RecordingView&)> onLayout;

    void layoutSubviews() override
    {
        View::layoutSubviews();
        if (log)
            log->push_back(name + ".layout");
        if (onLayout)
            onLayout(*this);
    }
    void willMoveToWindow(const std::shared_ptr<Window>& w) override
    {
        // A null window means that the view is leaving the one it was in.
        if (log)
            log->push_back(name + (w ? ".willMoveToWindow" : ".willLeaveWindow"));
    }
    void didMoveToSuperview() override
    {
        if (log)
            log->push_back(name + ".didMoveToSuperview");
    }
};

// Takes touches only inside a circle.
class RoundView : public View {
public:
    using View::View;
    // The radius is half the width and the height is ignored, so this is meant for square views.
    // In a 100x100 view the point (3, 3) lies about 66 from the centre, beyond the radius of 50,
    // and misses.
    bool pointInside(Point p, const Event*) const override
    {
        Rect b = bounds();
        return p.distanceTo(b.center()) <= b.width() / 2;
    }
};

} // namespace

TEST_F(ViewTest, FrameBoundsAndCentreAgree)
{
    auto view = View::create({ 10, 20, 100, 50 });
    EXPECT_EQ(view->bounds(), Rect(0, 0, 100, 50));
    // 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
    EXPECT_EQ(view->center(), Point(60, 45));
    view->setCenter({ 100, 100 });
    // Moving the centre keeps the size: 100 - 50 = 50 and 100 - 25 = 75.
    EXPECT_EQ(view->frame(), Rect(50, 75, 100, 50));
    view->setBounds({ 0, 0, 40, 40 });
    EXPECT_EQ(view->frame(), Rect(80, 80, 40, 40)) << "resizing the bounds keeps the centre";
    view->setTransform(AffineTransform::scale(0.5, 0.5));
    // The transform scales about the centre (100, 100), so 40 becomes 20 and the origin 100 - 10 =
    // 90. The bounds describe the untransformed view and stay at 40.
    EXPECT_EQ(view->frame(), Rect(90, 90, 20, 20));
    EXPECT_EQ(view->bounds(), Rect(0, 0, 40, 40));
}

TEST_F(ViewTest, SubviewOrderMatchesLayerOrder)
{
    auto parent = addView({ 0, 0, 100, 100 });
    auto a = View::create();
    auto b = View::create();
    auto c = View::create();
    // A sublayer that belongs to no view. It must survive the reordering without upsetting the
    // order of the view layers, so it is filtered out before the comparison.
    auto decoration = Layer::create();
    parent->layer()->addSublayer(decoration);
    parent->addSubview(a);
    parent->addSubview(b);
    parent->insertSubviewBelow(c, *b);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>> { a, c, b }));
    parent->bringSubviewToFront(*a);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>> { c, b, a }));
    parent->sendSubviewToBack(*b);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>> { b, c, a }));
    // Swaps by index: b at 0 and a at 2 change places around c.
    parent->exchangeSubviews(0, 2);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>> { a, c, b }));

    std::vector<std::shared_ptr<Layer>> viewLayers;
    for (auto& layer : parent->layer()->sublayers()) {
        if (layer != decoration)
            viewLayers.push_back(layer);
    }
    EXPECT_EQ(viewLayers, (std::vector<std::shared_ptr<Layer>> { a->layer(), c->layer(), b->layer() }));

    b->removeFromSuperview();
    EXPECT_EQ(b->superview(), nullptr);
    EXPECT_EQ(b->layer()->superlayer(), nullptr);
    // The view a still sits inside parent, so this would make parent its own ancestor.
    EXPECT_THROW(a->addSubview(parent), std::logic_error);
}

TEST_F(ViewTest, MovingBetweenWindowsCallsTheHooks)
{
    std::vector<std::string> log;
    auto parent = std::make_shared<RecordingView>(Rect {});
    parent->name = "parent";
    parent->log = &log;
    auto child = std::make_shared<RecordingView>(Rect {});
    child->name = "child";
    child->log = &log;
    // Joined while neither is in a window, so the child logs didMoveToSuperview and no window
    // hook.
    parent->addSubview(child);
    window().addSubview(parent);
    parent->removeFromSuperview();
    // Window hooks go down the tree, parent before child, and finish before the parent's
    // didMoveToSuperview. The child's superview stays the same during both moves, so it logs that
    // hook just once.
    EXPECT_EQ(log,
        (std::vector<std::string> { "child.didMoveToSuperview", "parent.willMoveToWindow",
            "child.willMoveToWindow", "parent.didMoveToSuperview", "parent.willLeaveWindow",
            "child.willLeaveWindow", "parent.didMoveToSuperview" }));
    EXPECT_EQ(child->window(), nullptr);
}

TEST_F(ViewTest, AutoresizingMasksShareTheChange)
{
    // The parent gains 100 in width and 50 in height. Flexible parts along an axis share the gain
    // in proportion to their size: with both margins and the width flexible, 10, 80 and 10 become
    // 20, 160 and 20. Without a flag for an axis, the child keeps its place and size there.
    struct Case {
        const char* name;
        unsigned mask;
        Rect expected;
    };
    using namespace AutoresizingMask;
    // A 100x100 parent grows to 200x150; the child starts at (10, 10, 80, 80).
    const Case cases[] = {
        { "none", None, { 10, 10, 80, 80 } },
        { "flexible size", FlexibleWidth | FlexibleHeight, { 10, 10, 180, 130 } },
        { "pinned right and bottom", FlexibleLeftMargin | FlexibleTopMargin, { 110, 60, 80, 80 } },
        { "flexible margins", FlexibleLeftMargin | FlexibleRightMargin, { 60, 10, 80, 80 } },
        { "all flexible", FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin, { 20, 10, 160, 80 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = View::create({ 0, 0, 100, 100 });
        auto child = View::create({ 10, 10, 80, 80 });
        // The mask has to be set before the parent's frame changes, because the child is adjusted
        // at that moment.
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame({ 0, 0, 200, 150 });
        EXPECT_EQ(child->frame(), c.expected);
    }
}

TEST_F(ViewTest, LayoutRunsTopDownOnlyForMarkedViews)
{
    std::vector<std::string> log;
    auto parent = std::make_shared<RecordingView>(Rect { 0, 0, 100, 100 });
    auto child = std::make_shared<RecordingView>(Rect { 0, 0, 50, 50 });
    auto sibling = std::make_shared<RecordingView>(Rect { 50, 0, 50, 50 });
    parent->name = "parent";
    child->name = "child";
    sibling->name = "sibling";
    parent->onLayout = [&](RecordingView&) { child->setFrame({ 0, 0, 60, 60 }); };
    window().addSubview(parent);
    parent->addSubview(child);
    parent->addSubview(sibling);
    // Logging starts after the tree is built, which keeps the window and superview hooks out of
    // the log.
    for (auto* v : { parent.get(), child.get(), sibling.get() })
        v->log = &log;

    // The parent is marked too, so the pass starts above the child and also takes in the sibling.
    child->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string> { "parent.layout", "child.layout", "sibling.layout" }));
    log.clear();

    child->layoutIfNeeded();
    EXPECT_TRUE(log.empty()) << "nothing marked, nothing runs";

    sibling->setNeedsLayout();
    window().layoutIfNeeded();
    EXPECT_EQ(log, std::vector<std::string> { "sibling.layout" });
    log.clear();

    // The pass runs onLayout again, but the child already has the size 60x60. Setting an equal
    // frame does not mark it, so the log holds the parent alone.
    parent->setBounds({ 0, 0, 120, 120 });
    EXPECT_TRUE(parent->needsLayout()) << "a size change asks for layout";
    parent->layoutIfNeeded();
    EXPECT_EQ(log, std::vector<std::string> { "parent.layout" }) << "the child kept its size";
}

TEST_F(ViewTest, LayoutEngineHooksRunInThePass)
{
    int constraintUpdates = 0;
    int layouts = 0;
    // The hooks are static and so apply to every view, the window included.
    View::setLayoutEngineHooks({ [&](View&) { ++constraintUpdates; }, [&](View&) { ++layouts; }, nullptr });
    // Clears the hooks even when the test returns early. They capture local counters by reference,
    // so leaving them installed would let a later layout write to dead variables.
    struct Unhook {
        ~Unhook() { View::setLayoutEngineHooks({}); }
    } unhook;
    auto view = addView({ 0, 0, 10, 10 });
    view->setNeedsUpdateConstraints();
    window().layoutIfNeeded();
    EXPECT_EQ(constraintUpdates, 1);
    EXPECT_EQ(layouts, 2) << "the window and the view";
}

TEST_F(ViewTest, SizeToFitKeepsTheOrigin)
{
    class Fixed : public View {
    public:
        using View::View;
        Size sizeThatFits(Size) const override { return { 30, 20 }; }
    };
    auto view = std::make_shared<Fixed>(Rect { 5, 6, 100, 100 });
    view->sizeToFit();
    // The view reports 30x20 whatever size it is offered, and just the size of the frame follows.
    EXPECT_EQ(view->frame(), Rect(5, 6, 30, 20));
    EXPECT_EQ(View::create()->intrinsicContentSize(), Size(kNoIntrinsicMetric, kNoIntrinsicMetric));
}

TEST_F(ViewTest, ConvertsPointsThroughTransformsAndBoundsOrigins)
{
    auto outer = addView({ 100, 100, 100, 100 });
    auto inner = View::create({ 10, 10, 20, 20 });
    outer->addSubview(inner);
    // A null target stands for window coordinates: 100 + 10 = 110 on both axes.
    EXPECT_EQ(inner->convertPoint({ 0, 0 }, nullptr), Point(110, 110));
    EXPECT_EQ(inner->convertPoint({ 0, 0 }, outer.get()), Point(10, 10));
    EXPECT_EQ(outer->convertPointFrom({ 110, 110 }, &window()), Point(10, 10));

    outer->setBounds({ 50, 0, 100, 100 }); // Scrolled: content moves left by 50.
    // The bounds origin is subtracted on the way out: 100 + 10 - 50 = 60.
    EXPECT_EQ(inner->convertPoint({ 0, 0 }, nullptr), Point(60, 110));

    outer->setBounds({ 0, 0, 100, 100 });
    // A quarter turn about the centre (150, 150). The inner origin at (110, 110) lies (-40, -40)
    // from it, which turns into (40, -40) and lands on (190, 110). Sine and cosine round, hence
    // the tolerance below.
    outer->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    Point p = inner->convertPoint({ 0, 0 }, nullptr);
    EXPECT_NEAR(p.x, 190, 1e-9);
    EXPECT_NEAR(p.y, 110, 1e-9);
    Point back = inner->convertPointFrom(p, nullptr);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);

    auto sibling = addView({ 0, 300, 10, 10 });
    // Neither view contains the other, so the conversion passes through the window. A square
    // turned by a quarter keeps its width of 10.
    Rect r = sibling->convertRect(sibling->bounds(), outer.get());
    EXPECT_NEAR(r.width(), 10, 1e-9);
}

TEST_F(ViewTest, HitTestingFindsTheFrontmostInteractiveView)
{
    auto back = addView({ 0, 0, 200, 200 });
    auto front = View::create({ 50, 50, 100, 100 });
    back->addSubview(front);
    auto round = std::make_shared<RoundView>(Rect { 0, 300, 100, 100 });
    window().addSubview(round);

    // The change runs just before the hit test. A parent that refuses touches also shuts out its
    // children, so that case falls through to the window. The point (3, 303) is inside the round
    // view's frame but outside its circle.
    struct Case {
        const char* name;
        std::function<void()> change;
        Point point;
        std::shared_ptr<View> expected;
    };
    const Case cases[] = {
        { "front", [] {}, { 100, 100 }, front },
        { "outside front", [] {}, { 10, 10 }, back },
        { "hidden", [&] { front->setHidden(true); }, { 100, 100 }, back },
        { "transparent", [&] { front->setAlpha(0.005); }, { 100, 100 }, back },
        { "no interaction", [&] { front->setUserInteractionEnabled(false); }, { 100, 100 }, back },
        { "parent without interaction", [&] { back->setUserInteractionEnabled(false); }, { 100, 100 },
            windowPtr() },
        { "round inside", [] {}, { 50, 350 }, round },
        { "round corner", [] {}, { 3, 303 }, windowPtr() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the same views, so the state left by the previous change must be undone
        // first.
        front->setHidden(false);
        front->setAlpha(1);
        front->setUserInteractionEnabled(true);
        back->setUserInteractionEnabled(true);
        c.change();
        EXPECT_EQ(window().hitTest(c.point, nullptr), c.expected);
    }
}

TEST_F(ViewTest, HitTestingFollowsTransforms)
{
    auto view = addView({ 100, 100, 100, 20 });
    view->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    // Turned upright around its centre (150, 110): it now covers x 140..160, y 60..160.
    EXPECT_EQ(window().hitTest({ 150, 70 }, nullptr), view);
    // This point is inside the untransformed frame, so a hit test that ignored the rotation would
    // wrongly find the view.
    EXPECT_EQ(window().hitTest({ 110, 110 }, nullptr), windowPtr());
}

TEST_F(ViewTest, ViewWithTagSearchesTheSubtree)
{
    auto parent = addView({});
    auto child = View::create();
    child->setTag(7);
    parent->addSubview(child);
    EXPECT_EQ(window().viewWithTag(7), child);
    EXPECT_EQ(window().viewWithTag(8), nullptr);
}

TEST_F(ViewTest, ADestroyedSuperviewLeavesNoDanglingParent)
{
    auto child = View::create();
    {
        auto parent = View::create();
        parent->addSubview(child);
    }
    EXPECT_EQ(child->superview(), nullptr);
    EXPECT_EQ(child->layer()->superlayer(), nullptr);
}

} // namespace tavo::test
