/*
 * Shows the dispatch screen as a grid to draw on, with a hold on the cancel button to stop the
 * request. Touches become strokes in m_paths: each touched place snaps to the grid, lines follow
 * once the snap is done, and a finished stroke is erased from its start. Random pulses play while
 * no stroke is active; touches switch them off and the end of the last stroke brings them back.
 * The cancel button drives a hole through which a blurred picture shows, and its completed growth
 * reports the cancel. The owner then moves the view on with setState(), which swaps the grid for
 * the blurred picture.
 */
#include "rider/Request/RQDispatchProgressView.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/ImageEffectAdditions.h"
#include "rider/UI/LayerAdditions.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQProgressBarView.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace rider {

namespace {

using namespace std::chrono_literals;

constexpr double kBlackBandHeight = 100;
constexpr double kProgressBarInset = 49;
constexpr double kProgressBarYTallScreen = 244;
constexpr double kProgressBarY = 216;
constexpr double kTallScreenHeight = 568;
constexpr double kTextHeight = 36;
constexpr double kCancelButtonBottomOffset = 78;
constexpr double kShockwaveScale = 80;
constexpr platform::Duration kShortFade = 300ms;
constexpr platform::Duration kExplanationFade = 500ms;
// The hold text stays for 1.4 seconds after the release and then takes 0.5 seconds to fade, so it
// is gone after 1.9 seconds.
constexpr platform::Duration kExplanationLinger = 1400ms;
// A dot waits 400 ms and then glides for 300 ms, so a line appears about 700 ms after the touch
// that caused it.
constexpr platform::Duration kSnapDelay = 400ms;
// This matches three pulses of one second each, so a random dot begins to fade as its last pulse
// ends.
constexpr platform::Duration kDotLife = 3s;
constexpr platform::Duration kLineDraw = 100ms;
constexpr platform::Duration kPulseLength = 1s;
constexpr platform::Duration kPulsesStartDelay = 1s;
constexpr platform::Duration kPulsesAfterTap = 2500ms;
constexpr platform::Duration kPulsesAfterStroke = 1500ms;
// Longer than the 100 ms a line takes to draw, so the last line of a stroke is complete before the
// erasing starts.
constexpr platform::Duration kEraseDelay = 150ms;
// Up to 20 points each take 60 ms; from there on the 1200 ms limit shares the time out, so 30
// points take 40 ms each.
constexpr platform::Duration kEraseStepPerPoint = 60ms;
constexpr platform::Duration kEraseLongest = 1200ms;
constexpr platform::Duration kRandomPulseInterval = 3s;
constexpr int kRandomPulseJitterMs = 2000;

platform::AnimationOptions interactive(bool fromCurrentState = false)
{
    // Dots and texts animate while the rider is drawing or holding, so touches have to stay
    // enabled throughout.
    platform::AnimationOptions options;
    options.allowUserInteraction = true;
    options.beginFromCurrentState = fromCurrentState;
    return options;
}

double pixelAligned(double value)
{
    // On a screen of scale 2, 10.3 becomes round(20.6) / 2 = 10.5, a whole number of device
    // pixels, which keeps thin lines sharp.
    const double scale = platform::Screen::main().scale();
    return std::round(value * scale) / scale;
}

double distance(platform::Point a, platform::Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

std::shared_ptr<RQDispatchProgressView> RQDispatchProgressView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQDispatchProgressView>(Passkey {}, frame);
    // Building waits until the shared_ptr exists, because the callbacks set up there take
    // weak_from_this().
    view->buildParts();
    // Strokes are decoration and can be dropped when memory runs short. The observer holds the
    // view weakly, so it does not keep the view alive.
    view->m_memoryWarningObserver = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kApplicationDidReceiveMemoryWarningNotification, nullptr,
        [weak = std::weak_ptr<RQDispatchProgressView>(view)](const platform::Notification&) {
            if (auto self = weak.lock())
                self->eraseAllPaths();
        });
    return view;
}

RQDispatchProgressView::RQDispatchProgressView(Passkey, const platform::Rect& frame)
    : platform::View(frame)
    , m_random([engine = std::make_shared<std::mt19937>(std::random_device {}())] { return static_cast<std::uint32_t>((*engine)()); })
{
}

RQDispatchProgressView::~RQDispatchProgressView()
{
    // The two timers and the notice may still be pending when the view goes; their callbacks hold
    // it weakly, and stopping them here spares a pointless wake-up.
    for (const auto& timer : { m_randomPulseTimer, m_cancelExplanationTimer })
        if (timer)
            timer->invalidate();
    if (m_notifyCancel)
        m_notifyCancel->cancel();
}

