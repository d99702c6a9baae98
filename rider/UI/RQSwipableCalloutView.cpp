/*
 * Shows a card joined by a thin pointer to a callout point, and slides it in and out through one
 * edge. The callout point's distance below the card's resting middle picks that edge: negative
 * means the top, zero or more the bottom. showView() slides the card in, a tap or
 * dismissViewAfterDelay() sends it back, and a drag ends in springBack() or
 * exitAfterFollowThrough(). Both ways out finish in didDismiss(), which resets the transforms for
 * the next showing. The card moves by y translation, and its frame includes that translation, so
 * the order of moving and measuring matters throughout.
 */
#include "rider/UI/RQSwipableCalloutView.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/ImageEffectAdditions.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace rider {

namespace {

using platform::AffineTransform;
using platform::Animation;
using platform::AnimationCurve;
using platform::AnimationOptions;
using platform::fromSeconds;

constexpr unsigned kFlexibleSize = platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight;
// The look of the invisible full-size buttons.
constexpr unsigned kInvisibleButtonStyle = 8;

double yTranslation(const platform::View& view)
{
    return view.transform().ty;
}

// Keeps the piece's x translation and replaces the rest of its transform by a y translation.
void setYTranslation(platform::View& view, double ty)
{
    view.setTransform(AffineTransform::translation(view.transform().tx, ty));
}

AnimationOptions withCurve(AnimationCurve curve)
{
    AnimationOptions options;
    options.curve = curve;
    return options;
}

std::shared_ptr<RQButton> makeInvisibleButton(const platform::Rect& frame)
{
    auto button = RQButton::buttonWithStyle(kInvisibleButtonStyle);
    button->setFrame(frame);
    button->setAutoresizingMask(kFlexibleSize);
    return button;
}

} // namespace

std::shared_ptr<RQSwipableCalloutView> RQSwipableCalloutView::create(const platform::Rect& frame)
{
    auto callout = std::make_shared<RQSwipableCalloutView>(frame);
    // Kept out of the constructor because assemble() calls weakAs(), which needs an object already
    // owned by a shared pointer.
    callout->assemble();
    return callout;
}

// Builds the parts without attaching them to this view; assemble() does that. The line width is
// one device pixel, so 0.5 points at a scale of 2.
RQSwipableCalloutView::RQSwipableCalloutView(const platform::Rect& frame)
    : View(frame)
    , m_calloutColor(RQColor::blackColor())
    , m_calloutLineWidth(static_cast<float>(1.0 / platform::Screen::main().scale()))
{
    platform::Rect full = bounds();

    m_backgroundButton = makeInvisibleButton(full);
    m_backgroundButton->setAlpha(0);
    // The blurred picture arrives at half the source's width and height, so the button has to
    // stretch it over its whole area.
    m_backgroundButton->setContentHorizontalAlignment(platform::ContentHorizontalAlignment::Fill);
    m_backgroundButton->setContentVerticalAlignment(platform::ContentVerticalAlignment::Fill);
    m_backgroundButton->setAdjustsImageWhenHighlighted(false);
    m_backgroundButton->setIsAccessibilityElement(false);

    m_bottomDissolveView = platform::View::create(full);
    m_bottomDissolveView->setBackgroundColor(RQColor::clearColor());
    m_bottomDissolveView->setAutoresizingMask(kFlexibleSize);
    m_closeButton = makeInvisibleButton(full);
    m_bottomDissolveView->addSubview(m_closeButton);
    m_closeButton->setAccessibilityLabel(RQSharedLocalizationRider()->localizationForStringKey("close"));
    // Read out first, from the left edge.
    m_closeButton->setAccessibilityActivationPoint(
        platform::Point { 0, m_closeButton->accessibilityActivationPoint().y });

    m_calloutView = platform::View::create();
    m_calloutView->setBackgroundColor(m_calloutColor);
    m_calloutViewHorizontal = platform::View::create();
    m_calloutViewHorizontal->setBackgroundColor(m_calloutColor);

    m_middleSwipeViewContainer = platform::View::create(full);
    m_middleSwipeViewContainer->setBackgroundColor(RQColor::clearColor());
    // Clipping is what makes the middle area appear and vanish: its content stays in place while
    // this frame opens and closes over it.
    m_middleSwipeViewContainer->setClipsToBounds(true);
    m_middleSwipeView = platform::View::create(full);
    m_middleSwipeView->setBackgroundColor(RQColor::clearColor());
    m_middleSwipeViewContainer->addSubview(m_middleSwipeView);
    m_middleSwipeButton = makeInvisibleButton(full);
    m_middleSwipeButton->setIsAccessibilityElement(false);
    m_middleSwipeView->addSubview(m_middleSwipeButton);

    m_view = platform::View::create();
    m_view->setBackgroundColor(RQColor::clearColor());
    // The shadow has a layer of its own beneath m_viewContainer, because a container that clips to
    // its bounds would cut off its own shadow.
    m_shadowLayer = platform::Layer::create();
    m_shadowLayer->setFrame(m_view->layer()->bounds());
    m_shadowLayer->setShadowColor(RQColor::blackColor());
    m_shadowLayer->setShadowOpacity(0.75);
    m_shadowLayer->setShadowRadius(5);
    m_shadowLayer->setShadowOffset({ 0, 2.5 });
    m_shadowLayer->setShadowPath(platform::Path::rect(m_view->bounds()));
    m_view->layer()->addSublayer(m_shadowLayer);
    m_viewContainer = platform::View::create(m_view->bounds());
    m_viewContainer->setBackgroundColor(RQColor::blackColor());
    m_viewContainer->layer()->setCornerRadius(3);
    m_viewContainer->setAutoresizingMask(kFlexibleSize);
    m_view->addSubview(m_viewContainer);

    setHidden(true);
}

