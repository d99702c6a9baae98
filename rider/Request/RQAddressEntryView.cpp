/*
 * Turns an entry type and the presence of a destination into the look of a two-row address bar,
 * and reports taps on it to a delegate. Changes of type and of place meet in
 * RQAddressEntryView::setEntryType, which looks up the layout, works out a display type for each
 * row and changes the views in one animation block. Layout then reads the stored m_displayOptions,
 * m_contentEdgeInsets and m_lockedStyle, so these must be set before it runs. The controller
 * builds the view in loadView, connects four touch events and reaches the rows through the view.
 */
#include "rider/Request/RQAddressEntryView.h"

#include "rider/Models/RQLocation.h"
#include "rider/Request/RQAddressControl.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQStylizedView.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace rider {

using namespace std::chrono_literals;

// The values of each return follow the order of the struct's fields, so moving or inserting a
// field shifts their meaning. Types 3 to 8 read `d`, which is why a destination that comes or goes
// has to apply the type again.
RQAddressEntryTypeLayout RQAddressEntryTypeLayout::forEntryType(int entryType, bool d)
{
    //  options, pickup on, both, top inset, dropoff on, required, pickup acc. hidden, dropoff acc. hidden, hidden
    switch (entryType) {
    case 1:
        return { 1, false, false, true, false, false, true, false, false };
    case 2:
        return { 2, false, false, true, true, false, true, false, false };
    // The destination stands alone here and cannot be tapped. Without a place the row would be
    // empty, so the whole view is hidden until `d` is true.
    case 3:
        return { 2, false, false, true, false, false, true, true, !d };
    // This type changes its row count with the destination. Without one it gives options 1 and
    // leaves the pickup's accessory visible; with one it gives options 3, enables the destination
    // row and swaps which accessory is hidden.
    case 4:
        return { d ? 3U : 1U, true, true, true, d, false, d, !d, false };
    // Types 5 and 6 differ only in whether the destination is required.
    case 5:
        return { 3, true, true, true, true, true, true, !d, false };
    case 6:
        return { 3, true, true, true, true, false, true, !d, false };
    // Types 7 to 10 show both rows with the pickup disabled, the pair of conditions lockedStyle()
    // tests. 7 and 8 differ only in the top inset, as do 9 and 10, which also disable the
    // destination row and hide its accessory.
    case 7:
        return { 3, false, true, true, true, false, true, !d, false };
    case 8:
        return { 3, false, true, false, true, false, true, !d, false };
    case 9:
        return { 3, false, true, true, false, false, true, true, false };
    case 10:
        return { 3, false, true, false, false, false, true, true, false };
    default:
        return { 1, true, false, true, false, false, false, false, false };
    }
}

std::shared_ptr<RQAddressEntryView> RQAddressEntryView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQAddressEntryView>(Passkey {}, frame);
    // The rows are null until this has run, and most methods dereference them, so a view has to
    // come from create() to be usable.
    view->buildParts();
    return view;
}

RQAddressEntryView::RQAddressEntryView(Passkey, const platform::Rect& frame)
    : platform::View(frame)
{
}

RQAddressEntryView::~RQAddressEntryView() = default;

