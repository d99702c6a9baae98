/*
 * Lays out a horizontal picker and keeps its parts in step: the group, the tap area and the label
 * at one index belong to the same stop. A drag, a tap and a nearby-vehicle notification each work
 * out a stop index and hand it to vehicleSelected, which restyles the labels, records the index
 * and the group identifier, and tells the delegate when the index differs from the recorded one.
 * The knob's x position decides which stop is nearest, so a move of the knob has to be written
 * before sliderIndexAndOffset is asked. Instances come from create, because build needs a shared
 * pointer to the strip.
 */
#include "rider/Request/RQVehicleSelectionSliderView.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQNearbyVehicleViews.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Request/RQVehicleSelectionSliderLabelView.h"
#include "rider/Request/RQVehicleViewGroup.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/ViewAdditions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rider {

namespace {

// Half the knob's side, used to turn its left edge into its centre and back. The vertical values
// below meet on one line: 24 + 24 for the knob and 40 + 16 / 2 for the track both give 48, which
// is kStopY, so moving one of them means moving the others.
constexpr double kKnobHalf = 24;
constexpr double kKnobY = 24;
constexpr double kTrackY = 40;
constexpr double kTrackHeight = 16;
// How far the bar reaches past the first stop on the left and past the last stop on the right.
constexpr double kTrackOverhang = 9;
constexpr double kPointSide = 16;
constexpr double kLabelFontSize = 11;
// How far the knob's centre may be dragged beyond the first and the last stop.
constexpr double kDragOverhang = 10;
// The distance from a stop at which its label is fully down.
constexpr double kLabelRiseDistance = 35;

// The number in a stop's accessibility identifier: its identifier's leading integer; a stop
// named by a text group id ("lux") takes its head product's id instead, so that no two stops
// share the identifier 0.
long long stopNumber(const RQVehicleViewGroup& group)
{
    for (const auto& text : { group.identifier(),
             group.vehicleViews().empty() ? std::string() : RQVehicleViewGroup::identifierText(group.vehicleViews().front()->identifier()) }) {
        // std::stoll throws both when the text does not start with a number and when the number
        // does not fit a long long. Either way the loop goes on to the next candidate, and 0 is
        // left for a group where both fail.
        try {
            return std::stoll(text);
        } catch (...) {
        }
    }
    return 0;
}

// Adds the surge state to the spoken text, as the icon alone says nothing to a screen reader. It
// looks at the group only, so surge is still spoken while m_hideSurgeIcons hides the icons.
std::string spokenGroupLabel(const RQVehicleViewGroup& group)
{
    if (!group.isSurging())
        return group.voiceOverDescription();
    return group.voiceOverDescription() + ", " + RQSharedLocalizationRider()->localizationForStringKey("surge_pricing");
}

} // namespace

// Construction takes two steps because build calls shared_from_this and weak_from_this, which work
// only once make_shared has handed the object to a shared pointer. Calling build from the
// constructor would throw.
std::shared_ptr<RQVehicleSelectionSliderView> RQVehicleSelectionSliderView::create(
    const platform::Rect& frame, Groups groups, bool useDarkBackground)
{
    auto strip = std::make_shared<RQVehicleSelectionSliderView>(Passkey {}, frame, std::move(groups), useDarkBackground);
    strip->build(useDarkBackground);
    return strip;
}

RQVehicleSelectionSliderView::RQVehicleSelectionSliderView(Passkey, const platform::Rect& frame, Groups groups, bool)
    : View(frame)
    , m_vehicleViewGroups(std::move(groups))
{
}

RQVehicleSelectionSliderView::~RQVehicleSelectionSliderView()
{
    // The knob is handed out by vehicleSelectionSliderButton(), so another holder can keep it
    // longer than the strip; it is detached here so that it has no delegate left to call. The
    // pointer is null if build never ran.
    if (m_vehicleSelectionSliderButton)
        m_vehicleSelectionSliderButton->setDelegate({});
}

// Fewer stops get a wider margin so that they do not sit at the far ends of the strip. A single
// stop, or none, takes the middle.
double RQVehicleSelectionSliderView::leftSliderPaddingForCount(std::size_t count, double width)
{
    if (count <= 1)
        return width / 2;
    if (count == 2)
        return 78;
    if (count <= 4)
        return 42;
    return 30;
}

