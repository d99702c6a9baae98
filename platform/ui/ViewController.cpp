/*
 * Carries a controller through loading its view, coming on and going off screen, holding children
 * and presenting another controller modally, with a default slide animation for the last. Window
 * moves, window visibility changes and presentations all lead to beginAppearanceTransition and
 * endAppearanceTransition, which run the callbacks and pass them on to children. Presenting or
 * dismissing fills in a Presentation record, starts an animator with a transition context, and
 * leaves the rest to finishPresentation or finishDismissal, which settle the view tree and run the
 * completion. While that goes on, flags on both controllers stop plain window moves from driving
 * appearance as well. Appearance calls must come in begin and end pairs.
 */
#include "platform/ui/ViewController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TransitionContext.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewControllerTransitioning.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace platform {

namespace {

// The built-in modal transition: up from the bottom edge, and back down.
class CoverVerticalAnimator final : public ViewControllerAnimatedTransitioning {
public:
    explicit CoverVerticalAnimator(bool presenting)
        : m_presenting(presenting)
    {
    }

    Duration transitionDuration(const ViewControllerContextTransitioning*) const override
    {
        return ViewController::kModalTransitionDuration;
    }

    // Both branches end in completeTransition, which the finish step of the presentation depends
    // on. The animation blocks capture local variables by reference and so have to run before this
    // method returns, while the completion blocks hold the context by value and keep it alive
    // until the slide is over.
    void animateTransition(const std::shared_ptr<ViewControllerContextTransitioning>& context) override
    {
        auto container = context->containerView();
        double height = container->bounds().height();
        auto fromController = context->viewController(TransitionKey::From);
        auto toController = context->viewController(TransitionKey::To);
        auto from = context->view(TransitionKey::From);
        auto to = context->view(TransitionKey::To);
        if (m_presenting) {
            Rect final = context->finalFrame(*toController);
            // Starts one container height below the final place: with a container 480 high and a
            // final top of 0, the view starts at 480 and slides up to 0.
            to->setFrame(final.offsetBy(0, height));
            container->addSubview(to);
            Animation::animate(
                transitionDuration(context.get()), [&] { to->setFrame(final); },
                [context](bool) { context->completeTransition(true); });
        } else {
            // The context may have no view for the controller coming back, in which case only the
            // leaving view moves.
            if (to) {
                to->setFrame(context->finalFrame(*toController));
                // Goes below the leaving view, so that it is uncovered as that view slides down.
                container->insertSubviewBelow(to, *from);
            }
            Rect start = context->initialFrame(*fromController);
            Animation::animate(
                transitionDuration(context.get()), [&] { from->setFrame(start.offsetBy(0, height)); },
                [context](bool) { context->completeTransition(true); });
        }
    }

private:
    bool m_presenting;
};

// Counts a transition by where it is heading: Appearing is already on screen and Disappearing is
// already off. That lets beginAppearanceTransition turn a running transition round, while a repeat
// in the same direction changes nothing.
bool isOnScreen(ViewController::AppearanceState state)
{
    return state == ViewController::AppearanceState::Appearing
        || state == ViewController::AppearanceState::Appeared;
}

} // namespace

// One presentation, owned by the presenting controller from presentViewController until its
// dismissal has finished.
struct ViewController::Presentation {
    std::shared_ptr<ViewController> presented;
    // The view on top of the window that holds the presented view.
    std::shared_ptr<View> container;
    // Where the presenting view was, to put it back on dismissal.
    std::weak_ptr<View> presenterSuperview;
    // Position among the superview's subviews when the presentation began; it is clamped on the
    // way back, as siblings may have gone since.
    std::size_t presenterIndex { 0 };
    // In the coordinates of the presenter's superview, so it is converted before a transition
    // context gets it.
    Rect presenterFrame;
    // Presented over the full screen: the presenting view stays in the window throughout.
    bool keepsPresenterView { false };
    // Kept from the start of a transition to its finish, so that animationEnded reaches the same
    // object.
    std::shared_ptr<ViewControllerAnimatedTransitioning> animator;
    // Set only for an animated transition; finishRunningTransition uses it to cut the animation
    // short.
    std::shared_ptr<TransitionContext> context;
    // Lets each transition finish once: the finish methods return at once when it is clear, so a
    // late or repeated completion does nothing.
    bool transitioning { false };
    // Tells the two finish methods apart, as finishPresentation acts only when this is clear and
    // finishDismissal only when it is set.
    bool dismissing { false };
    // Whether the appearance callbacks were begun for this transition (not when off screen).
    bool appearanceBegun { false };
    // Belongs to the transition under way and is taken out before it runs, so the next transition
    // starts with an empty one.
    Completion completion;
};

