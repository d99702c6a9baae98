/*
 * Gives the sign-up screens their shared pieces as free functions that keep no state between
 * calls; what they build is handed to the view, bar or alert concerned. configureTitleBar leaves a
 * styled right button disabled, and setNextEnabled is its counterpart, for which inputsComplete
 * can supply the flag. Callbacks for leaving and for the end of a fade may be empty, as they are
 * tested before being called.
 */
#include "rider/Account/RQSignUpScreens.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Map/RQGridImage.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQInput.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"

#include <algorithm>

namespace rider::RQSignUpScreens {

void configureTitleBar(RQTitleBar& bar, std::weak_ptr<RQTitleBarDelegate> delegate, const std::string& titleKey,
    const std::string& rightKey, const std::string& identifier, bool rightStyled)
{
    bar.setDelegate(std::move(delegate));
    bar.setShowTavoLogo(false, false);
    bar.setTitle(localizedCapitals(titleKey), false);
    bar.setLeftButtonVisible(true);
    if (auto left = bar.leftButton()) {
        left->setTitle(localizedCapitals("cancel"));
        left->setAccessibilityIdentifier(identifier + ".cancel");
    }
    bar.setRightButtonVisible(true);
    if (auto right = bar.rightButton()) {
        // Without the style the button's enabled state is left alone too, so such a button is not
        // disabled here.
        if (rightStyled) {
            right->setStyle(kNextButtonStyle);
            right->setEnabled(false);
        }
        right->setTitle(localizedCapitals(rightKey));
        // The right key serves as both localisation key and identifier suffix: "signUp1" with
        // "next" gives "signUp1.next", so renaming the key changes the identifier as well.
        right->setAccessibilityIdentifier(identifier + "." + rightKey);
    }
}

void setNextEnabled(const std::shared_ptr<RQTitleBar>& bar, bool enabled)
{
    // A missing bar and a bar without a right button are both passed over quietly.
    if (auto right = bar ? bar->rightButton() : nullptr)
        right->setEnabled(enabled);
}

void addGridBackground(platform::View& view)
{
    auto grid = platform::ImageView::create(rq_gridImage());
    grid->setFrame(view.bounds());
    grid->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    grid->setContentMode(platform::ContentMode::ScaleAspectFill);
    grid->setClipsToBounds(true);
    // Index 0 puts the picture behind the subviews already there. Each call inserts another one,
    // so call this once per view.
    view.insertSubview(grid, 0);
}

void addDarkBackground(platform::View& view)
{
    auto picture = platform::ImageView::create(platform::Image::named("magic_background"));
    picture->setFrame(view.bounds());
    picture->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    picture->setContentMode(platform::ContentMode::ScaleAspectFill);
    // Aspect fill can make the picture larger than its frame; clipping keeps the excess from
    // showing outside it.
    picture->setClipsToBounds(true);
    view.insertSubview(picture, 0);
}

void confirmCancel(std::function<void()> leave)
{
    auto alert = RQAlertController::alertControllerWithTitle(
        localized("cancel_account_creation"), localized("cancel_sign_up_confirm"), 0);
    alert->addAction(RQAlertAction::actionWithTitle(localized("no"), 2, nullptr));
    // The action owns `leave` until it is released, and with it whatever the function captured.
    alert->addAction(RQAlertAction::actionWithTitle(localized("yes"), 1, [leave = std::move(leave)](RQAlertAction&) {
        if (leave)
            leave();
        return true;
    }));
    alert->show();
}

void showMissingFieldsAlert()
{
    RQAlertController::alertControllerWithTitle(
        localized("missing_fields_error_title"), localized("missing_fields_error_message"), 0)
        ->show();
}

void fade(const std::vector<std::shared_ptr<platform::View>>& views, double alpha, std::function<void()> completion)
{
    // Weak copies, so a fade does not prolong a view's life; a null entry, or a view gone by the
    // time the block runs, is skipped.
    std::vector<std::weak_ptr<platform::View>> weakViews(views.begin(), views.end());
    platform::Animation::animate(platform::fromSeconds(kFadeSeconds),
        [weakViews, alpha] {
            for (const auto& weak : weakViews) {
                if (auto view = weak.lock())
                    view->setAlpha(alpha);
            }
        },
        [completion = std::move(completion)](bool) {
            // The animation's flag is ignored, so the completion runs whichever value it reports.
            if (completion)
                completion();
        });
}

bool filled(const std::optional<std::string>& text)
{
    return text && !text->empty();
}

bool inputsComplete(const std::vector<std::shared_ptr<RQInput>>& inputs)
{
    // A null input counts as incomplete here but as empty in inputsEmpty. With one of two inputs
    // filled both functions answer false; with an empty list both answer true, as all_of does for
    // no elements.
    return std::all_of(inputs.begin(), inputs.end(), [](const auto& input) { return input && !input->valueText().empty(); });
}

bool inputsEmpty(const std::vector<std::shared_ptr<RQInput>>& inputs)
{
    return std::all_of(inputs.begin(), inputs.end(), [](const auto& input) { return !input || input->valueText().empty(); });
}

void registerTap(const std::string& name)
{
    RQSharedAnalyticsRider()->registerEvent(RQAnalyticsEventComponents::tapEventWithName(name));
}

} // namespace rider::RQSignUpScreens