double RQVehicleSelectionSliderView::spaceBetweenSlidersForCount(std::size_t count, double width)
{
    if (count <= 1)
        return width / 2;
    // The stops share what the two margins leave. On a strip 375 wide, four stops give (375 - 2 *
    // 42) / 3 = 97 and two stops give 375 - 2 * 78 = 219. A count of 0 or 1 has returned above, so
    // the divisor is at least 1.
    return (width - 2 * leftSliderPaddingForCount(count, width)) / static_cast<double>(count - 1);
}

// Creates the parts once, from back to front: background, tap areas, track, knob, labels. The
// metrics come first because every later frame is derived from them, and the groups are applied
// last because that step writes into the finished labels and tap areas.
void RQVehicleSelectionSliderView::build(bool dark)
{
    setUserInteractionEnabled(true);
    const auto b = bounds();
    const double w = b.size.width;

    m_backgroundLayer = platform::Layer::create();
    m_backgroundLayer->setFrame(b);
    if (auto pattern = platform::Image::named("vehicle_picker_background_pattern"))
        m_backgroundLayer->setBackgroundColor(platform::Color::patternImage(pattern));
    else
        m_backgroundLayer->setBackgroundColor(platform::Color::white(1));
    auto gradient = platform::GradientLayer::create();
    gradient->setFrame({ 0, 0, b.size.width, b.size.height });
    gradient->setOpacity(0.5);
    gradient->setColors({ platform::Color::white(1), RQColor::tavoGrey80() });
    gradient->setStartPoint({ 0.5, 0 });
    gradient->setEndPoint({ 0.5, 1 });
    m_backgroundLayer->addSublayer(gradient);
    // Index 0 puts the background beneath the layers of the subviews added below.
    layer()->insertSublayer(m_backgroundLayer, 0);

    const std::size_t n = m_vehicleViewGroups.size();
    m_leftSliderPadding = leftSliderPaddingForCount(n, w);
    m_spaceBetweenSliders = spaceBetweenSlidersForCount(n, w);
    const double padding = m_leftSliderPadding;
    const double space = m_spaceBetweenSliders;

    m_sliderContainer = platform::View::create(b);
    addSubview(m_sliderContainer);

    // The track: a stretchable bar with a point under every inner stop, drawn once.
    const platform::Size trackSize { std::max(0.0, w - 2 * padding + 2 * kTrackOverhang), kTrackHeight };
    auto bar = platform::Image::named(dark ? "vehicle_picker_slider_background_dark" : "vehicle_picker_slider_background");
    auto point = platform::Image::named(dark ? "vehicle_picker_slider_point_dark" : "vehicle_picker_slider_point");
    auto track = platform::Image::draw(trackSize, platform::Screen::main().scale(), [&](platform::Context& context) {
        // The caps of 17 on the left and width - 18 on the right leave a column one point wide
        // between them, so only that column stretches and the rounded ends keep their shape.
        if (bar)
            context.drawImage(*bar->resizableImage({ 0, 17, 0, bar->size().width - 18 }), { 0, 0, trackSize.width, trackSize.height });
        // The first and the last stop get no point, so one or two stops draw none. Writing the
        // test as i + 1 < n avoids n - 1, which would wrap around for an empty list.
        for (std::size_t i = 1; point && i + 1 < n; ++i) {
            const double x = padding + static_cast<double>(i) * space;
            // Image coordinates start kTrackOverhang left of the first stop, so stop i lies at i *
            // space + 9. A point 16 wide therefore starts at i * space + 1, which puts its centre
            // on the stop.
            context.drawImage(*point, { x - padding + 1, 0, kPointSide, kPointSide });
        }
    });

    for (std::size_t i = 0; i < n; ++i) {
        const double x = padding + static_cast<double>(i) * space;
        // A square as wide as the stop distance, centred on the stop: neighbouring areas meet edge
        // to edge, so a tap between two stops goes to the nearer one.
        auto tapArea = platform::View::create({ x - space / 2, kStopY - space / 2, space, space });
        tapArea->setBackgroundColor(platform::Color::clear());
        tapArea->setTag(static_cast<int>(i));
        tapArea->setIsAccessibilityElement(true);
        auto tap = platform::TapGestureRecognizer::create();
        // The handler keeps the index and not the group, because updateWithVehicleViewGroups can
        // replace the groups while the stops stay where they are.
        tap->addTarget(this, [i](RQVehicleSelectionSliderView& self, platform::GestureRecognizer& g) {
            if (g.state() == platform::GestureRecognizerState::Recognized)
                self.tapAction(i);
        });
        tapArea->addGestureRecognizer(tap);
        m_sliderContainer->addSubview(tapArea);
        m_nodeTapViews.push_back(tapArea);
    }

    m_trackView = platform::ImageView::create(track);
    m_trackView->setFrame({ padding - kTrackOverhang, kTrackY, trackSize.width, trackSize.height });
    // The track lies above the tap areas, so it must let touches through to them.
    m_trackView->setUserInteractionEnabled(false);
    m_sliderContainer->addSubview(m_trackView);

    // The knob starts centred on the first stop, which agrees with the initial
    // m_currentVehicleIndex of 0.
    m_vehicleSelectionSliderButton = RQVehicleSelectionSliderButton::create(
        { padding - kKnobHalf, kKnobY, 2 * kKnobHalf, 2 * kKnobHalf }, RQVehicleSelectionSliderButton::kSchemaSlider);
    m_vehicleSelectionSliderButton->setDelegate(std::static_pointer_cast<RQVehicleSelectionSliderView>(shared_from_this()));
    m_vehicleSelectionSliderButton->setAccessibilityIdentifier("vehicle slider knob");
    m_sliderContainer->addSubview(m_vehicleSelectionSliderButton);

    for (std::size_t i = 0; i < n; ++i) {
        auto label = RQVehicleSelectionSliderLabelView::create(
            { padding - space / 2 + static_cast<double>(i) * space, kLabelY, space, kLabelHeight }, kLabelFontSize);
        // vehicleSelected reads the tag back as the index of the label's group.
        label->setTag(static_cast<int>(i));
        alignFrame(*label);
        m_sliderContainer->addSubview(label);
        m_vehicleLabelArray.push_back(label);
    }

    // updateWithVehicleViewGroups ignores a list of another length, so the member is refilled with
    // the same number of null entries before the real groups are applied through the common path.
    auto groups = m_vehicleViewGroups;
    m_vehicleViewGroups.clear();
    m_vehicleViewGroups.resize(groups.size());
    updateWithVehicleViewGroups(groups);
    // The notification centre keeps this closure; a weak pointer in it lets the strip be destroyed
    // while the observer is still registered.
    m_nearbyVehiclesObserver = platform::NotificationCenter::defaultCenter().addObserver(
        kNearbyVehicleViewNotification, nullptr,
        [weak = weak_from_this()](const platform::Notification&) {
            if (auto self = std::static_pointer_cast<RQVehicleSelectionSliderView>(weak.lock()))
                self->nearbyVehiclesPropertiesChanged();
        });
    // Applies stop 0, where the knob stands, and thereby records the first group identifier. The
    // index does not change, so this is not reported as a change of stop. With no groups nothing
    // is recorded.
    nearbyVehiclesPropertiesChanged();
    setVehicleSliderIcon();
}

