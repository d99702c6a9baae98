/*
 * Shows pickup and destination rows over other content and rearranges them as the mode changes.
 * setMode drives everything: configureRows sets what the rows show and whether they can be tapped,
 * then the arrangement of the old mode is undone and that of the new one applied. The movement
 * methods change m_offsets and force a layout inside an animation, and layoutSubviews turns those
 * offsets into frames. In the locked modes the pickup row leaves the container and becomes a
 * direct subview of the overlay, and its superview is the record of that state. A new destination
 * runs the current mode again.
 */
#include "rider/Request/RQAddressOverlayView.h"

#include "rider/Request/RQAddressCell.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/ui/Button.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <optional>

namespace rider {

namespace {

constexpr double kContainerCornerRadius = 3;
// Used only for the height contentHeight reports; the rows themselves are laid out with
// RQAddressCell::kHeight.
constexpr double kOneRowHeight = 60;
constexpr double kTwoRowHeight = 110;

// Presentations of a row (see RQAddressCell::setMode).
constexpr int kSearchPresentation = 1;
constexpr int kAddressPresentation = 2;
// Chosen for the pickup row once there is a destination; without one it uses the plain address
// presentation.
constexpr int kAddressWithoutPickupAccessoryPresentation = 3;
constexpr int kPromptPresentation = 4;

// In these modes the pickup row sits outside the container, above the destination, and cannot be
// tapped.
bool isLockedMode(int mode) { return mode == RQAddressOverlayView::kModeDispatching || mode == RQAddressOverlayView::kModeWaitingForPickup; }
// In these modes the pickup row is hidden and the destination is alone in the container.
bool isOnTripMode(int mode) { return mode == RQAddressOverlayView::kModeOnTrip || mode == RQAddressOverlayView::kModeOnTripAsSplitParticipant; }

// One device pixel in points, for example 0.5 at a scale of 2.
double hairline() { return 1.0 / platform::Screen::main().scale(); }

} // namespace

std::shared_ptr<RQAddressOverlayView> RQAddressOverlayView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQAddressOverlayView>(Passkey {}, frame);
    // The cells and the container exist only after this call, so a view has to come from create().
    view->buildParts();
    return view;
}

RQAddressOverlayView::RQAddressOverlayView(Passkey, const platform::Rect& frame)
    : platform::View(frame)
{
}

RQAddressOverlayView::~RQAddressOverlayView() = default;