void RQDispatchProgressView::buildParts()
{
    const double w = bounds().width();
    const double h = bounds().height();

    // The band lies outside the bounds, from y -100 to 0, and blackens the strip just above the
    // view.
    m_blackBand = platform::View::create({ 0, -kBlackBandHeight, w, kBlackBandHeight });
    m_blackBand->setBackgroundColor(platform::Color::black());
    m_blackBand->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    addSubview(m_blackBand);

    // The container starts at 0, 0 and fills the view, so locations measured in this view can be
    // used unchanged for the dots and lines placed in the container.
    m_containerView = platform::View::create({ 0, 0, w, h });
    m_containerView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    // Several fingers may draw at once, each with a stroke of its own in m_paths.
    m_containerView->setMultipleTouchEnabled(true);
    m_containerView->layer()->setContents(platform::Image::named("magic_background"));
    m_containerView->layer()->setContentsGravity(platform::ContentsGravity::Bottom);
    m_gridLayer = platform::Layer::create();
    m_gridLayer->setFrame(m_containerView->bounds());
    m_gridLayer->setContents(platform::Image::named("magic_square_grid"));
    // Unscaled from the top left, so that its lines cross where strokes snap.
    m_gridLayer->setContentsGravity(platform::ContentsGravity::TopLeft);
    m_containerView->layer()->addSublayer(m_gridLayer);
    addSubview(m_containerView);

    // On a screen 568 high the bar sits at 244 and the label covers 206 to 242, just above it; on
    // other heights the bar is at 216 and the label starts at 178.
    const double barY = platform::Screen::main().size().height == kTallScreenHeight ? kProgressBarYTallScreen : kProgressBarY;
    m_progressBar = RQProgressBarView::create({ kProgressBarInset, barY, w - 2 * kProgressBarInset, 0 });
    m_progressBar->startAnimating();
    m_containerView->addSubview(m_progressBar);

    m_dispatchingLabel = platform::Label::create({ 20, barY - 38, w - 40, kTextHeight });
    m_dispatchingLabel->setFont(RQFont::narrowNews12());
    m_dispatchingLabel->setTextColor(platform::Color::white());
    m_dispatchingLabel->setBackgroundColor(platform::Color::clear());
    m_dispatchingLabel->setTextAlignment(platform::TextAlignment::Center);
    m_containerView->addSubview(m_dispatchingLabel);

    const platform::Rect buttonFrame { (w - kCancelButtonSize) / 2, h - kCancelButtonBottomOffset, kCancelButtonSize, kCancelButtonSize };
    m_cancelButton = RQButton::buttonWithStyle(kHoldToCancelButtonStyle);
    m_cancelButton->setFrame(buttonFrame);
    m_cancelButton->setAutoresizingMask(platform::AutoresizingMask::FlexibleTopMargin
        | platform::AutoresizingMask::FlexibleLeftMargin | platform::AutoresizingMask::FlexibleRightMargin);
    m_cancelButton->setImage(platform::Image::named("dispatching_cancel_indicator"), platform::ControlState::Normal);
    m_cancelButton->setAdjustsImageWhenHighlighted(false);
    m_cancelButton->setAccessibilityLabel(RQSharedLocalizationRider()->localizationForStringKey("cancel"));
    m_cancelButton->setAccessibilityIdentifier("dispatchProgress.cancel");
    m_cancelButton->addTarget(this, [](RQDispatchProgressView& self, platform::Control&) { self.cancelButtonDidTouchDown(); },
        platform::ControlEvent::TouchDown);
    m_cancelButton->addTarget(this, [](RQDispatchProgressView& self, platform::Control&) { self.cancelButtonTouchEnd(); },
        platform::ControlEvent::TouchUpInside | platform::ControlEvent::TouchUpOutside | platform::ControlEvent::TouchCancel);
    m_containerView->addSubview(m_cancelButton);

    // The text rests on the button's top edge: for a height of 568 the button starts at 490 and
    // the text covers 454 to 490. The white label on the grid and the black ones on the blurred
    // picture share the frame, so the words change colour in place as the hole passes over them.
    const platform::Rect holdFrame { 40, buttonFrame.minY() - kTextHeight, w - 80, kTextHeight };
    m_holdToCancelLabel = makeHoldToCancelTextLabel(holdFrame, platform::Color::white());
    m_holdToCancelLabel->setAlpha(0);
    m_containerView->addSubview(m_holdToCancelLabel);

    m_blurredImageView = platform::ImageView::create();
    m_blurredImageView->setFrame({ 0, 0, w, h });
    m_blurredImageView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    addSubview(m_blurredImageView);

    m_darkCancelIndicator = platform::ImageView::create(platform::Image::named("dispatching_cancel_indicator_down"));
    m_darkCancelIndicator->setFrame(buttonFrame);
    // Using the button's own mask keeps the dark indicator exactly over the button after a resize.
    m_darkCancelIndicator->setAutoresizingMask(m_cancelButton->autoresizingMask());
    m_darkCancelIndicator->setContentMode(platform::ContentMode::Center);
    m_blurredImageView->addSubview(m_darkCancelIndicator);
    m_inverseHoldToCancelLabel = makeHoldToCancelTextLabel(holdFrame, platform::Color::black());
    m_blurredImageView->addSubview(m_inverseHoldToCancelLabel);
    m_cancelingLabel = makeHoldToCancelTextLabel(holdFrame, platform::Color::black());
    m_cancelingLabel->setAlpha(0);
    m_blurredImageView->addSubview(m_cancelingLabel);

    m_holeLayer = platform::ShapeLayer::create();
    m_holeLayer->setFrame(bounds());
    m_holeLayer->setFillColor(platform::Color::white());
    // The first two callbacks capture this and are owned by m_hole, which belongs to this view.
    // The animation callback can come late, so it holds the view weakly.
    m_hole = std::make_unique<RQCancelHole>(
        m_holeLayer, [this] { return m_cancelButton->center(); }, [this] { return bounds(); },
        [weak = weak_from_this()](RQCancelHole::Kind kind, bool finished) {
            if (auto self = std::static_pointer_cast<RQDispatchProgressView>(weak.lock()))
                self->holeAnimationDidStop(kind, finished);
        });
    m_hole->setMaskedView(m_blurredImageView);
    m_hole->setMasking(true);
}

