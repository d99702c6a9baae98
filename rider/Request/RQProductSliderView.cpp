/*
 * Turns the thumb's continuous value into a group index and reports it to its targets. Drags,
 * taps, setSelectedIndex and the fare cards' pans all end in sliderValueChanged, which either
 * sends value-changed for a move within the group or records the new index in m_lastSelectedIndex
 * and raises m_shouldNotifyValueChange. A release or a tap first snaps the thumb through
 * setSliderToValue, then calls notifyForSelectionChanged, which sends the settled event if the
 * flag is up and lowers it. A new group list rebuilds the ticks and names, and the layout places
 * them along the track.
 */
#include "rider/Request/RQProductSliderView.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "rider/Request/RQVehicleViewGroup.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/ViewAdditions.h"

#include <algorithm>
#include <cmath>

namespace rider {

namespace {

constexpr double kProductSliderInset = 30;
constexpr double kProductSliderTouchGrowth = 20;
constexpr double kProductSliderTrackInset = 13;
constexpr double kProductSliderLabelGap = 5;
constexpr double kProductSliderLabelFontSize = 11;
// The names settle a little before the thumb ends its slide.
constexpr double kProductSliderLabelDelayShare = 0.8;
constexpr double kProductSliderTapOffset = 60;

// Leaves a single one-point column to stretch: a picture 40 points wide keeps 17 on one side and
// 22 on the other. The max stops the second cap from going negative when the picture is narrower
// than 18. A missing picture stays null, so callers pass the result of a lookup straight in.
std::shared_ptr<platform::Image> productSliderStretchable(const std::shared_ptr<platform::Image>& image)
{
    if (!image)
        return nullptr;
    return image->resizableImage({ 0, 17, 0, std::max(0.0, image->size().width - 18) });
}

// Animation times are worked out as fractions of a second; a negative one becomes zero before the
// cast.
platform::Duration productSliderSeconds(double seconds)
{
    return std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
}

} // namespace

std::shared_ptr<RQProductSliderView> RQProductSliderView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQProductSliderView>(frame);
    view->build();
    return view;
}

RQProductSliderView::RQProductSliderView(const platform::Rect& frame)
    : Control(frame)
{
}

RQProductSliderView::~RQProductSliderView() = default;

void RQProductSliderView::build()
{
    m_backgroundLayer = platform::Layer::create();
    if (auto pattern = platform::Image::named("vehicle_picker_background_pattern"))
        m_backgroundLayer->setBackgroundColor(platform::Color::patternImage(pattern));
    else
        m_backgroundLayer->setBackgroundColor(platform::Color::white());
    auto gradient = platform::GradientLayer::create();
    gradient->setOpacity(0.5);
    gradient->setColors({ platform::Color::white(), RQColor::tavoGrey80() });
    gradient->setStartPoint({ 0.5, 0 });
    gradient->setEndPoint({ 0.5, 1 });
    m_backgroundGradientLayer = gradient;
    m_backgroundLayer->addSublayer(m_backgroundGradientLayer);
    // Index 0 keeps the background behind the layers of the track, ticks, names and slider, which
    // are added later.
    layer()->insertSublayer(m_backgroundLayer, 0);

    const auto track = productSliderStretchable(platform::Image::named("vehicle_picker_slider_background"));
    m_sliderTrackImageView = platform::ImageView::create(track);
    m_sliderTrackImageView->setUserInteractionEnabled(false);
    addSubview(m_sliderTrackImageView);
    // The well: the same picture drawn once more over the track.
    std::shared_ptr<platform::Image> well;
    if (auto picture = platform::Image::named("vehicle_picker_slider_background")) {
        well = productSliderStretchable(platform::Image::draw(picture->size(), platform::Screen::main().scale(),
            [&](platform::Context& context) { context.drawImage(*picture, { { 0, 0 }, picture->size() }); }));
    }
    m_sliderWellView = platform::ImageView::create(well);
    m_sliderWellView->setUserInteractionEnabled(false);
    m_sliderTrackImageView->addSubview(m_sliderWellView);

    m_slider = platform::Slider::create();
    m_slider->setMinimumValue(0);
    m_slider->addTarget(this, &RQProductSliderView::sliderValueChanged, platform::ControlEvent::ValueChanged);
    m_slider->addTarget(this, &RQProductSliderView::slidingEnded,
        platform::ControlEvent::TouchUpInside | platform::ControlEvent::TouchUpOutside);
    m_slider->setThumbImage(platform::Image::named("vehicle_picker_slider_white_schema_up"), platform::ControlState::Normal);
    m_slider->setThumbImage(platform::Image::named("vehicle_picker_slider_down"), platform::ControlState::Highlighted);
    // The slider gets a picture with nothing drawn in it for both halves of its own track, because
    // m_sliderTrackImageView below it draws the visible one.
    const auto empty = platform::Image::draw({ 1, 1 }, 1, [](platform::Context&) { });
    m_slider->setMinimumTrackImage(empty);
    m_slider->setMaximumTrackImage(empty);
    // The names must lift and the fare cards must follow during a drag, so value changes are
    // wanted throughout it and not just at the release.
    m_slider->setContinuous(true);
    m_slider->setUserInteractionEnabled(true);
    m_slider->setValue(0);
    m_slider->setAccessibilityIdentifier("product slider");
    // Agrees with the value 0 set above. sliderValueChanged compares against this index, so a
    // mismatch would make the first small move look like a change of group.
    m_lastSelectedIndex = 0;

    m_tapGestureRecognizer = platform::TapGestureRecognizer::create();
    m_tapGestureRecognizer->addTarget(this, &RQProductSliderView::userDidTapSlider);
    // A weak reference to this view exists only once a shared_ptr owns it, which is why create
    // calls build after make_shared and the constructor does not.
    m_tapGestureRecognizer->setDelegate(weakAs<RQProductSliderView>());
    m_slider->addGestureRecognizer(m_tapGestureRecognizer);
    addSubview(m_slider);
    // Stays hidden until a list with at least one group arrives.
    setHidden(true);
}

