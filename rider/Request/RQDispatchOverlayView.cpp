/*
 * Builds the dispatch cover, loops its progress sweep and turns touches on the cancel button into
 * a cancel report. A touch starts the hold timer and opens the hole; when the timer fires the hole
 * grows, and the end of that growth reaches the delegate through holeAnimationDidStop() and
 * reportCancel(). An early release shrinks the hole or pulses it and raises the hint. The owner
 * answers through setState(), whose value also blocks a second cancel while one is under way.
 * Entering canceling notes the time from which the later canceled notice is scheduled.
 */
#include "rider/Request/RQDispatchOverlayView.h"

#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Models/RQCancelableBlock.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/UI/LayerAdditions.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"

#include <algorithm>

namespace rider {

namespace {

using namespace std::chrono_literals;

// The title label starts 10 below the bar's top and is 54 high, so its text centres at 37 instead
// of 32.
constexpr double kTitleDrop = 10;
constexpr double kProgressBarWidth = 5;
constexpr double kLabelInset = 40;
constexpr double kLabelBottomOffset = 122;
constexpr double kLabelHeight = 36;
constexpr double kFogAlpha = 0.8;
constexpr platform::Duration kFadeDuration = 300ms;
// The blue bar widens from 150 to 750 ms and the black bar covers it from 1000 to 1800 ms, so one
// round takes 1.8 seconds and the full blue bar stands for 250 ms.
constexpr platform::Duration kSweepDelay = 150ms;
constexpr platform::Duration kSweepDuration = 600ms;
constexpr platform::Duration kInnerSweepDelay = 1000ms;
constexpr platform::Duration kInnerSweepDuration = 800ms;

platform::AnimationOptions fromCurrentState(platform::AnimationCurve curve = platform::AnimationCurve::EaseInOut)
{
    // A fade that replaces a running one continues from the value on screen instead of jumping,
    // and the cancel button keeps taking touches meanwhile.
    platform::AnimationOptions options;
    options.curve = curve;
    options.beginFromCurrentState = true;
    options.allowUserInteraction = true;
    return options;
}

} // namespace

std::shared_ptr<RQDispatchOverlayView> RQDispatchOverlayView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQDispatchOverlayView>(Passkey {}, frame);
    // The parts are built here and not in the constructor because buildParts() calls
    // weak_from_this(), which gives a usable pointer only once the shared_ptr owns the view.
    view->buildParts();
    return view;
}

RQDispatchOverlayView::RQDispatchOverlayView(Passkey, const platform::Rect& frame)
    : platform::View(frame)
{
}

RQDispatchOverlayView::~RQDispatchOverlayView()
{
    // Only the canceled notice needs cancelling by hand; the hint reset is set to cancel itself
    // when its handle goes.
    if (m_notifyCancel)
        m_notifyCancel->cancel();
}