std::weak_ptr<RQDispatchProgressView> RQDispatchProgressView::weakSelf()
{
    // shared_from_this() throws when no shared_ptr owns the view, so this must not be called from
    // the constructor.
    return std::static_pointer_cast<RQDispatchProgressView>(shared_from_this());
}

// MARK: - Texts

void RQDispatchProgressView::setRequestingText(std::string text)
{
    // An empty text brings back the localized default, and a text given here survives later calls
    // of updateStrings().
    m_requestingText = std::move(text);
    updateStrings();
}

void RQDispatchProgressView::updateStrings()
{
    m_dispatchingLabel->setText(m_requestingText.empty() ? localizedCapitals("requesting") : m_requestingText);
    const auto holdText = localizedCapitals("tap_and_hold_to_cancel");
    m_holdToCancelLabel->setText(holdText);
    m_inverseHoldToCancelLabel->setText(holdText);
    m_cancelingLabel->setText(localizedCapitals("canceling_request"));
}

void RQDispatchProgressView::setBlurView(platform::View& view)
{
    const auto size = view.bounds().size;
    // The picture is rendered at half size, 160 by 284 for a view of 320 by 568, which leaves the
    // blur a quarter of the pixels to work on. If rendering gives nothing, the image is cleared
    // instead of keeping an old one.
    auto picture = renderToImage(view, { size.width / 2, size.height / 2 }, false);
    m_blurredImageView->setImage(picture ? applyTavoBlurEffect(*picture) : nullptr);
}

// MARK: - Superview

void RQDispatchProgressView::willMoveToSuperview(const std::shared_ptr<platform::View>& newSuperview)
{
    platform::View::willMoveToSuperview(newSuperview);
    if (newSuperview)
        return;
    // Off screen, the pulse timer would go on re-arming itself and adding layers nobody sees, so
    // it stops as the view is taken out.
    setRandomPulsesEnabled(false, 0s);
    m_progressBar->stopAnimating();
}

void RQDispatchProgressView::didMoveToSuperview()
{
    platform::View::didMoveToSuperview();
    if (!superview())
        return;
    // The first pulse waits a second after the view appears; moving to no superview is left to
    // willMoveToSuperview().
    setRandomPulsesEnabled(true, kPulsesStartDelay);
    platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged, m_dispatchingLabel);
}

// MARK: - The grid, dots and pulses

platform::Point RQDispatchProgressView::closestGridLocation(platform::Point point) const
{
    // The point is counted in grid steps from the origin and rounded to the nearest crossing. Say
    // the origin were 10 and the spacing 40: x = 95 gives round(2.125) = 2 steps and so 90.
    const double i = std::round((point.x - kGridOriginX) / kGridSpacing);
    const double j = std::round((point.y - kGridOriginY) / kGridSpacing);
    double x = kGridOriginX + kGridSpacing * i;
    double y = kGridOriginY + kGridSpacing * j;
    // The nearest crossing can lie just outside the view when the touch is close to an edge; one
    // step inwards brings it back, where the dot can be seen.
    if (x < 0)
        x += kGridSpacing;
    if (y < 0)
        y += kGridSpacing;
    if (x > bounds().width())
        x -= kGridSpacing;
    if (y > bounds().height())
        y -= kGridSpacing;
    return { pixelAligned(x), pixelAligned(y) };
}

void RQDispatchProgressView::insertBelowDispatchingLabel(const std::shared_ptr<platform::View>& view)
{
    m_containerView->insertSubviewBelow(view, *m_dispatchingLabel);
}

void RQDispatchProgressView::insertBelowDispatchingLabel(const std::shared_ptr<platform::Layer>& layer)
{
    m_containerView->layer()->insertSublayerBelow(layer, *m_dispatchingLabel->layer());
}

