/*
 * A strip that follows a trip's status model: an animated indicator on the left, a status line, a
 * boxed discount header and a discount that can count to its value. A model change arrives through
 * the handler set in setTripStatusViewModel and goes to reactToState when the state changed, or to
 * refreshLineAndDiscount when only the contents did. The matched state runs as a chain of
 * callbacks, message, count, then final line, and m_reaction tells those callbacks whether they
 * still belong to the current state. Frames are computed by hand in layoutSubviews from the
 * labels' sizes, so text changes are followed by setNeedsLayout. Main thread code throughout.
 */
#include "rider/Trip/RQTripStatusView.h"

#include "rider/Models/RQTripRider.h"
#include "rider/UI/RQArrowLayer.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQCountingLabel.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Transaction.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace rider {

namespace {

using namespace std::chrono_literals;

constexpr double kLeftPadding = 10;
constexpr double kStandardSpacing = 8;
constexpr double kContainerPadding = 5;
constexpr double kHeaderCentreFromTrailing = 81;
constexpr double kPercentFromTrailing = 18;
constexpr double kCountingSeconds = 1.0;
constexpr auto kDissolveDuration = 250ms;

std::shared_ptr<platform::Label> label(const platform::Font& font, const platform::Color& color)
{
    auto made = platform::Label::create();
    made->setFont(font);
    made->setTextColor(color);
    return made;
}

// A view that reports a negative size for want of content counts as 0, so it takes no room and
// can't push its neighbours the wrong way.
platform::Size fitted(const platform::View& view)
{
    const auto size = view.intrinsicContentSize();
    return { std::max(0.0, size.width), std::max(0.0, size.height) };
}

} // namespace

// Building is left until the view is owned by a shared_ptr. Use this rather than the constructor,
// which leaves the image lists, the labels and the background layer unset.
std::shared_ptr<RQTripStatusView> RQTripStatusView::create()
{
    auto strip = std::make_shared<RQTripStatusView>();
    strip->build();
    return strip;
}

RQTripStatusView::RQTripStatusView()
    : platform::View(platform::Rect { 0, 0, 0, kHeight })
{
}

// The model is shared and may outlive the strip, so its handler is taken off here.
RQTripStatusView::~RQTripStatusView()
{
    if (m_tripStatusViewModel)
        m_tripStatusViewModel->setChangeHandler({});
}

void RQTripStatusView::build()
{
    m_pulseAnimationImages = animationImagesForFrameCount(kPulseFrames, "Pulse_%i_.png");
    m_checkmarkIntroImages = animationImagesForFrameCount(kCheckmarkIntroFrames, "CheckMark_Pulse_intro_%i_.png");
    m_checkmarkOutImages = animationImagesForFrameCount(kCheckmarkOutFrames, "CheckMark_Pulse_out_%i_.png");

    // The background goes in first, so the indicator and the labels added after it are drawn over
    // it.
    m_backgroundLayer = RQArrowLayer::createWithArrowWidthInset(76 - 10);
    m_backgroundLayer->setBackgroundLayerColor(RQColor::whiteColor(), RQColor::tavoGrey40());
    m_backgroundLayer->setArrowLayerColor(RQColor::whiteColor(), RQColor::tavoGrey20());
    layer()->addSublayer(m_backgroundLayer);

    m_statusIndicatorView = platform::ImageView::create(ridePoolImage());
    m_statusIndicatorView->setContentMode(platform::ContentMode::Center);
    m_statusIndicatorView->setBackgroundColor(RQColor::whiteColor());
    m_statusIndicatorView->setContentCompressionResistancePriority(1000, platform::LayoutAxis::Horizontal);
    m_statusIndicatorView->setAccessibilityIdentifier("tripStatus.indicator");
    addSubview(m_statusIndicatorView);

    m_statusLabel = label(RQFont::h6(), RQColor::tavoBlack80());
    m_statusLabel->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    m_statusLabel->setAdjustsFontSizeToFitWidth(true);
    m_statusLabel->setMinimumScaleFactor(0.8);
    m_statusLabel->setAccessibilityIdentifier("tripStatus.line");
    addSubview(m_statusLabel);

    m_discountHeaderContainer = platform::View::create();
    m_discountHeaderContainer->setBackgroundColor(RQColor::whiteColor());
    m_discountHeaderContainer->layer()->setBorderColor(RQColor::tavoGrey80());
    m_discountHeaderContainer->layer()->setBorderWidth(platform::Screen::main().hairlineWidth());
    m_discountHeaderContainer->layer()->setCornerRadius(2);
    addSubview(m_discountHeaderContainer);
    m_discountHeaderLabel = label(RQFont::navBarButtonText(), RQColor::tavoBlack60());
    m_discountHeaderContainer->addSubview(m_discountHeaderLabel);

    m_discountLabel = RQCountingLabel::create(20);
    m_discountLabel->setFont(RQFont::h1());
    m_discountLabel->setTextColor(RQColor::tavoBlack80());
    m_discountLabel->setAccessibilityIdentifier("tripStatus.discount");
    addSubview(m_discountLabel);
    m_discountPercentageLabel = label(RQFont::h6(), RQColor::tavoBlack80());
    addSubview(m_discountPercentageLabel);
}