void RQDispatchOverlayView::buildParts()
{
    const double w = bounds().width();
    const double h = bounds().height();

    m_navBackgroundView = platform::View::create({ 0, 0, w, kBarHeight });
    m_navBackgroundView->layer()->setContents(platform::Image::named("title_bar_dark"));
    m_navBackgroundView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    m_navTitleLabel = platform::Label::create({ 0, kTitleDrop, w, kBarHeight - kTitleDrop });
    m_navTitleLabel->setFont(RQFont::book17());
    m_navTitleLabel->setTextColor(RQColor::tavoGrey100());
    m_navTitleLabel->setBackgroundColor(platform::Color::clear());
    m_navTitleLabel->setTextAlignment(platform::TextAlignment::Center);
    m_navTitleLabel->setAdjustsFontSizeToFitWidth(true);
    m_navTitleLabel->setMinimumScaleFactor(0.5);
    m_navTitleLabel->setText(localizedCapitals("requesting"));
    m_navTitleLabel->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    m_navBackgroundView->addSubview(m_navTitleLabel);
    addSubview(m_navBackgroundView);

    m_progressContainerView = platform::View::create({ 0, kBarHeight, w, kProgressHeight });
    m_progressContainerView->setBackgroundColor(platform::Color::black());
    // Both bars get the same frame, and the black one is added second so that it can cover the
    // blue one.
    const platform::Rect barFrame { w / 2 - kProgressBarWidth / 2, 0, kProgressBarWidth, kProgressHeight };
    m_progressView = platform::View::create(barFrame);
    m_progressView->setBackgroundColor(RQColor::tavoAccentBlue100());
    m_progressContainerView->addSubview(m_progressView);
    m_innerProgressView = platform::View::create(barFrame);
    m_innerProgressView->setBackgroundColor(platform::Color::black());
    m_progressContainerView->addSubview(m_innerProgressView);
    addSubview(m_progressContainerView);

    // For a height of 568 the fog starts at 468 and reaches 668, so 100 of its 200 points lie
    // below the screen until setFogRaised() lifts it to 368.
    m_fogOfWarGradientView = platform::View::create({ 0, h + kFogRise - kFogHeight, w, kFogHeight });
    m_fogOfWarGradientView->setUserInteractionEnabled(false);
    m_fogGradient = platform::GradientLayer::create();
    m_fogGradient->setColors({ RQColor::tavoGrey40().withAlpha(0), RQColor::tavoGrey40().withAlpha(kFogAlpha) });
    m_fogGradient->setStartPoint({ 0, 0 });
    // The gradient ends halfway down, so the upper 100 points fade in and the lower 100 have the
    // full 0.8 alpha.
    m_fogGradient->setEndPoint({ 0, 0.5 });
    m_fogOfWarGradientView->layer()->addSublayer(m_fogGradient);
    addSubview(m_fogOfWarGradientView);

    // The dark hint over the fog and the white texts on the grid share this frame, so the words
    // stay in place and only change colour as the grid's edge passes over them. At 320 by 568 it
    // spans x 40 to 280 and y 446 to 482, ending 4 points above the button.
    const platform::Rect labelFrame { kLabelInset, h - kLabelBottomOffset, w - 2 * kLabelInset, kLabelHeight };
    m_holdToCancelHintLabel = makeHoldToCancelTextLabel(labelFrame, RQColor::tavoBlack100());
    m_holdToCancelHintLabel->setAlpha(0);
    addSubview(m_holdToCancelHintLabel);

    m_cancelGridImageView = platform::ImageView::create(platform::Image::named("magic_square_grid"));
    m_cancelGridImageView->setFrame(bounds());
    // The grid keeps its spacing on every screen size: drawn unscaled from the top left.
    m_cancelGridImageView->setContentMode(platform::ContentMode::TopLeft);
    m_cancelGridImageView->setBackgroundColor(RQColor::tavoBlack100());
    m_cancelGridImageView->setUserInteractionEnabled(false);
    m_holeMaskLayer = platform::ShapeLayer::create();
    m_holeMaskLayer->setFrame(m_cancelGridImageView->bounds());
    m_holeMaskLayer->setFillColor(platform::Color::white());
    // The hole asks for the button's centre and the bounds through callbacks, so it works with the
    // geometry of the moment. Those two capture this and are owned by m_hole, a member of this
    // view; the animation callback may arrive later and therefore holds the view weakly.
    m_hole = std::make_unique<RQCancelHole>(
        m_holeMaskLayer, [this] { return m_cancelButton->center(); }, [this] { return bounds(); },
        [weak = weak_from_this()](RQCancelHole::Kind kind, bool finished) {
            if (auto self = std::static_pointer_cast<RQDispatchOverlayView>(weak.lock()))
                self->holeAnimationDidStop(kind, finished);
        });
    m_hole->setMaskedView(m_cancelGridImageView);
    m_hole->setMasking(true);
    m_holdToCancelLabel = makeHoldToCancelTextLabel(labelFrame, platform::Color::white());
    m_cancelGridImageView->addSubview(m_holdToCancelLabel);
    m_cancelingLabel = makeHoldToCancelTextLabel(labelFrame, platform::Color::white());
    m_cancelingLabel->setAlpha(0);
    m_cancelGridImageView->addSubview(m_cancelingLabel);
    addSubview(m_cancelGridImageView);

    m_cancelButton = RQButton::buttonWithStyle(kHoldToCancelButtonStyle);
    m_cancelButton->setImage(platform::Image::named("cancel_request_button"), platform::ControlState::Normal);
    m_cancelButton->setFrame({ (w - kCancelButtonSize) / 2, h - kCancelButtonBottomMargin - kCancelButtonSize,
        kCancelButtonSize, kCancelButtonSize });
    m_cancelButton->setAccessibilityIdentifier("dispatch.cancel");
    m_cancelButton->setAccessibilityLabel(RQSharedLocalizationRider()->localizationForStringKey("cancel"));
    m_cancelButton->addTarget(this, [](RQDispatchOverlayView& self, platform::Control&) { self.cancelButtonDidTouchDown(); },
        platform::ControlEvent::TouchDown);
    m_cancelButton->addTarget(this, [](RQDispatchOverlayView& self, platform::Control&) { self.cancelButtonTouchEnd(); },
        platform::ControlEvent::TouchUpInside | platform::ControlEvent::TouchUpOutside | platform::ControlEvent::TouchCancel);
    // The button goes in after the grid, so the growing grid passes beneath it and the finger's
    // release still reaches it.
    addSubview(m_cancelButton);

    // This has to come last: it writes to labels made above, and the layout it forces gives the
    // fog gradient its first frame.
    updateStrings();
}