std::shared_ptr<platform::ImageView> RQDispatchProgressView::createPointSource(
    platform::Point location, bool fadeIn, bool fadeOut, bool shockwave)
{
    auto dot = platform::ImageView::create(platform::Image::named("splash_dot"));
    // The dot is 2 by 2, so subtracting 1 centres it on the location.
    dot->setFrame({ location.x - 1, location.y - 1, 2, 2 });
    alignFrame(*dot);
    insertBelowDispatchingLabel(dot);

    auto weak = weakSelf();
    // Animations hold their completions: the dot is held weakly there, as everywhere below, so
    // that a view gone with animations under way frees them all.
    auto afterAppearing = [weak, weakDot = std::weak_ptr<platform::ImageView>(dot), location, fadeOut, shockwave] {
        auto self = weak.lock();
        if (!self)
            return;
        if (shockwave)
            self->animateShockwave(location, 0s, 3);
        if (auto dot = weakDot.lock(); dot && fadeOut)
            self->fadeOutAndRemoveView(dot, kDotLife);
    };
    // The pulses and the fade-out wait until the dot is fully visible; without a fade-in they are
    // started before this method returns.
    if (fadeIn) {
        dot->setAlpha(0);
        platform::Animation::animate(kShortFade, 0s, {}, [&] { dot->setAlpha(1); },
            [afterAppearing](bool) { afterAppearing(); });
    } else {
        afterAppearing();
    }
    return dot;
}

void RQDispatchProgressView::fadeOutAndRemoveView(
    const std::shared_ptr<platform::View>& view, platform::Duration delay, std::function<void()> completion)
{
    // The completion ignores whether the fade finished, so an interrupted fade still removes the
    // view and runs what the caller hung on it.
    platform::Animation::animate(kShortFade, delay, interactive(), [&] { view->setAlpha(0); },
        [weakView = std::weak_ptr<platform::View>(view), completion = std::move(completion)](bool) {
            if (auto view = weakView.lock())
                view->removeFromSuperview();
            if (completion)
                completion();
        });
}

void RQDispatchProgressView::snapPointSourceView(
    const std::shared_ptr<platform::View>& view, platform::Point gridLocation, std::function<void()> completion)
{
    // The completion runs even when the glide is cut short, because the callers draw their lines
    // and start erasing from it.
    platform::Animation::animate(kShortFade, kSnapDelay, interactive(), [&] { view->setCenter(gridLocation); },
        [completion = std::move(completion)](bool) {
            if (completion)
                completion();
        });
}

void RQDispatchProgressView::animateShockwave(platform::Point location, platform::Duration delay, double repeatCount)
{
    // The layer is 1 by 1 and scales up by 80, so the ring ends about 80 points wide. It has no
    // contents of its own, so nothing shows until the delayed animations begin.
    auto pulse = platform::Layer::create();
    withoutImplicitAnimation([&] { pulse->setFrame({ location.x - 0.5, location.y - 0.5, 1, 1 }); });
    insertBelowDispatchingLabel(pulse);

    // Three animations that start, run and repeat together, as one pulse.
    const auto begin = platform::Clock::current().now() + delay;
    auto timed = [&](const std::shared_ptr<platform::LayerAnimation>& animation) {
        animation->setDuration(kPulseLength);
        animation->setBeginTime(begin);
        animation->setRepeatCount(repeatCount);
        animation->setTimingFunction(platform::TimingFunction::linear());
        return animation;
    };
    auto contents = platform::KeyframeAnimation::create("contents",
        { platform::Image::named("pulse_small"), platform::Image::named("pulse_medium"), platform::Image::named("pulse_large") });
    // The three pictures replace one another without blending, giving the growing ring a sharper
    // image at each stage.
    contents->setCalculationMode(platform::KeyframeAnimation::Mode::Discrete);
    auto scale = platform::BasicAnimation::create("transform.scale", 1.0, kShockwaveScale);
    auto opacity = platform::BasicAnimation::create("opacity", 1.0, 0.0);
    pulse->addAnimation(timed(contents), "pulse.contents");
    pulse->addAnimation(timed(scale), "pulse.scale");
    // This replaces the linear timing that timed() has just set, so the order matters. The curve
    // holds the opacity back: about 69% into the pulse it has only fallen to about 0.8, and then
    // it drops quickly.
    timed(opacity)->setTimingFunction({ 0.75, 0.1, 0.75, 0.1 });
    // The pulse leaves nothing behind once it has played.
    opacity->setCompletion([weakPulse = std::weak_ptr<platform::Layer>(pulse)](bool) {
        if (auto layer = weakPulse.lock())
            layer->removeFromSuperlayer();
    });
    pulse->addAnimation(opacity, "pulse");
}

void RQDispatchProgressView::setRandomPulsesEnabled(bool enabled, platform::Duration delay)
{
    m_randomPulsesEnabled = enabled;
    // There is never more than one pending timer: each call drops the old one, so the latest call
    // alone decides when the next pulse comes, or that none does.
    if (m_randomPulseTimer) {
        m_randomPulseTimer->invalidate();
        m_randomPulseTimer.reset();
    }
    if (!enabled)
        return;
    m_randomPulseTimer = platform::Timer::scheduled(delay, platform::Timer::Repeats::No,
        [weak = weak_from_this()](platform::Timer&) {
            if (auto self = std::static_pointer_cast<RQDispatchProgressView>(weak.lock()))
                self->randomPulseTimerFired();
        });
}

