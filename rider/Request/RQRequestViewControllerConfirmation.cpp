// The request screen's confirm step: the gate in front of it (a permitted payment method, the
// surge screen, a product message), the way in with the confirm content over the map, and the two
// ways out: back to looking when the rider cancels, on to dispatching when the rider confirms.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Request/RQAddressEntryView.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/Request/RQSurgeBackupWebViewController.h"
#include "rider/Request/RQSurgeNativeViewController.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Models/Messages/RQMessage.h"
#include "rider/Models/Messages/RQMessages.h"
#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQSurge.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Request/RQSurgeRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Payment/RQModalAddCardViewController.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQToast.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace rider {

namespace {

// This zoom is a floor on the way in and a ceiling on the way out: a wider map is brought in to 17
// for confirming, and cancelling goes back to the earlier zoom but no closer than 17.
constexpr RQMapZoomLevel kConfirmationZoom = 17;
constexpr platform::Duration kConfirmationCameraMove = std::chrono::milliseconds(500);
// Surge multipliers this close count as the same.
constexpr double kSurgeTolerance = 0.001;

// A missing product and a product without a list both give an empty list, which the payment checks
// below take as "no restriction".
std::vector<std::string> permittedMethodsOf(const RQVehicleViewRider* product)
{
    return product && product->permittedPaymentMethods() ? *product->permittedPaymentMethods() : std::vector<std::string> {};
}

// Reads the number at the start of the text and ignores what follows it, so "1.5x" gives 1.5.
// Missing, empty or non-numeric text gives no value, which lets the caller choose its own default.
std::optional<double> parsedMultiplier(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text->c_str(), &end);
    // strtod returns 0 both for "0" and for text without a number; only an end pointer that has
    // not moved tells the second case apart.
    return end == text->c_str() ? std::nullopt : std::optional(value);
}

} // namespace

void RQRequestViewController::pickupCalloutAction(RQPickupCalloutView&)
{
    // A tap on the callout carries no surge seen earlier, so there is nothing to compare and no
    // notice about a change is prepared.
    setCurrentPickupWithCachedSurge(std::nullopt);
}

// Runs the gate in a fixed order: state, payment method, surge screen, product message, and only
// then the transition. A step that puts something in front of the rider ends the attempt here;
// confirmation is then entered later from that screen's own answer. Each way out leaves the
// product panel in kStateNoModule, including those where nothing was started.
void RQRequestViewController::setCurrentPickupWithCachedSurge(const std::optional<std::string>& cachedSurgeMultiplier)
{
    // A second tap while the step is on its way in, or while a request is out, starts nothing.
    if (m_state.isConfirmingRequest || m_state.isSendingPickupRequest || m_state.status != kStatusLooking) {
        if (const auto& panel = m_views.productViewConfigurer)
            panel->setProductViewState(RQRequestScreenProductPanel::kStateNoModule, true);
        return;
    }
    const auto product = selectedVehicleView();
    if (!checkPermittedPaymentMethod()) {
        if (const auto& panel = m_views.productViewConfigurer)
            panel->setProductViewState(RQRequestScreenProductPanel::kStateNoModule, true);
        return;
    }

    // The rider saw one surge and the product now has another: say so once the surge screen is up.
    std::function<void()> surgeCheck;
    if (product && cachedSurgeMultiplier && !cachedSurgeMultiplier->empty()) {
        // Cached text that holds no number counts as 1, as does a product without a surge or
        // multiplier, so both sides can be compared as plain numbers.
        const double cached = parsedMultiplier(cachedSurgeMultiplier).value_or(1);
        const auto& surge = product->surge();
        const double current = surge && surge->multiplier() ? *surge->multiplier() : 1;
        // Two values that are both at or below 1 are not worth a notice, whatever their
        // difference. Cached "1.5" against a current 2.0 differs by 0.5 and reports an increase;
        // cached "1.5" against a product that no longer surges compares with 1 and reports a
        // decrease.
        if ((cached > 1 || current > 1) && std::abs(current - cached) >= kSurgeTolerance) {
            std::string currentText = surge ? surge->multiplierString().value_or("") : "";
            if (currentText.empty())
                currentText = "1.0";
            const std::string text = localized(current > cached ? "surge_has_increased" : "surge_has_decreased",
                { *cachedSurgeMultiplier, currentText });
            // The text is captured by value because the callback may run after this method has
            // returned, when its locals are gone.
            surgeCheck = [text] { RQToast::toastWithMessage(text, 0)->show(); };
        }
    }

    // The order of the tests matters, since the first two also present things: the message is
    // looked for only when no surge screen was put up, and the transition happens only when
    // neither was. With no surge screen to show, showSurgeIfRequired runs surgeCheck at once, so a
    // surge that has ended is still announced.
    if (!showSurgeIfRequired(surgeCheck) && !showVehicleViewConfirmMessageIfRequired() && !m_state.isFullScreen)
        transitionToConfirmStateAnimated(true, std::nullopt, std::nullopt);
    if (const auto& panel = m_views.productViewConfigurer)
        panel->setProductViewState(RQRequestScreenProductPanel::kStateNoModule, true);
}