// MARK: - Texts and layout

void RQDispatchOverlayView::updateStrings()
{
    const auto holdText = localizedCapitals("tap_and_hold_to_cancel");
    m_holdToCancelLabel->setText(holdText);
    m_holdToCancelHintLabel->setText(holdText);
    m_cancelingLabel->setText(localizedCapitals("canceling_request"));
    setNeedsLayout();
    layoutIfNeeded();
}

void RQDispatchOverlayView::layoutSubviews()
{
    platform::View::layoutSubviews();
    // One gradient over the fog's bounds; only a change of size touches it, so a layout pass
    // while the sweep runs redraws nothing of the fog.
    withoutImplicitAnimation([&] { m_fogGradient->setFrame(m_fogOfWarGradientView->bounds()); });
}

double RQDispatchOverlayView::bottomControlsHeight() const
{
    // With a height of 568 the button's top is at 568 - 22 - 60 = 486, which gives 82.
    return bounds().height() - m_cancelButton->frame().minY();
}

std::shared_ptr<platform::View> RQDispatchOverlayView::hitTest(platform::Point point, const platform::Event* event)
{
    auto hit = platform::View::hitTest(point, event);
    // The fog and the grid have interaction switched off, so a touch on them ends at the overlay
    // itself and is let through here too.
    return hit.get() == this ? nullptr : hit;
}

// MARK: - Progress sweep and tutorial

void RQDispatchOverlayView::showTutorialView(const std::shared_ptr<platform::View>& tutorial, std::function<void()> animate)
{
    if (!tutorial)
        return;
    m_tutorialOverlay = tutorial;
    m_animateTutorial = std::move(animate);
    // The strip ends at 64 + 4 = 68, so on a height of 568 the tutorial gets 500 points.
    const double top = m_progressContainerView->frame().maxY();
    tutorial->setFrame({ 0, top, bounds().width(), bounds().height() - top });
    tutorial->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    insertSubviewBelow(tutorial, *m_cancelGridImageView);
    if (m_animateTutorial)
        m_animateTutorial();
}