void RQDispatchProgressView::randomPulseTimerFired()
{
    // The timer fires once only, so its handle is dropped here and the end of this method
    // schedules the next one.
    m_randomPulseTimer.reset();
    if (!m_randomPulsesEnabled)
        return;
    // A view too small for the margins takes its pulses at its middle.
    auto pick = [this](double extent) {
        const double room = extent - 2 * kPulseMargin;
        // Room below 1 would become 0 in the cast, and the remainder below would divide by zero.
        if (room < 1)
            return extent / 2;
        return kPulseMargin + static_cast<double>(m_random() % static_cast<std::uint32_t>(room));
    };
    const auto location = closestGridLocation({ pick(bounds().width()), pick(bounds().height()) });
    createPointSource(location, true, true, true);
    // The remainder runs from 0 to 1999, so the next pulse follows after 3 to just under 5
    // seconds.
    const auto next = kRandomPulseInterval + std::chrono::milliseconds(m_random() % kRandomPulseJitterMs);
    setRandomPulsesEnabled(true, next);
}

// MARK: - Strokes

std::shared_ptr<RQDispatchProgressView::Stroke> RQDispatchProgressView::mostLikelyPathForLocation(platform::Point location) const
{
    // Touches are matched to strokes by distance alone: the open stroke whose last point is
    // nearest wins. With last points at (40, 40) and (200, 40), a touch at (60, 50) is about 22
    // from the first and 140 from the second, so the first takes it. A tie keeps the older stroke,
    // and no open stroke gives null.
    std::shared_ptr<Stroke> best;
    double bestDistance = 0;
    for (const auto& path : m_paths) {
        const auto& last = path->back();
        // An end dot marks a stroke whose finger has lifted. It stays in the list until its last
        // snap is done but must not pick up another finger's movement.
        if (last->endPointSourceView)
            continue;
        const double d = distance(last->location, location);
        if (!best || d < bestDistance) {
            best = path;
            bestDistance = d;
        }
    }
    return best;
}

void RQDispatchProgressView::removePath(const std::shared_ptr<Stroke>& path)
{
    // Compares pointers, so a stroke that is no longer in the list is simply not found.
    std::erase(m_paths, path);
}

void RQDispatchProgressView::addSnappedLines(platform::Point from, platform::Point to, RQDispatchProgressViewPathPoint& into)
{
    platform::Path path;
    path.moveTo(from);
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    // The shorter distance is covered diagonally and the rest runs straight. From (0, 0) to (80,
    // 40) the corner is at (40, 40); from (0, 0) to (40, -120) it is at (40, -40).
    if (dx != 0 && dy != 0) {
        // A diagonal first, then straight on along the grid.
        if (std::abs(dy) > std::abs(dx))
            path.lineTo({ to.x, from.y + std::abs(dx) * (dy > 0 ? 1 : -1) });
        else
            path.lineTo({ from.x + std::abs(dy) * (dx > 0 ? 1 : -1), to.y });
    }
    // For a purely horizontal or vertical step this is the only segment; for an exact diagonal the
    // corner already equals the end and this adds no length.
    path.lineTo(to);

    auto line = platform::ShapeLayer::create();
    withoutImplicitAnimation([&] {
        // The layer takes the container's bounds so that the path can use the container's
        // coordinates as they are.
        line->setFrame(m_containerView->bounds());
        line->setPath(path);
        line->setStrokeColor(RQColor::tavoAccentBlue100());
        // One device pixel: 0.5 points on a screen of scale 2.
        line->setLineWidth(1 / platform::Screen::main().scale());
        line->setOpacity(0.5);
        line->setFillColor(platform::Color::clear());
    });
    into.layer = line;
    insertBelowDispatchingLabel(line);

    auto draw = platform::BasicAnimation::create("strokeEnd", 0.0, 1.0);
    draw->setDuration(kLineDraw);
    draw->setTimingFunction(platform::TimingFunction::linear());
    line->addAnimation(draw, "draw");
    // The stroke may have been erased while this point's dot was still gliding. erasePath() had no
    // layer to work on then and left the time in eraseBegin, so the erasing is started here.
    if (into.eraseBegin)
        eraseLine(into);
}

void RQDispatchProgressView::eraseLine(RQDispatchProgressViewPathPoint& point)
{
    auto erase = platform::BasicAnimation::create("strokeStart", 0.0, 1.0);
    erase->setDuration(point.eraseDuration);
    // The caller must have set both eraseBegin and layer. A planned start already past is moved to
    // now, so a late line is still erased over its full duration instead of vanishing part-way.
    erase->setBeginTime(std::max(*point.eraseBegin, platform::Clock::current().now()));
    erase->setTimingFunction(platform::TimingFunction::linear());
    // The finished state is held until the completion removes the layer; otherwise the whole line
    // could flash up again, since the layer's own strokeStart is still 0.
    erase->setFillMode(platform::FillMode::Both);
    erase->setRemovedOnCompletion(false);
    // Erased lines leave nothing behind.
    erase->setCompletion([line = std::weak_ptr<platform::ShapeLayer>(point.layer)](bool) {
        if (auto layer = line.lock())
            layer->removeFromSuperlayer();
    });
    point.layer->addAnimation(erase, "erase");
}