// Finds the product by uuid, selects it and then takes the same path as a tap, so a product
// reached this way passes the same gate. An empty or unknown uuid changes nothing.
void RQRequestViewController::goToConfirmScreenWithVehicleViewWithUUID(
    const std::string& uuid, const std::optional<std::string>& cachedFareMultiplier)
{
    if (uuid.empty())
        return;
    const auto& products = RQSharedCityRider()->vehicleViews();
    if (!products)
        return;
    for (const auto& [key, product] : *products) {
        if (!product || product->uuid() != uuid)
            continue;
        const auto& identifier = product->identifier();
        const auto id = identifier && identifier->is_number() ? identifier->get<std::int64_t>() : 0;
        // The selection has to come before the gate, which asks selectedVehicleView() for its
        // product instead of receiving one.
        if (const auto& picker = m_views.vehicleSelectionView)
            picker->setSelectedVehicleViewId(static_cast<std::int32_t>(id));
        if (const auto& panel = m_views.productViewConfigurer)
            panel->setSelectedVehicleViewID(id);
        setCurrentPickupWithCachedSurge(cachedFareMultiplier);
        return;
    }
}

// Returns true when the product has no restriction, when there is no rider, or when the rider has
// a permitted method. Otherwise it returns false at once and does not wait for the alert: a card
// added from there comes back through modalAddCardViewControllerDidAddPaymentMethod.
bool RQRequestViewController::checkPermittedPaymentMethod()
{
    const auto product = selectedVehicleView();
    const auto permitted = permittedMethodsOf(product.get());
    const auto rider = RQSharedRider();
    if (permitted.empty() || !rider || rider->hasPermittedPaymentMethod(permitted))
        return true;
    // The product cannot be null here: a null one gives an empty permitted list, and the method
    // has then already returned.
    const auto& message = product->permittedPaymentMethodsError();
    const auto& actionTitle = product->addPermittedPaymentMethodButtonTitle();
    // An alert needs both its message and its button title. Without them the step stays closed all
    // the same, and only the log tells why.
    if (!message || message->empty() || !actionTitle || actionTitle->empty()) {
        platform::logDiagnostic("client has no permitted payment method for this vehicle view, but error strings were not provided");
        return false;
    }
    auto alert = RQAlertController::alertControllerWithTitle("", *message, 0);
    alert->addAction(RQAlertAction::actionWithTitle(localized("cancel"), 3, nullptr));
    // Only the first permitted method decides which screen the button opens: a list that starts
    // with "PayPal" leads to the consent, while one that has it in second place leads to the card
    // form.
    const bool payPal = permitted.front() == "PayPal";
    alert->addAction(RQAlertAction::actionWithTitle(*actionTitle, 2, [weak = weakAs<RQRequestViewController>(), payPal](RQAlertAction&) {
        if (auto self = weak.lock())
        {
            if (payPal)
                self->presentPayPalConsent();
            else
                self->presentModalAddCard();
        }
        return true;
    }));
    alert->show();
    return false;
}

