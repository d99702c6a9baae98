/*
 * Drives a NavigationController in a test window and checks the order of what it reports.
 * Recording controllers and a recording delegate write into one shared journal, so calls to
 * different objects land in a single ordered list that a test drains with take() and compares.
 * Time moves when a test advances the clock, which lets it stop just before a transition ends. The
 * tests run from plain pushes and pops to changes made in mid-transition, off screen or inside a
 * modal presentation.
 */
#include "RecordingViewController.h"
#include "UITest.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewControllerTransitioning.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace tavo::test {

namespace {

using Entries = std::vector<std::string>;
using Stack = std::vector<std::shared_ptr<ViewController>>;

// A null pointer and a controller of another type both fail the cast and become "?", so an entry
// can be written for whatever is passed.
std::string nameOf(const std::shared_ptr<ViewController>& controller)
{
    auto recording = std::dynamic_pointer_cast<RecordingViewController>(controller);
    return recording ? recording->name() : "?";
}

// A fade over half a second that journals its operation.
class FadeAnimator final : public ViewControllerAnimatedTransitioning {
public:
    Duration transitionDuration(const ViewControllerContextTransitioning*) const override { return 500ms; }
    // The incoming view gets its final frame and zero alpha before it enters the container, so it
    // starts in place but unseen. The transition ends when the completion calls
    // completeTransition, not when this method returns.
    void animateTransition(const std::shared_ptr<ViewControllerContextTransitioning>& context) override
    {
        auto to = context->view(TransitionKey::To);
        auto from = context->view(TransitionKey::From);
        to->setFrame(context->finalFrame(*context->viewController(TransitionKey::To)));
        to->setAlpha(0);
        context->containerView()->addSubview(to);
        // The changes block borrows to and from by reference, so it has to run before this method
        // returns. The completion runs later and therefore holds its own copies of context and
        // from.
        Animation::animate(
            transitionDuration(context.get()),
            [&] {
                to->setAlpha(1);
                from->setAlpha(0);
            },
            [context, from](bool) {
                // Undo the fade on the outgoing view: after a push its controller is still on the
                // stack, and its view should not come back transparent.
                from->setAlpha(1);
                context->completeTransition(true);
            });
    }
};

// Journals the navigation controller's reports among the entries of the controllers themselves.
// The " animated" suffix follows the flag, so a push that asked for animation but got none gives a
// different entry.
class NavigationDelegate final : public NavigationControllerDelegate {
public:
    explicit NavigationDelegate(std::shared_ptr<Journal> journal)
        : m_journal(std::move(journal))
    {
    }
    bool suppliesAnimator { false };

    void navigationControllerWillShowViewController(
        NavigationController&, const std::shared_ptr<ViewController>& controller, bool animated) override
    {
        m_journal->add("willShow " + nameOf(controller) + (animated ? " animated" : ""));
    }
    void navigationControllerDidShowViewController(
        NavigationController&, const std::shared_ptr<ViewController>& controller, bool animated) override
    {
        m_journal->add("didShow " + nameOf(controller) + (animated ? " animated" : ""));
    }
    std::shared_ptr<ViewControllerAnimatedTransitioning> navigationControllerAnimationControllerForOperation(
        NavigationController&, NavigationOperation operation, const std::shared_ptr<ViewController>& from,
        const std::shared_ptr<ViewController>& to) override
    {
        // The request is journaled even when nullptr is returned and the built-in slide is used,
        // so "push A->B" shows that an animator was asked for. An operation other than Push is
        // written as a pop.
        m_journal->add(std::string(operation == NavigationOperation::Push ? "push " : "pop ") + nameOf(from)
            + "->" + nameOf(to));
        return suppliesAnimator ? std::make_shared<FadeAnimator>() : nullptr;
    }

private:
    std::shared_ptr<Journal> m_journal;
};

} // namespace

