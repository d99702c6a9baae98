// The request screen's answers to the product choice: the picker's and the product panel's
// selection, the details opened and closed, and the panel dragged up and down.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Request/RQAddressEntryView.h"
#include "rider/Request/RQRequestScreenSeam.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Animation.h"
#include "platform/ui/LayoutConstraint.h"
#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/UI/ViewAdditions.h"

namespace rider {

namespace {

// The title bar and the address fields follow the dragged panel a little slower than the finger.
constexpr double kTranslationFollowFactor = 0.9;
constexpr platform::Duration kTranslationSpringDuration = std::chrono::seconds(1);
constexpr double kTranslationSpringDamping = 1.0;

// The frame is a copy, so the caller's rectangle keeps its place. A negative amount moves up: y 20
// moved by -50 gives -30.
platform::Rect movedDown(platform::Rect frame, double amount)
{
    frame.origin.y += amount;
    return frame;
}

} // namespace

void RQRequestViewController::vehicleSelectionViewPressAndHold(RQVehicleSelectionView&)
{
    if (const auto& callout = m_views.pickupCalloutView)
        callout->cancelCurrentTouch();
    toggleShowDetailsState();
    dismissMessage(true);
}

// The false says that no product panel is showing, so vehicleSelectionChanged leaves the map
// padding as it is.
void RQRequestViewController::vehicleSelectionViewChanged(RQVehicleSelectionView& picker)
{
    vehicleSelectionChanged(picker.selectedVehicleViewId(), false);
}

void RQRequestViewController::vehicleTaglineViewDidSelectControl(RQVehicleTaglineView&, RQVehicleTaglineControl&)
{
    toggleShowDetailsState();
}

void RQRequestViewController::productViewConfigurerVehicleSelectionOptionDidChange(RQRequestScreenProductPanel& panel)
{
    // A panel without a selection reports id 0, which then goes through the same steps as a real
    // one, the analytics visit included.
    vehicleSelectionChanged(panel.selectedVehicleViewID().value_or(0), true);
}

// The height is a signed offset from the resting layout, negative when the panel goes up. The
// map's button is hidden even when the offset then turns out to be downward and nothing else
// moves.
void RQRequestViewController::productViewConfigurerDidChangeBottomPanelToHeight(
    RQRequestScreenProductPanel&, double height, double velocity, bool animated)
{
    if (const auto& map = m_views.requestMapView)
        animate(true, defaultAnimationSpeed(), [map] { map->setShowsCenterOnTripButton(false); });
    // The bands on top follow the panel up, never down past their resting places.
    if (movedDown(titleBarFrame(), height).y() > 0)
        return;
    // Settles layout changes that are already waiting, so that the block below carries only this
    // move.
    view()->layoutIfNeeded();
    // A height of -100 gives an amount of -90. The test above uses the full height, not this
    // reduced one.
    const double amount = kTranslationFollowFactor * height;
    auto follow = [this, amount] {
        updateMapPaddingAnimated(false);
        // In full screen the bands stay where they are, and only the map padding and the layout
        // follow.
        if (!m_state.isFullScreen) {
            if (const auto& overlay = m_views.addressOverlayView)
                overlay->setFrame(movedDown(addressOverlayViewFrame(), amount));
            // The entry view hangs on a constraint instead of a frame, so the title bar's height
            // is added to the offset; an amount of 0 puts it back one bar height down.
            if (const auto& entryTop = m_layout.addressEntryViewTopConstraint)
                entryTop->setConstant(amount + RQTitleBar::height());
            if (const auto& bar = titleBar())
                bar->setFrame(movedDown(titleBarFrame(), amount));
        }
        // The new constant shows only after a layout pass, which has to run inside the block to be
        // animated with the frames.
        view()->layoutIfNeeded();
    };
    if (animated)
        animateTranslations(follow, velocity);
    else
        follow();
}

void RQRequestViewController::productViewConfigurerNumberOfModulesShowingDidChange(RQRequestScreenProductPanel& panel, unsigned)
{
    // Brings back the button that the height change hid, but only in the selection state. The
    // padding below is updated in either state.
    if (panel.productViewState() == RQRequestScreenProductPanel::kStateSelection)
        if (const auto& map = m_views.requestMapView)
            animate(true, defaultAnimationSpeed(), [map] { map->setShowsCenterOnTripButton(true); });
    updateMapPaddingAnimated(true);
}

void RQRequestViewController::productViewConfigurerDidAskForFareEstimate(RQRequestScreenProductPanel&)
{
    // An estimate opens through the same action as the pickup callout, so it is ignored once a
    // confirmation is open or the rider is no longer looking.
    if (m_state.status != kStatusLooking || m_state.isConfirmingRequest)
        return;
    if (const auto& callout = m_views.pickupCalloutView)
        pickupCalloutAction(*callout);
}

void RQRequestViewController::mapGrayoutViewTap(RQMapGrayoutView&)
{
    RQSharedAnalyticsRider()->registerEvent(RQAnalyticsEventComponents::tapEventWithName("productdetail_dismiss_map"));
    toggleShowDetailsState();
}

void RQRequestViewController::vehicleSelectionChanged(std::int64_t vehicleViewId, bool showingPanel)
{
    RQSharedAnalyticsRider()->trackVisitOfVehicleViewId(platform::Json(vehicleViewId));
    if (const auto& callout = m_views.pickupCalloutView)
        callout->cancelCurrentTouch();
    // There is no notification to pass on: the handler is run directly because the selected
    // product, not the vehicle data, has changed.
    nearbyVehiclesPropertiesChanged(nullptr);
    updateButtonsForCurrentVehicleViewAnimated(true);
    updateMessageMapViewButton();
    updateBannerView(true);
    if (m_state.status == kStatusLooking && showingPanel)
        updateMapPaddingAnimated(true);
    layoutMessageMapViewButtonAnimated(true);
}

void RQRequestViewController::animateTranslations(std::function<void()> block, double velocity)
{
    if (!block)
        return;
    // The block still runs when animations are skipped, so the views reach the same final
    // positions.
    if (shouldSkipAnimations()) {
        block();
        return;
    }
    platform::AnimationOptions options;
    options.curve = platform::AnimationCurve::Linear;
    // Touches keep working during the one-second spring, so the rider can take hold of the panel
    // again before it ends.
    options.allowUserInteraction = true;
    platform::Animation::animateWithSpring(
        kTranslationSpringDuration, platform::Duration::zero(), kTranslationSpringDamping, velocity, options, block);
}

} // namespace rider