RQSwipableCalloutView::~RQSwipableCalloutView() = default;

void RQSwipableCalloutView::assemble()
{
    for (const std::shared_ptr<platform::View>& part : { std::static_pointer_cast<platform::View>(m_backgroundButton),
             m_bottomDissolveView, m_calloutView, m_calloutViewHorizontal, m_middleSwipeViewContainer, m_view })
        View::addSubview(part);
    for (const auto& button : { m_backgroundButton, m_closeButton, m_middleSwipeButton })
        button->addTarget(this, &RQSwipableCalloutView::backgroundButtonWasTapped,
            platform::ControlEvent::TouchUpInside);

    m_pan = platform::PanGestureRecognizer::create();
    m_pan->addTarget(this, &RQSwipableCalloutView::didPanView);
    m_pan->setMinimumNumberOfTouches(1);
    m_pan->setMaximumNumberOfTouches(1);
    m_pan->setDelegate(weakAs<RQSwipableCalloutView>());
    addGestureRecognizer(m_pan);
}

void RQSwipableCalloutView::backgroundButtonWasTapped()
{
    dismissViewAfterDelay(0);
}

// MARK: Properties

platform::Rect RQSwipableCalloutView::viewFrame() const
{
    return m_view ? m_view->frame() : platform::Rect {};
}

void RQSwipableCalloutView::setViewFrame(const platform::Rect& frame)
{
    setViewFrame(frame, 0);
}

void RQSwipableCalloutView::setViewFrame(const platform::Rect& frame, double duration)
{
    Animation::animate(fromSeconds(duration), [&] { m_view->setFrame(frame); });
    // The view animation does not carry the shadow path along, so a second one of the same length
    // moves it. The layer's own shadowPath is left unchanged: the end shape stays because the
    // animation is kept after completion and fills forwards. Without those two settings the shadow
    // would snap back to its old shape.
    auto shadow = platform::BasicAnimation::create("shadowPath", {}, platform::Path::rect(m_view->bounds()));
    shadow->setDuration(fromSeconds(duration));
    shadow->setRemovedOnCompletion(false);
    shadow->setFillMode(platform::FillMode::Forwards);
    m_shadowLayer->addAnimation(shadow);
}

void RQSwipableCalloutView::setClipsToBounds(bool clips)
{
    m_clipsToBounds = clips;
    m_viewContainer->setClipsToBounds(clips);
}

void RQSwipableCalloutView::setHideCallout(bool hide)
{
    m_hideCallout = hide;
    m_calloutView->setHidden(hide);
    m_calloutViewHorizontal->setHidden(hide);
}

void RQSwipableCalloutView::setHideShadow(bool hide)
{
    m_hideShadow = hide;
    m_shadowLayer->setShadowColor(hide ? RQColor::clearColor() : RQColor::blackColor());
}

