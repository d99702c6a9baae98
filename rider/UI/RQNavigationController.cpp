/*
 * Chooses how screens move by whether the two involved derive from RQViewController. Most moves go
 * through the base class, with this controller as its own delegate supplying the slide; a move
 * between a kit screen and another kind changes the stack unanimated and then slides the view
 * itself. The shared background is added after a push and taken away on a pop by hand or a pop to
 * the root. The modal animators are independent of the stack and get their settings from their
 * transitioning delegate.
 */
#include "rider/UI/RQNavigationController.h"

#include "rider/UI/ImageEffectAdditions.h"
#include "rider/UI/RQViewController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/View.h"

namespace rider {

namespace {

bool isKitScreen(const std::shared_ptr<platform::ViewController>& screen)
{
    // A null screen gives false as well, so callers may pass an empty top screen.
    return std::dynamic_pointer_cast<RQViewController>(screen) != nullptr;
}

platform::AnimationOptions handOverOptions()
{
    platform::AnimationOptions options;
    // Touches stay enabled for the animation, so the pushed view's own interaction flag decides
    // when they count.
    options.allowUserInteraction = true;
    return options;
}

} // namespace

std::shared_ptr<RQNavigationController> RQNavigationController::create(
    std::shared_ptr<platform::ViewController> root, int backgroundSchema)
{
    // The schema is in place before the root joins the stack.
    auto navigation = std::make_shared<RQNavigationController>(backgroundSchema);
    // The controller must already be owned by a shared pointer to hand itself out, so this cannot
    // move into the constructor.
    navigation->setDelegate(navigation->sharedAs<RQNavigationController>());
    if (root)
        navigation->setViewControllers({ std::move(root) });
    return navigation;
}

RQNavigationController::RQNavigationController(int backgroundSchema)
    : m_backgroundSchema(backgroundSchema)
{
}

std::shared_ptr<platform::ImageView> RQNavigationController::makeBackgroundImageView(const platform::Rect& frame)
{
    auto background = platform::ImageView::create(platform::Image::named("bg_profile"));
    background->setFrame(frame);
    background->setContentMode(platform::ContentMode::ScaleAspectFill);
    // Aspect fill can make the picture larger than the frame along one axis; clipping cuts off the
    // excess.
    background->setClipsToBounds(true);
    addNoisePattern(*background);
    return background;
}

void RQNavigationController::pushViewController(
    std::shared_ptr<platform::ViewController> screen, platform::Animated animated)
{
    auto previous = topViewController();
    // The base class handles a first screen, a pushed screen that is not a kit screen, and a kit
    // screen over another. What remains is a kit screen over one of another kind.
    if (!previous || !isKitScreen(screen) || isKitScreen(previous)) {
        NavigationController::pushViewController(screen, animated);
        if (isKitScreen(screen))
            platform::dispatchAfterMain(kBackgroundDelayAfterPush,
                [weak = weakAs<RQNavigationController>()] {
                    if (auto self = weak.lock())
                        self->addBackgroundImageView();
                });
        return;
    }

    // The kit screen slides in over the other screen by hand, which stays visible underneath.
    auto pushedView = screen->view();
    // The shared picture is installed only when the slide ends, so the moving screen carries a
    // temporary one at the back of its own view.
    std::shared_ptr<platform::ImageView> temporaryBackground;
    if (m_backgroundSchema == kBackgroundPicture) {
        temporaryBackground = makeBackgroundImageView({ 0, 0, pushedView->bounds().width(), pushedView->bounds().height() });
        pushedView->insertSubview(temporaryBackground, 0);
    }
    // The stack changes without animation so that only the slide below moves the view. The
    // previous view is then put back at the bottom of the root to stay visible.
    NavigationController::pushViewController(screen, platform::Animated::No);
    auto root = view();
    auto previousView = previous->view();
    root->insertSubview(previousView, 0);

    auto frame = pushedView->frame();
    frame.origin = { root->bounds().width(), 0 };
    pushedView->setFrame(frame);
    pushedView->setUserInteractionEnabled(false);
    // A timer restores touches halfway through the 0.3 second slide, independently of the
    // animation's completion. The weak pointer avoids keeping the view alive for it.
    platform::dispatchAfterMain(kTouchesIgnoredAfterHandOver, [weakView = std::weak_ptr(pushedView)] {
        if (auto view = weakView.lock())
            view->setUserInteractionEnabled(true);
    });
    const bool wasAnimated = animated == platform::Animated::Yes;
    // The first block captures locals by reference and so must run before animate() returns. The
    // completion runs later: it holds the screens and the temporary picture by value, and the
    // controller weakly.
    platform::Animation::animate(
        kHandOverDuration, platform::Duration::zero(), handOverOptions(),
        [&] {
            auto end = pushedView->frame();
            end.origin.x = 0;
            pushedView->setFrame(end);
        },
        [weak = weakAs<RQNavigationController>(), previous, screen, temporaryBackground, wasAnimated](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            // If a pop has made the previous screen the top one again, its view is in use and must
            // stay. viewIfLoaded avoids creating a view just to remove it.
            if (self->topViewController() != previous)
                if (auto previousView = previous->viewIfLoaded())
                    previousView->removeFromSuperview();
            // The shared picture goes in before the temporary one comes out, so the screen is not
            // left without a background between the two.
            self->addBackgroundImageView();
            if (temporaryBackground)
                temporaryBackground->removeFromSuperview();
            if (auto kitScreen = std::dynamic_pointer_cast<RQViewController>(screen))
                kitScreen->viewDidSlideIn(wasAnimated);
        });
}

std::shared_ptr<platform::ViewController> RQNavigationController::popViewControllerAnimated(platform::Animated animated)
{
    const auto& stack = viewControllers();
    // The size test must come first: with one screen, size() - 2 would wrap around to a huge
    // index. With three screens, index 1 is the screen being returned to.
    if (stack.size() <= 1 || isKitScreen(stack[stack.size() - 2]))
        return NavigationController::popViewControllerAnimated(animated);

    // Back to a screen that is not a kit screen: the kit screen slides out by hand over it.
    auto popped = NavigationController::popViewControllerAnimated(platform::Animated::No);
    if (!popped)
        return popped;
    auto poppedView = popped->view();
    std::shared_ptr<platform::ImageView> temporaryBackground;
    // The popped view takes its own picture along, since the shared one is removed before the
    // slide starts and would not suit the screen underneath.
    if (m_backgroundSchema != kBackgroundNone) {
        temporaryBackground = makeBackgroundImageView({ 0, 0, poppedView->bounds().width(), poppedView->bounds().height() });
        poppedView->insertSubview(temporaryBackground, 0);
    }
    removeBackgroundImageView();
    auto root = view();
    auto frame = poppedView->frame();
    frame.origin.x = 0;
    poppedView->setFrame(frame);
    // Added last, the popped view lies above the revealed screen. On a root 320 wide it moves from
    // x 0 to 320.
    root->addSubview(poppedView);
    platform::Animation::animate(
        kHandOverDuration,
        [&] {
            auto end = poppedView->frame();
            end.origin.x = root->bounds().width();
            poppedView->setFrame(end);
        },
        [poppedView, temporaryBackground](bool) {
            poppedView->removeFromSuperview();
            if (temporaryBackground)
                temporaryBackground->removeFromSuperview();
        });
    return popped;
}

std::vector<std::shared_ptr<platform::ViewController>> RQNavigationController::popToRootViewControllerAnimated(
    platform::Animated animated)
{
    auto popped = NavigationController::popToRootViewControllerAnimated(animated);
    removeBackgroundImageView();
    return popped;
}

void RQNavigationController::addBackgroundImageView()
{
    auto top = topViewController();
    // These checks make repeated calls harmless: a second picture is not added, and a delayed call
    // does nothing if a screen of another kind is now on top.
    if (m_backgroundImageView || m_backgroundSchema == kBackgroundNone || !isKitScreen(top))
        return;
    auto topView = top->view();
    m_backgroundImageView = makeBackgroundImageView({ 0, 0, topView->bounds().width(), topView->bounds().height() });
    view()->insertSubview(m_backgroundImageView, 0);
}

void RQNavigationController::removeBackgroundImageView()
{
    if (m_backgroundImageView)
        m_backgroundImageView->removeFromSuperview();
    // The pointer must be cleared too, or addBackgroundImageView would take the picture as still
    // installed and not add a new one.
    m_backgroundImageView.reset();
}

std::shared_ptr<platform::ViewControllerAnimatedTransitioning>
RQNavigationController::navigationControllerAnimationControllerForOperation(platform::NavigationController&,
    platform::NavigationOperation operation, const std::shared_ptr<platform::ViewController>&,
    const std::shared_ptr<platform::ViewController>&)
{
    if (operation != platform::NavigationOperation::Push && operation != platform::NavigationOperation::Pop)
        return nullptr;
    return std::make_shared<RQNavigationControllerSlideTransition>(operation);
}

// Both views move by one container width in the same direction. At width 320 a push takes the
// incoming view from x 320 to 0 and the outgoing one from 0 to -320; a pop takes them from -320 to
// 0 and from 0 to 320.
void RQNavigationControllerSlideTransition::animateTransition(
    const std::shared_ptr<platform::ViewControllerContextTransitioning>& context)
{
    auto container = context->containerView();
    auto incoming = context->view(platform::TransitionKey::To);
    auto outgoing = context->view(platform::TransitionKey::From);
    const auto bounds = container->bounds();
    const double width = bounds.width();
    const double direction = m_operation == platform::NavigationOperation::Push ? 1 : -1;
    if (incoming) {
        incoming->setFrame({ bounds.x() + direction * width, bounds.y(), bounds.width(), bounds.height() });
        container->addSubview(incoming);
    }
    platform::Animation::animate(
        kDuration, platform::Duration::zero(), {},
        [&] {
            if (outgoing) {
                auto frame = outgoing->frame();
                frame.origin.x -= direction * width;
                outgoing->setFrame(frame);
            }
            if (incoming)
                incoming->setFrame(bounds);
        },
        [context](bool) { context->completeTransition(true); });
}

// Only one view moves. With a container 480 high, a presented view starts 480 below its place and
// rises by 480, while a dismissed one sinks by 480 and uncovers the presenting view, which is put
// in place without animation.
void RQFramePreservingModalAnimationController::animateTransition(
    const std::shared_ptr<platform::ViewControllerContextTransitioning>& context)
{
    auto container = context->containerView();
    const auto bounds = container->bounds();
    const double height = bounds.height();
    std::shared_ptr<platform::View> moving;
    if (!m_dismiss) {
        moving = context->view(platform::TransitionKey::To);
        if (moving) {
            moving->setFrame({ bounds.x(), bounds.y() + height, bounds.width(), bounds.height() });
            container->addSubview(moving);
        }
    } else {
        moving = context->view(platform::TransitionKey::From);
        auto reappearing = context->viewController(platform::TransitionKey::To);
        if (auto view = reappearing ? reappearing->view() : nullptr) {
            view->setFrame(m_frameToPreserve.value_or(bounds));
            // Inserting below the moving view requires both to share the container; otherwise the
            // bottom of the container is used, so the reappearing view does not cover the slide.
            if (moving && moving->superview() == container)
                container->insertSubviewBelow(view, *moving);
            else
                container->insertSubview(view, 0);
        }
    }

    platform::Transaction::begin();
    // The block is set before the slide is added, so it belongs to the transaction that contains
    // the slide. It is set outside the check for a moving view, so completion does not depend on
    // there being one.
    platform::Transaction::setCompletionBlock([context] { context->completeTransition(true); });
    if (moving) {
        auto layer = moving->layer();
        const double from = layer->position().y;
        const double to = from + (m_dismiss ? height : -height);
        auto slide = platform::BasicAnimation::create("position.y", from, to);
        slide->setDuration(kDuration);
        slide->setTimingFunction(platform::TimingFunction(0.5, 1.0, 0.6, 1.0));
        // The layer itself gets the final position and the animation only shows the way there;
        // without this the view would jump back to its start once the animation is removed.
        layer->setPosition({ layer->position().x, to });
        layer->addAnimation(slide, "position.y");
    }
    platform::Transaction::commit();
}

std::shared_ptr<platform::ViewControllerAnimatedTransitioning>
RQFramePreservingModalTransitioningDelegate::animationControllerForPresentedController(
    const std::shared_ptr<platform::ViewController>&, const std::shared_ptr<platform::ViewController>&,
    const std::shared_ptr<platform::ViewController>&)
{
    // The animator's defaults already describe a presentation, so neither the dismiss flag nor a
    // frame is set.
    return std::make_shared<RQFramePreservingModalAnimationController>();
}

std::shared_ptr<platform::ViewControllerAnimatedTransitioning>
RQFramePreservingModalTransitioningDelegate::animationControllerForDismissedController(
    const std::shared_ptr<platform::ViewController>&)
{
    auto animator = std::make_shared<RQFramePreservingModalAnimationController>();
    animator->setDismiss(true);
    // The frame is read when the dismissal animator is made, so a value set while the screen is
    // presented still takes effect.
    animator->setFrameToPreserve(m_frameToPreserve);
    return animator;
}

} // namespace rider
