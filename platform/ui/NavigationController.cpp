/*
 * Keeps a stack of child view controllers and brings the view on screen into line with its top.
 * Stack operations change m_stack at once, note the containment calls still owed in m_pendingAdded
 * and m_pendingRemoved, and call showTop(), which starts a transition unless one is running.
 * finishTransition() then settles appearance, containment and the bar, in that order, and calls
 * showTop() again if the stack has moved on. Until then m_shown, the controller whose view is up,
 * can differ from the top of the stack. Before the view is loaded only containment is settled, and
 * loadView() later puts up whatever is on top.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TransitionContext.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewControllerTransitioning.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace platform {

namespace {

// The share of the width the covered view moves by, so the arriving view seems to slide over it.
constexpr double kCoveredShift = 0.3;

// The built-in push and pop: the arriving view slides in from the right and the leaving one
// slides back out to the right.
class SlideAnimator final : public ViewControllerAnimatedTransitioning {
public:
    explicit SlideAnimator(NavigationOperation operation)
        : m_operation(operation)
    {
    }

    Duration transitionDuration(const ViewControllerContextTransitioning*) const override
    {
        return NavigationController::kTransitionDuration;
    }

    // With a width of 400, a push moves the arriving view from x 400 to 0 and the leaving one from
    // 0 to -120. A pop runs the other way: the arriving view goes from -120 to 0 while the leaving
    // one moves to 400.
    void animateTransition(const std::shared_ptr<ViewControllerContextTransitioning>& context) override
    {
        auto container = context->containerView();
        auto from = context->view(TransitionKey::From);
        auto to = context->view(TransitionKey::To);
        Rect bounds = container->bounds();
        double width = bounds.width();
        bool push = m_operation != NavigationOperation::Pop;
        if (push) {
            to->setFrame(bounds.offsetBy(width, 0));
            container->addSubview(to);
        } else {
            to->setFrame(bounds.offsetBy(-width * kCoveredShift, 0));
            // The leaving view has to stay in front, so that it uncovers the arriving one as it
            // slides away.
            container->insertSubviewBelow(to, *from);
        }
        // The completion block holds the context, which keeps it alive until the transition is
        // reported as complete.
        Animation::animate(
            transitionDuration(context.get()),
            [&] {
                to->setFrame(bounds);
                from->setFrame(bounds.offsetBy(push ? -width * kCoveredShift : width, 0));
            },
            [context](bool) { context->completeTransition(true); });
    }

private:
    NavigationOperation m_operation;
};

// A controller that is still appearing counts as on screen, so settleAppearance() does not begin
// its appearance a second time.
bool isOnScreen(const ViewController& controller)
{
    auto state = controller.appearanceState();
    return state == ViewController::AppearanceState::Appearing
        || state == ViewController::AppearanceState::Appeared;
}

// Brings a controller's appearance to `onScreen` with a whole will/did pair, if it differs.
void settleAppearance(ViewController& controller, bool onScreen, Animated animated)
{
    // A controller that is already appearing and should be on screen only gets the end call; one
    // that is appearing but should be off screen gets a begin for leaving and then the end.
    if (isOnScreen(controller) != onScreen)
        controller.beginAppearanceTransition(onScreen, animated);
    controller.endAppearanceTransition();
}

} // namespace

// The state of the one running transition. Its presence in m_transition is also the busy flag:
// showTop() starts nothing while it is set, and the view callbacks leave the children's appearance
// alone.
struct NavigationController::Transition {
    std::shared_ptr<ViewController> from;
    std::shared_ptr<ViewController> to;
    NavigationOperation operation { NavigationOperation::None };
    Animated animated { Animated::No };
    // Whether the two controllers were told of their appearance (the navigation controller was
    // on screen).
    bool appearance { false };
    // Kept so that finishTransition() can tell the animator it has ended; null for a transition
    // without animation.
    std::shared_ptr<ViewControllerAnimatedTransitioning> animator;
};

std::shared_ptr<NavigationController> NavigationController::create(std::shared_ptr<ViewController> root)
{
    // setViewControllers() takes a shared pointer to the controller itself, so it cannot run from
    // the constructor. A null root leaves the stack empty.
    auto navigation = std::make_shared<NavigationController>();
    if (root)
        navigation->setViewControllers({ std::move(root) });
    return navigation;
}

NavigationController::NavigationController() = default;

NavigationController::~NavigationController() = default;

std::shared_ptr<ViewController> NavigationController::topViewController() const
{
    return m_stack.empty() ? nullptr : m_stack.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const
{
    if (auto presented = presentedViewController())
        return presented;
    return topViewController();
}

bool NavigationController::contains(const ViewController& controller) const
{
    return std::any_of(m_stack.begin(), m_stack.end(), [&](auto& c) { return c.get() == &controller; });
}

// MARK: Stack operations

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, Animated animated)
{
    assertMainThread();
    if (!controller)
        throw std::invalid_argument("NavigationController::pushViewController: no controller");
    if (std::dynamic_pointer_cast<NavigationController>(controller))
        throw std::invalid_argument(
            "NavigationController::pushViewController: cannot push a navigation controller");
    if (contains(*controller))
        throw std::invalid_argument(
            "NavigationController::pushViewController: the controller is already on the stack");
    // Callbacks made below may drop the last outside reference to this controller; the local
    // pointer keeps it alive until the method returns. The other stack operations do the same.
    auto protector = sharedAs<NavigationController>();
    // Must come before the push, which moves the pointer away.
    adopt(controller);
    m_stack.push_back(std::move(controller));
    showTop(animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(Animated animated)
{
    assertMainThread();
    // The root is never popped: with one controller or none the stack stays as it is and the
    // caller gets null.
    if (m_stack.size() <= 1)
        return nullptr;
    auto protector = sharedAs<NavigationController>();
    auto popped = m_stack.back();
    m_stack.pop_back();
    // Has to come before showTop(), which may settle containment at once and would otherwise miss
    // this controller.
    release(popped);
    showTop(animated);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(
    Animated animated)
{
    // An empty stack has no front() to pass on. With only the root there, popToViewController()
    // finds nothing above it and returns an empty list.
    if (m_stack.empty())
        return {};
    return popToViewController(m_stack.front(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& controller, Animated animated)
{
    assertMainThread();
    auto it = std::find(m_stack.begin(), m_stack.end(), controller);
    if (!controller || it == m_stack.end())
        throw std::invalid_argument(
            "NavigationController::popToViewController: the controller is not on the stack");
    auto protector = sharedAs<NavigationController>();
    // Listed from the bottom up, but released from the top down: going back to B in [A, B, C, D]
    // returns {C, D} and releases D, then C.
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, m_stack.end());
    // The controller is already on top, so nothing is released and no transition starts.
    if (popped.empty())
        return popped;
    m_stack.erase(it + 1, m_stack.end());
    for (auto p = popped.rbegin(); p != popped.rend(); ++p)
        release(*p);
    showTop(animated);
    return popped;
}

void NavigationController::setViewControllers(
    std::vector<std::shared_ptr<ViewController>> controllers, Animated animated)
{
    assertMainThread();
    // The whole list is checked before anything changes, so a throw leaves the old stack in place.
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        if (!controllers[i])
            throw std::invalid_argument("NavigationController::setViewControllers: no controller");
        if (std::dynamic_pointer_cast<NavigationController>(controllers[i]))
            throw std::invalid_argument(
                "NavigationController::setViewControllers: cannot hold a navigation controller");
        // Searches only the entries before i. For [A, B, A] the search at i = 2 stops at 0 instead
        // of reaching 2, so the list is refused.
        if (std::find(
                controllers.begin(), controllers.begin() + static_cast<std::ptrdiff_t>(i), controllers[i])
            != controllers.begin() + static_cast<std::ptrdiff_t>(i))
            throw std::invalid_argument(
                "NavigationController::setViewControllers: a controller is listed twice");
    }
    auto protector = sharedAs<NavigationController>();
    replaceStack(std::move(controllers));
    showTop(animated);
}

// Controllers in both stacks are neither released nor adopted. Going from [A, B, C] to [A, D]
// releases C, then B, and adopts D.
void NavigationController::replaceStack(std::vector<std::shared_ptr<ViewController>> controllers)
{
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
        if (std::find(controllers.begin(), controllers.end(), *it) == controllers.end())
            release(*it);
    }
    for (auto& controller : controllers) {
        if (!contains(*controller))
            adopt(controller);
    }
    // Assigned last, because contains() in the loop above must still see the old stack to tell
    // newcomers from those that stay.
    m_stack = std::move(controllers);
}

void NavigationController::adopt(const std::shared_ptr<ViewController>& controller)
{
    // A controller popped during a transition remains a child until settleContainment() runs, so
    // pushing it again in that time finds this as its parent.
    if (controller->parentViewController().get() == this) {
        // Back before it had left: it stays a child and is told it has settled here again.
        std::erase(m_pendingRemoved, controller);
        // Listed once at most, so the controller is not told twice that it has arrived.
        if (std::find(m_pendingAdded.begin(), m_pendingAdded.end(), controller) == m_pendingAdded.end())
            m_pendingAdded.push_back(controller);
        return;
    }
    addChildViewController(controller);
    // The didMove call waits for settleContainment(), after the controller's view is up.
    m_pendingAdded.push_back(controller);
}

// Tells the controller at once that it is leaving, but keeps it as a child until
// settleContainment(), so its view can still slide out. Dropping it from m_pendingAdded means one
// that is pushed and popped before settling never hears that it arrived.
void NavigationController::release(const std::shared_ptr<ViewController>& controller)
{
    controller->willMoveToParentViewController(nullptr);
    std::erase(m_pendingAdded, controller);
    m_pendingRemoved.push_back(controller);
}

void NavigationController::settleContainment()
{
    auto self = sharedAs<NavigationController>();
    // Controllers above the one shown are still to come on screen; they settle after that.
    auto shown = std::find(m_stack.begin(), m_stack.end(), m_shown);
    std::vector<std::shared_ptr<ViewController>> waiting;
    for (auto& controller : std::exchange(m_pendingAdded, {})) {
        auto at = std::find(m_stack.begin(), m_stack.end(), controller);
        // It has left the stack or found another parent since it was noted, so no arrival is due.
        if (at == m_stack.end() || controller->parentViewController() != self)
            continue;
        // With [A, B, C] on the stack and B shown, A and B settle now and C waits. When m_shown is
        // not on the stack, as before the view loads, all of them settle at once.
        if (shown != m_stack.end() && at > shown)
            waiting.push_back(controller);
        else
            controller->didMoveToParentViewController(self);
    }
    m_pendingAdded = std::move(waiting);
    // The list is swapped out before it is walked, so a controller released from a callback in
    // this loop goes into a fresh list and does not disturb the iteration.
    for (auto& controller : std::exchange(m_pendingRemoved, {})) {
        if (contains(*controller) || controller->parentViewController() != self)
            continue;
        // The view is taken out only if it still sits in the content view; one that has been
        // placed elsewhere stays there.
        if (auto view = controller->viewIfLoaded(); view && view->superview() == m_contentView)
            view->removeFromSuperview();
        controller->removeFromParentViewController();
    }
}

// MARK: Transitions

void NavigationController::showTop(Animated animated)
{
    // There is no view to put anything in yet, so the children settle without a transition.
    if (!isViewLoaded()) {
        settleContainment();
        return;
    }
    if (m_transition)
        return; // Its end catches up with the stack.
    auto top = topViewController();
    // The right view is already up, yet controllers further down may have changed, and with them
    // the pending calls and the back button.
    if (top == m_shown) {
        settleContainment();
        updateNavigationBar();
        return;
    }
    NavigationOperation operation = NavigationOperation::None;
    // The direction depends on whether the shown controller is still on the stack. With B shown on
    // [A, B], a change to [A, B, C] is a push and a change to [A] a pop. The first controller to
    // be shown, or an emptied stack, gives None.
    if (m_shown && top)
        operation = contains(*m_shown) ? NavigationOperation::Push : NavigationOperation::Pop;
    startTransition(m_shown, top, operation, animated);
}

// The view must be loaded, since its bounds are read without a check. In a 400 by 800 view the
// content starts at y 44 and is 756 high, or fills it all when the bar is hidden.
Rect NavigationController::contentFrame() const
{
    Rect bounds = viewIfLoaded()->bounds();
    if (m_navigationBarHidden)
        return bounds;
    return { bounds.x(), bounds.y() + NavigationBar::kHeight, bounds.width(),
        std::max(0.0, bounds.height() - NavigationBar::kHeight) };
}

void NavigationController::startTransition(std::shared_ptr<ViewController> from,
    std::shared_ptr<ViewController> to, NavigationOperation operation, Animated animated)
{
    auto self = sharedAs<NavigationController>();
    // A slide needs a view on both sides and a window to be seen in; otherwise the views are
    // swapped at once.
    bool animate = animated == Animated::Yes && from && to && view()->window();
    Animated used = animate ? Animated::Yes : Animated::No;
    // Set before the first callback below, so a push or pop made from one only changes the stack,
    // and finishTransition() catches up with it.
    m_transition = std::make_unique<Transition>();
    m_transition->from = from;
    m_transition->to = to;
    m_transition->operation = operation;
    m_transition->animated = used;
    // Noted now because the navigation controller may come or go while the transition runs, and
    // finishTransition() has to know whether the begin calls below were made.
    m_transition->appearance = appearanceState() == AppearanceState::Appeared;

    auto delegate = m_delegate.lock();
    if (to && delegate)
        delegate->navigationControllerWillShowViewController(*this, to, animate);
    if (m_transition->appearance) {
        if (from)
            from->beginAppearanceTransition(false, used);
        if (to)
            to->beginAppearanceTransition(true, used);
    }
    Rect bounds = m_contentView->bounds();
    std::shared_ptr<View> toView;
    if (to) {
        toView = to->view();
        toView->setFrame(bounds);
        toView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    }
    if (!animate) {
        if (toView)
            m_contentView->addSubview(toView);
        // Ends within the same call, so an unanimated stack change has its new view in place when
        // it returns. The old view is removed there too.
        finishTransition(true);
        return;
    }
    std::shared_ptr<ViewControllerAnimatedTransitioning> animator;
    // The delegate may supply its own animator; null selects the built-in slide.
    if (delegate)
        animator = delegate->navigationControllerAnimationControllerForOperation(*this, operation, from, to);
    if (!animator)
        animator = std::make_shared<SlideAnimator>(operation);
    // Stored before the animation starts, so that an animator which completes immediately is still
    // told of its end.
    m_transition->animator = animator;
    auto fromView = from->view();
    auto context = std::make_shared<TransitionContext>(m_contentView,
        TransitionContext::Side { from, fromView, fromView->frame(), {} },
        TransitionContext::Side { to, toView, {}, bounds }, true,
        weakMethod(this, &NavigationController::finishTransition));
    animator->animateTransition(context);
}

void NavigationController::finishTransition(bool completed)
{
    // A second completion of the same transition finds nothing here and does no harm to the
    // settled state.
    if (!m_transition)
        return;
    auto self = sharedAs<NavigationController>();
    // Taken out before any callback, so that one which changes the stack can start the next
    // transition right away.
    auto transition = std::exchange(m_transition, nullptr);
    auto& from = transition->from;
    auto& to = transition->to;
    auto shown = completed ? to : from;
    auto hidden = completed ? from : to;
    if (auto view = hidden ? hidden->viewIfLoaded() : nullptr; view && view->superview() == m_contentView)
        view->removeFromSuperview();
    if (shown) {
        auto view = shown->view();
        // An animator has normally placed the view already; if it is not in the content view, it
        // is put there to fill it.
        if (view->superview() != m_contentView) {
            view->setFrame(m_contentView->bounds());
            m_contentView->addSubview(view);
        }
    }
    // settleContainment() below compares stack positions with m_shown, so it has to be current by
    // then.
    m_shown = shown;
    if (!completed) {
        // Back to the controller that was leaving: the stack returns to it as its top.
        auto stack = m_stack;
        // After a cancelled push of B onto [A], A is found and B above it is cut off, giving [A].
        // After a cancelled pop of B from [A, B], B is no longer on the stack and goes back on
        // top.
        if (auto it = std::find(stack.begin(), stack.end(), from); it != stack.end())
            stack.erase(it + 1, stack.end());
        else if (from)
            stack.push_back(from);
        replaceStack(std::move(stack));
    }

    bool onScreen = appearanceState() == AppearanceState::Appeared;
    // The usual case: both sides had their begin call in startTransition() and now get the
    // matching end, the leaving one first.
    if (transition->appearance && completed) {
        if (from)
            from->endAppearanceTransition();
        if (to)
            to->endAppearanceTransition();
    } else {
        // Cancelled, or the navigation controller came or went meanwhile: each side settles with
        // a whole pair of callbacks.
        if (hidden)
            settleAppearance(*hidden, false, transition->animated);
        // When neither the navigation controller nor the shown controller is on screen, there is
        // nothing to tell it.
        if (shown && (onScreen || isOnScreen(*shown)))
            settleAppearance(*shown, onScreen, transition->animated);
    }
    if (transition->animator)
        transition->animator->animationEnded(completed);
    settleContainment();
    updateNavigationBar();
    // By now containment and the bar are settled, so the delegate sees the final state. A
    // cancelled transition reports the controller that came back; an emptied stack reports
    // nothing.
    if (auto delegate = m_delegate.lock(); delegate && shown)
        delegate->navigationControllerDidShowViewController(
            *this, shown, transition->animated == Animated::Yes);
    StatusBar::shared().updateFromViewControllers();
    // A callback above has started another transition, and its own end will compare the stack
    // again.
    if (m_transition)
        return;
    // The stack changed while the transition ran.
    if (topViewController() != m_shown)
        showTop(Animated::No);
}

// MARK: View and appearance

void NavigationController::loadView()
{
    auto view = View::create(Screen::main().bounds());
    view->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    // Has to precede contentFrame(), which reads the bounds of the loaded view.
    setView(view);
    m_contentView = View::create();
    m_contentView->setClipsToBounds(true);
    m_contentView->setFrame(contentFrame());
    m_contentView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    view->addSubview(m_contentView);
    auto bar = navigationBar();
    bar->setFrame({ 0, 0, view->bounds().width(), NavigationBar::kHeight });
    bar->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    bar->setHidden(m_navigationBarHidden);
    view->addSubview(bar);
    if (auto top = topViewController()) {
        auto topView = top->view();
        topView->setFrame(m_contentView->bounds());
        topView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
        m_contentView->addSubview(topView);
        // Set directly, without a transition or a call to the delegate. The child's appearance
        // follows from viewWillAppear() and viewDidAppear().
        m_shown = top;
    }
    settleContainment();
    updateNavigationBar();
}

void NavigationController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // While a transition runs, its two controllers are left to finishTransition(), so they do not
    // get a second begin from here.
    if (m_shown && !m_transition)
        m_shown->beginAppearanceTransition(true, animated ? Animated::Yes : Animated::No);
}

void NavigationController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Settled instead of merely ended, because the shown controller may have been replaced since
    // viewWillAppear(). The new one has had no begin call and gets the whole pair here.
    if (m_shown && !m_transition)
        settleAppearance(*m_shown, true, animated ? Animated::Yes : Animated::No);
}

void NavigationController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    if (m_shown && !m_transition)
        m_shown->beginAppearanceTransition(false, animated ? Animated::Yes : Animated::No);
}

void NavigationController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    // As on appearing, a controller that missed the begin call gets both.
    if (m_shown && !m_transition)
        settleAppearance(*m_shown, false, animated ? Animated::Yes : Animated::No);
}

std::shared_ptr<ViewController> NavigationController::childViewControllerForStatusBarStyle() const
{
    // The top of the stack and not m_shown, so during a transition the status bar already follows
    // the arriving controller.
    return topViewController();
}

std::shared_ptr<ViewController> NavigationController::childViewControllerForStatusBarHidden() const
{
    return topViewController();
}

// MARK: Navigation bar

std::shared_ptr<NavigationBar> NavigationController::navigationBar()
{
    // Made on first request, which may be before the view loads, so the width comes from the
    // screen and loadView() sets the real one.
    if (!m_navigationBar) {
        m_navigationBar
            = NavigationBar::create({ 0, 0, Screen::main().bounds().width(), NavigationBar::kHeight });
        m_navigationBar->backButton()->addTarget(
            this, [](NavigationController& self) { self.popViewControllerAnimated(Animated::Yes); },
            ControlEvent::TouchUpInside);
    }
    return m_navigationBar;
}

void NavigationController::setNavigationBarHidden(bool hidden, Animated animated)
{
    assertMainThread();
    if (m_navigationBarHidden == hidden)
        return;
    // Set before the frame is applied, since contentFrame() reads it. Without a loaded view this
    // is all that is needed: loadView() takes the flag into account.
    m_navigationBarHidden = hidden;
    if (!isViewLoaded())
        return;
    auto bar = navigationBar();
    auto apply = [&] { m_contentView->setFrame(contentFrame()); };
    // A bar being shown must be visible before the content moves down; one being hidden stays
    // visible until the content has moved over its place.
    if (!hidden)
        bar->setHidden(false);
    if (animated == Animated::Yes) {
        // The end of the animation reads the current flag, not the value passed in. If the bar is
        // hidden and shown again before the first animation ends, that end leaves it visible.
        Animation::animate(kTransitionDuration, apply,
            weakBlock(this, [weak = std::weak_ptr(bar)](NavigationController& self, bool) {
                if (auto b = weak.lock())
                    b->setHidden(self.isNavigationBarHidden());
            }));
    } else {
        apply();
        bar->setHidden(hidden);
    }
}

void NavigationController::updateNavigationBar()
{
    // Reads the member directly, because navigationBar() would create a bar just to update it.
    if (!m_navigationBar)
        return;
    auto top = topViewController();
    m_navigationBar->setTitle(top ? top->title() : std::string());
    // An empty stack or a lone root has nothing to go back to.
    m_navigationBar->backButton()->setHidden(m_stack.size() <= 1);
}

} // namespace platform