bool RQVehicleSelectionSliderView::isBackgroundLayerHidden() const
{
    return m_backgroundLayer && m_backgroundLayer->isHidden();
}

void RQVehicleSelectionSliderView::setBackgroundLayerHidden(bool hidden)
{
    if (m_backgroundLayer)
        m_backgroundLayer->setHidden(hidden);
}

// Swaps the groups behind the existing stops without moving the knob or touching the recorded
// selection. If the new groups lack the selected identifier, lookups by it find nothing until
// vehicleSelected records another.
void RQVehicleSelectionSliderView::updateWithVehicleViewGroups(const Groups& groups)
{
    // The labels, the tap areas and the stop distance were made for the original count, so a list
    // of another length has no stops to go to.
    if (groups.size() != m_vehicleViewGroups.size())
        return;
    m_vehicleViewGroups = groups;
    // Fresh groups know no vehicles yet: they take the nearby vehicles of now, so that the stops
    // do not grey out until the next nearby-vehicle change.
    const auto ids = RQNearbyVehicleViews::sharedInstance()->nearbyVehicleViewIds();
    for (const auto& group : m_vehicleViewGroups) {
        if (group)
            group->updateNearbyVehicleViews(ids);
    }
    for (std::size_t i = 0; i < m_vehicleLabelArray.size() && i < groups.size(); ++i) {
        m_vehicleLabelArray[i]->setText(groups[i]->name().value_or(""));
        m_vehicleLabelArray[i]->setSurgeIconVisible(groups[i]->isSurging() && !m_hideSurgeIcons);
    }
    updateAccessibilityLabels();
}

