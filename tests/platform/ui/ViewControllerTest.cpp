/*
 * Checks when view controllers load their views and in which order they and their children hear of
 * appearance, containment and layout. Controllers built by the fixture write to one shared
 * journal, so entries from several of them interleave in call order. A test acts on a window or a
 * parent, then takes the journal and compares the whole sequence, which makes a change in the
 * order of callbacks a failure.
 */
#include "RecordingViewController.h"
#include "UITest.h"

#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace tavo::test {

namespace {

using Entries = std::vector<std::string>;

// Overrides loading without setting a view, so the first call of view() has nothing to return and
// must throw.
class ViewlessController : public ViewController {
public:
    void loadView() override { }
};

// Counts constraint updates that reach the view, whoever starts them.
class ConstraintView : public View {
public:
    using View::View;
    int updates { 0 };
    void updateConstraints() override
    {
        View::updateConstraints();
        ++updates;
    }
};

} // namespace

class ViewControllerTest : public UITest {
protected:
    // Handing the same journal to each controller is what lets a test see how the callbacks of
    // parent and child interleave.
    std::shared_ptr<RecordingViewController> make(std::string name)
    {
        return std::make_shared<RecordingViewController>(std::move(name), m_journal);
    }
    // Taking also empties the journal, so a later check sees just what happened since. Tests also
    // call it with the result unused, to drop set-up entries.
    Entries take() { return m_journal->take(); }

    std::shared_ptr<Journal> m_journal = std::make_shared<Journal>();
};

TEST_F(ViewControllerTest, LoadsItsViewOnFirstUse)
{
    auto a = make("A");
    EXPECT_FALSE(a->isViewLoaded());
    // The local pointer keeps the first view alive after the controller lets go of it. Without it,
    // the fresh view could get the same address and the inequality below would prove nothing.
    auto view = a->view();
    EXPECT_TRUE(a->isViewLoaded());
    EXPECT_EQ(view->frame(), Screen::main().bounds());
    EXPECT_EQ(view->owningViewController(), a);
    EXPECT_EQ(a->view(), view);
    // One entry although view() has been called twice: the second call returned the loaded view.
    EXPECT_EQ(take(), Entries { "A.didLoad" });

    // Unloading lets the next use load a fresh view.
    a->setView(nullptr);
    EXPECT_EQ(view->owningViewController(), nullptr);
    EXPECT_NE(a->view(), view);
    EXPECT_EQ(take(), Entries { "A.didLoad" });
}

TEST_F(ViewControllerTest, ALoadViewThatSetsNoViewIsAnError)
{
    auto controller = std::make_shared<ViewlessController>();
    EXPECT_THROW(controller->view(), std::logic_error);
}

TEST_F(ViewControllerTest, TheRootAppearsAndDisappearsWithItsWindow)
{
    // A new window starts hidden, so setting its root loads and places the view but reports no
    // appearance until the window is shown.
    auto hidden = Window::create();
    auto a = make("A");
    hidden->setRootViewController(a);
    EXPECT_EQ(a->view()->superview(), hidden);
    EXPECT_EQ(a->view()->frame(), hidden->bounds());
    EXPECT_EQ(take(), Entries { "A.didLoad" });

    hidden->makeKeyAndVisible();
    EXPECT_EQ(take(), (Entries { "A.willAppear", "A.didAppear" }));
    EXPECT_EQ(a->appearanceState(), ViewController::AppearanceState::Appeared);

    hidden->setHidden(true);
    EXPECT_EQ(take(), (Entries { "A.willDisappear", "A.didDisappear" }));
}