ViewController::ViewController() = default;

ViewController::~ViewController()
{
    // A presenter that goes away takes its presentation's container off the window with it;
    // a pending completion is dropped unrun, as its transition will never finish.
    if (m_presentation && m_presentation->container)
        m_presentation->container->removeFromSuperview();
}

// MARK: View

std::shared_ptr<View> ViewController::view()
{
    assertMainThread();
    if (!m_view) {
        // Keeps the controller alive while the overridable loading methods run.
        auto protector = sharedAs<ViewController>();
        // The view is still unset here, so an override that calls view() before setView() would
        // enter loadView() again without end.
        loadView();
        if (!m_view)
            throw std::logic_error("ViewController::loadView did not set a view");
        // Runs with the view already stored, so viewDidLoad() can call view() without starting
        // another load.
        viewDidLoad();
    }
    return m_view;
}

void ViewController::loadViewIfNeeded()
{
    view();
}

void ViewController::setView(std::shared_ptr<View> view)
{
    assertMainThread();
    if (m_view == view)
        return;
    // The old view may have been given to another controller in the meantime; its link is cleared
    // only if it still points here.
    if (m_view && m_view->m_viewController.lock().get() == this)
        m_view->m_viewController.reset();
    m_view = std::move(view);
    if (m_view)
        m_view->m_viewController = sharedAs<ViewController>();
}

void ViewController::loadView()
{
    auto view = View::create(Screen::main().bounds());
    view->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    setView(std::move(view));
}

void ViewController::setTitle(std::string title)
{
    m_title = std::move(title);
}

void ViewController::updateViewConstraints()
{
    // Does not load the view: without one there are no constraints to update.
    if (m_view)
        m_view->updateConstraints();
}

// MARK: Appearance

void ViewController::beginAppearanceTransition(bool isAppearing, Animated animated)
{
    assertMainThread();
    // A call towards the state already held or being reached ends here, without callbacks and
    // without going on to the children.
    if (isAppearing == isOnScreen(m_appearance))
        return;
    auto protector = sharedAs<ViewController>();
    // Loading comes before the state change and the callback, so viewDidLoad() runs ahead of the
    // first viewWillAppear().
    if (isAppearing)
        loadViewIfNeeded();
    // Set before the callback, so that a nested call in the same direction is seen as a repeat.
    m_appearance = isAppearing ? AppearanceState::Appearing : AppearanceState::Disappearing;
    // Remembered because endAppearanceTransition() takes no argument and still has to hand the
    // same flag to the did-callbacks.
    m_appearanceAnimated = animated;
    bool flag = animated == Animated::Yes;
    if (isAppearing)
        viewWillAppear(flag);
    else
        viewWillDisappear(flag);
    if (!shouldAutomaticallyForwardAppearanceMethods() || !m_view)
        return;
    // Walks a copy, since a callback may add or remove children and so invalidate iterators into
    // the list.
    for (auto& child : std::vector(m_children)) {
        if (auto childView = child->viewIfLoaded(); childView && childView->isDescendantOf(*m_view))
            child->beginAppearanceTransition(isAppearing, animated);
    }
}

// Closes whichever transition is open by moving Appearing to Appeared or Disappearing to
// Disappeared. In a settled state it returns without callbacks, so an extra call is harmless to
// the pairing.
void ViewController::endAppearanceTransition()
{
    assertMainThread();
    auto protector = sharedAs<ViewController>();
    bool flag = m_appearanceAnimated == Animated::Yes;
    if (m_appearance == AppearanceState::Appearing) {
        m_appearance = AppearanceState::Appeared;
        viewDidAppear(flag);
    } else if (m_appearance == AppearanceState::Disappearing) {
        m_appearance = AppearanceState::Disappeared;
        viewDidDisappear(flag);
    } else {
        return;
    }
    forwardAppearanceEnd(m_appearanceAnimated);
}