// Owners add content to the callout as to a plain view, and it lands in the card. The callout's
// own parts are recognised by address and become direct children; a new part added through this
// method has to join the list, or it would end up inside the card.
void RQSwipableCalloutView::addSubview(std::shared_ptr<platform::View> view)
{
    const platform::View* parts[] = { m_view.get(), m_backgroundButton.get(), m_calloutView.get(),
        m_calloutViewHorizontal.get(), m_bottomDissolveView.get(), m_middleSwipeView.get(),
        m_middleSwipeViewContainer.get() };
    if (std::find(std::begin(parts), std::end(parts), view.get()) != std::end(parts))
        View::addSubview(std::move(view));
    else
        m_viewContainer->addSubview(std::move(view));
}

void RQSwipableCalloutView::setBackgroundColor(const platform::Color& color)
{
    m_viewContainer->setBackgroundColor(color);
}

// MARK: Geometry of the moves

double RQSwipableCalloutView::pointerOffset() const
{
    // Taking the current translation out gives the same answer at rest and in mid-drag. A card
    // resting at y 100 with height 200 and dragged by 30 has its middle at 230; less 30 that is
    // 200, so a callout point at 260 gives 60.
    double restingMidY = m_view->frame().midY() - yTranslation(*m_view);
    return m_calloutPoint.y - restingMidY;
}

// The distance from where the card is now to just beyond the edge. In bounds 600 high, a card at y
// 100 with height 200 needs -300 to leave by the top and 500 to leave by the bottom. This equals
// the absolute translation while the card is untranslated; otherwise the current translation has
// to be added, as panDidEndWithYTranslation() does.
double RQSwipableCalloutView::offEdgeTranslation(double offset) const
{
    platform::Rect content = m_view->frame();
    if (offset < 0)
        return -(content.y() + content.height());
    return bounds().height() - content.y();
}

// Opens the middle area between the exit edge and the card. At the top it spans from 0 to the
// card's bottom. At the bottom it starts at the card's top, and the content is shifted back by as
// much: with the card at y 400 it sits at -400 inside the container, which is still 0 in the
// callout. The card must be moved first, since its frame is read here.
void RQSwipableCalloutView::middleAreaFollowsContent(double offset)
{
    platform::Rect content = m_view->frame();
    platform::Rect container = m_middleSwipeViewContainer->frame();
    if (offset < 0) {
        m_middleSwipeViewContainer->setFrame({ container.x(), 0, container.width(), content.y() + content.height() });
        setY(*m_middleSwipeView, 0);
    } else {
        m_middleSwipeViewContainer->setFrame({ container.x(), content.y(), container.width(), container.height() });
        setY(*m_middleSwipeView, static_cast<float>(-content.y()));
    }
}

// The closed state: no height at the top edge, or a container starting at the bottom edge with its
// content shifted back by the full height.
void RQSwipableCalloutView::middleAreaCollapsed(double offset)
{
    platform::Rect container = m_middleSwipeViewContainer->frame();
    if (offset < 0) {
        m_middleSwipeViewContainer->setFrame({ container.x(), 0, container.width(), 0 });
        setY(*m_middleSwipeView, 0);
    } else {
        double height = bounds().height();
        m_middleSwipeViewContainer->setFrame({ container.x(), height, container.width(), container.height() });
        setY(*m_middleSwipeView, static_cast<float>(-height));
    }
}

void RQSwipableCalloutView::scalePointer(double offset, double displacement)
{
    double length = m_calloutView->bounds().height();
    // A pointer of no length (the point level with the card's middle) has nothing to shrink.
    double share = length > 0 ? displacement / length : 0;
    // The pointer shortens as the card nears the callout point and lengthens as it moves off. With
    // a length of 100 and the card moved down by 20, a point below (positive offset) gives a scale
    // of 0.8 and a point above gives 1.2.
    m_calloutView->setTransform(AffineTransform::scale(1, offset >= 0 ? 1 - share : 1 + share));
}

// MARK: Show and dismiss