void RQAddressOverlayView::buildParts()
{
    setClipsToBounds(true);
    setBackgroundColor(platform::Color::clear());

    m_containerView = platform::View::create();
    m_containerView->setBackgroundColor(platform::Color::white());
    m_containerView->layer()->setCornerRadius(kContainerCornerRadius);
    // Cuts off the divider while the destination row is at offset 0, since the divider then lies
    // just above the container's top edge.
    m_containerView->setClipsToBounds(true);
    m_containerView->layer()->setBorderColor(RQColor::tavoGrey120());
    m_containerView->layer()->setBorderWidth(hairline());

    m_pickupAddressCell = RQAddressCell::create();
    m_pickupAddressCell->setType(0);
    m_pickupAddressCell->setAccessibilityIdentifier(kPickupAccessibilityIdentifier);
    m_pickupAddressCell->addTarget(this, &RQAddressOverlayView::pickupTapped, platform::ControlEvent::TouchUpInside);
    // The pickup row's accessory starts destination entry, so it shares the handler of the
    // destination row.
    m_pickupAddressCell->accessoryButton()->addTarget(this, &RQAddressOverlayView::dropoffTapped, platform::ControlEvent::TouchUpInside);
    m_pickupAddressCell->accessoryButton()->setAccessibilityIdentifier(kAddDestinationAccessibilityIdentifier);
    m_containerView->addSubview(m_pickupAddressCell);

    m_centerDivider = platform::View::create();
    m_centerDivider->setBackgroundColor(RQColor::tavoGrey80());
    m_centerDivider->setAlpha(0);
    // The order from back to front is destination, divider, pickup. The hidden destination row
    // relies on it.
    m_containerView->insertSubviewBelow(m_centerDivider, *m_pickupAddressCell);

    m_dropoffAddressCell = RQAddressCell::create();
    m_dropoffAddressCell->setType(1);
    m_dropoffAddressCell->setMode(kAddressWithoutPickupAccessoryPresentation);
    m_dropoffAddressCell->setAccessibilityIdentifier(kDropoffAccessibilityIdentifier);
    m_dropoffAddressCell->addTarget(this, &RQAddressOverlayView::dropoffTapped, platform::ControlEvent::TouchUpInside);
    m_dropoffAddressCell->accessoryButton()->addTarget(this, &RQAddressOverlayView::dropoffCleared, platform::ControlEvent::TouchUpInside);
    m_dropoffAddressCell->accessoryButton()->setAccessibilityIdentifier(kClearDestinationAccessibilityIdentifier);
    // Under the divider, so that the pickup row covers it while both sit at the top.
    m_containerView->insertSubviewBelow(m_dropoffAddressCell, *m_centerDivider);

    addSubview(m_containerView);

    // The stops pair with the colours by position: solid grey to the middle, then fading to clear
    // at the bottom. It goes in as the lowest sublayer and stays transparent until lockPickupRow
    // shows it.
    m_lockedGradientBackground = platform::GradientLayer::create();
    m_lockedGradientBackground->setLocations({ 0.5, 0.65, 0.8, 0.9, 1 });
    const auto grey = RQColor::tavoGrey40();
    m_lockedGradientBackground->setColors({ grey, grey.withAlpha(0.6), grey.withAlpha(0.3), grey.withAlpha(0.1), grey.withAlpha(0) });
    m_lockedGradientBackground->setOpacity(0);
    layer()->insertSublayer(m_lockedGradientBackground, 0);

    // Has to come last, as it configures the cells, the divider and the gradient made above.
    setMode(kModeLooking, false);
}

// MARK: - Modes

void RQAddressOverlayView::setMode(int mode, bool animated)
{
    // m_mode is replaced before anything moves because topMargin() reads it; the old value is kept
    // to decide what has to be undone.
    const int oldMode = m_mode;
    m_mode = mode;
    const bool destination = m_dropoffLocation != nullptr;

    configureRows(mode, animated);

    // Undoes the old arrangement first. This is skipped when the mode is unchanged, as when a new
    // destination applies it again.
    if (mode != oldMode) {
        if ((oldMode == kModeDispatching && mode == kModeWaitingForPickup)
            || (oldMode == kModeWaitingForPickup && mode == kModeDispatching)) {
            // Only the floating pickup row moves, by the new top margin.
            rider::animate(animated, defaultAnimationSpeed(), [this] {
                // Entering the waiting mode takes the margin to 0, so the pickup row goes to the
                // top edge and the container to one row height. Going back to dispatching adds
                // kContainerInset to both.
                m_offsets.pickupTop = topMargin();
                m_offsets.containerTop = RQAddressCell::kHeight + topMargin();
                relayout();
            });
        } else if (isOnTripMode(oldMode)) {
            setPickupRowHidden(false, animated);
        } else if (isLockedMode(oldMode)) {
            releasePickupRow(animated);
        }
    }

    // The optional mode shows the second row only when a destination exists; without one it falls
    // to the last branch, which tucks the row away. The tests therefore have to stay in this
    // order.
    if (mode == kModeConfirmingWithDestination || (mode == kModeConfirmingOptionalDestination && destination)) {
        m_pickupAddressCell->setHidden(false);
        moveDropoffRow(true, animated);
    } else if (isLockedMode(mode)) {
        lockPickupRow(animated);
    } else if (isOnTripMode(mode)) {
        setPickupRowHidden(true, animated);
    } else if (mode == kModeLooking || mode == kModeWaitingForPickupAsSplitParticipant || mode == kModeConfirmingOptionalDestination) {
        moveDropoffRow(false, animated);
    }
}