// Holds a navigation controller with A at its root, not yet in a window, so a test can show it,
// present it or leave it off screen. Entries caused by SetUp stay in the journal until take() or
// show() drops them.
class NavigationControllerTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        m_a = make("A");
        m_navigation = NavigationController::create(m_a);
        m_delegate = std::make_shared<NavigationDelegate>(m_journal);
        m_navigation->setDelegate(m_delegate);
    }
    std::shared_ptr<RecordingViewController> make(std::string name)
    {
        return std::make_shared<RecordingViewController>(std::move(name), m_journal);
    }
    Entries take() { return m_journal->take(); }
    NavigationController& navigation() { return *m_navigation; }
    // Shows the navigation controller as the window's root.
    void show()
    {
        window().setRootViewController(m_navigation);
        take();
    }
    // The view that holds the shown controller's view, at the back of the navigation controller's.
    std::shared_ptr<View> content() { return navigation().view()->subviews().front(); }

    std::shared_ptr<Journal> m_journal = std::make_shared<Journal>();
    std::shared_ptr<RecordingViewController> m_a;
    std::shared_ptr<NavigationController> m_navigation;
    std::shared_ptr<NavigationDelegate> m_delegate;
};

TEST_F(NavigationControllerTest, TheRootIsAChildAndAppearsWithTheNavigationController)
{
    EXPECT_EQ(take(), (Entries { "A.willMove(nav)", "A.didMove(nav)" }));
    EXPECT_EQ(navigation().viewControllers(), Stack { m_a });
    EXPECT_EQ(navigation().topViewController(), m_a);
    EXPECT_EQ(m_a->navigationController(), m_navigation);
    window().setRootViewController(m_navigation);
    EXPECT_EQ(take(), (Entries { "A.didLoad", "A.willAppear", "A.didAppear" }));
    EXPECT_TRUE(m_a->view()->isDescendantOf(*navigation().view()));
}

TEST_F(NavigationControllerTest, APushWithoutAnimationSwapsAtOnce)
{
    show();
    auto b = make("B");
    navigation().pushViewController(b, Animated::No);
    // Both "will" appearance entries come before either "did" entry, and B.didMove(nav) waits
    // until B has appeared. The whole sequence is in the journal when the push returns, with no
    // clock step.
    EXPECT_EQ(take(),
        (Entries { "B.willMove(nav)", "willShow B", "A.willDisappear", "B.didLoad", "B.willAppear",
            "A.didDisappear", "B.didAppear", "B.didMove(nav)", "didShow B" }));
    EXPECT_EQ(navigation().viewControllers(), (Stack { m_a, b }));
    EXPECT_EQ(b->view()->superview(), content());
    EXPECT_EQ(b->view()->frame(), content()->bounds());
    EXPECT_EQ(m_a->view()->superview(), nullptr);
}

TEST_F(NavigationControllerTest, AnAnimatedPushAndPopEndAfterTheSlide)
{
    show();
    auto b = make("B");
    navigation().pushViewController(b, Animated::Yes);
    EXPECT_EQ(navigation().topViewController(), b); // The stack changes at once.
    EXPECT_TRUE(navigation().isInTransition());
    EXPECT_EQ(take(),
        (Entries { "B.willMove(nav)", "willShow B animated", "A.willDisappear(animated)", "B.didLoad",
            "B.willAppear(animated)", "push A->B" }));
    // The presentation layer holds what is drawn right now: B starts one content width to the
    // right, at x = 375 in a window 375 wide.
    EXPECT_EQ(b->view()->layer()->presentationLayer()->frame().x(), content()->bounds().width());
    // Stopping 1ms short and then stepping over the line pins the length of the slide: an early
    // end would fill the first take(), a late one would empty the second.
    clock().advance(NavigationController::kTransitionDuration - 1ms);
    EXPECT_EQ(take(), Entries {});
    clock().advance(1ms);
    EXPECT_EQ(take(),
        (Entries {
            "A.didDisappear(animated)", "B.didAppear(animated)", "B.didMove(nav)", "didShow B animated" }));
    EXPECT_FALSE(navigation().isInTransition());
    EXPECT_EQ(m_a->view()->superview(), nullptr);

    auto popped = navigation().popViewControllerAnimated(Animated::Yes);
    EXPECT_EQ(popped, b);
    // A pop mirrors the push: B.willMove(-) comes at once and B.didMove(-) after the slide, where
    // "-" means no parent.
    EXPECT_EQ(take(),
        (Entries { "B.willMove(-)", "willShow A animated", "B.willDisappear(animated)",
            "A.willAppear(animated)", "pop B->A" }));
    EXPECT_EQ(b->parentViewController(), m_navigation); // Until the slide has ended.
    clock().advance(NavigationController::kTransitionDuration);
    EXPECT_EQ(take(),
        (Entries {
            "B.didDisappear(animated)", "A.didAppear(animated)", "B.didMove(-)", "didShow A animated" }));
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_EQ(b->view()->superview(), nullptr);
    EXPECT_EQ(m_a->view()->frame(), content()->bounds());
}