void ViewController::forwardAppearanceEnd(Animated animated)
{
    if (!shouldAutomaticallyForwardAppearanceMethods() || !m_view)
        return;
    bool onScreen = isOnScreen(m_appearance);
    // A copy again, because the did-callbacks may change the list of children.
    for (auto& child : std::vector(m_children)) {
        auto childView = child->viewIfLoaded();
        if (!childView || !childView->isDescendantOf(*m_view))
            continue;
        // A child that joined the view during the transition catches up with its parent.
        if (isOnScreen(child->m_appearance) != onScreen)
            child->beginAppearanceTransition(onScreen, animated);
        // Ignored by a child that has already settled, so one that ended its own transition is not
        // told twice.
        child->endAppearanceTransition();
    }
}

// Decides who drives the appearance: the presentation code during a modal transition, the window
// for a controller without a parent, and otherwise the parent. A child follows the window directly
// only once its forwarding parent is fully Appeared; before that, the parent's own begin and end
// calls reach it.
bool ViewController::appearsWithItsWindow() const
{
    if (m_beingPresented || m_beingDismissed || m_presentingInTransition)
        return false;
    auto parent = parentViewController();
    return !parent
        || (parent->shouldAutomaticallyForwardAppearanceMethods()
            && parent->m_appearance == AppearanceState::Appeared);
}

void ViewController::viewWillMoveToWindow(const std::shared_ptr<Window>& window)
{
    if (!appearsWithItsWindow())
        return;
    // A hidden window counts as no window, so moving into one brings no appearance callbacks.
    bool appearing = window && !window->isHidden();
    if (appearing == isOnScreen(m_appearance))
        return;
    beginAppearanceTransition(appearing, Animated::No);
    // Marks the transition as begun by this move. Without it, viewDidMoveToWindow() could end a
    // transition that a container or a presentation had begun.
    m_appearanceBegunByWindow = true;
}

void ViewController::viewDidMoveToWindow()
{
    if (std::exchange(m_appearanceBegunByWindow, false))
        endAppearanceTransition();
}

// Tells the controllers in a window that it was shown or hidden, collecting them before any
// callback runs, because callbacks may rearrange the views. The walk is depth first, so a parent
// comes before a child whose view lies inside its own.
void ViewController::windowVisibilityDidChange(Window& window)
{
    // The controllers that follow their window; their children follow them.
    std::vector<std::shared_ptr<ViewController>> controllers;
    std::vector<std::shared_ptr<View>> pending { window.sharedAs<View>() };
    while (!pending.empty()) {
        auto view = std::move(pending.back());
        pending.pop_back();
        if (auto controller = view->m_viewController.lock(); controller && controller->appearsWithItsWindow())
            controllers.push_back(controller);
        // Pushed in reverse, so that the stack hands the subviews back in their own order.
        for (auto it = view->subviews().rbegin(); it != view->subviews().rend(); ++it)
            pending.push_back(*it);
    }
    // On hiding, children of an Appeared parent are collected too. The parent has normally told
    // them by the time their own turn comes, and the repeated begin and end calls then change
    // nothing.
    bool appearing = !window.isHidden();
    for (auto& controller : controllers)
        controller->beginAppearanceTransition(appearing, Animated::No);
    // A second pass, so that the will-callbacks of the whole group come before its did-callbacks.
    for (auto& controller : controllers)
        controller->endAppearanceTransition();
}

// MARK: Containment

void ViewController::addChildViewController(std::shared_ptr<ViewController> child)
{
    assertMainThread();
    if (!child)
        throw std::invalid_argument("ViewController::addChildViewController: no controller");
    if (child.get() == this)
        throw std::invalid_argument(
            "ViewController::addChildViewController: a controller cannot contain itself");
    // Climbs the ancestors to keep containment free of loops, which the parent walks in
    // navigationController() and presentationRoot() need in order to end.
    for (auto p = parentViewController(); p; p = p->parentViewController()) {
        if (p == child)
            throw std::invalid_argument("ViewController::addChildViewController: the child is an ancestor");
    }
    auto self = sharedAs<ViewController>();
    // Adding a child to the parent it already has does nothing and sends no callbacks.
    if (child->parentViewController() == self)
        return;
    // Must come before the flag below is set, because leaving the old parent calls
    // didMoveToParentViewController(nullptr), whose base clears both moving flags.
    if (child->parentViewController())
        child->removeFromParentViewController();
    child->m_movingToParent = true;
    // Runs before the child is linked, so parentViewController() is still null inside this
    // callback.
    child->willMoveToParentViewController(self);
    m_children.push_back(child);
    child->m_parent = self;
}