void RQAddressEntryView::buildParts()
{
    // One device pixel in points: a scale of 2 gives 0.5.
    m_borderWidth = 1.0 / platform::Screen::main().scale();
    m_controlContainerView = platform::View::create();
    addSubview(m_controlContainerView);
    m_pickupAddressControl = RQAddressControl::create({});
    m_dropoffAddressControl = RQAddressControl::create({});
    m_separatorView = platform::View::create();
    m_separatorView->setBackgroundColor(RQColor::tavoGrey120());
    m_lockedPickupGradientView = RQStylizedView::create();
    // The gradient has the same frame as the pickup row and must not take that row's touches.
    m_lockedPickupGradientView->setUserInteractionEnabled(false);
    // A row that is not shown slides under the other: the destination lies below the pickup, so that
    // it neither shows nor takes the pickup's taps while it waits there.
    m_controlContainerView->addSubview(m_dropoffAddressControl);
    m_controlContainerView->addSubview(m_pickupAddressControl);
    m_controlContainerView->addSubview(m_lockedPickupGradientView);
    m_controlContainerView->addSubview(m_separatorView);

    m_dropoffAddressControl->layer()->setBorderWidth(m_borderWidth);
    const auto& container = m_controlContainerView->layer();
    container->setBorderWidth(m_borderWidth);
    container->setBorderColor(RQColor::tavoGrey120());
    container->setCornerRadius(m_cornerRadius);
    // Clipping keeps a row that is parked outside the container, such as a hidden pickup above its
    // top edge, from being drawn.
    container->setMasksToBounds(true);

    const auto grey = RQColor::tavoGrey40();
    // The five stops pair with the five colours by position: solid grey as far as the middle,
    // alpha 0.6 at 0.65, and so on down to clear at the end. Both lists must keep the same length.
    m_lockedPickupGradientView->setLocations({ 0.5, 0.65, 0.8, 0.9, 1 });
    m_lockedPickupGradientView->setColors(
        { grey, grey.withAlpha(0.6), grey.withAlpha(0.3), grey.withAlpha(0.1), grey.withAlpha(0) });

    m_pickupAddressControl->setAccessibilityIdentifier(kPickupAccessibilityIdentifier);
    m_pickupAddressControl->accessoryButton()->setAccessibilityIdentifier(
        kAddDestinationAccessibilityIdentifier);
    m_dropoffAddressControl->setAccessibilityIdentifier(kDropoffAccessibilityIdentifier);
    m_dropoffAddressControl->accessoryButton()->setAccessibilityIdentifier(
        kClearDestinationAccessibilityIdentifier);

    // These are the rows' own types, 0 for the pickup and 1 for the destination, and have nothing
    // to do with the bar's entry type set below.
    m_pickupAddressControl->setEntryType(0);
    m_dropoffAddressControl->setEntryType(1);
    m_dropoffAddressControl->setEntryRequired(false);
    // This touches the rows, the separator and the gradient, so it has to follow their creation.
    // It brings the new view to the state of type 0 without animation.
    setEntryType(0, false, nullptr);

    // A new place on either row, or a new name of its place, shows at once in the bar's shape.
    for (const auto& control : { m_pickupAddressControl, m_dropoffAddressControl }) {
        control->addTarget(this, [](RQAddressEntryView& self, platform::Control&) { self.updateUI(true); },
            platform::ControlEvent::ValueChanged);
    }
}

// Unlike the controller's method of the same name, this one gives the row the place and applies
// the type even when the place is unchanged.
void RQAddressEntryView::setPickupLocation(std::shared_ptr<RQLocation> location, bool animated)
{
    // The row must have its place before updateUI, because the layout and the display types are
    // worked out from what the rows hold.
    m_pickupAddressControl->setLocation(std::move(location), animated);
    updateUI(animated);
}

void RQAddressEntryView::setDropoffLocation(std::shared_ptr<RQLocation> location, bool animated)
{
    m_dropoffAddressControl->setLocation(std::move(location), animated);
    updateUI(animated);
}

// Applies the stored type again, so that a layout depending on the destination catches up: under
// type 4, setting a destination takes the bar from one row to two.
void RQAddressEntryView::updateUI(bool animated)
{
    setEntryType(m_entryType, animated, nullptr);
}

// Takes the options as an argument because setEntryType calls it before m_displayOptions is
// updated. A row that the options leave out gets 0.
int RQAddressEntryView::displayTypeForControl(
    const RQAddressControl& control, unsigned displayOptions, bool isEditable, bool pickupAndDropoffEntryAllowed) const
{
    const bool isPickup = &control == m_pickupAddressControl.get();
    // With both rows shown, two places give both rows 3. If one is missing, a row with a place
    // gets 2, an empty pickup also gets 2 and an empty destination gets 4.
    if (displayOptions == 3) {
        if (m_pickupAddressControl->location() && m_dropoffAddressControl->location())
            return 3;
        if (control.location())
            return 2;
        return isPickup ? 2 : 4;
    }
    // Type 0 has an enabled pickup and no joint entry, so its pickup gets 1. Type 1 disables the
    // pickup and type 4 without a destination allows joint entry, so both of those get 2.
    if (isPickup && displayOptions == kDisplayPickup)
        return isEditable && !pickupAndDropoffEntryAllowed ? 1 : 2;
    if (!isPickup && displayOptions == kDisplayDropoff)
        return control.location() ? 2 : 4;
    return 0;
}