TEST_F(ViewControllerTest, ReplacingTheRootSwapsTheViewsAndTheirAppearance)
{
    auto a = make("A");
    auto b = make("B");
    window().setRootViewController(a);
    EXPECT_EQ(take(), (Entries { "A.didLoad", "A.willAppear", "A.didAppear" }));
    // Added before the swap, so that the check on the back position can tell an insertion at the
    // back from a plain append.
    auto other = View::create({ 0, 0, 10, 10 });
    window().addSubview(other);

    window().setRootViewController(b);
    // The old root has fully disappeared before the new root's view is even loaded.
    EXPECT_EQ(take(),
        (Entries { "A.willDisappear", "A.didDisappear", "B.didLoad", "B.willAppear", "B.didAppear" }));
    EXPECT_EQ(a->view()->superview(), nullptr);
    // The root's view goes at the back, under views added to the window itself.
    EXPECT_EQ(window().subviews().front(), b->view());
    EXPECT_EQ(window().rootViewController(), b);

    window().setRootViewController(nullptr);
    EXPECT_EQ(take(), (Entries { "B.willDisappear", "B.didDisappear" }));
}

TEST_F(ViewControllerTest, ContainmentTellsTheChildOfItsMoves)
{
    auto parent = make("P");
    auto other = make("Q");
    auto child = make("C");
    // Adding sends willMove by itself but leaves didMove to the caller, so the child counts as
    // moving until the call below.
    parent->addChildViewController(child);
    EXPECT_EQ(child->parentViewController(), parent);
    EXPECT_EQ(parent->childViewControllers(), std::vector<std::shared_ptr<ViewController>> { child });
    EXPECT_TRUE(child->isMovingToParentViewController());
    child->didMoveToParentViewController(parent);
    EXPECT_FALSE(child->isMovingToParentViewController());
    EXPECT_EQ(take(), (Entries { "C.willMove(P)", "C.didMove(P)" }));

    // Adding to another parent leaves the first.
    other->addChildViewController(child);
    EXPECT_TRUE(parent->childViewControllers().empty());
    // The first parent lets the child go with a bare didMove(-), with no willMove(-) before it.
    // There is no didMove(Q) because the test never makes that call.
    EXPECT_EQ(take(), (Entries { "C.didMove(-)", "C.willMove(Q)" }));

    // Removal mirrors adding: here the caller announces the move and
    // removeFromParentViewController sends the closing didMove(-).
    child->willMoveToParentViewController(nullptr);
    EXPECT_TRUE(child->isMovingFromParentViewController());
    child->removeFromParentViewController();
    EXPECT_EQ(child->parentViewController(), nullptr);
    EXPECT_FALSE(child->isMovingFromParentViewController());
    EXPECT_EQ(take(), (Entries { "C.willMove(-)", "C.didMove(-)" }));

    EXPECT_THROW(child->addChildViewController(child), std::invalid_argument);
    // Legal because the child has no parent at this point. It makes P a child of C, so adding C to
    // P next would close a loop and must throw.
    child->addChildViewController(parent);
    EXPECT_THROW(parent->addChildViewController(child), std::invalid_argument);
    EXPECT_THROW(parent->addChildViewController(nullptr), std::invalid_argument);
}

TEST_F(ViewControllerTest, AChildFollowsItsParentOnAndOffTheScreen)
{
    auto parent = make("P");
    auto child = make("C");
    parent->addChildViewController(child);
    // The views are joined before the parent reaches a window, so the child's appearance can come
    // only from the parent's own.
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent);
    take();

    window().setRootViewController(parent);
    // The two phases are interleaved: parent and child both hear "will" before either hears "did",
    // and the parent goes first in each.
    EXPECT_EQ(take(), (Entries { "P.willAppear", "C.willAppear", "P.didAppear", "C.didAppear" }));
    window().setHidden(true);
    EXPECT_EQ(take(), (Entries { "P.willDisappear", "C.willDisappear", "P.didDisappear", "C.didDisappear" }));
}

TEST_F(ViewControllerTest, AChildViewAddedToAVisibleParentAppears)
{
    auto parent = make("P");
    window().setRootViewController(parent);
    auto child = make("C");
    parent->addChildViewController(child);
    take();

    // The child's view loads while the argument is evaluated, which puts didLoad first. The parent
    // is already on screen, so joining its view makes the child appear at once, before the didMove
    // call that follows.
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent);
    EXPECT_EQ(take(), (Entries { "C.didLoad", "C.willAppear", "C.didAppear", "C.didMove(P)" }));

    child->willMoveToParentViewController(nullptr);
    // Leaving the superview is what makes the child disappear. Doing it between the two
    // containment calls gives the order expected below.
    child->view()->removeFromSuperview();
    child->removeFromParentViewController();
    EXPECT_EQ(take(), (Entries { "C.willMove(-)", "C.willDisappear", "C.didDisappear", "C.didMove(-)" }));
}