void RQDispatchProgressView::erasePath(const std::shared_ptr<Stroke>& path, platform::Duration delay)
{
    const auto n = static_cast<std::int64_t>(path->size());
    // A stroke of 11 points gets 11 * 60 = 660 ms in shares of 60 ms; one of 30 points is held to
    // 1200 ms in shares of 40 ms.
    const auto total = std::min<platform::Duration>(kEraseStepPerPoint * n, kEraseLongest);
    const auto share = n > 0 ? total / n : platform::Duration::zero();
    const auto now = platform::Clock::current().now();
    auto weak = weakSelf();

    for (std::int64_t i = 0; i < n; ++i) {
        auto& point = *(*path)[static_cast<std::size_t>(i)];
        // The first point has a dot but no line leading to it, so there is nothing to erase.
        if (point.startPointSourceView)
            continue;
        // Shares follow one another, so the erasing runs along the stroke in drawing order and the
        // last line ends at delay + total, just when the end pulse begins.
        point.eraseBegin = now + delay + share * i;
        point.eraseDuration = share;
        // A line still snapping is erased when it is drawn.
        if (point.layer)
            eraseLine(point);
    }

    const auto& first = path->front();
    // The dot fades a second after the pulse starts, which is the length of one pulse.
    if (first->startPointSourceView) {
        animateShockwave(first->location, delay, 1);
        fadeOutAndRemoveView(first->startPointSourceView, delay + 1s);
    }
    const auto& last = path->back();
    if (last->endPointSourceView) {
        animateShockwave(last->location, delay + total, 1);
        // By the time this runs the stroke has left m_paths, so an empty list means no finger is
        // drawing and nothing else is waiting to be erased. With 11 points and a delay of 150 ms
        // the end pulse starts at 810 ms, the dot fades from 1810 ms, and random pulses resume 1.5
        // seconds after that fade.
        fadeOutAndRemoveView(last->endPointSourceView, delay + total + 1s, [weak] {
            auto self = weak.lock();
            if (self && self->m_paths.empty())
                self->setRandomPulsesEnabled(true, kPulsesAfterStroke);
        });
    }
    // Leaves the list at once, though the animations still run; they hold what they need weakly or
    // through the layers.
    removePath(path);
}

void RQDispatchProgressView::eraseAllPaths()
{
    // Iterates over a copy because erasePath() removes each stroke from m_paths, which would
    // invalidate the loop.
    const auto paths = m_paths;
    for (const auto& path : paths)
        erasePath(path, 0s);
}

void RQDispatchProgressView::touchesBegan(const platform::TouchSet& touches, const platform::Event&)
{
    for (const auto& touch : touches) {
        setRandomPulsesEnabled(false, 0s);
        const auto location = touch->locationInView(this);
        auto first = std::make_shared<RQDispatchProgressViewPathPoint>();
        // The first location stays unsnapped: a plain tap pulses exactly where the finger landed,
        // and touchesMoved() snaps it once the stroke gets going.
        first->location = location;
        first->startPointSourceView = createPointSource(location, false, false, false);
        // A stroke always has at least this one point, which the front() and back() calls
        // elsewhere rely on. A size of 1 means the finger has not reached another crossing.
        m_paths.push_back(std::make_shared<Stroke>(Stroke { first }));
    }
}

void RQDispatchProgressView::touchesMoved(const platform::TouchSet& touches, const platform::Event&)
{
    auto weak = weakSelf();
    for (const auto& touch : touches) {
        const auto location = touch->locationInView(this);
        auto path = mostLikelyPathForLocation(location);
        if (!path)
            continue;
        const auto grid = closestGridLocation(location);
        // Until a second point exists, the start dot is drawn to its crossing. Repeating this on
        // later moves gives the same crossing again.
        if (path->size() == 1) {
            auto& first = *path->front();
            first.location = closestGridLocation(first.location);
            snapPointSourceView(first.startPointSourceView, first.location, {});
        }
        auto dot = createPointSource(location, false, false, false);
        const auto previous = path->back();
        // An exact comparison works because both values come from closestGridLocation(), which
        // computes the same crossing the same way each time. Small movements around one crossing
        // therefore add no points.
        if (grid != previous->location) {
            auto point = std::make_shared<RQDispatchProgressViewPathPoint>();
            point->location = grid;
            path->push_back(point);
            // The point is captured strongly: if the stroke is erased during the glide, the point
            // survives with its eraseBegin and addSnappedLines() can still draw and erase the
            // line. The start is copied now, because previous may no longer be the last point by
            // then.
            snapPointSourceView(dot, grid, [weak, weakDot = std::weak_ptr<platform::ImageView>(dot), from = previous->location, grid, point] {
                auto self = weak.lock();
                if (!self)
                    return;
                self->addSnappedLines(from, grid, *point);
                if (auto dot = weakDot.lock())
                    self->fadeOutAndRemoveView(dot, 500ms);
            });
        } else {
            // No new crossing means no line; the dot glides to the crossing and fades half a
            // second later.
            snapPointSourceView(dot, grid, [weak, weakDot = std::weak_ptr<platform::ImageView>(dot)] {
                auto self = weak.lock();
                auto dot = weakDot.lock();
                if (self && dot)
                    self->fadeOutAndRemoveView(dot, 500ms);
            });
        }
    }
}