RQTripStatusView::Images RQTripStatusView::animationImagesForFrameCount(std::size_t count, const std::string& format)
{
    Images images;
    images.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string name(format.size() + 24, '\0');
        const int written = std::snprintf(name.data(), name.size(), format.c_str(), static_cast<int>(i));
        name.resize(static_cast<std::size_t>(std::max(written, 0)));
        images.push_back(platform::Image::named(name));
    }
    return images;
}

std::shared_ptr<const platform::Image> RQTripStatusView::ridePoolImage()
{
    return platform::Image::named("ride_pool_icon.png");
}

// Wraps the trip in a model from create. If that model is in the same state as the one before,
// reactToState refreshes the texts and leaves the indicator's animation running.
void RQTripStatusView::setTrip(std::shared_ptr<RQTripRider> trip)
{
    setTripStatusViewModel(RQTripStatusViewModel::create(std::move(trip)));
}

// Setting the current model again does nothing. A null model detaches the old one and leaves the
// strip showing what it last showed; the next model then has no old state to compare with and gets
// a full reaction.
void RQTripStatusView::setTripStatusViewModel(std::shared_ptr<RQTripStatusViewModel> model)
{
    if (model == m_tripStatusViewModel)
        return;
    std::optional<std::uint32_t> oldState;
    // The old state is read while the old model is still held, and its handler is removed so that
    // a model no longer shown can't drive the strip.
    if (m_tripStatusViewModel) {
        oldState = m_tripStatusViewModel->state();
        m_tripStatusViewModel->setChangeHandler({});
    }
    m_tripStatusViewModel = std::move(model);
    if (!m_tripStatusViewModel)
        return;
    // The strip owns the model and the model keeps this handler, so a strong reference here would
    // keep both alive for good.
    m_tripStatusViewModel->setChangeHandler(
        [weak = weak_from_this()](const RQTripStatusViewModel::Change& change) {
            if (auto self = std::static_pointer_cast<RQTripStatusView>(weak.lock()))
                self->modelDidChange(change);
        });
    reactToState(oldState);
}

void RQTripStatusView::modelDidChange(const RQTripStatusViewModel::Change& change)
{
    if (change.stateChanged)
        reactToState(change.oldState);
    else
        refreshLineAndDiscount();
}

void RQTripStatusView::reactToState(std::optional<std::uint32_t> oldState)
{
    const auto state = m_tripStatusViewModel->state();
    if (oldState && *oldState == state) {
        // The same state under a new model: only what it says may differ.
        refreshLineAndDiscount();
        return;
    }
    // A new number cuts off the callbacks of a matched sequence still under way: one begun under
    // reaction 4 finds 5 and stops. Both this and the cleared flag must come before the switch,
    // because handleMatchedState copies the number and sets the flag again.
    ++m_reaction;
    m_matchedSequenceRunning = false;
    switch (state) {
    case kRQTripStatusStateMatching:
        handleMatchingState();
        break;
    case kRQTripStatusStateMatched:
        handleMatchedState();
        break;
    // Both states end the search without a match on show and are drawn alike: plain icon, current
    // line, current discount. A state not listed here leaves indicator, line and number untouched.
    case kRQTripStatusStateNotMatched:
    case kRQTripStatusStateOnlyRiderRemained:
        handleOnlyRiderRemainedState();
        break;
    default:
        break;
    }
    m_discountHeaderLabel->setText(m_tripStatusViewModel->discountHeader());
    m_discountPercentageLabel->setText(m_tripStatusViewModel->discountPercentageSymbol());
    // The labels' widths decide where the box, the number and the line stand, so new texts need a
    // new layout.
    setNeedsLayout();
}

void RQTripStatusView::refreshLineAndDiscount()
{
    // A matched sequence under way ends on the model's latest line and discount anyway.
    if (m_matchedSequenceRunning || m_tripStatusViewModel->state() == kRQTripStatusStateNone)
        return;
    setStatusLabelText(m_tripStatusViewModel->statusString(), {});
    m_discountLabel->setValue(static_cast<std::int32_t>(m_tripStatusViewModel->discountPercentage()));
    setNeedsLayout();
}