// The common end of every selection path. It ignores an index out of range, restyles all labels,
// then records the stop, and tells the delegate and fetches a new icon only when the index has
// changed. Repeating the current stop therefore refreshes its looks without a report.
void RQVehicleSelectionSliderView::vehicleSelected(std::size_t index, double offset, bool locked, bool moveSlider, bool animated)
{
    if (m_vehicleViewGroups.empty() || index >= m_vehicleViewGroups.size())
        return;
    // The cap keeps the curve below within half a wave. Without it the label would climb again
    // past 35 points and be fully up once more at 70.
    const double d = std::min(kLabelRiseDistance, std::abs(offset));
    rider::animate(animated, defaultAnimationSpeed(), [&] {
        for (const auto& label : m_vehicleLabelArray) {
            const auto k = static_cast<std::size_t>(label->tag());
            const auto& group = m_vehicleViewGroups[k];
            label->setIsAvailable(isVehicleGroupAvailable(group->identifier()));
            label->setSurgeIconVisible(group->isSurging() && !m_hideSurgeIcons);
            double y = kLabelY;
            if (k == index && !m_disableSelectedVehicleView) {
                // A smooth rise from kLabelY to kRaisedLabelY as the knob comes near. At d = 0 the
                // sine is 1 and y is 18 - 8 = 10, the locked height; at 17.5 it is 0 and y is 14;
                // at 35 it is -1 and y is 18.
                y = locked ? kRaisedLabelY
                           : kLabelY - 4 * (1 + std::sin(d / kLabelRiseDistance * std::numbers::pi + std::numbers::pi / 2));
            }
            setY(*label, static_cast<float>(y));
            if ((m_hideDeselectedVehicleViewLabels && k != index) || (m_hideSelectedVehicleViewLabel && k == index))
                label->setHidden(true);
        }
        // Done inside the animation block so that the knob travels together with the labels.
        // During a drag the flag is false, since the knob has already been placed.
        if (moveSlider)
            setX(*m_vehicleSelectionSliderButton,
                static_cast<float>(static_cast<double>(index) * m_spaceBetweenSliders + m_leftSliderPadding - kKnobHalf));
    });
    bool changed = false;
    // Index and identifier are both stored before the delegate is called, so that it reads the new
    // stop from the strip and a nested call with the same index ends without a second report.
    if (index != m_currentVehicleIndex) {
        m_currentVehicleIndex = index;
        changed = true;
    }
    m_selectedVehicleGroupId = m_vehicleViewGroups[index]->identifier();
    // Runs even when the stop is unchanged, since availability may have changed with the nearby
    // vehicles.
    updateAccessibilityLabels();
    if (!changed)
        return;
    // The delegate may drop the last outside reference to the strip, and the icon is still set
    // after the call.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->vehicleSelectionSliderViewChanged(*this);
    setVehicleSliderIcon();
}

// Returns the first stop whose group has this identifier, so a duplicate further right is not
// found. Null entries are skipped.
std::optional<std::size_t> RQVehicleSelectionSliderView::indexOfGroupId(const std::optional<std::string>& groupId) const
{
    if (!groupId)
        return std::nullopt;
    for (std::size_t i = 0; i < m_vehicleViewGroups.size(); ++i) {
        if (m_vehicleViewGroups[i] && m_vehicleViewGroups[i]->identifier() == *groupId)
            return i;
    }
    return std::nullopt;
}

platform::Rect RQVehicleSelectionSliderView::vehicleLabelRectWithVehicleGroupId(const std::optional<std::string>& groupId) const
{
    const auto index = indexOfGroupId(groupId);
    if (!index || *index >= m_vehicleLabelArray.size())
        return {};
    const auto& label = m_vehicleLabelArray[*index];
    const auto frame = label->frame();
    // The label is wider than its text, so the text is measured and centred in the label's frame:
    // a text 41 wide in a label 97 wide starts 28 in from the label's left edge.
    const auto size = platform::TextLayout::measure(label->text(), label->font());
    return { frame.origin.x + (frame.size.width - size.width) / 2, frame.origin.y + (frame.size.height - size.height) / 2,
        size.width, size.height };
}

platform::Rect RQVehicleSelectionSliderView::vehicleTapAreaRectWithVehicleGroupId(const std::optional<std::string>& groupId) const
{
    const auto index = indexOfGroupId(groupId);
    if (!index || *index >= m_nodeTapViews.size())
        return {};
    // Tap areas are placed in the container, which layoutSubviews shifts vertically, so the frame
    // has to be converted.
    return m_sliderContainer->convertRect(m_nodeTapViews[*index]->frame(), this);
}

