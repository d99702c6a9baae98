#pragma once

// What every screen does with views: frame geometry by edge, frames aligned to whole device
// pixels, animations that one switch turns off for the whole process (screens turn them off
// while they set up their first state), small effects, and a few queries. Main thread only: the
// views, layers and the switch have no lock.
//
//   rider::setBottom(*panel, rider::y(*footer));        // the panel ends where the footer starts
//   rider::startSkippingAnimations();                    // set up without motion ...
//   rider::animate(true, std::chrono::milliseconds(300), [&] { card->setAlpha(1); });   // ... at once
//   rider::stopSkippingAnimations();

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Animation.h"

#include <functional>
#include <memory>

namespace platform {
class Image;
class View;
} // namespace platform

namespace rider {

// Frame geometry in the superview's space, as single-precision points. Setters of x and y (and
// of the bottom and right edges) move the frame; those of width and height keep its origin.
float x(const platform::View&);
void setX(platform::View&, float);
float y(const platform::View&);
void setY(platform::View&, float);
float width(const platform::View&);
void setWidth(platform::View&, float);
float height(const platform::View&);
void setHeight(platform::View&, float);
// y plus height; setting it moves the frame so that its bottom edge is at the value.
float bottom(const platform::View&);
void setBottom(platform::View&, float);
// x plus width; setting it moves the frame so that its right edge is at the value.
float right(const platform::View&);
void setRight(platform::View&, float);

// Each of the frame's x, y, width and height to the nearest whole device pixel of the main
// screen (halves away from zero).
void alignFrame(platform::View&);

// The animation switch: one process-wide count of requests to skip animations; they are skipped
// while it is above 0. Starts and stops nest and must balance.
bool shouldSkipAnimations();
void startSkippingAnimations();
void stopSkippingAnimations();
// 0.2 seconds.
platform::Duration defaultAnimationSpeed();

using Animations = std::function<void()>;
using AnimationCompletion = std::function<void(bool finished)>;

// With `animate` false, or while animations are skipped, the animations run at once and then
// the completion with finished == true (either may be empty); otherwise the platform animates.
void animate(bool animate, platform::Duration duration, platform::Duration delay,
    const platform::AnimationOptions&, const Animations&, AnimationCompletion = {});
void animate(bool animate, const Animations&);
void animate(bool animate, platform::Duration duration, const Animations&);
void animate(bool animate, platform::Duration duration, const Animations&, AnimationCompletion);
// The same rule around the platform's transition of `view`'s contents (options.transition says
// which; the cross-dissolve fades the old content out over the new).
void animateTransition(bool animate, platform::View& view, platform::Duration duration,
    const platform::AnimationOptions&, const Animations&, AnimationCompletion = {});

// Effects.
void fadeIn(platform::View&);
void fadeOut(platform::View&);
// A short sideways shake ("shake" key on the layer); `completion` runs when it is over (at once
// while animations are skipped).
void shake(platform::View&, std::function<void()> completion = {});
// A quick swell and back ("pulse" key on the layer); nothing while animations are skipped.
void pulse(platform::View&);

// Whether `other` is the view itself or anywhere in its subview tree; false for none.
bool containsSubview(const platform::View&, const platform::View* other);
// An image of `size` points (at the screen's scale, not opaque) of the view's layer tree scaled
// to fill it, antialiased or not.
std::shared_ptr<platform::Image> renderToImage(platform::View&, platform::Size size, bool antialiased);
// The keyboard notification's animation curve shifted left by 16 bits: the platform's animation
// option bits for that curve.
unsigned privateKeyboardAnimationCurveOption(const platform::Notification& keyboardNotification);
// Sizes the view to fit its content, then restores its height (or its width).
void sizeWidthToFit(platform::View&);
void sizeHeightToFit(platform::View&);

} // namespace rider
