/*
 * Checks modal presentation and dismissal from the outside: which controllers hear what, which
 * views are in the window, and when completions run. Controllers, animators and completions write
 * into one journal, so their relative order can be compared as a single list. A test acts, then
 * advances the clock to end an animation or calls runPending() to run work put off to the next
 * turn. SideTransitions hands out SideAnimator objects to replace the built-in animation, and can
 * make a presentation give up at its end.
 */
#include "RecordingViewController.h"
#include "UITest.h"

#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewControllerTransitioning.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace tavo::test {

namespace {

using Entries = std::vector<std::string>;

// Slides the presented view in from the left over one second, and gives the presenting view a
// chosen frame back on dismissal; or, when told to, gives up half-way.
class SideAnimator final : public ViewControllerAnimatedTransitioning {
public:
    SideAnimator(bool presenting, std::shared_ptr<Journal> journal)
        : m_presenting(presenting)
        , m_journal(std::move(journal))
    {
    }
    // Read in the presenting branch alone; a dismissal completes whatever this says. It must be
    // set before animateTransition, which copies it into the completion.
    bool cancels { false };
    // Lies 100 lower than the window's bounds, so a test can tell this frame apart from one that
    // was reset to fill the window.
    Rect frameToPreserve { 0, 100, 375, 667 };

    Duration transitionDuration(const ViewControllerContextTransitioning*) const override { return 1s; }
    void animateTransition(const std::shared_ptr<ViewControllerContextTransitioning>& context) override
    {
        m_journal->add(m_presenting ? "animator.present" : "animator.dismiss");
        auto container = context->containerView();
        auto from = context->view(TransitionKey::From);
        auto to = context->view(TransitionKey::To);
        EXPECT_TRUE(context->isAnimated());
        EXPECT_FALSE(context->isInteractive());
        if (m_presenting) {
            Rect final = context->finalFrame(*context->viewController(TransitionKey::To));
            EXPECT_EQ(final, container->bounds());
            // Starts one full width to the left of the final place: with a container 375 wide, x
            // runs from -375 to 0.
            to->setFrame(final.offsetBy(-final.width(), 0));
            container->addSubview(to);
            // The changes block uses the locals by reference and has to run before they go out of
            // scope. The completion runs a second later, so it owns the context and a copy of the
            // cancel flag, and does not need the animator.
            Animation::animate(
                transitionDuration(context.get()), [&] { to->setFrame(final); },
                [context, cancel = cancels](bool) { context->completeTransition(!cancel); });
        } else {
            to->setFrame(frameToPreserve);
            // The returning view goes underneath, so that fading out the dismissed view uncovers
            // it. Placed on top, it would hide the fade.
            container->insertSubviewBelow(to, *from);
            Animation::animate(
                transitionDuration(context.get()), [&] { from->setAlpha(0); },
                [context](bool) { context->completeTransition(true); });
        }
    }
    void animationEnded(bool completed) override
    {
        m_journal->add(completed ? "animator.ended" : "animator.ended(cancelled)");
    }

private:
    bool m_presenting;
    std::shared_ptr<Journal> m_journal;
};

// Makes a fresh animator for each request and remembers who was named as presenting controller and
// as source. The cancels flag is copied when the animator is made, so a test sets it before
// presenting.
class SideTransitions final : public ViewControllerTransitioningDelegate {
public:
    explicit SideTransitions(std::shared_ptr<Journal> journal)
        : m_journal(std::move(journal))
    {
    }
    bool cancels { false };
    std::shared_ptr<ViewController> lastPresenting;
    std::shared_ptr<ViewController> lastSource;

    std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForPresentedController(
        const std::shared_ptr<ViewController>&, const std::shared_ptr<ViewController>& presenting,
        const std::shared_ptr<ViewController>& source) override
    {
        lastPresenting = presenting;
        lastSource = source;
        auto animator = std::make_shared<SideAnimator>(true, m_journal);
        animator->cancels = cancels;
        return animator;
    }
    std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForDismissedController(
        const std::shared_ptr<ViewController>&) override
    {
        return std::make_shared<SideAnimator>(false, m_journal);
    }

private:
    std::shared_ptr<Journal> m_journal;
};

} // namespace

