/*
 * Free functions that hold no state of their own: the caller keeps the overlay and the list's
 * constraints and passes them back in. An overlay made by RQAddTripLoadingOverlay is meant to end
 * in RQFadeOutTripLoadingOverlay, and RQPinTripScreenList can be called again whenever the title
 * bar is shown or hidden.
 */
#include "rider/Trip/RQTripScreenParts.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQLoadingView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "platform/ui/Animation.h"

namespace rider {

void RQShowTripScreenBackButton(RQTitleBar& bar, const std::string& accessibilityIdentifier)
{
    bar.setLeftButtonVisible(true);
    if (auto back = bar.leftButton()) {
        back->setTitle(capitals(localized("back")), platform::ControlState::Normal);
        back->setAccessibilityIdentifier(accessibilityIdentifier);
    }
}

std::shared_ptr<RQLoadingView> RQAddTripLoadingOverlay(platform::View& view)
{
    auto overlay = RQLoadingView::create(view.bounds(), RQLoadingView::kStyleSpinner, localized("loading"), false);
    overlay->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    view.addSubview(overlay);
    return overlay;
}

// A null overlay is accepted and ignored, so callers needn't check whether one is up. The
// completion holds its own reference, which keeps the overlay alive until it has left its parent.
void RQFadeOutTripLoadingOverlay(std::shared_ptr<RQLoadingView> overlay)
{
    if (!overlay)
        return;
    platform::Animation::animate(
        std::chrono::milliseconds(300), [&] { overlay->setAlpha(0); }, [overlay](bool) { overlay->removeFromSuperview(); });
}

// The list must already be inside the screen's view, since constraints between the two can only be
// activated with a common ancestor. The old set is switched off before the vector is overwritten;
// otherwise it would stay active and conflict with the new top offset.
void RQPinTripScreenList(RQViewController& screen, const std::shared_ptr<platform::View>& list,
    std::vector<std::shared_ptr<platform::LayoutConstraint>>& constraints)
{
    using A = platform::LayoutAttribute;
    platform::LayoutConstraint::deactivate(constraints);
    const auto& root = screen.view();
    constraints = {
        pin(list, A::Top, root, A::Top, screen.titleBarHidden() ? 0 : RQTitleBar::height()),
        pin(list, root, A::Left),
        pin(list, root, A::Right),
        pin(list, root, A::Bottom),
    };
    platform::LayoutConstraint::activate(constraints);
}

} // namespace rider