// Sets content, accessories and touch for a mode but moves no row, so it can run before the
// movements in setMode. An unknown mode leaves the content alone and only reaches the lines after
// the switch.
void RQAddressOverlayView::configureRows(int mode, bool animated)
{
    const bool destination = m_dropoffLocation != nullptr;
    auto& pickup = *m_pickupAddressCell;
    auto& dropoff = *m_dropoffAddressCell;
    auto containerAlpha = [&](double alpha, bool animate) {
        rider::animate(animate, [this, alpha] { m_containerView->setAlpha(alpha); });
    };
    // Both rows with their addresses (the destination row's prompt when there is none, unless
    // `promptAnimated` is none: then it keeps its presentation).
    auto addressRows = [&](int pickupStyle, bool pickupAccessory, std::optional<bool> promptAnimated, bool dropoffAccessory) {
        pickup.setDisplayStyle(pickupStyle);
        pickup.setMode(destination ? kAddressWithoutPickupAccessoryPresentation : kAddressPresentation, animated);
        pickup.accessoryButton()->setHidden(!pickupAccessory);
        dropoff.setDisplayStyle(0);
        if (destination)
            dropoff.setMode(kAddressWithoutPickupAccessoryPresentation, animated);
        else if (promptAnimated)
            dropoff.setMode(kPromptPresentation, *promptAnimated);
        dropoff.accessoryButton()->setHidden(!dropoffAccessory);
    };
    switch (mode) {
    case kModeLooking:
        containerAlpha(1, false);
        pickup.setDisplayStyle(0);
        pickup.setMode(kSearchPresentation, animated);
        break;
    case kModeWaitingForPickupAsSplitParticipant:
        containerAlpha(1, false);
        pickup.setDisplayStyle(1);
        pickup.setMode(kAddressPresentation, animated);
        pickup.accessoryButton()->setHidden(true);
        break;
    case kModeConfirmingOptionalDestination:
        // Without a destination the second row is tucked behind the pickup in this mode, so it is
        // given no prompt.
        addressRows(0, true, std::nullopt, true);
        break;
    case kModeConfirmingWithDestination:
        // Both rows are visible even with no destination, so the second one shows its prompt; its
        // clear button appears only when there is something to clear.
        addressRows(0, false, true, destination);
        break;
    case kModeDispatching:
    case kModeWaitingForPickup:
        // The destination row stays tappable, while the pickup takes display style 1 and loses its
        // accessory.
        addressRows(1, false, false, true);
        break;
    case kModeOnTrip:
        containerAlpha(1, animated);
        pickup.accessoryButton()->setHidden(true);
        dropoff.setDisplayStyle(0);
        dropoff.setMode(destination ? kAddressPresentation : kPromptPresentation, animated);
        dropoff.accessoryButton()->setHidden(false);
        break;
    case kModeOnTripAsSplitParticipant:
        // With the pickup row hidden as well, a missing destination would leave an empty box, so
        // the container fades out.
        containerAlpha(destination ? 1 : 0, animated);
        pickup.accessoryButton()->setHidden(true);
        dropoff.setDisplayStyle(1);
        dropoff.setMode(kAddressPresentation, animated);
        dropoff.accessoryButton()->setHidden(true);
        break;
    default:
        break;
    }

    pickup.setEnabled(mode != kModeWaitingForPickupAsSplitParticipant && !isLockedMode(mode));
    // A range test: it depends on the numeric order of the mode constants, so renumbering or
    // inserting a mode changes where the destination row accepts taps.
    dropoff.setEnabled(mode >= kModeConfirmingOptionalDestination && mode <= kModeOnTrip);
    // The locked row floats over the gradient.
    pickup.setBackgroundHidden(isLockedMode(mode));
}

// Follows the mode and the places, not the current offsets. On a trip it is one row, even with
// both places set; otherwise two places give 110, and so do the confirming-with-destination and
// locked modes without them.
double RQAddressOverlayView::contentHeight() const
{
    if (isOnTripMode(m_mode))
        return kOneRowHeight;
    if (m_pickupLocation && m_dropoffLocation)
        return kTwoRowHeight;
    return m_mode == kModeConfirmingWithDestination || isLockedMode(m_mode) ? kTwoRowHeight : kOneRowHeight;
}

// Distance of the floating pickup row from the overlay's top. It reads m_mode, so setMode must
// have stored the new mode first.
double RQAddressOverlayView::topMargin() const
{
    return m_mode == kModeWaitingForPickup ? 0 : kContainerInset;
}