void RQSwipableCalloutView::showView()
{
    setYTranslation(*m_view, 0);
    // A y of 0 counts as not placed, and the card is centred: 200 high in bounds of 600 puts it at
    // 200. The translation is cleared beforehand so that this test sees the resting place.
    if (viewFrame().y() == 0)
        setY(*m_view, static_cast<float>((bounds().height() - m_view->frame().height()) * 0.5));
    const double offset = m_calloutPoint.y - m_view->frame().midY();
    setYTranslation(*m_view, offEdgeTranslation(offset));
    m_backgroundButton->setAlpha(0);
    m_bottomDissolveView->setAlpha(0);

    const double height = bounds().height();
    platform::Rect container = m_middleSwipeViewContainer->frame();
    if (offset < 0) {
        m_middleSwipeViewContainer->setFrame({ container.x(), 0, container.width(), 0 });
        setY(*m_middleSwipeView, 0);
    } else {
        // Twice the height, because middleAreaFollowsContent() keeps the height when it moves the
        // top up to the card; from there the area still reaches the bottom edge.
        m_middleSwipeViewContainer->setFrame({ container.x(), height, container.width(), 2 * height });
        setY(*m_middleSwipeView, static_cast<float>(-height));
    }

    // Taken before the callout is unhidden below, so that a first showing does not appear in its
    // own backdrop when the source contains it.
    if (auto source = viewToBlurForBackground())
        applyBlurredBackdrop(source);

    setHidden(false);

    m_calloutView->setBackgroundColor(m_calloutColor);
    // The pointer grows from the callout point towards the card.
    m_calloutView->layer()->setAnchorPoint(offset > 0 ? platform::Point { 1, 1 } : platform::Point { 0, 0 });
    // A height of -offset makes it run from the callout point to the card's resting middle: up
    // when the point lies below that middle, down when it lies above.
    m_calloutView->setFrame({ m_calloutPoint.x, m_calloutPoint.y, m_calloutLineWidth, -offset });
    m_calloutView->setTransform(AffineTransform::scale(1, 0));

    const double halfWidth = m_view->frame().width() / 2;
    m_calloutViewHorizontal->setBackgroundColor(m_calloutColor);
    // Lies on the card's resting middle line, from half the card's width to the callout point's x.
    // With a width of 320 and a point at x 280 it starts at 160 and is 120 plus one line thickness
    // wide, which closes the corner with the pointer.
    m_calloutViewHorizontal->setFrame({ halfWidth, m_calloutPoint.y - offset,
        m_calloutPoint.x - halfWidth + m_calloutLineWidth, m_calloutLineWidth });
    m_calloutViewHorizontal->setTransform(
        AffineTransform::translation(m_calloutViewHorizontal->transform().tx, yTranslation(*m_view)));

    if (auto d = delegate())
        d->swipableCalloutViewWillShow(*this, kShowDuration);

    // The block captures locals by reference, so it counts on animate() running it before
    // returning. Inside, the card gets its translation before middleAreaFollowsContent() reads its
    // frame.
    Animation::animate(fromSeconds(kShowDuration), platform::Duration::zero(), withCurve(AnimationCurve::EaseOut),
        [&] {
            m_calloutView->setTransform(AffineTransform::identity());
            setYTranslation(*m_calloutViewHorizontal, 0);
            setYTranslation(*m_view, 0);
            m_bottomDissolveView->setAlpha(1);
            middleAreaFollowsContent(offset);
        },
        platform::weakBlock(this, [](RQSwipableCalloutView& self, bool) {
            if (auto d = self.delegate())
                d->swipableCalloutViewDidShow(self);
            platform::Accessibility::post(platform::AccessibilityNotification::LayoutChanged);
        }));
}

void RQSwipableCalloutView::applyBlurredBackdrop(const std::shared_ptr<platform::View>& source)
{
    if (auto d = delegate())
        d->swipableCalloutViewWillTakeScreenshotForBlur(*this);
    platform::Rect sourceBounds = source->bounds();
    std::shared_ptr<const platform::Image> snapshot
        = renderToImage(*source, { sourceBounds.width() / 2, sourceBounds.height() / 2 }, false);
    if (auto d = delegate())
        d->swipableCalloutViewControllerDidTakeScreenshotForBlur(*this);

    // Blurred off the main thread so the card starts moving at once; the backdrop fades in when
    // it is ready, whatever the card is doing by then.
    platform::OperationQueue::global(platform::OperationQueue::Priority::Default)
        ->addOperation([weak = weakAs<RQSwipableCalloutView>(), snapshot] {
            // The operation holds the snapshot and a weak pointer, so a pending blur does not keep
            // a released callout alive. The pointer is locked back on the main thread, where views
            // may be touched.
            std::shared_ptr<const platform::Image> blurred = applyTavoBlurEffect(*snapshot);
            platform::dispatchAsyncMain([weak, blurred] {
                auto self = weak.lock();
                if (!self)
                    return;
                self->m_backgroundButton->setImage(blurred, platform::ControlState::Normal);
                Animation::animate(fromSeconds(kShowDuration), [&] { self->m_backgroundButton->setAlpha(1); });
            });
        });
}