void RQDispatchOverlayView::startAnimating()
{
    // Each round of the sweep comes back through this method, so hiding the overlay ends the loop
    // here. Showing it again does not resume the sweep; the owner has to call startAnimating()
    // once more.
    if (isHidden())
        return;
    // The flag is set on the first visible call even when there is no tutorial, so the seen event
    // is logged once at most, however many rounds the sweep makes.
    if (!m_tutorialAnimationFired) {
        if (tutorialOverlay()) {
            if (m_animateTutorial)
                m_animateTutorial();
            RQSharedAnalyticsRider()->trackSeenDestinationTutorial();
        }
        m_tutorialAnimationFired = true;
    }

    const double w = m_progressContainerView->bounds().width();
    const platform::Rect middle { w / 2, 0, 0, kProgressHeight };
    const platform::Rect whole { 0, 0, w, kProgressHeight };
    // The previous round left both bars at full width; they collapse to zero width at the middle
    // without animation, or the rider would see them shrink back.
    platform::Animation::performWithoutAnimation([&] {
        for (const auto& bar : { m_progressView, m_innerProgressView }) {
            bar->setTransform(platform::AffineTransform::identity());
            bar->setFrame(middle);
        }
    });
    platform::Animation::animate(kSweepDuration, kSweepDelay, {}, [&] { m_progressView->setFrame(whole); });
    platform::Animation::animate(kInnerSweepDuration, kInnerSweepDelay, {}, [&] { m_innerProgressView->setFrame(whole); },
        [weak = weak_from_this()](bool finished) {
            // A sweep cut short (the overlay went, or a new sweep replaced it) starts no other.
            if (!finished)
                return;
            // The next round starts from a fresh pass of the main loop and not inside this
            // completion, and the weak pointer lets the overlay go in between.
            platform::dispatchAsyncMain([weak] {
                if (auto self = std::static_pointer_cast<RQDispatchOverlayView>(weak.lock()))
                    self->startAnimating();
            });
        });
}

// MARK: - The hole

void RQDispatchOverlayView::setFogRaised(bool raised)
{
    // At rest the fog's lower half, the solid part, hangs below the overlay's bottom.
    auto fog = m_fogOfWarGradientView->frame();
    // The position is worked out from the bounds and not from the current frame, so raising twice
    // does not lift the fog twice.
    fog.origin.y = bounds().height() + kFogRise - kFogHeight - (raised ? kFogRise : 0);
    m_fogOfWarGradientView->setFrame(fog);
}

void RQDispatchOverlayView::bulgeHole()
{
    m_hole->bulge();

    platform::Animation::animate(kFadeDuration, 0s, fromCurrentState(), [this] {
        m_holdToCancelHintLabel->setAlpha(1);
        setFogRaised(true);
    });
    // Replacing the handle cancels the earlier reset, so the hint stays up until two seconds after
    // the last tap.
    m_resetHoldToCancelHint = RQCancelableBlock::dispatchAfter(kHintDuration, [weak = weak_from_this()] {
        auto self = std::static_pointer_cast<RQDispatchOverlayView>(weak.lock());
        if (!self)
            return;
        platform::Animation::animate(kFadeDuration, 0s, fromCurrentState(platform::AnimationCurve::EaseIn), [&] {
            self->m_holdToCancelHintLabel->setAlpha(0);
            self->setFogRaised(false);
        });
    });
    // The block is tied to its handle, so a replaced or destroyed handle takes the pending reset
    // with it.
    m_resetHoldToCancelHint->setCancelOnDealloc(true);
}

void RQDispatchOverlayView::holeAnimationDidStop(RQCancelHole::Kind kind, bool finished)
{
    // An animation that was removed or replaced arrives here unfinished. Acting on it would report
    // a cancel for a hold that was let go, or clear a hole that a newer animation is using.
    if (!finished)
        return;
    if (kind == RQCancelHole::Kind::Grow) {
        reportCancel();
        return;
    }
    // A shrink or bulge that ran out leaves no hole: the grid is not seen at all.
    m_hole->clear();
}

// MARK: - Touches on the cancel button

void RQDispatchOverlayView::cancelButtonDidTouchDown()
{
    // The timer decides between tap and hold: until it fires just the small disc shows, and a
    // release before that stops it in cancelButtonTouchEnd(). Its callback holds the overlay
    // weakly, since the overlay may be gone by then.
    m_hole->startHoldTimer([weak = weak_from_this()] {
        if (auto self = std::static_pointer_cast<RQDispatchOverlayView>(weak.lock()))
            self->longPressTimerFired();
    });
    m_hole->reset(RQCancelHole::kDiameter);
}