// MARK: - Row movements

void RQAddressOverlayView::moveDropoffRow(bool shown, bool animated)
{
    // Completes earlier layout outside the animation, so that only this move is animated.
    layoutIfNeeded();
    rider::animate(animated, defaultAnimationSpeed(), [this, shown] {
        // Hidden, it sits behind the pickup row at the container's top.
        m_offsets.dropoffTop = shown ? RQAddressCell::kHeight + hairline() : 0;
        relayout();
        m_centerDivider->setAlpha(shown ? 1 : 0);
    });
}

void RQAddressOverlayView::setPickupRowHidden(bool hidden, bool animated)
{
    layoutIfNeeded();
    m_pickupAddressCell->setHidden(hidden);
    // Either way the destination row moves up: alone in the container, or back behind the
    // pickup row until the mode shows it.
    moveDropoffRow(false, animated);
}

// Takes the pickup row out of the container and slides the container down beneath it. It also runs
// when the row is already locked, for instance after a new destination; the reparenting is then
// skipped and the offsets are set to the same values.
void RQAddressOverlayView::lockPickupRow(bool animated)
{
    if (!isPickupRowLocked()) {
        m_pickupAddressCell->removeFromSuperview();
        addSubview(m_pickupAddressCell);
        // The row now counts its position from the overlay. This offset equals its old place while
        // the container's top is at kContainerInset, so changing the parent causes no jump before
        // the animation.
        m_offsets.pickupTop = kContainerInset;
        relayout();
    }
    m_dropoffAddressCell->setHidden(false);
    rider::animate(animated, defaultAnimationSpeed(), [this] {
        // The container begins exactly where the pickup row ends, and with the destination at
        // offset 0 it is one row high.
        m_offsets.containerTop = RQAddressCell::kHeight + topMargin();
        m_offsets.pickupTop = topMargin();
        m_offsets.dropoffTop = 0;
        relayout();
        m_containerView->setAlpha(1);
        m_centerDivider->setAlpha(0);
        m_lockedGradientBackground->setOpacity(1);
    });
}

void RQAddressOverlayView::releasePickupRow(bool animated)
{
    if (isPickupRowLocked()) {
        m_pickupAddressCell->removeFromSuperview();
        // Added last, the row is again in front of the destination and the divider, as buildParts
        // had it.
        m_containerView->addSubview(m_pickupAddressCell);
    }
    m_dropoffAddressCell->setHidden(false);
    // Settles the row in its new parent before the animation, so that the container then carries
    // it upwards.
    relayout();
    rider::animate(animated, defaultAnimationSpeed(), [this] {
        m_offsets.containerTop = kContainerInset;
        m_offsets.dropoffTop = 0;
        relayout();
        m_containerView->setAlpha(1);
        m_centerDivider->setAlpha(1);
        m_lockedGradientBackground->setOpacity(0);
    });
}

bool RQAddressOverlayView::isPickupRowLocked() const
{
    // Asking the view tree avoids a separate flag that could disagree with the row's real parent.
    return m_pickupAddressCell->superview().get() == this;
}

// Lays out at once, so that frame changes fall inside the animation block that calls this.
void RQAddressOverlayView::relayout()
{
    setNeedsLayout();
    layoutIfNeeded();
}

// The only place that turns m_offsets into frames; to move a row, change an offset and call
// relayout().
void RQAddressOverlayView::layoutSubviews()
{
    platform::View::layoutSubviews();
    m_lockedGradientBackground->setFrame(bounds());
    // Kept at zero or above for bounds narrower than the two insets, such as an empty frame.
    const double rowWidth = std::max(0.0, bounds().width() - 2 * kContainerInset);
    const double rowHeight = RQAddressCell::kHeight;
    // The container ends with the destination row, which hides behind the pickup row at offset 0.
    m_containerView->setFrame({ kContainerInset, m_offsets.containerTop, rowWidth, m_offsets.dropoffTop + rowHeight });
    // The row's coordinates depend on its parent: offsets from the overlay while locked, the
    // container's origin otherwise.
    if (isPickupRowLocked())
        m_pickupAddressCell->setFrame({ kContainerInset, m_offsets.pickupTop, rowWidth, rowHeight });
    else
        m_pickupAddressCell->setFrame({ 0, 0, rowWidth, rowHeight });
    m_dropoffAddressCell->setFrame({ 0, m_offsets.dropoffTop, rowWidth, rowHeight });
    m_centerDivider->setFrame({ 0, m_offsets.dropoffTop - hairline(), rowWidth, hairline() });
}