// Asks the seam for a screen by class name; when the seam returns none, nothing is presented.
void RQRequestViewController::presentLaterScreen(const char* className)
{
    if (auto screen = RQRequestScreenSeam::shared().makeLaterScreen(className))
        presentViewController(screen, platform::Animated::Yes);
}

// What the modal add card tells the request screen: a method was added (the rider may go on to
// confirmation), and it closed (the screen dismisses it).
class RQRequestViewController::AddCardAnswers final : public RQModalAddCardViewControllerDelegate,
                                                      public RQModalViewControllerDelegate {
public:
    explicit AddCardAnswers(std::weak_ptr<RQRequestViewController> screen)
        : m_screen(std::move(screen))
    {
    }

    void modalAddCardViewControllerDidAddPaymentMethod(RQModalAddCardViewController&) override
    {
        if (auto screen = m_screen.lock())
            screen->modalAddCardViewControllerDidAddPaymentMethod();
    }
    void didCloseModalViewController(RQModalViewController& modal) override { dismiss(modal); }
    void didCancelModalViewController(RQModalViewController& modal) override { dismiss(modal); }

private:
    void dismiss(RQModalViewController& modal)
    {
        auto screen = m_screen.lock();
        // The modal is dismissed only while it is still the one presented, so a late answer from
        // it cannot close another screen that has taken its place.
        if (screen && screen->presentedViewController().get() == &modal)
            screen->dismissViewControllerAnimated(platform::Animated::Yes);
    }

    // Weak because the screen itself holds this object in m_views.addCardAnswers; a strong pointer
    // back would keep both alive for ever.
    std::weak_ptr<RQRequestViewController> m_screen;
};

void RQRequestViewController::presentModalAddCard()
{
    // One receiver is created on first use and kept by the screen for later modals. It holds no
    // state about a particular modal, which is what makes the reuse possible.
    auto& answers = m_views.addCardAnswers;
    if (!answers)
        answers = std::make_shared<AddCardAnswers>(weakAs<RQRequestViewController>());
    auto modal = RQModalAddCardViewController::create();
    modal->setDelegate(answers);
    modal->setModalDelegate(answers);
    presentViewController(modal, platform::Animated::Yes);
}

// What the surge screen tells the request screen, kept apart so that the screen's header needs
// none of its headers.
class RQRequestViewController::SurgeAnswers final : public RQSurgeViewControllerDelegate,
                                                    public RQModalViewControllerDelegate {
public:
    explicit SurgeAnswers(std::weak_ptr<RQRequestViewController> screen)
        : m_screen(std::move(screen))
    {
    }

    void surgeViewControllerDidPressContinue(RQSurgeViewController& surge, std::optional<std::int64_t> fareId) override
    {
        // The destination is read from the surge screen here, while that screen is still at hand,
        // because the request screen dismisses it as part of this call.
        if (auto screen = m_screen.lock())
            screen->surgeViewControllerDidPressContinue(fareId, surge.estimateDestination());
    }
    // Closed, timed out or opted in to hear of a drop: the screen goes, confirmation is not entered.
    void didCloseModalViewController(RQModalViewController& surge) override { dismiss(surge); }
    // The surge screen closes itself: its cancel dismisses nothing from the screen's side.
    void didCancelModalViewController(RQModalViewController& surge) override
    {
        if (auto screen = m_screen.lock())
            screen->didCancelModalViewController(surge);
    }

private:
    void dismiss(RQModalViewController& surge)
    {
        auto screen = m_screen.lock();
        if (screen && screen->presentedViewController().get() == &surge)
            screen->dismissViewControllerAnimated(platform::Animated::Yes);
    }

    // Weak for the same reason as in AddCardAnswers: the screen owns this object through
    // m_views.surgeAnswers.
    std::weak_ptr<RQRequestViewController> m_screen;
};