void RQSwipableCalloutView::dismissViewAfterDelay(float delay, std::function<void(bool finished)> completion)
{
    const double offset = pointerOffset();
    // The delegate hears of it at once, before `delay` has passed, and the duration it gets leaves
    // the delay out.
    if (auto d = delegate())
        d->swipableCalloutViewWillDismiss(*this, kDismissDuration);
    Animation::animate(fromSeconds(kDismissDuration), fromSeconds(delay), withCurve(AnimationCurve::EaseIn),
        [&] {
            // Has to come before the horizontal line's transform, which copies the card's new
            // translation.
            setYTranslation(*m_view, offEdgeTranslation(offset));
            m_backgroundButton->setAlpha(0);
            m_calloutView->setTransform(AffineTransform::scale(1, 0));
            m_calloutViewHorizontal->setTransform(
                AffineTransform::translation(m_calloutViewHorizontal->transform().tx, yTranslation(*m_view)));
            m_bottomDissolveView->setAlpha(0);
            middleAreaCollapsed(offset);
        },
        platform::weakBlock(this, [completion = std::move(completion)](RQSwipableCalloutView& self, bool finished) {
            self.didDismiss(false);
            platform::Accessibility::post(platform::AccessibilityNotification::LayoutChanged);
            if (completion)
                completion(finished);
        }));
}

void RQSwipableCalloutView::didDismiss(bool viaPan)
{
    setHidden(true);
    // The card goes back to its resting place, out of sight: what the owner lays out now (rows
    // closing) is measured from there, not from off the edge, and the next showing starts from it.
    setYTranslation(*m_view, 0);
    // showView() sets the frames of both pointer parts before their transforms, so they must be
    // untransformed by then.
    m_calloutView->setTransform(AffineTransform::identity());
    m_calloutViewHorizontal->setTransform(AffineTransform::identity());
    if (auto d = delegate())
        d->swipableCalloutViewDidDismissViaPan(*this, viaPan);
}

// Takes off all recognizers, the pan included, so the card can no longer be dragged; taps on the
// buttons still dismiss it. The loop runs over a copy, which removing does not disturb.
void RQSwipableCalloutView::removeGestureRecognizer()
{
    auto recognizers = gestureRecognizers();
    for (const auto& recognizer : recognizers)
        View::removeGestureRecognizer(*recognizer);
}

// MARK: Pan

bool RQSwipableCalloutView::gestureRecognizerShouldRecognizeSimultaneously(
    platform::GestureRecognizer&, platform::GestureRecognizer&)
{
    return true;
}

bool RQSwipableCalloutView::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, const platform::Touch&)
{
    m_currentGesture = TouchReceived;
    return true;
}

void RQSwipableCalloutView::didPanView(platform::GestureRecognizer& recognizer)
{
    if (m_currentGesture == TouchReceived)
        m_currentGesture = Panning;
    auto& pan = static_cast<platform::PanGestureRecognizer&>(recognizer);
    switch (pan.state()) {
    case platform::GestureRecognizerState::Began:
        panDidBegin();
        break;
    case platform::GestureRecognizerState::Changed:
        panDidMoveWithYTranslation(static_cast<float>(pan.translationInView(this).y));
        break;
    case platform::GestureRecognizerState::Ended:
        // The velocity loses its sign here; the direction of the drag is taken from the
        // translation instead.
        panDidEndWithYTranslation(static_cast<float>(pan.translationInView(this).y),
            static_cast<float>(std::abs(pan.velocityInView(this).y)));
        break;
    case platform::GestureRecognizerState::Cancelled:
        panDidCancel();
        break;
    default:
        break;
    }
}