// MARK: - Places

void RQAddressOverlayView::setPickupLocation(std::shared_ptr<RQLocation> location, bool)
{
    m_pickupAddressCell->setDisplayLocationSearchPrompt(false);
    m_pickupLocation = std::move(location);
    m_pickupAddressCell->setLocation(m_pickupLocation);
}

void RQAddressOverlayView::setDropoffLocation(std::shared_ptr<RQLocation> location, bool animated)
{
    m_dropoffLocation = std::move(location);
    m_dropoffAddressCell->setLocation(m_dropoffLocation);
    // The presence of a destination changes the rows' content and, in the optional mode, whether
    // the second row shows, so the same mode runs again after the place is stored.
    setMode(m_mode, animated);
}

void RQAddressOverlayView::setDropoffLocationIsLoading(bool loading, bool animated)
{
    m_dropoffLocationIsLoading = loading;
    m_dropoffAddressCell->setIsLoading(loading, animated);
}

bool RQAddressOverlayView::isDestinationRequired() const
{
    return m_dropoffAddressCell->isDestinationRequired();
}

void RQAddressOverlayView::setDestinationRequired(bool required)
{
    m_dropoffAddressCell->setDestinationRequired(required);
    // Replaces a custom label colour, and custom text too when the row has no place.
    resetDropoffLocationLabelToDefault();
}

// With a place in the row only the colour is reset; its text is left as it stands.
void RQAddressOverlayView::resetDropoffLocationLabelToDefault()
{
    m_dropoffAddressCell->setLabelColor(m_dropoffAddressCell->defaultLabelColorForCurrentState());
    if (!m_dropoffAddressCell->location())
        m_dropoffAddressCell->setLabelText(m_dropoffAddressCell->defaultDestinationPrompt());
}

void RQAddressOverlayView::setDropoffLocationLabelColor(const platform::Color& colour)
{
    m_dropoffAddressCell->setLabelColor(colour);
}

void RQAddressOverlayView::setDropoffLocationLabelText(const std::string& text)
{
    m_dropoffAddressCell->setLabelText(text);
}

void RQAddressOverlayView::shakeDropoffLocationLabel()
{
    m_dropoffAddressCell->shakeLabel();
}

void RQAddressOverlayView::setDestinationDefaultPromptOverride(std::optional<std::string> prompt)
{
    m_dropoffAddressCell->setOverrideDefaultPrompt(std::move(prompt));
}

// MARK: - Touches

platform::Size RQAddressOverlayView::sizeThatFits(platform::Size size) const
{
    // Accepts the offered width and always asks for the same height, whatever contentHeight()
    // gives for the mode.
    return { size.width, kHeight };
}

std::shared_ptr<platform::View> RQAddressOverlayView::hitTest(platform::Point point, const platform::Event* event)
{
    auto hit = platform::View::hitTest(point, event);
    // A touch on the overlay itself, outside its subviews, is declined so that it can reach what
    // lies behind. Hits on the rows and their buttons are returned as usual.
    return hit.get() == this ? nullptr : hit;
}

void RQAddressOverlayView::pickupTapped()
{
    if (auto delegate = this->delegate())
        delegate->addressOverlayViewDidTapPickupLocation(*this);
}

void RQAddressOverlayView::dropoffTapped()
{
    if (auto delegate = this->delegate())
        delegate->addressOverlayViewDidTapDropoffLocation(*this);
}

// Only tells the delegate; m_dropoffLocation stays until setDropoffLocation is called.
void RQAddressOverlayView::dropoffCleared()
{
    if (auto delegate = this->delegate())
        delegate->addressOverlayViewDidClearDropoffLocation(*this);
}

} // namespace rider