// Returns whether a surge screen was presented. The callback is used either way: handed on with
// the presentation when there is a screen, or run at once when there is none.
bool RQRequestViewController::showSurgeIfRequired(std::function<void()> callback)
{
    const auto product = selectedVehicleView();
    // A surge record decides, not its multiplier: a surge of 1 still shows its screen.
    const auto surge = product ? std::dynamic_pointer_cast<RQSurgeRider>(product->surge()) : nullptr;
    const auto& pickup = m_tripRequestInfo->pickupLocation();
    // Both kinds of surge screen are created with the pickup's value, so without a pickup none can
    // be made and the caller goes on as if there were no surge.
    if (!surge || !pickup) {
        if (callback)
            callback();
        return false;
    }
    // The service's page when it sent one that can be shown; without HTML the native screen
    // offers the surge rather than a blank page.
    std::shared_ptr<RQSurgeViewController> screen;
    if (surge->webView() && RQSurgeBackupWebViewController::pageHTMLForSurge(*surge))
        screen = RQSurgeBackupWebViewController::create(selectedVehicleViewId(), surge->fareID(), *pickup);
    else
        screen = RQSurgeNativeViewController::create(selectedVehicleViewId(), surge->fareID(), *pickup);
    auto& answers = m_views.surgeAnswers;
    if (!answers)
        answers = std::make_shared<SurgeAnswers>(weakAs<RQRequestViewController>());
    screen->setSurgeDelegate(answers);
    screen->setModalDelegate(answers);
    presentViewController(screen, platform::Animated::Yes, std::move(callback));
    return true;
}

// Returns true only when a message is really up, which tells the caller to hold back the
// transition. No product, no loaded messages or a product id of 0 means there is nothing to show.
bool RQRequestViewController::showVehicleViewConfirmMessageIfRequired()
{
    const auto messages = RQMessages::sharedInstance();
    const auto product = selectedVehicleView();
    const auto productId = product ? productIdOf(product->identifier()) : std::nullopt;
    if (!messages || !messages->allMessages() || !productId || *productId == 0)
        return false;
    // The first loaded message for the product decides, whether it shows or has timed out.
    for (const auto& message : *messages->allMessages()) {
        const auto& id = message ? message->identifier() : std::nullopt;
        // productId holds a value at this point, so a message that names no product compares
        // unequal and is skipped.
        if (!id || productIdOf(message->showAfterRequestingVehicleViewID()) != productId || !messages->messageWithIDIsLoaded(*id))
            continue;
        // A missing timeout counts as 0 and skips the check for having timed out. With a timeout
        // set and already used up, the search ends here, and later messages for the same product
        // are not tried.
        if (message->showAsPersistentAfterRequestingWithTimeout().value_or(0) != 0
            && isTimedOutMessage(*id, kSeenPersistentMessagesAfterRequestingKey))
            return false;
        showMessageWithID(*id, true, true);
        // A message the screen cannot show now (another one up, a modal over it) must not keep
        // the rider from confirming.
        return isShowingMessage();
    }
    return false;
}

void RQRequestViewController::surgeViewControllerDidPressContinue(
    std::optional<std::int64_t> fareId, std::shared_ptr<RQLocation> destination)
{
    // Entering first creates the confirm content, from which sendDestination takes the fare id if
    // the destination set next has to be sent. The transition is not animated because the surge
    // screen still covers it, and that screen is dismissed last.
    transitionToConfirmStateAnimated(false, fareId, std::nullopt);
    // The rider searched this place on the surge screen and accepted the fare quoted for it:
    // the ride goes there, as a place chosen in the confirm step's estimate does.
    if (destination)
        setDestination(destination);
    if (presentedViewController())
        dismissViewControllerAnimated(platform::Animated::Yes);
}