platform::Size RQProductSliderView::sizeThatFits(platform::Size size) const
{
    return { size.width, kHeight };
}

// The visible track's band, from which the slider's and the track picture's frames are derived. At
// 320 by 80 points it is x 30, y 40 + 5 - 8 = 37, width 260, height 16.
platform::Rect RQProductSliderView::trackRect() const
{
    const auto b = bounds();
    return { kProductSliderInset, b.height() / 2 + 5 - 8, b.width() - 2 * kProductSliderInset, kTickSide };
}

void RQProductSliderView::setOrderedVehicleViewGroups(const Groups& groups)
{
    if (groups == m_vehicleViewGroups)
        return;
    m_vehicleViewGroups = groups;
    updateViewsForSliderOptionsChanged();
}

// An empty list only hides the control: the old ticks, names and slider range stay until the next
// list with groups replaces them. Otherwise both vectors are filled in step, so index i means the
// same group in m_tickMarks, m_labels and m_vehicleViewGroups.
void RQProductSliderView::updateViewsForSliderOptionsChanged()
{
    const std::size_t n = m_vehicleViewGroups.size();
    if (n == 0) {
        setHidden(true);
        return;
    }
    setHidden(false);
    // The values 0 to n - 1 stand for the groups, so four groups give a maximum of 3. One group
    // would give an empty range; a maximum of 2 lets the thumb rest at 1, the middle.
    m_slider->setMaximumValue(n == 1 ? 2 : static_cast<double>(n - 1));
    if (n == 1)
        m_slider->setValue(1);

    for (const auto& tick : m_tickMarks)
        tick->removeFromSuperview();
    for (const auto& label : m_labels)
        label->removeFromSuperview();
    m_tickMarks.clear();
    m_labels.clear();
    const auto point = platform::Image::named("vehicle_picker_slider_point");
    for (const auto& group : m_vehicleViewGroups) {
        auto tick = platform::ImageView::create(point);
        tick->setUserInteractionEnabled(false);
        // Ticks go below the slider so that the thumb passes over them.
        insertSubviewBelow(tick, *m_slider);
        m_tickMarks.push_back(tick);
        auto label = platform::Label::create();
        label->setText(group->name().value_or(""));
        label->setFont(RQFont::narrowNewsWithFontSize(kProductSliderLabelFontSize));
        label->setTextColor(platform::Color::black());
        label->setTextAlignment(platform::TextAlignment::Center);
        // The names overlap the slider's enlarged touch area, so they must let touches through to
        // it.
        label->setUserInteractionEnabled(false);
        addSubview(label);
        m_labels.push_back(label);
    }
    // The new ticks and names have no useful frames until layoutLabelsAndTickmarks has run.
    setNeedsLayout();
}