// Every test starts with A as the window's root and an empty journal, since SetUp drops the
// entries made by putting A on screen.
class PresentationTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        m_root = make("A");
        window().setRootViewController(m_root);
        take();
    }
    std::shared_ptr<RecordingViewController> make(std::string name)
    {
        return std::make_shared<RecordingViewController>(std::move(name), m_journal);
    }
    Entries take() { return m_journal->take(); }
    RecordingViewController& root() { return *m_root; }
    // A completion that writes into the journal.
    ViewController::Completion note(std::string what)
    {
        // The completion keeps its own share of the journal and its own copy of the text, because
        // it may run long after note() has returned.
        return [journal = m_journal, what] { journal->add(what); };
    }

    std::shared_ptr<Journal> m_journal = std::make_shared<Journal>();
    std::shared_ptr<RecordingViewController> m_root;
};

TEST_F(PresentationTest, WithoutAnimationTheSwapIsDoneAndTheCompletionRunsNextTurn)
{
    auto b = make("B");
    root().presentViewController(b, Animated::No, note("presented"));
    // The swap is finished when the call returns, but "presented" is missing from this list: the
    // completion waits for runPending(). A caller therefore cannot count on it having run straight
    // after the call.
    EXPECT_EQ(take(),
        (Entries { "B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear" }));
    EXPECT_EQ(b->view()->window(), windowPtr());
    EXPECT_EQ(b->view()->frame(), window().bounds());
    EXPECT_EQ(root().view()->window(), nullptr); // Covered, so off the window.
    EXPECT_EQ(root().presentedViewController(), b);
    EXPECT_EQ(b->presentingViewController(), m_root);
    runPending();
    EXPECT_EQ(take(), Entries { "presented" });

    b->dismissViewControllerAnimated(Animated::No, note("dismissed"));
    EXPECT_EQ(take(), (Entries { "B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear" }));
    EXPECT_EQ(b->view()->window(), nullptr);
    EXPECT_EQ(root().view()->superview(), windowPtr());
    EXPECT_EQ(root().view()->frame(), window().bounds());
    EXPECT_EQ(window().subviews(), std::vector<std::shared_ptr<View>> { root().view() });
    EXPECT_EQ(root().presentedViewController(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    runPending();
    EXPECT_EQ(take(), Entries { "dismissed" });
}

TEST_F(PresentationTest, AnAnimatedPresentationCompletesAfterItsDurationOnTheClock)
{
    auto b = make("B");
    root().presentViewController(b, Animated::Yes, note("presented"));
    EXPECT_EQ(take(), (Entries { "B.didLoad", "A.willDisappear(animated)", "B.willAppear(animated)" }));
    EXPECT_TRUE(b->isBeingPresented());
    EXPECT_EQ(root().view()->window(), windowPtr()); // Still visible underneath.
    EXPECT_EQ(b->view()->frame(), window().bounds());
    // The frame is already the final one, while the presentation layer shows what is drawn: the
    // view starts a full window height down, so at y = 667 in a window 667 high, and slides up.
    EXPECT_EQ(b->view()->layer()->presentationLayer()->frame().y(), window().bounds().height());

    clock().advance(ViewController::kModalTransitionDuration - 1ms);
    EXPECT_EQ(take(), Entries {});
    clock().advance(1ms);
    // Here the completion runs in the same clock step that ends the animation, right after the
    // appearance entries, and needs no runPending() as the unanimated one does.
    EXPECT_EQ(take(), (Entries { "A.didDisappear(animated)", "B.didAppear(animated)", "presented" }));
    EXPECT_FALSE(b->isBeingPresented());
    EXPECT_EQ(root().view()->window(), nullptr);

    root().dismissViewControllerAnimated(Animated::Yes, note("dismissed"));
    EXPECT_EQ(take(), (Entries { "B.willDisappear(animated)", "A.willAppear(animated)" }));
    EXPECT_TRUE(b->isBeingDismissed());
    EXPECT_EQ(root().presentedViewController(), b); // Until the dismissal has finished.
    EXPECT_EQ(root().view()->window(), windowPtr());
    clock().advance(ViewController::kModalTransitionDuration);
    EXPECT_EQ(take(), (Entries { "B.didDisappear(animated)", "A.didAppear(animated)", "dismissed" }));
    EXPECT_EQ(root().presentedViewController(), nullptr);
    EXPECT_EQ(window().subviews(), std::vector<std::shared_ptr<View>> { root().view() });
    EXPECT_EQ(root().view()->frame(), window().bounds());
}

// A sheet over a dimmed screen: the presenting view stays in the window under the presented one,
// animated or not, and is where it was after the dismissal, once.
TEST_F(PresentationTest, PresentedOverTheFullScreenThePresentingViewStaysDrawnUnderIt)
{
    // The same steps serve both rounds: the clock ends the animated transition, and runPending()
    // lets work left over from the unanimated one run. The second round also shows that the first
    // left the root fit to present again.
    for (const auto animated : { Animated::No, Animated::Yes }) {
        SCOPED_TRACE(animated == Animated::Yes ? "animated" : "at once");
        auto b = make("B");
        b->setModalPresentationStyle(ViewController::ModalPresentationStyle::OverFullScreen);
        root().presentViewController(b, animated);
        clock().advance(ViewController::kModalTransitionDuration);
        runPending();
        EXPECT_EQ(root().view()->window(), windowPtr());
        EXPECT_EQ(root().view()->superview(), windowPtr());
        EXPECT_EQ(root().view()->frame(), window().bounds());
        ASSERT_EQ(window().subviews().size(), 2u);
        EXPECT_EQ(window().subviews().front(), root().view()) << "under the presented view";
        EXPECT_EQ(b->view()->window(), windowPtr());

        root().dismissViewControllerAnimated(animated);
        clock().advance(ViewController::kModalTransitionDuration);
        runPending();
        EXPECT_EQ(root().presentedViewController(), nullptr);
        EXPECT_EQ(window().subviews(), std::vector<std::shared_ptr<View>> { root().view() });
        EXPECT_EQ(root().view()->frame(), window().bounds());
        take();
    }
}

TEST_F(PresentationTest, ATransitioningDelegateSuppliesTheAnimators)
{
    auto transitions = std::make_shared<SideTransitions>(m_journal);
    auto b = make("B");
    b->setTransitioningDelegate(transitions);
    root().presentViewController(b, Animated::Yes, note("presented"));
    EXPECT_EQ(transitions->lastPresenting, m_root);
    EXPECT_EQ(transitions->lastSource, m_root);
    EXPECT_EQ(take(),
        (Entries { "B.didLoad", "A.willDisappear(animated)", "B.willAppear(animated)", "animator.present" }));
    // Relies on the built-in duration being shorter than the animator's second. The following step
    // of a full second goes past the end, so this test does not pin the exact moment.
    clock().advance(ViewController::kModalTransitionDuration);
    EXPECT_EQ(take(), Entries {}); // The animator's own second, not the built-in duration.
    clock().advance(1s);
    EXPECT_EQ(take(),
        (Entries { "A.didDisappear(animated)", "B.didAppear(animated)", "animator.ended", "presented" }));

    root().dismissViewControllerAnimated(Animated::Yes, note("dismissed"));
    clock().advance(1s);
    EXPECT_EQ(take(),
        (Entries { "B.willDisappear(animated)", "A.willAppear(animated)", "animator.dismiss",
            "B.didDisappear(animated)", "A.didAppear(animated)", "animator.ended", "dismissed" }));
    // The frame the animator gave the presenting view stays with it back in the window.
    EXPECT_EQ(root().view()->frame(), Rect(0, 100, 375, 667));
    EXPECT_EQ(root().view()->superview(), windowPtr());
}

TEST_F(PresentationTest, ACancelledTransitionLeavesThingsAsTheyWere)
{
    auto transitions = std::make_shared<SideTransitions>(m_journal);
    transitions->cancels = true;
    auto b = make("B");
    b->setTransitioningDelegate(transitions);
    root().presentViewController(b, Animated::Yes, note("presented"));
    take();
    clock().advance(1s);
    // Cancelling plays the appearance messages backwards: B, which was about to appear,
    // disappears, and A, which was about to disappear, appears again. The animator hears last that
    // it was cancelled, and "presented" is not in the list.
    EXPECT_EQ(take(),
        (Entries { "B.willDisappear(animated)", "B.didDisappear(animated)", "A.willAppear(animated)",
            "A.didAppear(animated)", "animator.ended(cancelled)" }));
    EXPECT_EQ(root().presentedViewController(), nullptr);
    EXPECT_EQ(b->view()->window(), nullptr);
    EXPECT_EQ(window().subviews(), std::vector<std::shared_ptr<View>> { root().view() });
    // Gives a completion put off to the next turn its chance to run, so that the empty journal
    // below means it was dropped and not just late.
    runPending();
    EXPECT_EQ(take(), Entries {}); // Nothing was presented, so nothing completes.
}

TEST_F(PresentationTest, DismissingThePresenterTakesTheWholeStackAway)
{
    auto b = make("B");
    auto c = make("C");
    root().presentViewController(b, Animated::No);
    b->presentViewController(c, Animated::No);
    runPending();
    EXPECT_EQ(b->presentedViewController(), c);
    EXPECT_EQ(b->view()->window(), nullptr);
    take();

    root().dismissViewControllerAnimated(Animated::Yes, note("dismissed"));
    // The top one leaves at once; the lowest one, already covered, animates away unheard.
    EXPECT_EQ(take(), (Entries { "C.willDisappear", "C.didDisappear", "A.willAppear(animated)" }));
    EXPECT_EQ(c->view()->window(), nullptr);
    // B was covered by C and so off the window; it is put back for the length of the animation. It
    // had already disappeared when C came, so it gets no second set of messages.
    EXPECT_EQ(b->view()->window(), windowPtr());
    clock().advance(ViewController::kModalTransitionDuration);
    EXPECT_EQ(take(), (Entries { "A.didAppear(animated)", "dismissed" }));
    EXPECT_EQ(window().subviews(), std::vector<std::shared_ptr<View>> { root().view() });
    EXPECT_EQ(b->presentingViewController(), nullptr);
    EXPECT_EQ(c->presentingViewController(), nullptr);
}

TEST_F(PresentationTest, AChildPresentsThroughItsTopmostAncestor)
{
    auto child = make("C");
    auto navigation = NavigationController::create(child);
    window().setRootViewController(navigation);
    auto b = make("B");
    child->presentViewController(b, Animated::No);
    // The child asked, but the navigation controller that contains it becomes the presenter. Both
    // answer presentedViewController() with B, so code in the child need not know which of them
    // holds the presentation.
    EXPECT_EQ(b->presentingViewController(), navigation);
    EXPECT_EQ(child->presentedViewController(), b);
    EXPECT_EQ(navigation->presentedViewController(), b);

    // Dismissing from the presented screen's child, or the presenter's, ends the presentation.
    child->dismissViewControllerAnimated(Animated::No);
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    EXPECT_EQ(navigation->view()->window(), windowPtr());
}

TEST_F(PresentationTest, MisusesAreRefusedOrRejected)
{
    auto b = make("B");
    auto offscreen = make("X");
    offscreen->presentViewController(b, Animated::No, note("never"));
    EXPECT_EQ(offscreen->presentedViewController(), nullptr);
    // Calling back() on an empty list is undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(loggedLines().empty());
    EXPECT_NE(loggedLines().back().find("not in a window"), std::string::npos);

    root().presentViewController(b, Animated::No);
    auto c = make("C");
    root().presentViewController(c, Animated::No, note("never"));
    EXPECT_EQ(root().presentedViewController(), b);
    EXPECT_NE(loggedLines().back().find("another controller is presented"), std::string::npos);
    runPending();
    auto entries = take();
    // Covers both refused calls. Their completions must not run even after the pending work has
    // been processed, unlike a dismissal that has nothing to do.
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "never"), 0);

    // These arguments are wrong in any state, so they throw, while the refusals above depend on
    // the situation and are logged. A controller cannot present itself, null or a controller that
    // already has a parent.
    EXPECT_THROW(b->presentViewController(b, Animated::No), std::invalid_argument);
    EXPECT_THROW(b->presentViewController(nullptr, Animated::No), std::invalid_argument);
    auto parent = make("P");
    parent->addChildViewController(c);
    EXPECT_THROW(b->presentViewController(c, Animated::No), std::invalid_argument);
}

