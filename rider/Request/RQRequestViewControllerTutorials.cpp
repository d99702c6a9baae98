// The request screen's destination coach marks: the shared-ride one on entering confirmation when
// the product needs a destination, and the one over the dispatching overlay while no destination
// is set. Their hole is the destination field, wherever the screen shows it.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQCancelableBlock.h"
#include "rider/Request/RQAddressControl.h"
#include "rider/Request/RQAddressEntryView.h"
#include "rider/Request/RQAddressOverlayView.h"
#include "rider/Request/RQDestinationTutorialView.h"
#include "rider/Request/RQDispatchOverlayView.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Locale.h"
#include "platform/ui/Label.h"

namespace rider {

namespace {

// These numbers are what the tutorial view is asked about and, for the last two, what it is told
// through setContext, so they must keep the meaning that view gives them.
constexpr unsigned kContextDispatching = 0;
constexpr unsigned kContextSharedRide = 1;
constexpr unsigned kContextHighlightWhileDispatching = 2;
// The shared-ride tutorial waits for the confirm step to settle.
constexpr platform::Duration kConfirmationTutorialDelay = std::chrono::milliseconds(100);
// The overlay's field sits inside its shadowed box: the hole leaves out the pickup row above.
constexpr platform::EdgeInsets kOverlayCutoutInsets { 60, 10, 10, 10 };

} // namespace

// Picks the field that the screen really shows: the drop-off control with the new address entry,
// else the address overlay with its insets. With neither, the hole stays where it was.
void RQRequestViewController::alignDestinationTutorialCutout(RQDestinationTutorialView& tutorial) const
{
    if (const auto& entry = m_views.addressEntryViewController; entry && usesNewAddressEntry())
        tutorial.alignCutoutToView(entry->dropoffAddressControl(), platform::EdgeInsets());
    else if (m_views.addressOverlayView)
        tutorial.alignCutoutToView(m_views.addressOverlayView, kOverlayCutoutInsets);
}

void RQRequestViewController::showConfirmationDestinationTutorial()
{
    // This is asked when the tutorial is scheduled, and not again when the block runs.
    if (!RQDestinationTutorialView::shouldShowInContext(kContextSharedRide))
        return;
    // The block is kept so that dismissDestinationTutorials can cancel it before it fires.
    m_services.destinationTutorialBlock = RQCancelableBlock::dispatchAfter(
        kConfirmationTutorialDelay, [weak = weakAs<RQRequestViewController>()] {
            auto self = weak.lock();
            // The rider may leave the confirm step within the 100 milliseconds; the tutorial must
            // not then appear over another step.
            if (!self || !self->m_state.isConfirmingRequest)
                return;
            const auto& localization = RQSharedLocalizationRider();
            auto tutorial = RQDestinationTutorialView::create(RQCoachMarkCutoutView::Full);
            tutorial->setContext(kContextSharedRide);
            tutorial->headerLabel()->setText(platform::Locale::current().uppercaseString(
                localization->localizationForStringKey("ridepool_tutorial_header")));
            tutorial->bodyLabel()->setText(localization->localizationForStringKey("ridepool_tutorial_body"));
            tutorial->footerLabel()->setText(localization->localizationForStringKey("ridepool_tutorial_footer"));
            self->view()->addSubview(tutorial);
            tutorial->setFrame(self->view()->bounds());
            tutorial->setAutoresizingMask(
                platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
            // The hole is aligned after the tutorial has joined the screen's view and taken its
            // bounds, since it must match a field elsewhere in that view. The layout that follows
            // applies it before the tutorial fades in.
            self->alignDestinationTutorialCutout(*tutorial);
            tutorial->layoutIfNeeded();
            tutorial->animate();
            // The zero is set outside the animation and the one inside it, which makes the
            // tutorial fade in.
            tutorial->setAlpha(0);
            animate(true, defaultAnimationSpeed(), [&] { tutorial->setAlpha(1); });
            // Only a weak reference is stored: the view tree owns the tutorial, and once it is
            // gone lock() in dismissDestinationTutorials gives null.
            self->m_views.destinationTutorialView = tutorial;
        });
}

std::shared_ptr<RQDestinationTutorialView> RQRequestViewController::makeDispatchingDestinationTutorial() const
{
    // The full tutorial wins when both contexts would show. The plain highlight is asked about
    // only after the first says no, and null means that the overlay gets no tutorial.
    if (RQDestinationTutorialView::shouldShowInContext(kContextDispatching))
        return RQDestinationTutorialView::create(RQCoachMarkCutoutView::Full);
    if (RQDestinationTutorialView::shouldShowInContext(kContextHighlightWhileDispatching)) {
        auto tutorial = RQDestinationTutorialView::create(RQCoachMarkCutoutView::Plain);
        tutorial->setContext(kContextHighlightWhileDispatching);
        return tutorial;
    }
    return nullptr;
}

void RQRequestViewController::dismissDestinationTutorials()
{
    // A tutorial still waiting for its delay has no view to dismiss, so its block is cancelled;
    // otherwise it could appear just after this call.
    if (m_services.destinationTutorialBlock)
        m_services.destinationTutorialBlock->cancel();
    if (const auto& overlay = m_views.dispatchOverlayView) {
        // The cast lets through only a coach mark; an overlay view of another type is left alone.
        if (auto tutorial = std::dynamic_pointer_cast<RQCoachMarkCutoutView>(overlay->tutorialOverlay()))
            tutorial->dismiss();
    }
    // This one lives in the screen's own view, apart from the dispatch overlay, so it is dismissed
    // separately.
    if (auto tutorial = m_views.destinationTutorialView.lock())
        tutorial->dismiss();
}

} // namespace rider