void RQProductSliderView::layoutSubviews()
{
    Control::layoutSubviews();
    const auto b = bounds();
    m_backgroundLayer->setFrame(b);
    m_backgroundGradientLayer->setFrame({ 0, 0, b.width(), b.height() });
    const auto track = trackRect();
    // The slider is 20 points taller than the track on both sides, which widens the touch area:
    // for a track at y 37 and 16 high it spans y 17 to 73.
    m_slider->setFrame({ track.x(), track.y() - kProductSliderTouchGrowth, track.width(), track.height() + 2 * kProductSliderTouchGrowth });
    m_sliderTrackImageView->setFrame({ track.x() + kProductSliderTrackInset, track.y(),
        std::max(0.0, track.width() - 2 * kProductSliderTrackInset), track.height() });
    // The well is a child of the track picture, so it takes that view's bounds, not its frame.
    m_sliderWellView->setFrame(m_sliderTrackImageView->bounds());
    layoutLabelsAndTickmarks();
}

void RQProductSliderView::layoutLabelsAndTickmarks()
{
    const std::size_t n = m_tickMarks.size();
    if (n == 0)
        return;
    // Ticks spread over the track picture less one tick's width, so the last one ends at its right
    // edge. With a picture 234 wide and three groups the offsets are 0, 109 and 218.
    const auto track = m_sliderTrackImageView->frame();
    const std::size_t current = internalSelectedIndex();
    for (std::size_t i = 0; i < n; ++i) {
        // One group has no spacing: its tick and name stand in the middle, under the thumb.
        const double x = n == 1 ? (track.width() - kTickSide) / 2
                                : static_cast<double>(i) * (track.width() - kTickSide) / static_cast<double>(n - 1);
        auto& tick = *m_tickMarks[i];
        tick.setFrame({ track.x() + x, track.y(), kTickSide, kTickSide });
        // The ends of the track draw their own stops.
        tick.setHidden(i == 0 || i + 1 == n);
        auto& label = *m_labels[i];
        const auto size = label.sizeThatFits({ 1000, 1000 });
        double bottom = track.y() - kProductSliderLabelGap;
        // The current name rises by kLabelLift: with the track at y 37 its bottom is at 19, the
        // others' at 32. The test for one group is needed because internalSelectedIndex then gives
        // 1, which matches no label.
        if (i == current || n == 1)
            bottom -= kLabelLift;
        label.setFrame({ track.x() + x + kTickSide / 2 - size.width / 2, bottom - size.height, size.width, size.height });
        alignFrame(label);
    }
}

// Values from 1.5 up to just below 2.5 give 2, and the max keeps a negative value from being cast
// to an unsigned type. Without groups this still returns the rounded value, so callers must check
// it against their list.
std::size_t RQProductSliderView::selectedIndex() const
{
    if (m_vehicleViewGroups.size() == 1)
        return 0;
    return static_cast<std::size_t>(std::max(0.0, m_slider->value() + 0.5));
}

// Differs from selectedIndex for one group, where it returns 2 / 2 = 1, the thumb's resting value.
// That result is a slider position and must not be used to index m_vehicleViewGroups.
std::size_t RQProductSliderView::internalSelectedIndex() const
{
    if (m_vehicleViewGroups.size() == 1)
        return static_cast<std::size_t>(m_slider->maximumValue() / 2);
    return static_cast<std::size_t>(std::max(0.0, m_slider->value() + 0.5));
}

std::optional<std::string> RQProductSliderView::selectedVehicleViewGroupID() const
{
    if (m_vehicleViewGroups.empty())
        return std::nullopt;
    if (m_vehicleViewGroups.size() == 1)
        return m_vehicleViewGroups.front()->identifier();
    // The bound keeps the lookup inside the list even if the rounded value lies past its end.
    const auto index = std::min(internalSelectedIndex(), m_vehicleViewGroups.size() - 1);
    return m_vehicleViewGroups[index]->identifier();
}

// Sends no settled event of its own. If the index changes, the flag raised on the way stays up
// until the next release or tap sends the event.
void RQProductSliderView::setSelectedIndex(std::size_t index, bool animated)
{
    setSliderToValue(static_cast<double>(index), animated);
}

// A step that crosses into another group sends no value-changed; it records the index and starts
// lifting the new name instead. The steps after it, within that group, send value-changed again.
void RQProductSliderView::sliderValueChanged(platform::Control&)
{
    auto protector = shared_from_this(); // A target may let the slider go.
    const std::size_t index = selectedIndex();
    if (m_lastSelectedIndex == index) {
        sendActionsForControlEvents(platform::ControlEvent::ValueChanged);
        return;
    }
    const double n = static_cast<double>(std::max<std::size_t>(1, m_vehicleViewGroups.size()));
    // The delay grows with the thumb's distance from the group's own value. At 1.5 with four
    // groups the index is 2, so 0.5 / 4 * 0.5 gives 0.0625 seconds, and the names start after 0.8
    // of that, 0.05 seconds.
    const double slide = std::abs(static_cast<double>(index) - m_slider->value()) / n * 0.5;
    m_lastSelectedIndex = index;
    m_shouldNotifyValueChange = true;
    platform::AnimationOptions options;
    options.allowUserInteraction = true;
    platform::Animation::animate(defaultAnimationSpeed(), productSliderSeconds(kProductSliderLabelDelayShare * slide), options,
        [this] { layoutLabelsAndTickmarks(); });
}