TEST_F(NavigationControllerTest, TheDelegateCanSupplyTheAnimator)
{
    show();
    m_delegate->suppliesAnimator = true;
    auto b = make("B");
    navigation().pushViewController(b, Animated::Yes);
    // This relies on kTransitionDuration being shorter than 500ms. If it were 300ms, the fade
    // would still have 200ms to go at the check, and the next step would add them.
    clock().advance(NavigationController::kTransitionDuration);
    EXPECT_TRUE(navigation().isInTransition()); // The fade's half second, not the slide's.
    clock().advance(500ms - NavigationController::kTransitionDuration);
    EXPECT_FALSE(navigation().isInTransition());
    EXPECT_EQ(b->view()->alpha(), 1);
    navigation().popViewControllerAnimated(Animated::Yes);
    clock().advance(500ms);
    // Nothing was taken since show(), so this list covers the push and the pop together. The test
    // searches it for both operations and compares just the last entry by position.
    auto entries = take();
    EXPECT_NE(std::find(entries.begin(), entries.end(), "push A->B"), entries.end());
    EXPECT_NE(std::find(entries.begin(), entries.end(), "pop B->A"), entries.end());
    EXPECT_EQ(entries.back(), "didShow A animated");
}

TEST_F(NavigationControllerTest, PopsToTheRootOrToAController)
{
    show();
    auto b = make("B");
    auto c = make("C");
    auto d = make("D");
    navigation().setViewControllers({ m_a, b, c, d });
    // From A, B, C, D the pop returns C, D: the removed controllers in stack order, bottom first,
    // not in the order single pops would give.
    EXPECT_EQ(navigation().popToViewController(b, Animated::No), (Stack { c, d }));
    EXPECT_EQ(navigation().viewControllers(), (Stack { m_a, b }));
    EXPECT_EQ(navigation().popToRootViewControllerAnimated(Animated::No), Stack { b });
    EXPECT_EQ(navigation().popToRootViewControllerAnimated(Animated::No), Stack {});
    EXPECT_EQ(navigation().popViewControllerAnimated(Animated::No), nullptr); // The root stays.
    EXPECT_EQ(navigation().viewControllers(), Stack { m_a });
    for (auto& gone : { b, c, d })
        EXPECT_EQ(gone->parentViewController(), nullptr);
    EXPECT_EQ(m_a->appearanceState(), ViewController::AppearanceState::Appeared);
    EXPECT_THROW(navigation().popToViewController(b, Animated::No), std::invalid_argument);
}