// Safe to call with the current type, which is how changes of place are applied. The old
// m_displayOptions has to survive until the animation block, since it tells which rows are coming
// in.
void RQAddressEntryView::setEntryType(int entryType, bool animated, std::function<void(bool)> completion)
{
    m_entryType = entryType;
    const auto layout = RQAddressEntryTypeLayout::forEntryType(entryType, m_dropoffAddressControl->location() != nullptr);
    // The locked pickup floats apart under the destination: no line joins their dots.
    const auto unjoined = [&layout](int type) { return layout.lockedStyle() && type == 3 ? 2 : type; };
    // Under type 7 with two places both rows would get 3, and the locked style turns that into 2.
    // Type 6 with the same places keeps 3, as its pickup is enabled.
    const int pickupType = unjoined(displayTypeForControl(
        *m_pickupAddressControl, layout.displayOptions, layout.pickupEnabled, layout.pickupAndDropoffEntryAllowed));
    const int dropoffType = unjoined(displayTypeForControl(
        *m_dropoffAddressControl, layout.displayOptions, layout.dropoffEnabled, layout.pickupAndDropoffEntryAllowed));

    if (animated) {
        // A row coming in already shows its final content as it slides.
        if (!(m_displayOptions & kDisplayPickup) && (layout.displayOptions & kDisplayPickup))
            m_pickupAddressControl->setDisplayType(pickupType);
        if (!(m_displayOptions & kDisplayDropoff) && (layout.displayOptions & kDisplayDropoff))
            m_dropoffAddressControl->setDisplayType(dropoffType);
        // Finishes pending layout under the old options, so that the rows move from where they
        // stood and not from a stale frame.
        layoutIfNeeded();
    }
    // Set after the layout above, which must still place the rows in the old style, and before the
    // block below, whose layout needs the new one.
    m_lockedStyle = layout.lockedStyle();

    rider::animate(animated, defaultAnimationSpeed(), 0s, {}, [this, layout, pickupType, dropoffType, animated] {
        if (!animated) {
            if (layout.displayOptions & kDisplayPickup)
                m_pickupAddressControl->setDisplayType(pickupType);
            if (layout.displayOptions & kDisplayDropoff)
                m_dropoffAddressControl->setDisplayType(dropoffType);
        }
        m_insetTopEdge = layout.topEdgeInset;
        // Only the top inset varies: type 7 keeps 10 points above the container, type 8 has 0.
        m_contentEdgeInsets = { layout.topEdgeInset ? 10.0 : 0.0, 10, 10, 10 };
        // From here on the intrinsic height and placeRows follow the new options.
        m_displayOptions = layout.displayOptions;
        m_pickupAddressControl->setEnabled(layout.pickupEnabled);
        m_dropoffAddressControl->setEnabled(layout.dropoffEnabled);
        m_dropoffAddressControl->setEntryRequired(layout.dropoffRequired);
        m_pickupAddressControl->setHideAccessoryButton(layout.pickupAccessoryHidden);
        m_dropoffAddressControl->setHideAccessoryButton(layout.dropoffAccessoryHidden);
        m_pickupAddressControl->setDisplayType(pickupType);
        m_dropoffAddressControl->setDisplayType(dropoffType);
        const auto& container = m_controlContainerView->layer();
        // The locked style moves the outline from the container to the destination row, so that
        // the pickup appears to stand outside the box. Both branches set the same properties, so
        // either style can follow the other without leftovers.
        if (m_lockedStyle) {
            m_dropoffAddressControl->layer()->setBorderColor(RQColor::tavoGrey120());
            m_dropoffAddressControl->layer()->setCornerRadius(m_cornerRadius);
            container->setBorderColor(platform::Color::clear());
            m_separatorView->setAlpha(0);
            m_lockedPickupGradientView->setAlpha(1);
            m_pickupAddressControl->setBackgroundHidden(true);
        } else {
            m_dropoffAddressControl->layer()->setBorderColor(platform::Color::clear());
            m_dropoffAddressControl->layer()->setCornerRadius(0);
            container->setBorderColor(RQColor::tavoGrey120());
            m_separatorView->setAlpha(layout.displayOptions == 3 ? 1 : 0);
            m_lockedPickupGradientView->setAlpha(0);
            m_pickupAddressControl->setBackgroundHidden(false);
        }
        // Only the opacity changes; the intrinsic height still counts the row.
        setAlpha(layout.viewHidden ? 0 : 1);
        // The options and insets above change the height, so the old intrinsic size is dropped
        // first. Laying out at once keeps the frame changes inside the animation block.
        invalidateIntrinsicContentSize();
        setNeedsLayout();
        layoutIfNeeded();
    }, std::move(completion));
}