// The shorter gate for coming back from a payment screen. It presents no surge screen: a surging
// product simply refuses, and the rider has to start again from the request screen. Unlike
// checkPermittedPaymentMethod, it also refuses a restricted product when there is no rider.
bool RQRequestViewController::mayReenterConfirmation()
{
    const auto product = selectedVehicleView();
    const auto rider = RQSharedRider();
    const auto permitted = permittedMethodsOf(product.get());
    const bool permittedNow = permitted.empty() || (rider && rider->hasPermittedPaymentMethod(permitted));
    // The message check stands last because it can put a message on the screen; it must not do so
    // when payment or surge already rules out confirming.
    return permittedNow && !(product && product->isSurging()) && !showVehicleViewConfirmMessageIfRequired();
}

void RQRequestViewController::arrearsViewControllerDidSelectAlternatePaymentProfile(const std::shared_ptr<RQPaymentProfile>& profile)
{
    if (!mayReenterConfirmation())
        return;
    // The transition writes the rider's selected profile into the payment record, so the chosen
    // profile has to be set after it or it would be overwritten.
    transitionToConfirmStateAnimated(false, std::nullopt, std::nullopt);
    if (const auto& payment = m_tripRequestInfo->paymentInfo())
        payment->setPaymentProfile(profile);
    // The confirm content received this record during the transition, before the profile was
    // changed, and is given it again to take up the new one.
    if (const auto& confirm = m_views.confirmViewController)
        confirm->setTripRequestInfo(m_tripRequestInfo);
}

void RQRequestViewController::modalAddCardViewControllerDidAddPaymentMethod()
{
    if (!mayReenterConfirmation())
        return;
    transitionToConfirmStateAnimated(false, std::nullopt, std::nullopt);
}