// The direction follows from the new top. C was not on the old stack, so going there is a push; B
// was below C, so going back to it is a pop.
TEST_F(NavigationControllerTest, ReplacingTheStackAnimatesAsAPushOrAPop)
{
    show();
    auto b = make("B");
    auto c = make("C");
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<RecordingViewController>> stack;
        const char* operation;
    };
    // The order of the cases matters, as each starts from the stack the one before left: A, then A
    // B C, then A B. "pop C->B" needs the first case to have run.
    const Case cases[] = {
        { "new top", { m_a, b, c }, "push A->C" },
        { "old top below", { m_a, b }, "pop C->B" },
        { "root only", { m_a }, "pop B->A" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        take();
        // A vector of recording controllers does not convert to a vector of ViewController
        // pointers, so the Stack is built from iterators. Inside the loop c is the current Case
        // and hides the controller c.
        navigation().setViewControllers(Stack(c.stack.begin(), c.stack.end()), Animated::Yes);
        clock().advance(NavigationController::kTransitionDuration);
        auto entries = take();
        EXPECT_NE(std::find(entries.begin(), entries.end(), c.operation), entries.end());
        EXPECT_EQ(navigation().topViewController(), c.stack.back());
        EXPECT_EQ(c.stack.back()->view()->superview(), content());
        EXPECT_EQ(content()->subviews().size(), 1U);
    }
}

TEST_F(NavigationControllerTest, ChangesDuringATransitionAreShownWhenItEnds)
{
    show();
    auto b = make("B");
    auto c = make("C");
    navigation().pushViewController(b, Animated::Yes);
    navigation().pushViewController(c, Animated::Yes);
    EXPECT_EQ(navigation().viewControllers(), (Stack { m_a, b, c }));
    take();
    clock().advance(NavigationController::kTransitionDuration);
    // One clock step ends B's transition and then shows C. That second swap has no animated suffix
    // and finishes at once, so it needs no further step.
    EXPECT_EQ(take(),
        (Entries { "A.didDisappear(animated)", "B.didAppear(animated)", "B.didMove(nav)",
            "didShow B animated", "willShow C", "B.willDisappear", "C.didLoad", "C.willAppear",
            "B.didDisappear", "C.didAppear", "C.didMove(nav)", "didShow C" }));
    EXPECT_EQ(content()->subviews(), std::vector<std::shared_ptr<View>> { c->view() });

    // Pushed and popped before it was ever shown: it comes and goes without appearing.
    auto d = make("D");
    navigation().popViewControllerAnimated(Animated::Yes);
    navigation().pushViewController(d, Animated::Yes);
    navigation().popViewControllerAnimated(Animated::Yes);
    clock().advance(NavigationController::kTransitionDuration);
    auto entries = take();
    // rfind with position 0 matches just a prefix, so D's own entries are counted and delegate
    // entries such as "willShow D" are not. Being shown would have added load and appearance
    // entries to the three.
    EXPECT_EQ(
        std::count_if(entries.begin(), entries.end(), [](auto& e) { return e.rfind("D.", 0) == 0; }), 3);
    EXPECT_EQ(d->parentViewController(), nullptr);
    EXPECT_EQ(navigation().topViewController(), b);
    EXPECT_EQ(b->appearanceState(), ViewController::AppearanceState::Appeared);
    EXPECT_EQ(c->appearanceState(), ViewController::AppearanceState::Disappeared);
}

TEST_F(NavigationControllerTest, OffScreenChangesWaitForTheNavigationControllerToAppear)
{
    auto b = make("B");
    navigation().view();
    take();
    navigation().pushViewController(b, Animated::Yes);
    EXPECT_FALSE(navigation().isInTransition()); // Nothing to animate off screen.
    // Although animation was requested, the entries carry no suffix and no "push" request. B's
    // view is loaded and its move completes, but its appearance messages wait for the window.
    EXPECT_EQ(
        take(), (Entries { "B.willMove(nav)", "willShow B", "B.didLoad", "B.didMove(nav)", "didShow B" }));
    window().setRootViewController(m_navigation);
    EXPECT_EQ(take(), (Entries { "B.willAppear", "B.didAppear" }));
}

