// The request screen's title bar, dressed for each state: the logo or a title in the middle, the
// account and messages buttons while looking, waiting and on the trip, the cancel and promotion
// buttons while confirming. Each set-up starts from the bar's reset, which keeps pictures and
// targets: a set-up removes the targets it replaces.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Models/RQDriver.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/UI/RQButton.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace rider {

namespace {

// Leaves the old title time to fade before the logo starts to appear.
constexpr platform::Duration kLogoAfterTitleFade = std::chrono::milliseconds(300);

std::uint32_t registrationStatus()
{
    const auto rider = RQSharedRider();
    return rider ? rider->registrationStatus() : kRQRegistrationStatusNone;
}

// Does nothing when the screen has no panel navigation around it.
void openAccountMenu(RQRequestViewController& screen)
{
    if (auto panel = RQPanelNavigation::of(screen))
        panel->showAccountMenu();
}

void openMessagesMenu(RQRequestViewController& screen)
{
    if (auto panel = RQPanelNavigation::of(screen))
        panel->showMessagesMenu();
}

} // namespace

// Picks the set-up from the shared rider's status and applies it without animation. With a status
// not listed here, only the delegate is set and the rest of the bar stays as it was.
void RQRequestViewController::setupTitleBar()
{
    const auto& bar = titleBar();
    if (!bar)
        return;
    bar->setDelegate(sharedAs<RQRequestViewController>());
    const auto rider = RQSharedRider();
    switch (rider ? rider->status() : 0) {
    case kStatusOnTrip:
        setupTitleBarForOnTrip();
        break;
    case kStatusWaitingForPickup:
        setupTitleBarForWaitingForPickup();
        break;
    case kStatusLooking:
        // Confirming is not a rider status of its own but a phase of looking, told apart by the
        // screen's flag.
        if (m_state.isConfirmingRequest)
            setupTitleBarForConfirmation(false);
        else
            setupTitleBarForLooking(false);
        break;
    default:
        break;
    }
}

void RQRequestViewController::setupTitleBarForLooking(bool animated)
{
    const auto& bar = titleBar();
    if (!bar)
        return;
    // Read before the reset so that the old title can be put back and faded out. Without animation
    // it stays empty, which leads to the immediate logo below.
    const std::string oldTitle = animated ? bar->title() : std::string();
    bar->reset();

    if (animated && !oldTitle.empty()) {
        // The title returns without animation and is then emptied with one, which gives the fade
        // something to start from.
        bar->setTitle(oldTitle, false);
        bar->setTitle("", true);
        // The delayed block holds the bar weakly, so it does nothing if the bar has gone before
        // the delay ends.
        std::weak_ptr<RQTitleBar> weakBar = bar;
        platform::dispatchAfterMain(kLogoAfterTitleFade, [weakBar] {
            if (auto bar = weakBar.lock())
                bar->setShowTavoLogo(true, true);
        });
    } else {
        bar->setShowTavoLogo(true, false);
    }
    // Drops the spoken label that the waiting and on-trip set-ups put on the title, which would
    // otherwise still be read out.
    bar->titleLabel()->setAccessibilityLabel(std::nullopt);
    bar->setDelegate(sharedAs<RQRequestViewController>());

    // While looking, the account button is shown whatever the registration status, unlike during a
    // ride.
    dressAccountButton(true);
    auto right = bar->rightButton();
    bar->setRightButtonVisible(true);
    right->setBackgroundImage(platform::Image::named("messages_button_icon_down"), platform::ControlState::Highlighted);
    // The confirmation set-up binds the promotion action to this same button. Left in place, it
    // would run along with the messages menu on one tap.
    right->removeTarget(nullptr);
    right->addTarget(this, &openMessagesMenu, platform::ControlEvent::TouchUpInside);
    right->setTitle(std::nullopt, platform::ControlState::Normal);
    right->setAccessibilityLabel(localized("messaging_drawer_button_title"));
    right->setAccessibilityIdentifier(kMessagesButtonAccessibilityIdentifier);

    updateMessageDrawerButtonState();
}