void RQTripStatusView::handleMatchingState()
{
    startPulseAnimation();
    m_discountLabel->setValue(static_cast<std::int32_t>(m_tripStatusViewModel->discountPercentage()));
    setStatusLabelText(m_tripStatusViewModel->statusString(), {});
}

// Runs in steps: the checkmark comes in while the matched message is put on the line; when the
// line's animation ends, the discount counts for a second; when the count ends, the checkmark goes
// out and the line changes to the model's current status. Each later step goes through still, so a
// strip that is gone or has moved to another state drops the rest.
void RQTripStatusView::handleMatchedState()
{
    startCheckmarkIntroAnimation();
    m_matchedSequenceRunning = true;
    const auto reaction = m_reaction;
    // Yields the strip only if it is alive and no newer reaction has begun. The callbacks hold it
    // weakly, so a pending animation doesn't keep it alive.
    const auto still = [reaction](const std::weak_ptr<platform::Object>& weak) -> std::shared_ptr<RQTripStatusView> {
        auto self = std::static_pointer_cast<RQTripStatusView>(weak.lock());
        return self && self->m_reaction == reaction ? self : nullptr;
    };
    // Built with the label's own font and colour, so that the comparison below can find it equal
    // to a line that already shows this message.
    platform::AttributedString matched(
        m_tripStatusViewModel->matchedMessage(), { .font = m_statusLabel->font(), .color = m_statusLabel->textColor() });
    auto countDiscount = [weak = weak_from_this(), still] {
        auto self = still(weak);
        if (!self)
            return;
        self->m_discountLabel->setValue(static_cast<std::int32_t>(self->m_tripStatusViewModel->discountPercentage()), true,
            kCountingSeconds, [weak, still](bool) {
                auto counted = still(weak);
                if (!counted)
                    return;
                // From here on refreshLineAndDiscount passes the model's changes on again; while
                // the flag was set it held them back so as not to replace the message or the
                // running count.
                counted->m_matchedSequenceRunning = false;
                counted->startCheckmarkOutAnimation();
                counted->setStatusLabelText(counted->m_tripStatusViewModel->statusString(), {});
                // A discount that changed while it counted shows as it is now.
                counted->m_discountLabel->setValue(static_cast<std::int32_t>(counted->m_tripStatusViewModel->discountPercentage()));
            });
    };
    // A line that already reads so would never report its change: go on at once.
    if (m_statusLabel->attributedText() == matched)
        countDiscount();
    else
        setStatusLabelText(matched, countDiscount);
}

void RQTripStatusView::handleOnlyRiderRemainedState()
{
    stopAnimation();
    m_discountLabel->setValue(static_cast<std::int32_t>(m_tripStatusViewModel->discountPercentage()));
    setStatusLabelText(m_tripStatusViewModel->statusString(), {});
}

// The frame list must not be empty, as its last frame is taken with back(). The same holds for the
// checkmark's way in; the way out ends on the plain icon instead.
void RQTripStatusView::startPulseAnimation()
{
    startAnimationWithImages(m_pulseAnimationImages, m_pulseAnimationImages.back(), 0);
}

void RQTripStatusView::startCheckmarkIntroAnimation()
{
    startAnimationWithImages(m_checkmarkIntroImages, m_checkmarkIntroImages.back(), 1);
}

void RQTripStatusView::startCheckmarkOutAnimation()
{
    startAnimationWithImages(m_checkmarkOutImages, ridePoolImage(), 1);
}

// The last image is set as the view's ordinary picture before the frames start, so it is what
// remains once they have stopped.
void RQTripStatusView::startAnimationWithImages(
    const Images& images, std::shared_ptr<const platform::Image> lastImage, unsigned repeatCount)
{
    m_statusIndicatorView->setImage(std::move(lastImage));
    m_statusIndicatorView->setAnimationImages(images);
    m_statusIndicatorView->setAnimationRepeatCount(repeatCount);
    m_statusIndicatorView->startAnimating();
}

// The frames are stopped and dropped first, so the cross-dissolve leads to the plain icon with no
// animation running over it.
void RQTripStatusView::stopAnimation()
{
    m_statusIndicatorView->stopAnimating();
    m_statusIndicatorView->setAnimationImages({});
    platform::AnimationOptions dissolve;
    dissolve.transition = platform::ViewTransition::CrossDissolve;
    platform::Animation::transition(
        *m_statusIndicatorView, kDissolveDuration, dissolve, [this] { m_statusIndicatorView->setImage(ridePoolImage()); });
}