// Adds the insets and the rows that are shown. With rows 40 high, type 7 gives 10 + 10 + 40 + 40 =
// 100, type 8 gives 90 and type 0 gives 60. The width is left to the surroundings.
platform::Size RQAddressEntryView::intrinsicContentSize() const
{
    double height = m_contentEdgeInsets.top + m_contentEdgeInsets.bottom;
    if (m_displayOptions & kDisplayPickup)
        height += m_pickupAddressControl->intrinsicContentSize().height;
    if (m_displayOptions & kDisplayDropoff)
        height += m_dropoffAddressControl->intrinsicContentSize().height;
    return { platform::kNoIntrinsicMetric, height };
}

void RQAddressEntryView::layoutSubviews()
{
    platform::View::layoutSubviews();
    const auto size = bounds().size;
    const auto& insets = m_contentEdgeInsets;
    m_controlContainerView->setFrame(
        { insets.left, insets.top, size.width - insets.left - insets.right, size.height - insets.top - insets.bottom });
    // Must follow the container's frame, since the rows take their width from its bounds.
    placeRows();
}

// Places both rows, shown or not, so that a hidden one has a position to slide from. In the normal
// style with rows 40 high, both shown gives the pickup 0 and the destination 40; pickup alone
// gives 0 and 0; destination alone gives -40 and 0.
void RQAddressEntryView::placeRows()
{
    const double width = m_controlContainerView->bounds().size.width;
    const double pickupHeight = m_pickupAddressControl->intrinsicContentSize().height;
    const double dropoffHeight = m_dropoffAddressControl->intrinsicContentSize().height;
    const bool pickupShown = m_displayOptions & kDisplayPickup;
    const bool dropoffShown = m_displayOptions & kDisplayDropoff;
    if (m_lockedStyle) {
        // The destination above, the locked pickup under it.
        m_dropoffAddressControl->setFrame({ 0, 0, width, dropoffHeight });
        m_pickupAddressControl->setFrame({ 0, dropoffHeight, width, pickupHeight });
        m_separatorView->setFrame({ 0, dropoffHeight, width, m_borderWidth });
    } else {
        const double pickupY = pickupShown ? 0 : -pickupHeight;
        m_pickupAddressControl->setFrame({ 0, pickupY, width, pickupHeight });
        // A hidden destination is pulled up by its own height, so its bottom edge meets the
        // pickup's and it stays behind that row.
        const double dropoffY = pickupY + pickupHeight + (dropoffShown ? 0 : -dropoffHeight);
        m_dropoffAddressControl->setFrame({ 0, dropoffY, width, dropoffHeight });
        m_separatorView->setFrame({ 0, dropoffY, width, m_borderWidth });
    }
    m_lockedPickupGradientView->setFrame(m_pickupAddressControl->frame());
    // A hidden row keeps its full-size frame, so touches are switched off as well.
    m_pickupAddressControl->setUserInteractionEnabled(pickupShown || m_lockedStyle);
    m_dropoffAddressControl->setUserInteractionEnabled(dropoffShown || m_lockedStyle);
}

// ------------------------------------------------------------------------------------------------

std::shared_ptr<RQAddressEntryViewController> RQAddressEntryViewController::create()
{
    return std::make_shared<RQAddressEntryViewController>();
}

// The handlers look up the delegate when a tap arrives, so it may be set or replaced after the
// view has loaded.
void RQAddressEntryViewController::loadView()
{
    auto entry = RQAddressEntryView::create({ 0, 0, 320, 0 });
    entry->pickupAddressControl()->addTarget(
        this, &RQAddressEntryViewController::handlePickupControlTouchUpInside, platform::ControlEvent::TouchUpInside);
    entry->dropoffAddressControl()->addTarget(
        this, &RQAddressEntryViewController::handleDropoffControlTouchUpInside, platform::ControlEvent::TouchUpInside);
    entry->pickupAddressControl()->accessoryButton()->addTarget(this,
        &RQAddressEntryViewController::handlePickupControlAccessoryButtonTouchUpInside, platform::ControlEvent::TouchUpInside);
    // The destination field's accessory deletes the destination.
    entry->dropoffAddressControl()->accessoryButton()->addTarget(this,
        &RQAddressEntryViewController::handleDropoffControlCancelButtonTouchUpInside, platform::ControlEvent::TouchUpInside);
    setView(entry);
}