// Enters the step: marks the state, fills the payment record, picks the address mode, moves the
// camera, adds the confirm content and fades the looking controls. The route reset at the end
// needs all of this in place, because the fare in the server's answer is put on the pin only while
// isConfirmingRequest is set.
void RQRequestViewController::transitionToConfirmStateAnimated(
    bool animated, std::optional<std::int64_t> fareId, const std::optional<std::string>& confirmWebViewId)
{
    // Already in the step (a surge answer after a tap, say): one confirm content is enough.
    if (m_views.confirmViewController)
        return;
    RQLogs::logString("transition to confirm state");
    RQSharedAnalyticsRider()->logConfirmPageView();

    // The button offers its message again only when the rule finds it anew after confirmation.
    if (const auto& button = m_views.messageMapViewButton)
        button->setMobileMessageID(std::nullopt);
    m_state.messageMapViewButtonHidden = true;
    layoutMessageMapViewButtonAnimated(true);
    layoutVehicleSelectionViewAnimated(false);
    cancelTripDetailsResetTimer();

    // Set well before the animation, so that a second tap arriving during it is turned away by
    // setCurrentPickupWithCachedSurge.
    m_state.isConfirmingRequest = true;
    if (!isShowingMenu())
        setupTitleBarForConfirmation(animated);

    const auto product = selectedVehicleView();
    const auto rider = RQSharedRider();
    auto payment = m_tripRequestInfo->paymentInfo();
    if (!payment) {
        payment = std::make_shared<RQPaymentInfo>();
        m_tripRequestInfo->setPaymentInfo(payment);
    }
    if (rider)
        payment->setPaymentProfile(rider->selectedPaymentProfileWithPermittedPaymentMethods(permittedMethodsOf(product.get())));
    payment->setApplePayPaymentData(nullptr);

    // A rider who last chose not to expense a trip is taken to decline again.
    const auto& lastExpense = rider ? rider->lastExpenseInfo() : nullptr;
    // A record that leaves the question open counts as declined, while no record at all does not.
    // A rider linked to Concur without a last expense therefore starts with expensing on.
    const bool declined = lastExpense && !lastExpense->isExpensingTrip().value_or(false);
    const bool expensing = !declined && rider && rider->isLinkedToConcur();
    payment->setExpenseInfo(std::make_shared<RQExpenseInfo>(std::string(), std::string(), expensing, false));

    const std::uint64_t entry = product ? product->destinationEntryType() : 0;
    const bool newAddressEntry = usesNewAddressEntry();
    int entryType = 0;
    int overlayMode = RQAddressOverlayView::kModeLooking;
    // Hidden is tested first and wins even when a destination is set. After that, the new
    // confirmation or a required destination gives mode "with destination", with type 5 only when
    // it is required and the new address entry is in use, otherwise 6. In the remaining case the
    // record decides: 6 with a destination, 4 without.
    if (entry == kRQDestinationEntryHidden) {
        entryType = 0;
    } else if (isNewConfirmationEnabled() || entry == kRQDestinationEntryRequiredNotEditable) {
        overlayMode = RQAddressOverlayView::kModeConfirmingWithDestination;
        entryType = entry == kRQDestinationEntryRequiredNotEditable && newAddressEntry ? 5 : 6;
    } else if (m_tripRequestInfo->destinationLocation()) {
        entryType = 6;
        overlayMode = RQAddressOverlayView::kModeConfirmingWithDestination;
    } else {
        entryType = 4;
        overlayMode = RQAddressOverlayView::kModeConfirmingOptionalDestination;
    }
    if (const auto& overlay = m_views.addressOverlayView)
        overlay->setDestinationRequired(entry == kRQDestinationEntryRequiredNotEditable);
    if (entry == kRQDestinationEntryRequiredNotEditable) {
        if (const auto& addressEntry = m_views.addressEntryViewController)
            addressEntry->setDropoffPlaceholderText(std::nullopt);
        if (const auto& overlay = m_views.addressOverlayView)
            overlay->setDestinationDefaultPromptOverride(std::nullopt);
    } else {
        updateDestinationPromptForDefaultLookingState();
    }

    auto& map = *m_views.requestMapView;
    if (const auto& controller = map.mapController()) {
        const double zoom = controller->zoomLevel();
        // Kept for cancelPickupConfirmation. The fraction is dropped, so 15.8 is remembered as 15,
        // and a negative reading becomes 0 because converting it to unsigned would be undefined.
        m_map.zoomLevelBeforeConfirmingRequest = zoom > 0 ? static_cast<unsigned>(zoom) : 0;
        const auto pickup = pickupLocation();
        if (zoom < kConfirmationZoom && pickup) {
            // The flag is up only for the length of the call, so it covers what runs inside it and
            // not what the map reports later during the 500 ms move.
            m_map.notChangingCenter = true;
            controller->setCenterCoordinate(pickup->locationCoordinate2D(), kConfirmationZoom, kConfirmationCameraMove);
            m_map.notChangingCenter = false;
        }
    }

    // The confirm content over the map, below the title bar.
    if (const auto& make = RQRequestScreenSeam::shared().makeConfirmViewController) {
        // The factory may be unset or return nothing. m_views.confirmViewController then stays
        // null, which is why the later steps test it again.
        if (auto confirm = make.function()()) {
            confirm->setNewConfirmationEnabled(isNewConfirmationEnabled());
            confirm->setDelegate(std::static_pointer_cast<RQConfirmViewControllerDelegate>(sharedAs<RQRequestViewController>()));
            confirm->setShowTermsOfServiceButton(rider && rider->registrationStatus() == kRQRegistrationStatusRideNow);
            auto child = confirm->viewController();
            const auto& container = m_views.topContainerView;
            if (child && container) {
                addChildViewController(child);
                const double barHeight = titleBar() ? titleBar()->frame().size.height : 0;
                const auto size = container->bounds().size;
                // The content fills what the bar leaves: with a bar of 64 in a container 667 high
                // it starts at 64 and is 603 high.
                child->view()->setFrame({ 0, barHeight, size.width, size.height - barHeight });
                container->addSubview(child->view());
                child->didMoveToParentViewController(sharedAs<platform::ViewController>());
                // The confirm view was added last and lies on top, so the address fields in use
                // must be raised above it again to stay visible and reachable.
                if (const auto& addressEntry = m_views.addressEntryViewController; addressEntry && newAddressEntry)
                    container->bringSubviewToFront(*addressEntry->view());
                else if (const auto& overlay = m_views.addressOverlayView)
                    container->bringSubviewToFront(*overlay);
                child->view()->setAccessibilityElementsHidden(false);
            }
            m_views.confirmViewController = confirm;
            confirm->setTripRequestInfo(m_tripRequestInfo);
        }
    }
    // The picker is only faded to alpha 0 below, not removed, so it has to be hidden from
    // accessibility separately. transitionFromConfirmStateAnimated undoes this.
    if (const auto& picker = m_views.vehicleSelectionView)
        picker->setAccessibilityElementsHidden(true);
    if (const auto& bar = titleBar())
        platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged, bar->titleLabel());

    if (const auto& confirm = m_views.confirmViewController) {
        confirm->setVehicleView(product);
        updateETAsAnimated(animated);
        confirm->showAnimated(animated, fareId, confirmWebViewId);
    }

    // The changes block captures locals by reference and so relies on being run before this method
    // returns. The completion runs later and therefore copies its flag and holds the screen
    // weakly.
    animate(
        animated, defaultAnimationSpeed(),
        [&] {
            m_views.pickupCalloutView->setAlpha(0);
            m_views.requestMapView->setUserTrackingEnabled(false);
            setAddressEntryType(entryType, false);
            setAddressOverlayMode(overlayMode, false);
            setVehicleSelectionViewAlpha(0);
            if (const auto& panel = m_views.productViewConfigurer)
                panel->setProductViewState(RQRequestScreenProductPanel::kStateNoModule, animated);
            else
                updateMapPaddingAnimated(false);
        },
        [weak = weakAs<RQRequestViewController>(), destinationRequired = entry == kRQDestinationEntryRequiredNotEditable](bool) {
            auto self = weak.lock();
            // The rider may have cancelled while the animation ran; the tutorial would then appear
            // over the looking screen.
            if (self && self->m_state.isConfirmingRequest && destinationRequired)
                self->showConfirmationDestinationTutorial();
        });

    logImpression();
    // A destination kept from before is drawn for this confirmation, with its fare asked afresh
    // where the confirm step shows one; a rider already on a ride has the server told as well.
    if (resetsRouteOnConfirmation())
        resetRouteAndUpdateBackend(!rider || rider->status() != kRQRiderStatusLooking);
}

