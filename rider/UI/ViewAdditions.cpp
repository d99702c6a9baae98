/*
 * Gives views frame shortcuts, animations that can be switched off for the whole process, and a
 * few effects and size helpers. The frame setters go through one read-change-write helper. The
 * animate() overloads funnel into the longest one, which consults the shared skip count and either
 * hands the work to the platform or applies it on the spot; shake() and pulse() add layer
 * animations directly and so check the count themselves.
 */
#include "rider/UI/ViewAdditions.h"

#include "rider/UI/LayerAdditions.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/View.h"

#include <cmath>

namespace rider {

namespace {

// The process-wide skip count; a shared instance so that each test starts at 0.
struct AnimationSkipCount {
    int count { 0 };
};

AnimationSkipCount& skipCount()
{
    return *platform::SharedInstances::get<AnimationSkipCount>();
}

// Writes the frame back in a single setFrame() call, so a change to one edge keeps the other
// values as they were read.
void moveFrame(platform::View& view, const std::function<void(platform::Rect&)>& change)
{
    platform::Rect frame = view.frame();
    change(frame);
    view.setFrame(frame);
}

constexpr platform::Duration kShakeDuration = std::chrono::milliseconds(300);
constexpr platform::Duration kPulseDuration = std::chrono::milliseconds(50);

} // namespace

// MARK: Geometry

float x(const platform::View& v)
{
    return float(v.frame().x());
}
void setX(platform::View& v, float value)
{
    moveFrame(v, [&](platform::Rect& f) { f.origin.x = value; });
}
float y(const platform::View& v)
{
    return float(v.frame().y());
}
void setY(platform::View& v, float value)
{
    moveFrame(v, [&](platform::Rect& f) { f.origin.y = value; });
}
float width(const platform::View& v)
{
    return float(v.frame().width());
}
void setWidth(platform::View& v, float value)
{
    moveFrame(v, [&](platform::Rect& f) { f.size.width = value; });
}
float height(const platform::View& v)
{
    return float(v.frame().height());
}
void setHeight(platform::View& v, float value)
{
    moveFrame(v, [&](platform::Rect& f) { f.size.height = value; });
}
float bottom(const platform::View& v)
{
    return float(v.frame().y() + v.frame().height());
}
void setBottom(platform::View& v, float value)
{
    // Moves the view without resizing it: with height 40, a bottom of 100 puts the top at 60.
    moveFrame(v, [&](platform::Rect& f) { f.origin.y = value - f.size.height; });
}
float right(const platform::View& v)
{
    return float(v.frame().x() + v.frame().width());
}
void setRight(platform::View& v, float value)
{
    moveFrame(v, [&](platform::Rect& f) { f.origin.x = value - f.size.width; });
}

void alignFrame(platform::View& v)
{
    v.setFrame(alignedToPixels(v.frame()));
}

// MARK: Animations

bool shouldSkipAnimations()
{
    // A count instead of a flag lets skipping nest: after two starts and one stop it is 1, and
    // animations are still skipped.
    return skipCount().count > 0;
}

void startSkippingAnimations()
{
    ++skipCount().count;
}

void stopSkippingAnimations()
{
    // Needs a matching startSkippingAnimations() before it, as the count has no floor at 0.
    --skipCount().count;
}

platform::Duration defaultAnimationSpeed()
{
    return std::chrono::milliseconds(200);
}

void animate(bool animate, platform::Duration duration, platform::Duration delay,
    const platform::AnimationOptions& options, const Animations& animations, AnimationCompletion completion)
{
    // Without animation both blocks run before this call returns, changes first, and duration and
    // delay are ignored. Callers must therefore be ready for the completion at once.
    if (!animate || shouldSkipAnimations()) {
        if (animations)
            animations();
        if (completion)
            completion(true);
        return;
    }
    // An empty function is replaced by a block that does nothing, so the platform is handed
    // something it can call.
    platform::Animation::animate(
        duration, delay, options, animations ? animations : [] {}, std::move(completion));
}

void animate(bool flag, const Animations& animations)
{
    animate(flag, defaultAnimationSpeed(), {}, {}, animations);
}

void animate(bool flag, platform::Duration duration, const Animations& animations)
{
    animate(flag, duration, {}, {}, animations);
}

void animate(
    bool flag, platform::Duration duration, const Animations& animations, AnimationCompletion completion)
{
    animate(flag, duration, {}, {}, animations, std::move(completion));
}

void animateTransition(bool flag, platform::View& view, platform::Duration duration,
    const platform::AnimationOptions& options, const Animations& animations, AnimationCompletion completion)
{
    if (!flag || shouldSkipAnimations()) {
        // Borrows the immediate path of animate(), which keeps the order of changes and completion
        // the same for both.
        animate(false, duration, {}, options, animations, std::move(completion));
        return;
    }
    platform::Animation::transition(view, duration, options, animations, std::move(completion));
}

// MARK: Effects

void fadeIn(platform::View& view)
{
    animate(true, platform::weakBlock(&view, [](platform::View& v) { v.setAlpha(1); }));
}

void fadeOut(platform::View& view)
{
    // Only the alpha changes: the view stays in its superview and its hidden flag is untouched.
    animate(true, platform::weakBlock(&view, [](platform::View& v) { v.setAlpha(0); }));
}

void shake(platform::View& view, std::function<void()> completion)
{
    // The completion still runs when the shake is skipped, so work chained to it goes on.
    if (shouldSkipAnimations()) {
        if (completion)
            completion();
        return;
    }
    platform::Transaction::begin();
    // Set inside the transaction and before the animation is added, which ties the completion to
    // the end of this shake.
    if (completion)
        platform::Transaction::setCompletionBlock(std::move(completion));
    // The offsets swing to alternate sides and shrink to 0, so the view ends where it lay; its
    // frame is never changed.
    auto animation
        = platform::KeyframeAnimation::create("transform.translation.x", { -5.0, 4.0, -3.0, 2.0, -1.0, 0.0 });
    animation->setTimingFunction(platform::TimingFunction::linear());
    animation->setDuration(kShakeDuration);
    view.layer()->addAnimation(animation, "shake");
    platform::Transaction::commit();
}

void pulse(platform::View& view)
{
    if (shouldSkipAnimations())
        return;
    // Autoreversing plays the 50 ms growth to 1.2 backwards as well, so a pulse takes 100 ms and
    // ends at normal size.
    auto animation = platform::BasicAnimation::create("transform.scale", 1.0, 1.2);
    animation->setDuration(kPulseDuration);
    animation->setRepeatCount(1);
    animation->setAutoreverses(true);
    view.layer()->addAnimation(animation, "pulse");
}

// MARK: Queries

bool containsSubview(const platform::View& view, const platform::View* other)
{
    // A null view gives false, and descendants at any depth count, not just direct subviews.
    return other && other->isDescendantOf(view);
}

std::shared_ptr<platform::Image> renderToImage(platform::View& view, platform::Size size, bool antialiased)
{
    platform::Rect bounds = view.bounds();
    // Each axis scales on its own, so proportions may change: bounds of 100 by 50 drawn at 200 by
    // 200 scale by 2 and 4. An empty side uses 1 to avoid dividing by zero.
    double sx = bounds.width() > 0 ? size.width / bounds.width() : 1;
    double sy = bounds.height() > 0 ? size.height / bounds.height() : 1;
    auto layer = view.layer();
    return platform::Image::draw(size, platform::Screen::main().scale(), [&](platform::Context& context) {
        context.setAntialias(antialiased);
        context.scaleBy(sx, sy);
        // The layer draws in its superlayer's space: bring its frame's origin to the corner.
        platform::Rect frame = layer->frame();
        // Comes after the scaling, so the offset is in the view's own units and is scaled along
        // with the drawing.
        context.translate(-frame.x(), -frame.y());
        platform::Renderer::drawLayer(context, *layer, platform::Clock::current().now());
    });
}

unsigned privateKeyboardAnimationCurveOption(const platform::Notification& notification)
{
    // Shifts the curve's number into the bits from 16 up, so a curve of 3 becomes 196608.
    return static_cast<unsigned>(platform::Keyboard::animationCurveFromUserInfo(notification.userInfo()))
        << 16;
}

void sizeWidthToFit(platform::View& view)
{
    // Saved first because sizeToFit() may change both sides; only the fitted width is meant to
    // stay.
    double keptHeight = view.frame().height();
    view.sizeToFit();
    setHeight(view, float(keptHeight));
}

void sizeHeightToFit(platform::View& view)
{
    double keptWidth = view.frame().width();
    view.sizeToFit();
    setWidth(view, float(keptWidth));
}

} // namespace rider