std::shared_ptr<RQAddressEntryView> RQAddressEntryViewController::entryView()
{
    // The unchecked cast holds because loadView installs an RQAddressEntryView; giving this
    // controller another kind of view would break each method that goes through here.
    return std::static_pointer_cast<RQAddressEntryView>(view());
}

std::shared_ptr<RQAddressControl> RQAddressEntryViewController::pickupAddressControl()
{
    return entryView()->pickupAddressControl();
}

std::shared_ptr<RQAddressControl> RQAddressEntryViewController::dropoffAddressControl()
{
    return entryView()->dropoffAddressControl();
}

void RQAddressEntryViewController::setEntryType(int entryType, bool animated, std::function<void(bool)> completion)
{
    entryView()->setEntryType(entryType, animated, std::move(completion));
}

// Goes straight to the row and does not apply the entry type again.
void RQAddressEntryViewController::setPickupDisplayState(int state, bool animated)
{
    pickupAddressControl()->setDisplayState(state, animated);
}

void RQAddressEntryViewController::setDropoffDisplayState(int state, bool animated)
{
    dropoffAddressControl()->setDisplayState(state, animated);
}

// Shared by both rows. The guard skips the same object, two nulls and two equal places, which
// avoids a needless animation. Null against a place passes the guard, so null removes the place.
void RQAddressEntryViewController::setLocation(RQAddressControl& control, std::shared_ptr<RQLocation> location, bool animated)
{
    const auto& current = control.location();
    if (location == current || (location && current && location->isEqual(*current)))
        return;
    control.setLocation(std::move(location), animated);
    auto entry = entryView();
    // The layout depends on whether a destination exists, so the current type is applied again
    // once the row holds its new place.
    entry->setEntryType(entry->entryType(), animated, nullptr);
}

void RQAddressEntryViewController::setPickupLocation(std::shared_ptr<RQLocation> location, bool animated)
{
    setLocation(*pickupAddressControl(), std::move(location), animated);
}

void RQAddressEntryViewController::setDropoffLocation(std::shared_ptr<RQLocation> location, bool animated)
{
    setLocation(*dropoffAddressControl(), std::move(location), animated);
}

void RQAddressEntryViewController::setPickupPlaceholderText(std::optional<std::string> text)
{
    pickupAddressControl()->setAddressPlaceholderText(std::move(text));
}

void RQAddressEntryViewController::setDropoffPlaceholderText(std::optional<std::string> text)
{
    dropoffAddressControl()->setAddressPlaceholderText(std::move(text));
}

// The delegate is held weakly; when it is gone the tap does nothing.
void RQAddressEntryViewController::handlePickupControlTouchUpInside(platform::Control&)
{
    if (auto delegate = m_delegate.lock())
        delegate->addressEntryViewControllerDidSelectPickupLocationControl(*this, *pickupAddressControl());
}

void RQAddressEntryViewController::handleDropoffControlTouchUpInside(platform::Control&)
{
    if (auto delegate = m_delegate.lock())
        delegate->addressEntryViewControllerDidSelectDropoffLocationControl(*this, *dropoffAddressControl());
}

void RQAddressEntryViewController::handlePickupControlAccessoryButtonTouchUpInside(platform::Control&)
{
    // The pickup row's accessory opens destination entry: the delegate hears of the accessory,
    // with the destination row it is about.
    if (auto delegate = m_delegate.lock())
        delegate->addressEntryViewControllerDidSelectDropoffLocationAccessory(*this, *dropoffAddressControl());
}

// Only reports the tap. The row keeps its place until a location setter changes it, for instance
// with null.
void RQAddressEntryViewController::handleDropoffControlCancelButtonTouchUpInside(platform::Control&)
{
    if (auto delegate = m_delegate.lock())
        delegate->addressEntryViewControllerDidClearDropoffLocationControl(*this, *dropoffAddressControl());
}

} // namespace rider