// `translation` counts from the start of the drag, not from the last call, so it is set as the
// whole translation rather than added. pointerOffset() stays the same during the drag.
void RQSwipableCalloutView::panDidMoveWithYTranslation(float translation)
{
    const double offset = pointerOffset();
    scalePointer(offset, translation);
    setYTranslation(*m_calloutViewHorizontal, translation);
    setYTranslation(*m_view, translation);
    middleAreaFollowsContent(offset);
}

void RQSwipableCalloutView::springBack()
{
    const double offset = pointerOffset();
    Animation::animate(fromSeconds(kSpringBackDuration), [&] {
        setYTranslation(*m_view, 0);
        m_calloutView->setTransform(AffineTransform::identity());
        setYTranslation(*m_calloutViewHorizontal, 0);
        middleAreaFollowsContent(offset);
    });
}

void RQSwipableCalloutView::panDidEndWithYTranslation(float translation, float velocity)
{
    m_currentGesture = NoGesture;
    const double offset = pointerOffset();
    // Springing back needs both a short drag and a slow release; a long drag or a fast flick alone
    // is enough to dismiss.
    if (std::abs(translation) < kDismissTranslation && velocity < kDismissVelocity) {
        springBack();
        return;
    }

    // The card leaves through the edge on the callout point's side, whichever way it was dragged.
    const double target = offEdgeTranslation(offset) + yTranslation(*m_view);
    const double speed = std::min(velocity, kMaximumExitSpeed);
    const bool against = (translation > 0 && offset < 0) || (translation < 0 && offset > 0);
    Animation::animate(fromSeconds(kFollowThroughDuration), platform::Duration::zero(),
        withCurve(AnimationCurve::EaseOut),
        [&] {
            // A fast fling away from the exit edge carries the card on a little before it turns.
            if (!against || speed <= kFollowThroughVelocity)
                return;
            // A tenth of the capped speed with the sign of the drag: a speed of 800 adds 80
            // points, downwards for a downward drag.
            const double carry = std::copysign(speed / 10, static_cast<double>(translation));
            setYTranslation(*m_view, yTranslation(*m_view) + carry);
            middleAreaFollowsContent(offset);
            scalePointer(offset, translation + carry);
            setYTranslation(*m_calloutViewHorizontal, yTranslation(*m_calloutViewHorizontal) + carry);
        },
        platform::weakBlock(this, [target, speed, against](RQSwipableCalloutView& self, bool) {
            self.exitAfterFollowThrough(target, speed, against);
        }));
}

// `target` is an absolute translation, so it still holds after the follow-through has moved the
// card; just the distance left is measured again. In bounds of 600, a card resting at 200 and
// dragged down by 50 had 350 to go to the bottom, and with the 50 the target is 400.
void RQSwipableCalloutView::exitAfterFollowThrough(double target, double speed, bool against)
{
    const double offset = pointerOffset();
    const double distance = std::abs(target - yTranslation(*m_view));
    const double height = m_view->frame().height();
    double duration = 0;
    // A fast release keeps its speed: 400 points at 1000 per second take 0.4 seconds. A slower one
    // is timed by card heights: 400 points with a card 200 high take 2 * 0.2 + 0.1 = 0.5 seconds.
    if (speed > kDismissVelocity)
        duration = distance / speed;
    else
        // A card of no height would make the exit last for ever: it takes the shortest exit.
        duration = (height > 0 ? distance / height * 0.2 : 0) + 0.1;

    if (auto d = delegate())
        d->swipableCalloutViewWillDismiss(*this, duration);
    Animation::animate(fromSeconds(duration), platform::Duration::zero(),
        withCurve(against ? AnimationCurve::EaseIn : AnimationCurve::EaseInOut),
        [&] {
            setYTranslation(*m_view, target);
            m_calloutView->setTransform(AffineTransform::scale(1, 0));
            setYTranslation(*m_calloutViewHorizontal, target);
            m_backgroundButton->setAlpha(0);
            m_bottomDissolveView->setAlpha(0);
            // With the card at its target this closes the area too: at the top its height becomes
            // 0, at the bottom it starts at the lower edge.
            middleAreaFollowsContent(offset);
        },
        platform::weakBlock(this, [](RQSwipableCalloutView& self, bool) { self.didDismiss(true); }));
}

void RQSwipableCalloutView::panDidCancel()
{
    m_currentGesture = NoGesture;
    // A cancelled drag does not dismiss, however far or fast it went.
    springBack();
}

} // namespace rider