void RQRequestViewController::transitionFromConfirmStateAnimated(bool animated, std::function<void(bool)> completion)
{
    RQLogs::logString("transition from confirm state");
    startTripDetailsResetTimer();
    m_state.tripRequestPending = false;
    // Cleared before the animation starts, so if the completion finds it set, the step has been
    // entered anew meanwhile and the callout stays hidden.
    m_state.isConfirmingRequest = false;
    // The bar stays bare while the side menu shows; the next set-up dresses it.
    if (!isShowingMenu())
        setupTitleBarForLooking(animated);
    if (const auto& picker = m_views.vehicleSelectionView)
        picker->setAccessibilityElementsHidden(false);

    // This empties m_views.confirmViewController at once, so a new entry is not stopped by the old
    // content that is still being hidden.
    releaseConfirmViewController(animated);

    // Held strongly, unlike on the way in, so that the screen lives until the completion has run
    // and the caller's own completion is called.
    auto self = sharedAs<RQRequestViewController>();
    animate(
        animated, defaultAnimationSpeed(),
        [&] {
            updateMapPaddingAnimated(false);
            setVehicleSelectionViewAlpha(1);
            updateMessageMapViewButton();
            layoutMessageMapViewButtonAnimated(true);
        },
        [self, animated, completion = std::move(completion)](bool finished) {
            // The callout comes back only where the looking screen shows it.
            if (self->pickupLocation() && self->m_state.status == kStatusLooking && !self->m_state.isConfirmingRequest)
                animate(animated, defaultAnimationSpeed(), [self] { self->m_views.pickupCalloutView->setAlpha(1); });
            if (completion)
                completion(finished);
            self->logImpression();
        });
}