std::optional<platform::Font> RQVehicleSelectionSliderView::selectedVehicleViewLabelFont() const
{
    const auto index = indexOfGroupId(m_selectedVehicleGroupId);
    if (!index || *index >= m_vehicleLabelArray.size())
        return std::nullopt;
    return m_vehicleLabelArray[*index]->font();
}

std::optional<std::string> RQVehicleSelectionSliderView::selectedVehicleViewLabelText() const
{
    const auto index = indexOfGroupId(m_selectedVehicleGroupId);
    if (!index || *index >= m_vehicleLabelArray.size())
        return std::nullopt;
    return m_vehicleLabelArray[*index]->text();
}

void RQVehicleSelectionSliderView::setDisableSelectedVehicleView(bool disable)
{
    m_disableSelectedVehicleView = disable;
    m_vehicleSelectionSliderButton->setHidden(disable);
}

void RQVehicleSelectionSliderView::layoutSubviews()
{
    View::layoutSubviews();
    // The stops keep their place at the bottom of the strip whatever its height.
    const auto b = bounds();
    auto container = m_sliderContainer->frame();
    // The container keeps the size it had at creation and only its y changes: one 80 high in a
    // strip grown to 120 moves to y = 40. The horizontal metrics are not worked out again here, so
    // a new width leaves the stops where they were.
    m_sliderContainer->setFrame({ container.origin.x, b.size.height - container.size.height, container.size.width,
        container.size.height });
    m_backgroundLayer->setFrame(b);
    for (const auto& sublayer : m_backgroundLayer->sublayers())
        sublayer->setFrame({ 0, 0, b.size.width, b.size.height });
}

std::pair<std::size_t, double> RQVehicleSelectionSliderView::sliderIndexAndOffset() const
{
    // Guards the division by the stop distance and the size() - 1 below, which would wrap around
    // for an empty list.
    if (m_vehicleViewGroups.empty() || m_spaceBetweenSliders <= 0)
        return { 0, 0 };
    // The knob's centre measured in stop distances from the first stop. With a margin of 42 and a
    // distance of 97, a left edge at 130 means a centre at 154 and t of about 1.15.
    const double t = (x(*m_vehicleSelectionSliderButton) - m_leftSliderPadding + kKnobHalf) / m_spaceBetweenSliders;
    const double last = static_cast<double>(m_vehicleViewGroups.size() - 1);
    // Rounds to the nearest stop, a knob exactly halfway going to the right one. The clamp keeps a
    // knob beyond either end on the outermost stop.
    const double index = std::clamp(std::floor(t + 0.5), 0.0, last);
    // Positive when the knob is right of the stop. In the example above the result is stop 1 and
    // an offset of 15.
    return { static_cast<std::size_t>(index), (t - index) * m_spaceBetweenSliders };
}

void RQVehicleSelectionSliderView::vehicleSelectionSliderButtonPressAndHold(RQVehicleSelectionSliderButton&)
{
    if (auto delegate = m_delegate.lock())
        delegate->vehicleSelectionSliderViewPressAndHold(*this);
}

void RQVehicleSelectionSliderView::vehicleSelectionSliderButtonMovedToX(RQVehicleSelectionSliderButton&, double centreX)
{
    if (m_vehicleViewGroups.empty())
        return;
    // With four stops on a strip 375 wide the centre can go from 32 to 343, that is 10 points past
    // the stops at 42 and 333.
    const double lowest = m_leftSliderPadding - kDragOverhang;
    const double highest = m_leftSliderPadding
        + static_cast<double>(m_vehicleViewGroups.size() - 1) * m_spaceBetweenSliders + kDragOverhang;
    const double centre = std::clamp(centreX, lowest, highest);
    // Written first because sliderIndexAndOffset reads the position back from the knob.
    setX(*m_vehicleSelectionSliderButton, static_cast<float>(centre - kKnobHalf));
    const auto [index, offset] = sliderIndexAndOffset();
    vehicleSelected(index, offset, false, false, false);
}