TEST_F(PresentationTest, DismissingWithNothingPresentedStillCompletes)
{
    root().dismissViewControllerAnimated(Animated::Yes, note("done"));
    EXPECT_EQ(take(), Entries {});
    // No clock step is needed although animation was requested: with nothing to animate, the
    // completion still runs, but on the next turn and not inside the call.
    runPending();
    EXPECT_EQ(take(), Entries { "done" });
}

TEST_F(PresentationTest, ADismissalDuringThePresentationFinishesThePresentationFirst)
{
    auto b = make("B");
    root().presentViewController(b, Animated::Yes, note("presented"));
    // The 100ms must fall within the presentation for this test to mean anything. The dismissal
    // then brings the presentation to its end at once, with "presented" journaled before the first
    // message of the dismissal.
    clock().advance(100ms);
    take();
    root().dismissViewControllerAnimated(Animated::Yes, note("dismissed"));
    EXPECT_EQ(take(),
        (Entries { "A.didDisappear(animated)", "B.didAppear(animated)", "presented",
            "B.willDisappear(animated)", "A.willAppear(animated)" }));
    clock().advance(ViewController::kModalTransitionDuration);
    EXPECT_EQ(take(), (Entries { "B.didDisappear(animated)", "A.didAppear(animated)", "dismissed" }));
    // The first animation's late end changes nothing.
    clock().advance(1s);
    EXPECT_EQ(take(), Entries {});
    EXPECT_EQ(window().subviews(), std::vector<std::shared_ptr<View>> { root().view() });
}