// Snapping may send value-changed to a target that drops the last reference, and
// notifyForSelectionChanged still reads members afterwards; the protector covers both calls.
void RQProductSliderView::slidingEnded(platform::Control&)
{
    auto protector = shared_from_this();
    setSliderToValue(m_slider->value(), true);
    notifyForSelectionChanged();
}

void RQProductSliderView::userDidTapSlider(platform::GestureRecognizer& recognizer)
{
    if (recognizer.state() != platform::GestureRecognizerState::Recognized || m_vehicleViewGroups.empty())
        return;
    auto protector = shared_from_this();
    const double x = recognizer.locationInView(m_slider.get()).x - kProductSliderTapOffset;
    const double width = m_slider->bounds().width();
    // With a slider 300 wide and four groups, a tap at x 210 gives (210 - 60) / 300 * 4 = 2, the
    // third group. A slider without width yields 0 instead of a division by zero.
    const double value = width > 0 ? x / width * static_cast<double>(m_vehicleViewGroups.size()) : 0;
    setSliderToValue(value, true);
    notifyForSelectionChanged();
}

// Both the thumb's rectangle and the touch are in the slider's coordinates, as the comparison
// needs. Other recognizers are let through unchanged.
bool RQProductSliderView::gestureRecognizerShouldBegin(platform::GestureRecognizer& recognizer)
{
    if (&recognizer != m_tapGestureRecognizer.get())
        return true;
    const auto bounds = m_slider->bounds();
    const auto thumb = m_slider->thumbRectForBounds(bounds, m_slider->trackRectForBounds(bounds), m_slider->value());
    return !thumb.contains(recognizer.locationInView(m_slider.get()));
}

// Moves the thumb to the nearest whole value. With one group the requested value is replaced by
// the middle, so the thumb can't leave it.
void RQProductSliderView::setSliderToValue(double value, bool animated)
{
    if (m_vehicleViewGroups.size() == 1)
        value = static_cast<double>(internalSelectedIndex());
    const double n = static_cast<double>(std::max<std::size_t>(1, m_vehicleViewGroups.size()));
    // The time is measured from the last recorded index to the unrounded value. Going from 0 to
    // 2.6 among four groups takes 2.6 / 4 * 0.5 = 0.325 seconds and ends at trunc(3.1) = 3.
    const double duration = std::abs(static_cast<double>(m_lastSelectedIndex) - value) / n * 0.5;
    const double rounded = std::trunc(value + 0.5);
    auto move = [this, rounded] {
        m_slider->setValue(rounded);
        m_slider->layoutIfNeeded();
    };
    if (animated) {
        platform::AnimationOptions options;
        options.allowUserInteraction = true;
        platform::Animation::animate(productSliderSeconds(duration), platform::Duration::zero(), options, move);
    } else {
        move();
    }
    // Has to follow the move, because sliderValueChanged reads the index back from the slider.
    sliderValueChanged(*m_slider);
}

void RQProductSliderView::notifyForSelectionChanged()
{
    if (!m_shouldNotifyValueChange)
        return;
    // Lowered before sending, so that a target which moves the slider to yet another group can
    // raise it again without losing that change.
    m_shouldNotifyValueChange = false;
    sendActionsForControlEvents(kSelectionSettledEvent);
}

void RQProductSliderView::lockPanAttachmentDidHorizontalPan(platform::PanGestureRecognizer& pan, platform::Point d, float)
{
    const std::size_t n = m_vehicleViewGroups.size();
    auto view = pan.view();
    // One group has no next card to drag to, and no spacing to divide by.
    if (n <= 1 || !view || view->bounds().width() <= 0)
        return;
    // For two or more groups the maximum is n - 1, so the step comes to -d.x / card width.
    // Dragging a card 300 wide by 30 points to the left adds 0.1. The fractions add up in the
    // slider's value, which is not rounded here.
    const double step = m_slider->maximumValue() * (-d.x / (view->bounds().width() * static_cast<double>(n - 1)));
    m_slider->setValue(m_slider->value() + step);
    // Sends the new value down the same path as a thumb drag, so the names and value-changed
    // targets keep up with the cards.
    sliderValueChanged(*m_slider);
}

} // namespace rider