void RQDispatchOverlayView::longPressTimerFired()
{
    // While a cancel is being sent or is done, a hold cannot report another.
    if (m_state != kStateRequesting)
        return;
    m_hole->reset(RQCancelHole::kDiameter);
    m_hole->grow(platform::Animated::Yes);
}

void RQDispatchOverlayView::cancelButtonTouchEnd()
{
    m_hole->stopHoldTimer();

    if (platform::Accessibility::isScreenReaderRunning()) {
        // A screen reader user activates the button rather than holding it, so the release
        // cancels. Only a request still being dispatched can be cancelled: a release while one
        // cancel is being sent must not send a second.
        if (m_state != kStateRequesting)
            return;
        // This growth is not animated, so the cancel is reported directly here instead of through
        // holeAnimationDidStop(). Clearing running animations first keeps an earlier shrink or
        // bulge from changing the hole afterwards.
        m_hole->layer()->removeAllAnimations();
        m_hole->grow(platform::Animated::No);
        reportCancel();
        return;
    }

    // Letting go during the growth takes the cancel back: the hole is held at the size on screen
    // and shrinks from there, and the cut-off growth arrives as unfinished, so nothing is
    // reported.
    if (m_hole->isAnimating(RQCancelHole::Kind::Grow)) {
        m_hole->freezeShown();
        m_hole->shrink();
        return;
    }
    if (m_hole->isAnimating(RQCancelHole::Kind::Shrink) || m_hole->isAnimating(RQCancelHole::Kind::Bulge))
        return;
    bulgeHole();
}

void RQDispatchOverlayView::reportCancel()
{
    auto protector = shared_from_this(); // The owner may remove the overlay.
    if (auto delegate = m_delegate.lock())
        delegate->dispatchOverlayViewDidCancel(*this);
}

// MARK: - States

void RQDispatchOverlayView::setState(int state)
{
    if (state == m_state)
        return;
    const int previous = m_state;
    // The new state is stored before the effects below, so a callback they set off already sees
    // it.
    m_state = state;

    switch (state) {
    case kStateRequesting:
        // The grid closes back into the button.
        m_hole->setMasking(true);
        m_hole->layer()->removeAllAnimations();
        // Masking was off while canceling, with the grid covering everything, so the hole starts
        // at the covering size and shrinks from there without a jump.
        m_hole->setPath(m_hole->coveringCircle());
        m_hole->shrink();
        break;
    case kStateCanceling:
        m_hole->setMasking(false);
        m_holeMaskLayer->removeAllAnimations();
        // The canceled notice is scheduled from this moment, so the time spent sending the cancel
        // is taken into account.
        m_cancelingBeginTime = platform::Clock::current().now();
        platform::Accessibility::post(platform::AccessibilityNotification::LayoutChanged, m_cancelingLabel);
        break;
    case kStateCanceled: {
        m_hole->setMasking(false);
        m_holeMaskLayer->removeAllAnimations();
        // At most one notice is pending: an earlier one is cancelled before its handle is
        // overwritten.
        if (m_notifyCancel)
            m_notifyCancel->cancel();
        m_notifyCancel = RQCancelHole::scheduleCanceledNotice(m_cancelingBeginTime, [weak = weak_from_this()] {
            if (auto self = std::static_pointer_cast<RQDispatchOverlayView>(weak.lock()))
                self->notifyUserOfCancel();
        });
        break;
    }
    default:
        break;
    }

    // Canceled keeps the text that canceling already brought up, so that one step fades nothing.
    // Other changes show the hold text in requesting and the canceling text otherwise.
    if (!(previous == kStateCanceling && state == kStateCanceled))
        fadeHoldAndCancelingTexts(m_holdToCancelLabel, m_cancelingLabel, state == kStateRequesting);
}

void RQDispatchOverlayView::notifyUserOfCancel()
{
    // The handle is dropped before the delegate is called, so a new notice scheduled from within
    // that call is not thrown away afterwards.
    m_notifyCancel.reset();
    auto protector = shared_from_this(); // The owner hides and may release the overlay.
    if (auto delegate = m_delegate.lock())
        delegate->dispatchOverlayViewDidNotifyUserOfCancel(*this);
}

} // namespace rider