void RQDispatchProgressView::touchesEnded(const platform::TouchSet& touches, const platform::Event&)
{
    auto weak = weakSelf();
    for (const auto& touch : touches) {
        const auto location = touch->locationInView(this);
        auto path = mostLikelyPathForLocation(location);
        if (!path)
            continue;
        // A press that moved but never left its first crossing also has size 1 and is treated as a
        // tap.
        if (path->size() == 1) {
            // A tap: one pulse where it began, and the dot goes.
            const auto& first = path->front();
            animateShockwave(first->location, 0s, 1);
            fadeOutAndRemoveView(first->startPointSourceView, 1s);
            removePath(path);
            // Pulses return only when no other finger's stroke is left; with one still active, the
            // end of that stroke brings them back.
            if (m_paths.empty())
                setRandomPulsesEnabled(true, kPulsesAfterTap);
            continue;
        }
        const auto grid = closestGridLocation(location);
        auto dot = createPointSource(location, false, false, false);
        const auto previous = path->back();
        std::shared_ptr<RQDispatchProgressViewPathPoint> appended;
        if (grid != previous->location) {
            appended = std::make_shared<RQDispatchProgressViewPathPoint>();
            appended->location = grid;
            // Setting the end dot closes the stroke for mostLikelyPathForLocation() at once,
            // although the stroke stays in m_paths until the dot has reached its crossing.
            appended->endPointSourceView = dot;
            path->push_back(appended);
        } else {
            previous->endPointSourceView = dot;
        }
        // The list holds the stroke while it is active; a memory warning may erase it meanwhile.
        snapPointSourceView(dot, grid,
            [weak, weakPath = std::weak_ptr<Stroke>(path), weakAppended = std::weak_ptr<RQDispatchProgressViewPathPoint>(appended),
                from = previous->location, grid] {
                // If the stroke was erased during the glide, nothing else holds it: the weak
                // pointer is empty and it is not erased a second time.
                auto self = weak.lock();
                auto path = weakPath.lock();
                if (!self || !path)
                    return;
                // Empty when the finger lifted at the last crossing, since no point was added then
                // and no line is due. Otherwise the line is created first, so that erasePath()
                // finds its layer.
                if (auto appended = weakAppended.lock())
                    self->addSnappedLines(from, grid, *appended);
                self->erasePath(path, kEraseDelay);
            });
    }
}

void RQDispatchProgressView::touchesCancelled(const platform::TouchSet& touches, const platform::Event&)
{
    for (const auto& touch : touches) {
        auto path = mostLikelyPathForLocation(touch->locationInView(this));
        if (!path)
            continue;
        // A cancelled stroke has no end dot, so erasePath() hangs no restart of the pulses on it;
        // the check below does that instead.
        erasePath(path, 0s);
        if (m_paths.empty())
            setRandomPulsesEnabled(true, kPulsesAfterTap);
    }
}

// MARK: - The hold to cancel

void RQDispatchProgressView::cancelButtonDidTouchDown()
{
    // The timer separates a tap from a hold. Until it fires only the small disc is open, and
    // cancelButtonTouchEnd() stops it on an earlier release.
    m_hole->startHoldTimer([weak = weak_from_this()] {
        if (auto self = std::static_pointer_cast<RQDispatchProgressView>(weak.lock()))
            self->longPressTimerFired();
    });
    m_hole->reset(RQCancelHole::kDiameter);
    // The text appears as soon as the button is touched, and this also drops a hide still pending
    // from an earlier tap.
    setCancelExplanationVisible(true, 0s);
}

void RQDispatchProgressView::longPressTimerFired()
{
    // While a cancel is being sent or is done, a hold cannot report another.
    if (m_state != kStateRequesting)
        return;
    m_hole->reset(RQCancelHole::kDiameter);
    m_hole->grow(platform::Animated::Yes);
    // The dark indicator fades while the hole grows, and a release during the growth brings it
    // back.
    fadeDarkCancelIndicator(0);
}

void RQDispatchProgressView::cancelButtonTouchEnd()
{
    m_hole->stopHoldTimer();

    if (platform::Accessibility::isScreenReaderRunning()) {
        // Activating the button cancels at once, but only a request still being dispatched: a
        // second activation while the cancel is being sent must not send another.
        if (m_state != kStateRequesting)
            return;
        // Without an animation no completion will come, so the hole is opened, the texts are
        // settled and the cancel is reported here, after older animations have been cleared away.
        m_hole->layer()->removeAllAnimations();
        m_hole->grow(platform::Animated::No);
        m_darkCancelIndicator->setAlpha(0);
        setCancelExplanationVisible(false, 0s);
        reportCancel();
        return;
    }

    // A release during the growth withdraws the cancel: the hole is held at its present size and
    // shrinks from there. The interrupted growth ends as unfinished, so holeAnimationDidStop()
    // reports nothing.
    if (m_hole->isAnimating(RQCancelHole::Kind::Grow)) {
        m_hole->freezeShown();
        m_hole->shrink();
        fadeDarkCancelIndicator(1);
    } else if (!m_hole->isAnimating(RQCancelHole::Kind::Shrink)) {
        m_hole->bulge();
    }
    setCancelExplanationVisible(false, kExplanationLinger);
}