TEST_F(PresentationTest, ASecondDismissalFinishesTheFirstAndStillCompletes)
{
    auto b = make("B");
    root().presentViewController(b, Animated::No);
    runPending();
    root().dismissViewControllerAnimated(Animated::Yes, note("first"));
    take();
    // The second call ends the running dismissal on the spot, so "first" is journaled without a
    // clock step. By then nothing is presented any more, and "second" completes on the next turn,
    // as for a dismissal with nothing to dismiss.
    b->dismissViewControllerAnimated(Animated::Yes, note("second"));
    EXPECT_EQ(take(), (Entries { "B.didDisappear(animated)", "A.didAppear(animated)", "first" }));
    runPending();
    EXPECT_EQ(take(), Entries { "second" });
}

TEST_F(PresentationTest, APresentedScreenFollowsItsWindow)
{
    auto b = make("B");
    root().presentViewController(b, Animated::No);
    take();
    window().setHidden(true);
    // Hiding the window reaches B, the screen on show. A is covered and has already disappeared,
    // so it hears nothing now or when the window comes back.
    EXPECT_EQ(take(), (Entries { "B.willDisappear", "B.didDisappear" }));
    window().setHidden(false);
    EXPECT_EQ(take(), (Entries { "B.willAppear", "B.didAppear" }));
}

} // namespace tavo::test