TEST_F(ViewControllerTest, AParentThatDrivesItsChildrenIsNotOverruled)
{
    // Opts out of passing appearance on to children, so the child must stay silent until the test
    // drives its transitions by hand.
    class ManualParent : public RecordingViewController {
    public:
        using RecordingViewController::RecordingViewController;
        bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }
    };
    auto parent = std::make_shared<ManualParent>("P", m_journal);
    auto child = make("C");
    parent->addChildViewController(child);
    // Since C++17 the object expression is evaluated before the arguments, so P's view loads
    // before C's. The expected entries below depend on that order.
    parent->view()->addSubview(child->view());
    window().setRootViewController(parent);
    EXPECT_EQ(take(), (Entries { "C.willMove(P)", "P.didLoad", "C.didLoad", "P.willAppear", "P.didAppear" }));

    child->beginAppearanceTransition(true, Animated::Yes);
    child->beginAppearanceTransition(true, Animated::Yes); // Changes nothing: not told again.
    child->endAppearanceTransition();
    // The first call closed the transition, so this one has nothing to end and must log nothing.
    child->endAppearanceTransition();
    EXPECT_EQ(take(), (Entries { "C.willAppear(animated)", "C.didAppear(animated)" }));
}

TEST_F(ViewControllerTest, LayoutPassesGoThroughTheController)
{
    auto a = make("A");
    a->recordsLayout = true;
    auto view = std::make_shared<ConstraintView>(Rect { 0, 0, 100, 100 });
    a->setView(view);
    window().setRootViewController(a);
    // Drops the entries from loading and appearing, leaving just the layout pass to compare.
    take();
    window().layoutIfNeeded();
    EXPECT_EQ(take(), (Entries { "A.willLayout", "A.didLayout" }));

    view->setNeedsUpdateConstraints();
    window().layoutIfNeeded();
    EXPECT_EQ(view->updates, 1); // The controller's default update runs the view's.
}

TEST_F(ViewControllerTest, TheResponderChainPassesThroughTheController)
{
    auto a = make("A");
    window().setRootViewController(a);
    auto button = View::create({ 0, 0, 10, 10 });
    a->view()->addSubview(button);
    EXPECT_EQ(button->nextResponder(), a->view());
    EXPECT_EQ(a->view()->nextResponder(), a);
    // With the two checks above, the chain runs button, root view, controller, window: the
    // controller sits between its view and that view's superview.
    EXPECT_EQ(a->nextResponder(), windowPtr());

    auto child = make("C");
    a->addChildViewController(child);
    // A controller normally passes events to its view's superview. With none, the parent
    // controller takes its place.
    EXPECT_EQ(child->nextResponder(), a); // Its view is in no superview yet.
}

TEST_F(ViewControllerTest, OnlyPortraitIsSupported)
{
    auto a = make("A");
    EXPECT_EQ(a->supportedInterfaceOrientations(), InterfaceOrientationMask::Portrait);
    EXPECT_EQ(a->interfaceOrientation(), InterfaceOrientation::Portrait);
    EXPECT_FALSE(a->shouldAutorotate());
    struct Case {
        InterfaceOrientation orientation;
        bool allowed;
    };
    constexpr Case kCases[] = {
        { InterfaceOrientation::Portrait, true },
        { InterfaceOrientation::PortraitUpsideDown, false },
        { InterfaceOrientation::LandscapeLeft, false },
        { InterfaceOrientation::LandscapeRight, false },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        EXPECT_EQ(a->shouldAutorotateToInterfaceOrientation(c.orientation), c.allowed);
    }
    // Pins the number itself, since the enum is cast to int above and a reordering of its values
    // would otherwise go unnoticed.
    EXPECT_EQ(static_cast<int>(InterfaceOrientation::Portrait), 1);
}

} // namespace tavo::test