void ViewController::removeFromParentViewController()
{
    assertMainThread();
    auto parent = parentViewController();
    if (!parent)
        return;
    auto protector = sharedAs<ViewController>(); // The parent may hold the last reference.
    // The parent's list and the child's back link are both cleared before the callback, which
    // therefore sees the child fully detached.
    std::erase(parent->m_children, protector);
    m_parent.reset();
    didMoveToParentViewController(nullptr);
}

void ViewController::willMoveToParentViewController(const std::shared_ptr<ViewController>& parent)
{
    // Stays set until the base didMoveToParentViewController() clears it, which covers the removal
    // of the view in between.
    if (!parent)
        m_movingFromParent = true;
}

void ViewController::didMoveToParentViewController(const std::shared_ptr<ViewController>&)
{
    m_movingToParent = false;
    m_movingFromParent = false;
}

std::shared_ptr<NavigationController> ViewController::navigationController() const
{
    // Starts at the parent, so a navigation controller does not find itself.
    for (auto p = parentViewController(); p; p = p->parentViewController()) {
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(p))
            return navigation;
    }
    return nullptr;
}

// MARK: Presentation

std::shared_ptr<ViewController> ViewController::presentationRoot() const
{
    auto root = const_cast<ViewController*>(this)->sharedAs<ViewController>();
    while (auto parent = root->parentViewController())
        root = parent;
    return root;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const
{
    auto root = presentationRoot();
    return root->m_presentation ? root->m_presentation->presented : nullptr;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const
{
    return presentationRoot()->m_presenting.lock();
}

// Checks the arguments, settles any running transition, records where the presenter's view sits,
// then places the presented view at once or hands it to an animator. Bad arguments throw before
// anything has changed.
void ViewController::presentViewController(
    std::shared_ptr<ViewController> controller, Animated animated, Completion completion)
{
    assertMainThread();
    if (!controller)
        throw std::invalid_argument("ViewController::presentViewController: no controller");
    if (controller->parentViewController())
        throw std::invalid_argument("ViewController::presentViewController: the controller has a parent");
    auto presenter = presentationRoot();
    if (controller == presenter || controller->m_presenting.lock() || controller->m_presentation)
        throw std::invalid_argument(
            "ViewController::presentViewController: the controller is already presented");
    // A running dismissal ends here and clears the record, making room for the new presentation. A
    // running presentation ends but keeps its record, so the check below still refuses.
    if (presenter->m_presentation)
        presenter->finishRunningTransition();
    // The presenter may itself be sliding in or out. Finishing that first settles its appearance
    // state and its place in the window, both of which are read below.
    if (auto presenting = presenter->m_presenting.lock())
        presenting->finishRunningTransition();
    if (presenter->m_presentation) {
        logDiagnostic("ViewController: refused to present while another controller is presented");
        return;
    }
    auto presenterView = presenter->viewIfLoaded();
    auto window = presenterView ? presenterView->window() : nullptr;
    if (!window) {
        logDiagnostic("ViewController: refused to present from a controller whose view is not in a window");
        return;
    }

    auto protector = sharedAs<ViewController>();
    presenter->m_presentation = std::make_unique<Presentation>();
    auto& presentation = *presenter->m_presentation;
    presentation.presented = controller;
    presentation.completion = std::move(completion);
    // Copied now, so a later change of style does not affect how this presentation is undone.
    presentation.keepsPresenterView = controller->m_modalPresentationStyle == ModalPresentationStyle::OverFullScreen;
    controller->m_presenting = presenter;

    presentation.container = View::create(window->bounds());
    presentation.container->setAutoresizingMask(
        AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    window->addSubview(presentation.container);
    auto superview = presenterView->superview();
    presentation.presenterSuperview = superview;
    const auto& siblings = superview->subviews();
    // For siblings A, V and B with V the presenter's view this gives 1, and the dismissal puts V
    // back between the other two.
    presentation.presenterIndex = static_cast<std::size_t>(
        std::find(siblings.begin(), siblings.end(), presenterView) - siblings.begin());
    presentation.presenterFrame = presenterView->frame();

    // Loaded before the transition flags are set, so isBeingPresented() is still false if
    // viewDidLoad() runs here.
    auto presentedView = controller->view();
    presentation.transitioning = true;
    // From here until the finish, appearsWithItsWindow() is false for both controllers, so moving
    // their views leaves the appearance to the begin and end calls made here.
    controller->m_beingPresented = true;
    presenter->m_presentingInTransition = true;
    // Only a presenter that is fully on screen hands its place over; in a hidden window, for
    // instance, neither controller is told anything.
    presentation.appearanceBegun = presenter->m_appearance == AppearanceState::Appeared;
    if (presentation.appearanceBegun) {
        presenter->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
    }

    Rect bounds = presentation.container->bounds();
    if (animated == Animated::No) {
        presentedView->setFrame(bounds);
        presentation.container->addSubview(presentedView);
        // Finishes within this call, so there is no context and no animator to notify.
        presenter->finishPresentation(true, animated);
        return;
    }
    std::shared_ptr<ViewControllerAnimatedTransitioning> animator;
    if (auto delegate = controller->transitioningDelegate().lock())
        animator = delegate->animationControllerForPresentedController(controller, presenter, protector);
    if (!animator)
        animator = std::make_shared<CoverVerticalAnimator>(true);
    presentation.animator = animator;
    // The context's frames are in container coordinates, while the saved frame is in those of the
    // presenter's superview.
    Rect presenterFrame = superview->convertRect(presentation.presenterFrame, presentation.container.get());
    presentation.context = std::make_shared<TransitionContext>(presentation.container,
        TransitionContext::Side { presenter, presenterView, presenterFrame, presenterFrame },
        TransitionContext::Side { controller, presentedView, {}, bounds }, true,
        weakBlock(presenter,
            [](ViewController& self, bool completed) { self.finishPresentation(completed, Animated::Yes); }));
    animator->animateTransition(presentation.context);
}

// Ends a presentation, either settling the presented view in place or undoing the whole attempt.
// The transition's state is first moved into locals, because the callbacks may call back into this
// controller and the undo branch destroys the record.
void ViewController::finishPresentation(bool completed, Animated animated)
{
    if (!m_presentation || !m_presentation->transitioning || m_presentation->dismissing)
        return;
    auto protector = sharedAs<ViewController>();
    auto& presentation = *m_presentation;
    auto presented = presentation.presented;
    auto presentedView = presented->view();
    auto animator = std::move(presentation.animator);
    presentation.context.reset();
    presentation.transitioning = false;
    bool appearanceBegun = std::exchange(presentation.appearanceBegun, false);
    auto completion = std::exchange(presentation.completion, nullptr);

    if (completed) {
        // An animator may have left the view out of the container; a completed presentation puts
        // it there regardless.
        if (presentedView->superview() != presentation.container) {
            presentedView->setFrame(presentation.container->bounds());
            presentation.container->addSubview(presentedView);
        }
        if (m_view && !presentation.keepsPresenterView)
            m_view->removeFromSuperview();
        if (appearanceBegun) {
            endAppearanceTransition();
            presented->endAppearanceTransition();
        }
        // Cleared after the did-callbacks, so isBeingPresented() is still true inside
        // viewDidAppear().
        presented->m_beingPresented = false;
        m_presentingInTransition = false;
    } else {
        presentedView->removeFromSuperview();
        auto container = std::move(presentation.container);
        container->removeFromSuperview();
        if (appearanceBegun) {
            // Turns round the transitions already begun: the presented controller goes from
            // Appearing through Disappearing to Disappeared, and the presenter from Disappearing
            // back to Appeared, so each will-callback gets its match.
            presented->beginAppearanceTransition(false, animated);
            presented->endAppearanceTransition();
            beginAppearanceTransition(true, animated);
            endAppearanceTransition();
        }
        presented->m_beingPresented = false;
        m_presentingInTransition = false;
        presented->m_presenting.reset();
        // Destroys the record that the local reference names, so only the locals taken above may
        // be used after this.
        m_presentation.reset();
        // A presentation that did not happen has nothing to complete.
        completion = nullptr;
    }
    if (animator)
        animator->animationEnded(completed);
    StatusBar::shared().updateFromViewControllers();
    if (!completion)
        return;
    if (animated == Animated::Yes)
        completion();
    else
        dispatchAsyncMain(std::move(completion));
}

// Ends an animated transition early as completed. Its completion may run inside this call and
// change what is presented, which is why callers look at m_presentation again afterwards. An
// unanimated transition has no context and is left alone.
void ViewController::finishRunningTransition()
{
    if (!m_presentation || !m_presentation->transitioning)
        return;
    // The local copy keeps the context alive while the finish method drops the one in the record.
    if (auto context = m_presentation->context)
        context->completeTransition(true);
}

void ViewController::dismissViewControllerAnimated(Animated animated, Completion completion)
{
    assertMainThread();
    auto root = presentationRoot();
    std::shared_ptr<ViewController> presenter;
    // If A presents B and B presents C, asking A removes B and C, asking B removes C, and asking C
    // also removes C, through its presenter B.
    if (root->m_presentation)
        presenter = root;
    else
        presenter = root->m_presenting.lock();
    if (!presenter) {
        if (completion)
            dispatchAsyncMain(std::move(completion));
        return;
    }
    presenter->dismissPresented(animated, std::move(completion));
}

void ViewController::dismissPresentedAtOnce()
{
    if (!m_presentation)
        return;
    finishRunningTransition();
    if (!m_presentation)
        return;
    auto protector = sharedAs<ViewController>();
    auto presented = m_presentation->presented;
    // Recurses first, so the stack is taken down from the top and each presenter's view is back in
    // its container before that container goes.
    presented->dismissPresentedAtOnce();
    presented->m_beingDismissed = true;
    m_presentingInTransition = true;
    m_presentation->dismissing = true;
    m_presentation->transitioning = true;
    m_presentation->appearanceBegun = isOnScreen(presented->m_appearance);
    if (m_presentation->appearanceBegun) {
        presented->beginAppearanceTransition(false, Animated::No);
        // A presenter that is itself on its way out does not come back on screen.
        if (!m_beingDismissed)
            beginAppearanceTransition(true, Animated::No);
    }
    finishDismissal(true, Animated::No);
}

void ViewController::dismissPresented(Animated animated, Completion completion)
{
    finishRunningTransition();
    if (!m_presentation) {
        // A dismissal already under way has just finished: nothing is left to dismiss.
        if (completion)
            dispatchAsyncMain(std::move(completion));
        return;
    }
    auto protector = sharedAs<ViewController>();
    auto& presentation = *m_presentation;
    auto presented = presentation.presented;
    // On screen is the top of the stack, which may be above the presented controller.
    auto top = presented;
    // Looked up before the stack above is removed. If A presents B and B presents C over the full
    // screen, B is Disappeared while C is Appeared; asking B alone would leave A without its
    // appearance callbacks.
    while (top->m_presentation)
        top = top->m_presentation->presented;
    bool onScreen = isOnScreen(top->m_appearance);
    // Set before the stack above leaves, so that this controller is not brought on screen only to
    // be dismissed a moment later.
    presented->m_beingDismissed = true;
    m_presentingInTransition = true;
    // Whatever the presented controller presents in turn leaves first, unseen.
    presented->dismissPresentedAtOnce();

    presentation.dismissing = true;
    presentation.transitioning = true;
    presentation.completion = std::move(completion);
    presentation.appearanceBegun = onScreen;
    if (presentation.appearanceBegun) {
        // Does nothing when a controller above had already covered this one, since it is then
        // Disappeared; the presenter is still told that it appears.
        presented->beginAppearanceTransition(false, animated);
        beginAppearanceTransition(true, animated);
    }
    if (animated == Animated::No) {
        finishDismissal(true, animated);
        return;
    }
    std::shared_ptr<ViewControllerAnimatedTransitioning> animator;
    if (auto delegate = presented->transitioningDelegate().lock())
        animator = delegate->animationControllerForDismissedController(presented);
    if (!animator)
        animator = std::make_shared<CoverVerticalAnimator>(false);
    presentation.animator = animator;
    auto presentedView = presented->view();
    auto presenterView = view();
    Rect presenterFrame = presentation.presenterFrame;
    // The frame was saved in the superview's coordinates and the animator works in the
    // container's. If the superview is gone, it is used unconverted.
    if (auto superview = presentation.presenterSuperview.lock())
        presenterFrame = superview->convertRect(presenterFrame, presentation.container.get());
    // The sides are swapped compared with presenting: the presented controller is now From, and
    // the presenter is To, with its old frame as the final one.
    presentation.context = std::make_shared<TransitionContext>(presentation.container,
        TransitionContext::Side { presented, presentedView, presentedView->frame(), {} },
        TransitionContext::Side { protector, presenterView, {}, presenterFrame }, true,
        weakBlock(this,
            [](ViewController& self, bool completed) { self.finishDismissal(completed, Animated::Yes); }));
    animator->animateTransition(presentation.context);
}

// Ends a dismissal. When completed it restores the presenter's view and drops the record; when
// cancelled it keeps the record, so the controller stays presented and can be dismissed again.
void ViewController::finishDismissal(bool completed, Animated animated)
{
    if (!m_presentation || !m_presentation->transitioning || !m_presentation->dismissing)
        return;
    auto protector = sharedAs<ViewController>();
    auto& presentation = *m_presentation;
    auto presented = presentation.presented;
    auto presenterView = view();
    auto animator = std::move(presentation.animator);
    presentation.context.reset();
    presentation.transitioning = false;
    presentation.dismissing = false;
    bool appearanceBegun = std::exchange(presentation.appearanceBegun, false);
    auto completion = std::exchange(presentation.completion, nullptr);

    if (completed) {
        auto container = presentation.container;
        // The presenting view goes back where it was, keeping a frame the animator gave it.
        auto superview = presentation.presenterSuperview.lock();
        // Falls back to the view that holds the container, which has to be read before the
        // container is removed.
        if (!superview)
            superview = container->superview();
        if (superview && presenterView->superview() != superview) {
            // A frame set inside the container has to be converted to the superview's coordinates,
            // or the view would shift when the two origins differ.
            if (presenterView->superview() == container)
                presenterView->setFrame(container->convertRect(presenterView->frame(), superview.get()));
            else
                presenterView->setFrame(presentation.presenterFrame);
            // The clamp covers siblings that left meanwhile: a saved index of 3 with 2 subviews
            // remaining inserts at 2, the end.
            superview->insertSubview(
                presenterView, std::min(presentation.presenterIndex, superview->subviews().size()));
        }
        // Takes the presented view off the window too if it is still inside, before the
        // did-callbacks report it gone.
        container->removeFromSuperview();
        if (appearanceBegun) {
            presented->endAppearanceTransition();
            endAppearanceTransition();
        }
        presented->m_beingDismissed = false;
        m_presentingInTransition = false;
        // Clearing this link allows the controller to be presented again, as
        // presentViewController() rejects one that still has a presenter.
        presented->m_presenting.reset();
        m_presentation.reset();
    } else {
        // An animator may have moved the presenting view into the container for the transition.
        if (presenterView->superview() == presentation.container) {
            // Over the full screen the presenter's view belongs in its old place under the
            // container. Otherwise it goes back off the window, where it was before the dismissal
            // began.
            auto superview = presentation.keepsPresenterView ? presentation.presenterSuperview.lock() : nullptr;
            if (superview) {
                presenterView->setFrame(presentation.presenterFrame);
                superview->insertSubview(
                    presenterView, std::min(presentation.presenterIndex, superview->subviews().size()));
            } else {
                presenterView->removeFromSuperview();
            }
        }
        if (appearanceBegun) {
            // Turns the begun transitions round: the presenter leaves again first, then the
            // presented controller returns to Appeared.
            beginAppearanceTransition(false, animated);
            endAppearanceTransition();
            presented->beginAppearanceTransition(true, animated);
            presented->endAppearanceTransition();
        }
        presented->m_beingDismissed = false;
        m_presentingInTransition = false;
        // The presentation stays; a dismissal that did not happen has nothing to complete.
        completion = nullptr;
    }
    // Called for both outcomes, once the views and appearance states have settled.
    if (animator)
        animator->animationEnded(completed);
    StatusBar::shared().updateFromViewControllers();
    if (!completion)
        return;
    if (animated == Animated::Yes)
        completion();
    else
        dispatchAsyncMain(std::move(completion));
}

// MARK: Status bar and responder chain

void ViewController::setNeedsStatusBarAppearanceUpdate()
{
    assertMainThread();
    StatusBar::shared().updateFromViewControllers();
}

std::shared_ptr<Responder> ViewController::nextResponder() const
{
    // Reads the stored view directly, so following the chain does not load one. A child whose view
    // has no superview still passes events on to its parent.
    if (m_view) {
        if (auto superview = m_view->superview())
            return superview;
    }
    return parentViewController();
}

} // namespace platform