void RQRequestViewController::releaseConfirmViewController(bool animated)
{
    // The member is emptied before anything else happens, so a repeated call finds nothing to
    // release and returns.
    auto confirm = std::exchange(m_views.confirmViewController, nullptr);
    if (!confirm)
        return;
    auto child = confirm->viewController();
    if (child)
        child->willMoveToParentViewController(nullptr);
    // The closure holds both objects, since the screen no longer does; they must last until the
    // hiding ends and the view and controller are taken out of their parents.
    confirm->hideAnimated(animated, [confirm, child] {
        if (child) {
            child->view()->removeFromSuperview();
            child->removeFromParentViewController();
        }
    });
}

void RQRequestViewController::cancelPickupConfirmation()
{
    // The displayed destination goes, the one of the record stays for the next confirmation.
    const auto keptDestination = m_tripRequestInfo->destinationLocation();
    setDestinationLocally(nullptr, false);
    // Written straight into the record, because setDestination would also fill the address fields
    // and draw the place again. Nothing was sent to the server for the removal either: the call
    // above asks for no update.
    m_tripRequestInfo->setDestinationLocation(keptDestination);

    if (const auto& payment = m_tripRequestInfo->paymentInfo())
        payment->setExpenseInfo(nullptr);
    // Stopped here and started afresh by transitionFromConfirmStateAnimated below.
    cancelTripDetailsResetTimer();
    setAddressEntryType(0, true);
    setAddressOverlayMode(RQAddressOverlayView::kModeLooking, true);

    if (const auto pickup = pickupLocation(); pickup && m_views.requestMapView->mapController()) {
        m_map.dontGoFullScreenOnMapChange = true;
        m_map.notChangingCenter = true;
        // A rider who came from zoom 14 gets 14 back; one who was at 19 is taken to 17.
        const auto zoom = std::min<RQMapZoomLevel>(m_map.zoomLevelBeforeConfirmingRequest, kConfirmationZoom);
        m_views.requestMapView->mapController()->setCenterCoordinate(pickup->locationCoordinate2D(), zoom, kConfirmationCameraMove);
        m_map.dontGoFullScreenOnMapChange = false;
        m_map.notChangingCenter = false;
    }

    auto self = sharedAs<RQRequestViewController>();
    transitionFromConfirmStateAnimated(true, [self](bool) {
        // Posted to the main loop so that the set-up runs after the transition's completion has
        // finished, its impression log included. The pickup is read when the block runs, not when
        // the rider cancels.
        platform::dispatchAsyncMain([self] { self->setupForLooking(self->m_tripRequestInfo->pickupLocation()); });
    });
    if (const auto& panel = m_views.productViewConfigurer)
        panel->setProductViewState(RQRequestScreenProductPanel::kStateSelection, true);
}

void RQRequestViewController::cancelTitleBarButtonTouchUpInside()
{
    // A press outside the step neither cancels anything nor is counted as a cancellation.
    if (!m_state.isConfirmingRequest)
        return;
    cancelPickupConfirmation();
    RQSharedAnalyticsRider()->registerEvent(RQAnalyticsEventComponents::tapEventWithName("confirmation_cancel"));
}

void RQRequestViewController::confirmViewControllerDidSetDestination(
    RQRequestScreenConfirmContent&, const std::shared_ptr<RQLocation>& location)
{
    // This overload decides from the screen's status and the rider's whether the server has to be
    // told, so the confirm content need not know.
    setDestination(location);
}

void RQRequestViewController::confirmViewControllerBottomControlHeightChanged(RQRequestScreenConfirmContent&)
{
    // The controls at the bottom cover part of the map, so a new height calls for new padding.
    updateMapPaddingAnimated(false);
}

} // namespace rider