void RQVehicleSelectionSliderView::vehicleSelectionSliderButtonMoveEnded(RQVehicleSelectionSliderButton&)
{
    const auto index = sliderIndexAndOffset().first;
    // If the last move already made this stop the current one, nothing is reported here and the
    // call just brings the label to its full height. The knob is left to the animation below.
    vehicleSelected(index, 0, true, false, true);
    rider::animate(true, defaultAnimationSpeed(), [&] {
        setX(*m_vehicleSelectionSliderButton,
            static_cast<float>(static_cast<double>(index) * m_spaceBetweenSliders + m_leftSliderPadding - kKnobHalf));
    });
}

void RQVehicleSelectionSliderView::tapAction(std::size_t index)
{
    // Tapping the current stop puts the knob back on it but sends no report.
    vehicleSelected(index, 0, true, true, true);
}

// Takes the stop from the knob's position rather than from the recorded index, so a notification
// in the middle of a drag keeps the partly raised label and does not move the knob. The groups are
// updated first because the availability checks that follow read from them.
void RQVehicleSelectionSliderView::nearbyVehiclesPropertiesChanged()
{
    const auto ids = RQNearbyVehicleViews::sharedInstance()->nearbyVehicleViewIds();
    for (const auto& group : m_vehicleViewGroups)
        group->updateNearbyVehicleViews(ids);
    const auto [index, offset] = sliderIndexAndOffset();
    vehicleSelected(index, offset, false, false, false);
    // vehicleSelected sets the icon only on a change of stop, but the current group's availability
    // may have changed too.
    setVehicleSliderIcon();
    updateAccessibilityLabels();
}

bool RQVehicleSelectionSliderView::isVehicleGroupAvailable(const std::optional<std::string>& groupId) const
{
    if (m_forceAllCarsAvailable)
        return true;
    const auto index = indexOfGroupId(groupId);
    // An identifier that belongs to no group counts as unavailable.
    return index && m_vehicleViewGroups[*index]->isAvailable();
}

void RQVehicleSelectionSliderView::setVehicleSliderIcon()
{
    const auto index = indexOfGroupId(m_selectedVehicleGroupId);
    if (!index)
        return;
    const auto group = m_vehicleViewGroups[*index];
    const bool available = isVehicleGroupAvailable(group->identifier());
    // The index at the time of the request, compared again when the picture arrives.
    const std::size_t noted = m_currentVehicleIndex;
    std::weak_ptr<RQVehicleSelectionSliderView> weak = std::static_pointer_cast<RQVehicleSelectionSliderView>(shared_from_this());
    // The first block shows the spinner and clears the icon, the second puts in the picture and
    // the third ends the spinner after an error. They hold the strip weakly so that a pending
    // request does not keep it alive. Availability is the value at the time of the request; a
    // later change comes through a new call.
    group->monoImageWithPreDownloadBlock(
        [weak, available] {
            if (auto self = weak.lock()) {
                self->m_vehicleSelectionSliderButton->setSpinnerVisible(true);
                self->m_vehicleSelectionSliderButton->setIcon(nullptr, available);
            }
        },
        [weak, noted, available](const std::shared_ptr<platform::Image>& image) {
            auto self = weak.lock();
            // A picture that arrives after the rider moved on is dropped.
            if (!self || self->m_currentVehicleIndex != noted)
                return;
            self->m_vehicleSelectionSliderButton->setSpinnerVisible(false);
            self->m_vehicleSelectionSliderButton->setIcon(image, available);
        },
        [weak](const platform::Error&) {
            if (auto self = weak.lock())
                self->m_vehicleSelectionSliderButton->setSpinnerVisible(false);
        });
}

void RQVehicleSelectionSliderView::updateAccessibilityLabels()
{
    for (std::size_t i = 0; i < m_nodeTapViews.size() && i < m_vehicleViewGroups.size(); ++i) {
        const auto& group = m_vehicleViewGroups[i];
        if (!group)
            continue;
        auto& element = *m_nodeTapViews[i];
        element.setAccessibilityLabel(spokenGroupLabel(*group));
        platform::AccessibilityTraits traits = platform::AccessibilityTrait::Button;
        if (m_selectedVehicleGroupId == group->identifier())
            traits |= platform::AccessibilityTrait::Selected;
        // Only what is spoken changes: tapAction does not check availability, so an unavailable
        // stop can still be chosen.
        if (!isVehicleGroupAvailable(group->identifier()))
            traits |= platform::AccessibilityTrait::NotEnabled;
        element.setAccessibilityTraits(traits);
        element.setAccessibilityIdentifier(
            "vehicle button for car type with id " + std::to_string(stopNumber(*group)));
    }
}

} // namespace rider