// Puts a new line on the label with an animation and calls completion when that has ended. If the
// label already shows an equal text, it returns without calling completion, so a caller that must
// go on in that case has to compare first, as handleMatchedState does.
void RQTripStatusView::setStatusLabelText(std::optional<platform::AttributedString> text, std::function<void()> completion)
{
    if (m_statusLabel->attributedText() == text)
        return;
    // Read before the new text is set, since afterwards the old line is gone.
    const bool hadText = m_statusLabel->attributedText() && !m_statusLabel->attributedText()->empty();
    auto labelLayer = m_statusLabel->layer();
    platform::Transaction::begin();
    // The completion block has to be set before the animations are added, because a transaction
    // reports only on those added after it.
    platform::Transaction::setCompletionBlock(std::move(completion));
    const auto duration = platform::Transaction::animationDuration();
    // Over a line the new one comes down from the top; over nothing it fades in.
    auto fade = platform::BasicAnimation::create("opacity", 0.0, 1.0);
    fade->setDuration(duration);
    labelLayer->addAnimation(fade, "statusFade");
    if (hadText) {
        // A label 16 high starts 16 points above its place and slides to 0. Only the layer's
        // transform is animated; the frame set by layoutSubviews stays the same.
        auto push = platform::BasicAnimation::create("transform.translation.y", -m_statusLabel->bounds().size.height, 0.0);
        push->setDuration(duration);
        labelLayer->addAnimation(push, "statusPush");
    }
    platform::Transaction::commit();
    m_statusLabel->setAttributedText(std::move(text));
}

// Works from both edges inwards: the indicator from the left, the box and the discount from the
// right, and the status line last, because its width is the gap between the indicator and the box.
void RQTripStatusView::layoutSubviews()
{
    platform::View::layoutSubviews();
    const auto size = bounds().size;
    m_backgroundLayer->setFrame(bounds());
    m_backgroundLayer->layoutSublayers();
    const double middle = size.height / 2;
    // Centres a view vertically on a whole point: with the middle at 30 and a height of 25, 17.5
    // becomes 18. The x is taken as it comes.
    const auto place = [middle](platform::View& view, double x, platform::Size viewSize) {
        view.setFrame({ x, std::round(middle - viewSize.height / 2), viewSize.width, viewSize.height });
    };

    const auto indicator = fitted(*m_statusIndicatorView);
    place(*m_statusIndicatorView, kLeftPadding, indicator);

    // The header box: 10 points larger than its label, centred 81 points in from the right edge.
    const auto header = fitted(*m_discountHeaderLabel);
    const platform::Size box { header.width + 10, header.height + 10 };
    // In a strip 320 wide with a header label 40 wide, the box is 50 wide and spans 214 to 264,
    // its centre at 239. The label's own frame is relative to the box, hence the 5, 5 origin.
    place(*m_discountHeaderContainer, size.width - kHeaderCentreFromTrailing - box.width / 2, box);
    m_discountHeaderLabel->setFrame({ 5, 5, header.width, header.height });

    // The percent sign ends 18 points in from the right edge, the number right before it, both
    // on one top line; the number keeps clear of the box.
    const auto percent = fitted(*m_discountPercentageLabel);
    const auto number = fitted(*m_discountLabel);
    // With that box the number may not start before 269. A percent sign 10 wide and a number 20
    // wide give 320 - 18 - 10 - 20 = 272, which stands. A number 30 wide would give 262, so 269
    // wins and the sign moves right with it, ending at 309 instead of 302.
    const double numberX = std::max(m_discountHeaderContainer->frame().maxX() + kContainerPadding,
        size.width - kPercentFromTrailing - percent.width - number.width);
    place(*m_discountLabel, numberX, number);
    m_discountPercentageLabel->setFrame({ m_discountLabel->frame().maxX(), m_discountLabel->frame().origin.y, percent.width, percent.height });

    const double lineX = m_statusIndicatorView->frame().maxX() + kStandardSpacing;
    // An indicator 40 wide ends at 50, so the line starts at 58 and, with the box at 214, gets 214
    // - 5 - 58 = 151. In a strip too narrow for both the width stops at 0 rather than going
    // negative.
    const double lineWidth = std::max(0.0, m_discountHeaderContainer->frame().origin.x - kContainerPadding - lineX);
    place(*m_statusLabel, lineX, { lineWidth, m_statusLabel->font().lineHeight() });
}

// Only the height is fixed; the width is left to whoever places the strip.
platform::Size RQTripStatusView::intrinsicContentSize() const
{
    return { platform::kNoIntrinsicMetric, kHeight };
}

} // namespace rider