void RQRequestViewController::setupTitleBarForConfirmation(bool animated)
{
    const auto& bar = titleBar();
    if (!bar)
        return;
    // Must be read before the reset, so that the fade depends on what the rider was actually
    // seeing.
    const bool logoWasShown = bar->showTavoLogo();
    bar->reset();
    // The logo fades out as the title fades in.
    if (animated && logoWasShown) {
        bar->setShowTavoLogo(true, false);
        bar->setShowTavoLogo(false, true);
    }
    bar->setDelegate(sharedAs<RQRequestViewController>());
    bar->setTitle(capitals(localized("confirmation_title")), animated);

    auto left = bar->leftButton();
    bar->setLeftButtonVisible(true);
    left->setTitle(capitals(localized("cancel")), platform::ControlState::Normal);
    // Pictures survive the reset, so the account icons have to be removed by hand or they would
    // sit behind the cancel text. The right button needs the same for its messages icons.
    left->setBackgroundImage(nullptr, platform::ControlState::Normal);
    left->setBackgroundImage(nullptr, platform::ControlState::Highlighted);
    // Takes off the account menu action, which would otherwise open the menu when the rider
    // cancels.
    left->removeTarget(nullptr);
    left->addTarget(this, &RQRequestViewController::cancelTitleBarButtonTouchUpInside, platform::ControlEvent::TouchUpInside);
    left->setAccessibilityIdentifier(kCancelButtonAccessibilityIdentifier);

    auto right = bar->rightButton();
    // Both conditions must hold for the promotion button to show. It is dressed below even when
    // hidden, so its text and action don't depend on this test.
    bar->setRightButtonVisible(registrationStatus() == kRQRegistrationStatusRideNow && isNewConfirmationEnabled());
    right->setTitle(capitals(localized("promo")), platform::ControlState::Normal);
    right->setBackgroundImage(nullptr, platform::ControlState::Normal);
    right->setBackgroundImage(nullptr, platform::ControlState::Highlighted);
    right->removeTarget(nullptr);
    right->addTarget(this, &RQRequestViewController::showPromoAlertViewButtonTouchUpInside, platform::ControlEvent::TouchUpInside);
    right->setAccessibilityIdentifier(kPromotionButtonAccessibilityIdentifier);
}

// The title follows the driver's status: arrived and accepted have their own texts, while any
// other status, or no trip or driver, shows the logo instead.
void RQRequestViewController::setupTitleBarForWaitingForPickup()
{
    const auto& bar = titleBar();
    if (!bar)
        return;
    bar->reset();
    bar->setDelegate(sharedAs<RQRequestViewController>());

    const auto trip = RQTripRider::sharedInstance();
    const auto& driver = trip ? trip->driver() : nullptr;
    std::optional<std::string> title;
    switch (driver ? driver->status() : kRQDriverStatusNone) {
    case kRQDriverStatusArrived:
        title = capitals(localized("driver_arriving_message"));
        break;
    case kRQDriverStatusAccepted:
        title = capitals(localized("driver_enroute_message"));
        break;
    default:
        break;
    }

    if (title) {
        bar->setShowTavoLogo(false, false);
        bar->setTitle(*title, false);
        // The trip needs no check here, because a title is only set when a driver was found
        // through it.
        const auto& eta = trip->ETAString();
        // The arrival time is added to the spoken label only, not to the visible title. With a
        // time of "5" the label is the title, a comma, the localized abbreviation and 5; without
        // one it is the title alone.
        bar->titleLabel()->setAccessibilityLabel(
            !eta || eta->empty() ? *title : *title + ", " + localized("eta_abbr") + " " + *eta);
    } else {
        bar->setShowTavoLogo(true, false);
    }
    if (m_views.topContainerView)
        m_views.topContainerView->bringSubviewToFront(*bar);

    dressTripTitleBarButtons();
}

void RQRequestViewController::setupTitleBarForOnTrip()
{
    const auto& bar = titleBar();
    if (!bar)
        return;
    bar->reset();
    bar->setDelegate(sharedAs<RQRequestViewController>());
    bar->setShowTavoLogo(false, false);
    const auto title = localized("on_trip");
    bar->setTitle(capitals(title), false);
    // The spoken label takes the text as localized, before it is put into capitals for display.
    bar->titleLabel()->setAccessibilityLabel(title);

    dressTripTitleBarButtons();
}

// The bar must exist, since it isn't checked here; the set-ups that lead here return early without
// one. A hidden button is dressed in full as well, so no cancel text or action from the
// confirmation remains on it.
void RQRequestViewController::dressAccountButton(bool visible)
{
    const auto& bar = titleBar();
    auto left = bar->leftButton();
    bar->setLeftButtonVisible(visible);
    left->setTitle(std::nullopt, platform::ControlState::Normal);
    left->setBackgroundImage(platform::Image::named("account_icon_up"), platform::ControlState::Normal);
    left->setBackgroundImage(platform::Image::named("account_icon_down"), platform::ControlState::Highlighted);
    left->removeTarget(nullptr);
    left->addTarget(this, &openAccountMenu, platform::ControlEvent::TouchUpInside);
    left->setAccessibilityLabel(localized("account_menu"));
    left->setAccessibilityIdentifier(kAccountButtonAccessibilityIdentifier);
}

void RQRequestViewController::dressTripTitleBarButtons()
{
    // Only a registered rider reaches the account menu during a ride.
    dressAccountButton(registrationStatus() == kRQRegistrationStatusRegistered);

    // The messages button keeps the action the looking set-up bound, which every status change
    // passes through.
    const auto& bar = titleBar();
    auto right = bar->rightButton();
    bar->setRightButtonVisible(true);
    right->setBackgroundImage(platform::Image::named("messages_button_icon_down"), platform::ControlState::Highlighted);
    // Clears the promotion text that the confirmation set-up puts on this same button.
    right->setTitle(std::nullopt, platform::ControlState::Normal);
    right->setAccessibilityLabel(localized("messaging_drawer_button_title"));
    right->setAccessibilityIdentifier(kMessagesButtonAccessibilityIdentifier);

    updateMessageDrawerButtonState();
}

} // namespace rider