TEST_F(NavigationControllerTest, PresentedModallyItsTopControllerComesAndGoesWithIt)
{
    auto presenter = make("P");
    window().setRootViewController(presenter);
    take();
    presenter->presentViewController(m_navigation, Animated::Yes);
    EXPECT_EQ(take(), (Entries { "A.didLoad", "P.willDisappear(animated)", "A.willAppear(animated)" }));
    clock().advance(ViewController::kModalTransitionDuration);
    EXPECT_EQ(take(), (Entries { "P.didDisappear(animated)", "A.didAppear(animated)" }));

    // A screen pushed inside it can dismiss the whole navigation.
    auto b = make("B");
    navigation().pushViewController(b, Animated::No);
    take();
    // B was pushed, not presented, so the call has to reach the navigation controller that was. B
    // is on top by now, so it gets the disappearance messages and A gets none.
    b->dismissViewControllerAnimated(Animated::Yes);
    clock().advance(ViewController::kModalTransitionDuration);
    EXPECT_EQ(take(),
        (Entries { "B.willDisappear(animated)", "P.willAppear(animated)", "B.didDisappear(animated)",
            "P.didAppear(animated)" }));
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(NavigationControllerTest, MisusesAreProgrammerErrors)
{
    auto b = make("B");
    navigation().pushViewController(b, Animated::No);
    // A bad call must throw without touching the stack, whether it repeats a controller, passes
    // null, nests a navigation controller or lists A twice. The last check finds A, B as the valid
    // push left them.
    EXPECT_THROW(navigation().pushViewController(b, Animated::No), std::invalid_argument);
    EXPECT_THROW(navigation().pushViewController(nullptr, Animated::No), std::invalid_argument);
    EXPECT_THROW(
        navigation().pushViewController(NavigationController::create(), Animated::No), std::invalid_argument);
    EXPECT_THROW(navigation().setViewControllers({ m_a, b, m_a }), std::invalid_argument);
    EXPECT_EQ(navigation().viewControllers(), (Stack { m_a, b }));
}

TEST_F(NavigationControllerTest, TheBarShowsTheTopTitleAndGoesBack)
{
    m_a->setTitle("Account");
    show();
    window().layoutIfNeeded();
    auto bar = navigation().navigationBar();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->title(), "Account");
    EXPECT_TRUE(bar->backButton()->isHidden());
    EXPECT_EQ(content()->frame(), Rect(0, NavigationBar::kHeight, 375, 667 - NavigationBar::kHeight));

    auto b = make("B");
    b->setTitle("Profile");
    navigation().pushViewController(b, Animated::No);
    window().layoutIfNeeded();
    EXPECT_EQ(bar->title(), "Profile");
    ASSERT_FALSE(bar->backButton()->isHidden());
    // tap() is given a point in the window, so the button's centre is converted out of the
    // button's own coordinates, with nullptr as the target.
    window().tap(bar->backButton()->convertPoint(bar->backButton()->bounds().center(), nullptr));
    clock().advance(NavigationController::kTransitionDuration);
    EXPECT_EQ(navigation().topViewController(), m_a);

    navigation().setNavigationBarHidden(true);
    EXPECT_TRUE(bar->isHidden());
    // No layout is forced between hiding the bar and this check, so the content must already fill
    // the full bounds when its frame is read here.
    EXPECT_EQ(content()->frame(), navigation().view()->bounds());
}

TEST_F(NavigationControllerTest, TheTopControllerDecidesTheStatusBar)
{
    class Dark : public RecordingViewController {
    public:
        using RecordingViewController::RecordingViewController;
        StatusBarStyle preferredStatusBarStyle() const override { return StatusBarStyle::LightContent; }
        bool prefersStatusBarHidden() const override { return true; }
    };
    show();
    StatusBar::shared().setViewControllerBasedAppearance(true);
    EXPECT_EQ(StatusBar::shared().style(), StatusBarStyle::Default);
    navigation().pushViewController(std::make_shared<Dark>("D", m_journal), Animated::No);
    // Neither the push nor the pop is followed by a clock step, so the status bar must have the
    // new top controller's answers when the call returns.
    EXPECT_EQ(StatusBar::shared().style(), StatusBarStyle::LightContent);
    EXPECT_TRUE(StatusBar::shared().isHidden());
    navigation().popViewControllerAnimated(Animated::No);
    EXPECT_EQ(StatusBar::shared().style(), StatusBarStyle::Default);
    EXPECT_FALSE(StatusBar::shared().isHidden());
}

} // namespace tavo::test