void RQDispatchProgressView::fadeDarkCancelIndicator(double alpha)
{
    platform::Animation::animate(kShortFade, 0s, interactive(true), [&] { m_darkCancelIndicator->setAlpha(alpha); });
}

void RQDispatchProgressView::holeAnimationDidStop(RQCancelHole::Kind kind, bool finished)
{
    // Removing or replacing an animation also ends it, and only a growth that ran to its end may
    // report a cancel.
    if (!finished)
        return;
    if (kind == RQCancelHole::Kind::Grow) {
        reportCancel();
        return;
    }
    // After a completed shrink or bulge no opening is left, so the blurred picture disappears
    // entirely.
    m_hole->clear();
}

void RQDispatchProgressView::setCancelExplanationVisible(bool visible, platform::Duration delay)
{
    // The pending change is dropped first, so the latest call wins: a new touch within 1.4 seconds
    // of a release keeps the text up.
    if (m_cancelExplanationTimer) {
        m_cancelExplanationTimer->invalidate();
        m_cancelExplanationTimer.reset();
    }
    if (delay > 0s) {
        // The timer calls back with a delay of zero, which takes the direct path below, so this
        // nests one level deep at most.
        m_cancelExplanationTimer = platform::Timer::scheduled(delay, platform::Timer::Repeats::No,
            [weak = weak_from_this(), visible](platform::Timer&) {
                if (auto self = std::static_pointer_cast<RQDispatchProgressView>(weak.lock()))
                    self->setCancelExplanationVisible(visible, 0s);
            });
        return;
    }
    platform::Animation::animate(kExplanationFade, 0s, interactive(true), [&] { m_holdToCancelLabel->setAlpha(visible ? 1 : 0); });
}

void RQDispatchProgressView::reportCancel()
{
    auto protector = shared_from_this(); // The owner may remove the view.
    if (auto delegate = m_delegate.lock())
        delegate->dispatchProgressViewDidCancel(*this);
}

// MARK: - States

void RQDispatchProgressView::setState(int state)
{
    if (state == m_state)
        return;
    const int previous = m_state;
    // Stored first, so that callbacks set off below already work with the new state.
    m_state = state;

    switch (state) {
    case kStateRequesting:
        // The grid and the button come back before the hole closes over them. The hole starts at
        // the covering size, matching the unmasked picture shown until now, and shrinks from
        // there.
        m_containerView->setHidden(false);
        m_hole->setMasking(true);
        m_hole->layer()->removeAllAnimations();
        m_hole->setPath(m_hole->coveringCircle());
        m_hole->shrink();
        break;
    case kStateCanceling:
        // Without the mask the blurred picture is seen whole, so the container beneath it, with
        // the grid and the cancel button, is hidden.
        m_containerView->setHidden(true);
        m_hole->setMasking(false);
        m_hole->layer()->removeAllAnimations();
        // The canceled notice is timed from here, so time spent waiting for the cancel to go
        // through counts.
        m_cancelingBeginTime = platform::Clock::current().now();
        platform::Accessibility::post(platform::AccessibilityNotification::LayoutChanged, m_cancelingLabel);
        break;
    case kStateCanceled: {
        m_containerView->setHidden(true);
        m_hole->setMasking(false);
        m_hole->layer()->removeAllAnimations();
        // An earlier notice is cancelled before its handle is overwritten, so the delegate hears
        // of one cancel once.
        if (m_notifyCancel)
            m_notifyCancel->cancel();
        m_notifyCancel = RQCancelHole::scheduleCanceledNotice(m_cancelingBeginTime, [weak = weak_from_this()] {
            if (auto self = std::static_pointer_cast<RQDispatchProgressView>(weak.lock()))
                self->notifyUserOfCancel();
        });
        break;
    }
    default:
        break;
    }

    // The canceling text is already up from the state before, so fading it again would serve
    // nothing.
    if (previous == kStateCanceling && state == kStateCanceled)
        return;
    // Back in requesting the canceling text goes too, so the hole shows the hold text alone.
    fadeHoldAndCancelingTexts(m_inverseHoldToCancelLabel, m_cancelingLabel, state == kStateRequesting);
}

void RQDispatchProgressView::notifyUserOfCancel()
{
    // Dropping the handle first means that a notice scheduled from within the delegate call is
    // kept. The protector then keeps this view alive if the owner releases it during the call.
    m_notifyCancel.reset();
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->dispatchProgressViewDidNotifyUserOfCancel(*this);
}

} // namespace rider
