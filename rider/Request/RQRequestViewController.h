#pragma once

// The screen the rider requests rides from, in front of the panel container's menu: the map with
// the pickup pin and its callout, the address fields, the product picker, the driver card and the
// banners, on one screen that goes from looking for a ride through confirming and dispatching to
// waiting for the driver and the trip. The root container drives it after every processed ping
// (layoutForState, then didUpdateModelWithPing, then showPendingModal); the ping-fed models'
// change notifications redraw it between pings; every new pickup goes back to the root container
// through the delegate. The view tree is built once at load; a status change only shows, hides,
// moves and re-fills its views, always starting from one reset. Main thread only.
//
//   auto screen = RQRequestViewController::create();
//   screen->setDelegate(rootContainer);
//   panel->setRequestViewController(screen);     // loads: first pickup reported with "openApp"
//   screen->layoutForState(true);                // after each ping with a valid rider status
//   screen->didUpdateModelWithPing();
//
// The sources are split by concern: RQRequestViewController.cpp (building, observing, the entry
// operations, analytics names), ...Layout.cpp (layout by status, full screen, sunken map,
// banners), ...TitleBar.cpp, ...Map.cpp (padding, centring, gestures), ...Pickup.cpp (pickup and
// geocoding), ...Address.cpp (the address fields' taps and the search screens), ...Vehicles.cpp
// (vehicles and ETAs), ...Products.cpp (the product choice's answers), ...Reactions.cpp (the
// models' change notifications), ...TripActions.cpp (what the trip actions ask of the screen, the
// fare split drawer's events, the expense information's reset), ...Modals.cpp (the pending modals
// after each ping and the payment and account prompts' answers), and ...Confirmation.cpp,
// ...Destination.cpp and ...Messages.cpp (the steps of the confirm step, the destination and the
// messages that the layout already runs).

#include "rider/Map/RQRequestMapView.h"
#include "rider/Messages/RQMessageMapViewButton.h"
#include "rider/Messages/RQMessagesViewDelegate.h"
#include "rider/Request/RQAddContactInfoViewControllerDelegate.h"
#include "rider/Request/RQAddressEntryView.h"
#include "rider/Request/RQAddressOverlayView.h"
#include "rider/Request/RQDispatchOverlayView.h"
#include "rider/Request/RQDeepLinkRequestScreen.h"
#include "rider/Request/RQPickupCalloutView.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/Request/RQSignInRequiredViewControllerDelegate.h"
#include "rider/Request/RQVehicleSelectionView.h"
#include "rider/Request/RQVehicleTaglineView.h"
#include "rider/UI/RQPanelNavigation.h"
#include "rider/UI/RQSwipableCalloutView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Forward.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Geometry.h"
#include "platform/location/Location.h"
#include "platform/model/PropertyObserver.h"
#include "platform/ui/PaymentAuthorizationViewController.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class LayoutConstraint;
class Timer;
class View;
}

namespace rider {

class RQModalViewController;
class RQModalViewControllerDelegate;

class RQAddressEntryViewController;
class RQAddressLocalizationService;
class RQBannerViewController;
class RQCancelableBlock;
class RQCoachMarkCutoutView;
class RQDestinationTutorialView;
class RQGoogleGeocodeService;
class RQLeg;
class RQLocation;
class RQLocationSearch;
class RQLocationSearchViewController;
class RQMapKitRouting;
class RQMessage;
class RQPaymentBundle;
class RQPaymentProfile;
class RQExpenseInfo;
class RQPickupLocationAnnotation;
class RQRequestScreenDriverCard;
class RQRequestScreenFareSplitDrawer;
class RQRequestScreenMessageButton;
class RQRequestScreenMessageCard;
class RQRequestScreenProductPanel;
class RQFramePreservingModalTransitioningDelegate;
class RQRequestScreenTripActions;
class RQRequestScreenTripStatus;
class RQRequestViewController;
class RQTripRequestInfo;
class RQTripRider;
class RQPaymentInfo;
class RQVehicleViewRider;
struct RQRequestMapPaddingSources;

// The domain of the errors a destination change reports: the server refused it, or it never got
// there (the code is the call's status code).
inline constexpr const char* kRQDestinationErrorDomain = "com.tavo.client.destination";

// The travel time on a dropoff pin: whole minutes, rounded, and the localized "min" ("2 min").
std::string RQDestinationEtaText(double travelTimeSeconds);

// What an answer to "SetDestination" says: a refusal ("messageType" "Error") with its
// "description", or the estimate the fare pin shows: "client" › "lastEstimatedTrip" (when it is an
// object) with its "fareEstimateString" and "fareEstimateTagline" texts. Anything else reads as
// none.
struct RQDestinationAnswer {
    bool refused { false };
    std::string description;
    bool hasEstimate { false };
    std::optional<std::string> fareEstimate;
    std::optional<std::string> fareTagline;
};
RQDestinationAnswer RQReadDestinationAnswer(const platform::Json* answer);

class RQRequestViewControllerDelegate {
public:
    virtual ~RQRequestViewControllerDelegate() = default;
    // The pickup changed: a dropped pin ("manual"), a place from elsewhere ("external") or a
    // chosen one; the owner pings (or reverse-geocodes first) with the product and the reason.
    virtual void requestViewControllerNewPickupLocation(RQRequestViewController&,
        const std::shared_ptr<RQLocation>& location, const std::optional<std::string>& vehicleViewId,
        const std::optional<std::string>& analyticsReason)
        = 0;
};

class RQRequestViewController : public RQViewController,
                                public RQDeepLinkRequestScreen,
                                public RQTitleBarDelegate,
                                public RQPanelNavigationDelegate,
                                public RQRequestMapViewDelegate,
                                public RQMapGrayoutViewDelegate,
                                public RQPickupCalloutViewDelegate,
                                public RQAddressEntryViewControllerDelegate,
                                public RQAddressOverlayViewDelegate,
                                public RQVehicleSelectionViewDelegate,
                                public RQVehicleTaglineViewDelegate,
                                public RQConfirmViewControllerDelegate,
                                public RQDispatchOverlayViewDelegate,
                                public RQProductViewConfigurerDelegate,
                                public platform::PaymentAuthorizationViewControllerDelegate,
                                public RQSwipableCalloutViewDelegate,
                                public RQMessagesViewDelegate,
                                public RQMessageMapViewButtonDelegate,
                                public RQRequestScreenTripActionsHost,
                                public RQFareSplitMapDrawerViewDelegate,
                                public RQSignInRequiredViewControllerDelegate,
                                public RQAddContactInfoViewControllerDelegate,
                                private platform::PropertyObserver {
public:
    // Rider statuses the screen is laid out for.
    static constexpr int kStatusNone = 0;
    static constexpr int kStatusLooking = 1;
    static constexpr int kStatusDispatching = 2;
    static constexpr int kStatusWaitingForPickup = 3;
    static constexpr int kStatusOnTrip = 4;

    // How the pin got its place.
    static constexpr unsigned kPinPlacedByScreen = 0;
    static constexpr unsigned kPinSnappedToSearchResult = 1;
    static constexpr unsigned kPinMovedByRider = 2;

    // The map and its container reach this far below the top container, split between above and
    // below the visible area.
    static constexpr double kExtraMapHeight = 80;
    static constexpr double kPickupPinWidth = 48;
    static constexpr double kPickupPinHeight = 38;

    // Accessibility identifiers of the screen's own controls, for scripts and screen readers.
    static constexpr const char* kMapAccessibilityIdentifier = "request map";
    static constexpr const char* kPickupPinAccessibilityIdentifier = "pickup pin";
    static constexpr const char* kAccountButtonAccessibilityIdentifier = "title bar account button";
    static constexpr const char* kMessagesButtonAccessibilityIdentifier = "title bar messages button";
    static constexpr const char* kCancelButtonAccessibilityIdentifier = "title bar cancel button";
    static constexpr const char* kPromotionButtonAccessibilityIdentifier = "title bar apply promotion button";

    // Made with its request record and its observers; the view loads later.
    static std::shared_ptr<RQRequestViewController> create();
    RQRequestViewController();
    ~RQRequestViewController() override;

    // "RQRequestViewController", or the variant's name.
    const std::string& className() const { return m_className; }

    std::shared_ptr<RQRequestViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQRequestViewControllerDelegate> d) { m_delegate = std::move(d); }

    // --- Entry operations of the root container.

    // Lays the screen out for the rider's status (0 counts as 1); the flag is only handed on when
    // the layout re-runs itself after leaving the confirm step.
    virtual void layoutForState(bool animated);
    // After every processed ping: lets an in-app message become eligible, unless the rider is
    // confirming, reading the pricing details or in the side menu.
    virtual void didUpdateModelWithPing();
    virtual void showPendingModal();
    bool shouldShowAddMoneyPrompt() const { return m_state.shouldShowAddMoneyPrompt; }
    void setShouldShowAddMoneyPrompt(bool show) { m_state.shouldShowAddMoneyPrompt = show; }
    void showMobileVerificationViewController();
    void showAddMoneyPrompt();
    bool hasShownMobileVerification() const { return m_state.shownMobileVerification; }

    // --- Pending modals and the payment and account prompts.

    // What the pending modal on screen is: none, or a presented screen or a dialog's view, with its
    // type (none, pending receipt, fare-split invitation, push notification dialog, rewards
    // enrolment).
    static constexpr unsigned kModalTypeNone = 0;
    static constexpr unsigned kModalTypePendingReceipt = 1;
    static constexpr unsigned kModalTypeFareSplitInvitation = 2;
    static constexpr unsigned kModalTypePushNotificationDialog = 3;
    static constexpr unsigned kModalTypeRewardsEnrollment = 4;
    const std::shared_ptr<platform::Object>& displayedModal() const { return m_modal.displayedModal; }
    unsigned displayedModalType() const { return m_modal.displayedModalType; }
    // The employee build dialogs that the panel container forwards: ignored while one is up or a
    // request is being sent.
    void showEmployeeGetNewAppModalViewWithDownloadURL(const std::string& downloadURL);
    void showEmployeeRedirectAppModalViewWithRedirectURL(const std::string& redirectURL);
    void showEmployeeUpgradeAppModalViewWithNewVersionNumber(
        const std::string& newVersionNumber, const std::string& releaseNotesHTML, const std::string& downloadURL);
    // The employee dialog on screen (its view, or its stand-in screen), else none.
    const std::shared_ptr<platform::Object>& employeeUpgradeModalView() const { return m_modal.employeeUpgradeModalView; }
    // The modal delegate of a screen presented over this one, also by a panel of it that presents
    // on its behalf: it hears the rider close it or back out of it.
    std::shared_ptr<RQModalViewControllerDelegate> modalViewControllerDelegate();
    // What the screen's modals tell it: closed, cancelled, the rewards enrolment ended, the PayPal
    // consent cancelled or granted.
    void didCloseModalViewController(RQModalViewController& modal);
    void didCancelModalViewController(RQModalViewController& modal);
    void amexMROptInViewControllerDidCompleteEnrollment(platform::ViewController& offer);
    void payPalConsentDidCancel();
    void payPalConsentDidAuthorize(const platform::Json& authorization);

    // RQDeepLinkRequestScreen
    void setPickupLocationAndUpdateMapWithLocation(std::shared_ptr<RQLocation>) override;
    void setDestination(std::shared_ptr<RQLocation>) override;
    void goToConfirmScreenWithVehicleViewWithUUID(
        const std::string& uuid, const std::optional<std::string>& cachedFareMultiplier) override;

    // --- The pickup.

    // The request record's pickup.
    std::shared_ptr<RQLocation> pickupLocation() const;
    void setPickupLocation(std::shared_ptr<RQLocation>);
    // A "manual" pickup at the device location (true) or at the map centre (false); the delegate
    // is not told.
    void setPickupLocationFromMapPinLocation(bool useDeviceLocation);
    void setPickupLocationNickname(const std::optional<std::string>& pickupNickname, double pickupLatitude,
        double pickupLongitude, const std::optional<std::string>& dropoffNickname, double dropoffLatitude,
        double dropoffLongitude, double vehicleViewID, const std::optional<std::string>& analyticsReason);
    void setCurrentPickupWithCachedSurge(const std::optional<std::string>& cachedSurgeMultiplier);
    const std::shared_ptr<RQLocation>& lastGeocodedLocation() const { return m_pickup.lastGeocodedLocation; }
    void setCenterCoordinate(double latitude, double longitude);

    // --- The full-screen map and the dimmed map under the product details.

    // Full screen: the title bar leaves upwards, the callout fades, the address fields rise under
    // the status bar and the picker slides down or fades. Nothing when already so.
    virtual void setFullScreen(bool fullScreen, bool animated);

    void toggleShowDetailsState();
    void sinkMapContainer(bool animated);
    void unsinkMapContainer(bool animated, std::function<void()> completion);

    // YES from the configuration, else when the selected product asks for the new confirmation.
    bool isNewConfirmationEnabled() const;

    // --- What the screen holds, for its owner and tests.

    const std::shared_ptr<RQTripRequestInfo>& tripRequestInfo() const { return m_tripRequestInfo; }
    const std::shared_ptr<RQRequestMapView>& requestMapView() const { return m_views.requestMapView; }
    const std::shared_ptr<RQVehicleSelectionView>& vehicleSelectionView() const { return m_views.vehicleSelectionView; }
    const std::shared_ptr<RQPickupCalloutView>& pickupCalloutView() const { return m_views.pickupCalloutView; }
    const std::shared_ptr<RQAddressOverlayView>& addressOverlayView() const { return m_views.addressOverlayView; }
    // The address entry, which takes the overlay's place when the rider uses the new address entry.
    const std::shared_ptr<RQAddressEntryViewController>& addressEntryViewController() const
    {
        return m_views.addressEntryViewController;
    }
    const std::shared_ptr<platform::View>& topContainerView() const { return m_views.topContainerView; }
    const std::shared_ptr<platform::View>& mapContainerView() const { return m_views.mapContainerView; }
    const std::shared_ptr<platform::View>& pickupPinView() const { return m_views.pickupPinView; }
    const std::shared_ptr<RQMapGrayoutView>& mapGrayoutView() const { return m_views.mapGrayoutView; }
    const std::shared_ptr<RQBannerViewController>& bannerViewController() const { return m_banner.bannerViewController; }

    // The rider status the screen is laid out for (0 before the first layout).
    int status() const { return m_state.status; }
    bool isConfirmingRequest() const { return m_state.isConfirmingRequest; }
    bool isFullScreen() const { return m_state.isFullScreen; }
    bool isMapSunken() const { return m_state.isMapSunken; }
    bool mapShouldRecenter() const { return m_state.mapShouldRecenter; }
    bool hasDriverArrived() const { return m_state.hasDriverArrived; }
    unsigned pickupPinPositionedBy() const { return m_pickup.pickupPinPositionedBy; }
    // The address entry type and overlay mode last set by the layout (none before).
    std::optional<int> addressEntryType() const { return m_layout.addressEntryType; }
    std::optional<int> addressOverlayMode() const { return m_layout.addressOverlayMode; }

    // The impression name by the laid-out status; none for a status without one.
    std::optional<std::string> analyticsImpressionEventName() const override;
    // The trip state other analytics events carry ("onTrip" where the impression says "on_trip").
    virtual std::optional<std::string> tripStateForAnalytics() const;
    // Whether a ping may bring an in-app message now: not while confirming, reading the pricing
    // details or in the side menu.
    bool mayShowMessageAtPing() const;
    // Dresses the title bar for the rider's status and the confirm step.
    void setupTitleBar();
    // The confirm step's flag, for tests of what depends on it until the step is built.
    void setConfirmingRequestForTesting(bool confirming) { m_state.isConfirmingRequest = confirming; }

    // --- In-app messages and the message buttons.

    // Per-rider settings of the messages' bookkeeping: message ids (arrays) and quiet periods
    // (message id to a date, seconds since 1970).
    static constexpr const char* kSeenMessagesOnRequestViewKey = "seen-messages-on-request-view";
    static constexpr const char* kSeenPersistentMessagesOnRequestViewKey = "seen-persistent-messages-on-request-view";
    static constexpr const char* kSeenPersistentMessagesAfterRequestingKey = "seen-persistent-messages-after-requesting";
    static constexpr const char* kOpenedMessagesKey = "opened-messages";
    // Analytics locations of a shown message.
    static constexpr const char* kMessageLocationRequestView = "requestView";
    static constexpr const char* kMessageLocationConfirmView = "confirmView";
    // The callout kinds of a message: what its pointer aims at.
    enum class MessageCalloutKind { None, Drawer, Product, TripActions };

    // An in-app message over the request screen, when its show rule lets it.
    void showMessageWithID(const std::string& messageId, bool ignoreSeenStatus, bool isConfirmMessage);
    // Whether an in-app message is on the screen now.
    bool isShowingMessage() const;
    // The callout of the message on screen and its card; none while no message is shown.
    const std::shared_ptr<RQSwipableCalloutView>& messageSwipableCalloutView() const { return m_message.calloutView; }
    const std::shared_ptr<RQRequestScreenMessageCard>& messageView() const { return m_message.messageView; }
    const std::shared_ptr<RQRequestScreenMessageButton>& messageMapViewButton() const { return m_views.messageMapViewButton; }
    bool isMessageMapViewButtonHidden() const { return m_state.messageMapViewButtonHidden; }
    // The two button rules, for tests of what they read.
    void updateMessageDrawerButtonStateForTesting() { updateMessageDrawerButtonState(); }
    void updateMessageMapViewButtonForTesting() { updateMessageMapViewButton(); }
    // Whether the message is still within the quiet period stored for it under `key` (one of the
    // two dictionaries of dates above).
    static bool isTimedOutMessage(const std::string& messageId, const std::string& key);
    // Where the message's pointer aims, by its switches and what the screen shows now.
    MessageCalloutKind calloutKindForMessage(const RQMessage&) const;
    // The card's height and top edge for the message and callout kind; a top of 0 lets the callout
    // centre the card.
    static double messageViewHeight(const RQMessage&);
    double messageViewY(const RQMessage&, MessageCalloutKind, double height);

    // RQSwipableCalloutViewDelegate
    void swipableCalloutViewDidDismissViaPan(RQSwipableCalloutView&, bool viaPan) override;
    // RQMessagesViewDelegate
    void messageViewPanDidBegin(platform::View&) override;
    void messageViewPanDidMove(platform::View&, double yTranslation) override;
    void messageViewPanDidEnd(platform::View&, double yTranslation, double yVelocity) override;
    void messageViewPanDidCancel(platform::View&) override;
    void closeURLForMessageView(platform::View&) override;
    void closeButtonForMessageView(platform::View&) override;
    void confirmActionURLForMessageView(platform::View&) override;
    void setLocationForMessageView(platform::View&, const std::optional<std::string>& pickupNickname, double pickupLatitude,
        double pickupLongitude, const std::optional<std::string>& dropoffNickname, double dropoffLatitude,
        double dropoffLongitude, std::int64_t vehicleViewID) override;
    // RQMessageMapViewButtonDelegate
    void messageMapViewButtonTouchUpInside(RQMessageMapViewButton&) override;

    // --- View lifecycle.

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // While the side menu shows, a presented screen keeps the panel's frame; any presented screen
    // sends the in-app message away.
    void presentViewController(std::shared_ptr<platform::ViewController>, platform::Animated, Completion = {}) override;
    // The screen's view keeps its vertical place through the dismissal.
    void dismissViewControllerAnimated(platform::Animated, Completion = {}) override;

    // RQPanelNavigationDelegate
    void panelNavigationControllerWillShowMenu(RQPanelNavigationViewController&) override;
    void panelNavigationControllerDidShowMenu(RQPanelNavigationViewController&) override;
    void panelNavigationControllerWillCloseMenu(RQPanelNavigationViewController&) override;
    void panelNavigationControllerDidCloseMenu(RQPanelNavigationViewController&) override;

    // --- What the map tells the screen.

    void didClickCenterButton(RQRequestMapView&) override;
    void didTapMapView(RQRequestMapView&) override;
    void didDoubleTapMapView(RQRequestMapView&) override;
    void didBeginLongPressMapView(RQRequestMapView&) override;
    void didEndLongPressMapView(RQRequestMapView&) override;
    void mapRegionDidBeginChange(RQRequestMapView&) override;
    void mapRegionDidEndChange(RQRequestMapView&) override;
    void mapZoomDidBeginChange(RQRequestMapView&) override;
    void mapZoomDidEndChange(RQRequestMapView&) override;
    void mapGrayoutViewTap(RQMapGrayoutView&) override;
    // The driver's vehicle centres the map when the map offers its centre button; the pickup pin
    // always; the fare quote pin explains the estimate (a message for the product, else an info
    // card).
    void requestMapViewDidSelectDriverAnnotation(RQRequestMapView&, const std::shared_ptr<RQRealTimeAnnotation>&) override;
    void requestMapViewDidSelectPickupAnnotation(RQRequestMapView&, const std::shared_ptr<RQPickupLocationAnnotation>&) override;
    void requestMapViewDidSelectFareQuoteAnnotation(RQRequestMapView&, const std::shared_ptr<RQPickupLocationAnnotation>&) override;

    // --- The destination's route before the trip.

    // The rider setting counting the destination pin's flips between travel time and arrival.
    static constexpr const char* kSeenPinFlipCountKey = "seen-pin-flip-count";
    // Shows the dropoff pin of `type` at the destination and asks for the route from `start` to it
    // (once for the same ends, within 30 metres), drawing it and, on a pin of type 4, its travel
    // time. Nothing without a destination.
    void updateDropoffAnnotationAndRoutelineToMapWithLocationType(std::int32_t type, platform::Coordinate2D start);
    // Whether the map shows pickup and destination together after a destination change.
    bool showsRouteOverview() const { return m_state.showRouteOverview; }

    // --- What the address fields tell the screen: open the search for the pickup or the
    // destination, or remove the destination.

    void addressEntryViewControllerDidSelectPickupLocationControl(
        RQAddressEntryViewController&, platform::Control&) override;
    void addressEntryViewControllerDidSelectDropoffLocationControl(
        RQAddressEntryViewController&, platform::Control&) override;
    void addressEntryViewControllerDidSelectDropoffLocationAccessory(
        RQAddressEntryViewController&, platform::Control&) override;
    void addressEntryViewControllerDidClearDropoffLocationControl(
        RQAddressEntryViewController&, platform::Control&) override;
    void addressOverlayViewDidTapPickupLocation(RQAddressOverlayView&) override;
    void addressOverlayViewDidTapDropoffLocation(RQAddressOverlayView&) override;
    void addressOverlayViewDidClearDropoffLocation(RQAddressOverlayView&) override;

    // --- What the callout tells the screen: go on to confirmation with the current pickup.
    void pickupCalloutAction(RQPickupCalloutView&) override;

    // --- What the product choice tells the screen.

    void vehicleSelectionViewPressAndHold(RQVehicleSelectionView&) override;
    void vehicleSelectionViewChanged(RQVehicleSelectionView&) override;
    void vehicleTaglineViewDidSelectControl(RQVehicleTaglineView&, RQVehicleTaglineControl&) override;
    void productViewConfigurerVehicleSelectionOptionDidChange(RQRequestScreenProductPanel&) override;
    void productViewConfigurerDidChangeBottomPanelToHeight(
        RQRequestScreenProductPanel&, double height, double velocity, bool animated) override;
    void productViewConfigurerNumberOfModulesShowingDidChange(RQRequestScreenProductPanel&, unsigned count) override;
    // The fare estimate is a step of confirmation: asking for it confirms the selected product.
    void productViewConfigurerDidAskForFareEstimate(RQRequestScreenProductPanel&) override;

    // --- Title bar actions.

    virtual void cancelTitleBarButtonTouchUpInside();
    void showPromoAlertViewButtonTouchUpInside();

    // --- The confirm step.

    // The confirm step while confirming, else none.
    const std::shared_ptr<RQRequestScreenConfirmContent>& confirmViewController() const { return m_views.confirmViewController; }
    // The surge screen's continue: confirmation with the accepted fare id.
    // `destination`: the place whose estimate the rider accepted the surge from, if any.
    void surgeViewControllerDidPressContinue(std::optional<std::int64_t> fareId, std::shared_ptr<RQLocation> destination = nullptr);
    // The payment answers that may let the rider into confirmation again.
    void arrearsViewControllerDidSelectAlternatePaymentProfile(const std::shared_ptr<RQPaymentProfile>& profile);
    void modalAddCardViewControllerDidAddPaymentMethod();

    // RQConfirmViewControllerDelegate
    void confirmViewControllerConfirmed(RQRequestScreenConfirmContent&, std::optional<std::int64_t> fareID,
        const std::optional<std::string>& confirmWebViewID) override;
    void confirmViewControllerDidSetDestination(RQRequestScreenConfirmContent&, const std::shared_ptr<RQLocation>&) override;
    void confirmViewControllerBottomControlHeightChanged(RQRequestScreenConfirmContent&) override;

    // --- The ride request and the prompts that stop it until the rider answers.

    // From sending "Pickup" until its outcome (or a cancel).
    bool isSendingPickupRequest() const { return m_state.isSendingPickupRequest; }
    // The sending flag alone, for tests of what it holds back.
    void setSendingPickupRequestForTesting(bool sending) { m_state.isSendingPickupRequest = sending; }
    // How many confirmations in a row lacked a required destination.
    unsigned requestWithoutDropoffLocationWhenRequiredCounter() const
    {
        return m_request.requestWithoutDropoffLocationWhenRequiredCounter;
    }
    void didSaveExpenseMemo(const std::shared_ptr<RQExpenseInfo>& expenseInfo);
    // The payment sheet's answers: a payment authorized, then the sheet finished.
    void paymentAuthorizationDidAuthorizePayment(const std::shared_ptr<RQPaymentBundle>& payment);
    void paymentAuthorizationViewControllerDidFinish();
    // platform::PaymentAuthorizationViewControllerDelegate: the sheet's payment becomes the
    // request's wallet payment bundle.
    void paymentAuthorizationViewControllerDidAuthorizePayment(platform::PaymentAuthorizationViewController&,
        const platform::AuthorizedPayment&, std::function<void(platform::PaymentAuthorizationStatus)> completion) override;
    void paymentAuthorizationViewControllerDidFinish(platform::PaymentAuthorizationViewController&) override;
    void signInRequiredViewControllerDidCancel();
    void signInRequiredViewControllerDidPressNotMe();
    void signInRequiredViewControllerDidSignIn();
    void addContactInfoViewControllerDidConfirm(const std::string& name, const std::string& email, const std::string& phoneNumber);
    void addContactInfoViewControllerDidCancel();
    // The guest's screens, answering through their delegate interfaces.
    void signInRequiredViewControllerDidCancel(platform::ViewController&) override { signInRequiredViewControllerDidCancel(); }
    void signInRequiredViewControllerDidPressNotMe(platform::ViewController&) override
    {
        signInRequiredViewControllerDidPressNotMe();
    }
    void signInRequiredViewControllerDidSignIn(platform::ViewController&) override { signInRequiredViewControllerDidSignIn(); }
    void addContactInfoViewControllerDidCancel(platform::ViewController&) override { addContactInfoViewControllerDidCancel(); }
    void addContactInfoViewControllerDidConfirm(platform::ViewController&, const std::string& name, const std::string& email,
        const std::string& phoneNumber) override
    {
        addContactInfoViewControllerDidConfirm(name, email, phoneNumber);
    }

    // --- The dispatching display.

    // The overlay while dispatching (and fading out), else none.
    const std::shared_ptr<RQDispatchOverlayView>& dispatchOverlayView() const { return m_views.dispatchOverlayView; }

    // RQDispatchOverlayViewDelegate
    void dispatchOverlayViewDidCancel(RQDispatchOverlayView&) override;
    void dispatchOverlayViewDidNotifyUserOfCancel(RQDispatchOverlayView&) override;

    // --- Trip-time actions: what the trip actions sheet asks of the screen, the fare split
    // drawer's events, and the timer that forgets the request's expense information.

    // The request's expense information outlives leaving the confirm step by this long.
    static constexpr platform::Duration kTripDetailsResetDelay = std::chrono::seconds(60);
    // The invitation screen is up this long before the drawer under it closes.
    static constexpr platform::Duration kFareSplitDrawerCloseDelay = std::chrono::milliseconds(300);

    // RQRequestScreenTripActionsHost
    ShareDestinationSearch shareYourRideDestinationSearch() override;
    void setTripDestination(std::shared_ptr<RQLocation> destination, DestinationCompletion) override;
    void setMessageMapViewButtonHiddenForScreenshot(bool hidden) override;
    std::shared_ptr<platform::Object> shareController() override { return m_views.shareController; }

    // RQFareSplitMapDrawerViewDelegate
    void fareSplitMapDrawerViewWillOpen(RQRequestScreenFareSplitDrawer&) override;
    void fareSplitMapDrawerViewWillClose(RQRequestScreenFareSplitDrawer&) override;
    void fareSplitMapDrawerViewInviteAnotherTouchUpInside(RQRequestScreenFareSplitDrawer&) override;
    void fareSplitMapDrawerViewDidChangeBarHeight(RQRequestScreenFareSplitDrawer&) override;

    // Whether the expense information's reset is pending.
    bool isTripDetailsResetTimerRunning() const { return m_services.tripDetailsResetTimer != nullptr; }

protected:
    // The variant driven by its own state machine.
    explicit RQRequestViewController(std::string className);
    // The observers of creation; run once by create().
    void observeModelNotifications();

protected:
    // --- Building and observing.
    void buildViews();
    // Whether the product panel takes the product picker's place, and the new address entry the
    // address overlay's: the experiment's and the rider's answers. The state-machine variant has
    // neither feature and answers no.
    virtual bool usesProductPanel() const;
    virtual bool usesNewAddressEntry() const;
    // Whether entering confirmation draws a kept destination again and renews its fare; the
    // state-machine variant leaves the map as its states drew it.
    virtual bool resetsRouteOnConfirmation() const { return true; }
    void chooseFirstCamera();
    void showNoLocationCoachMark();
    // The destination coach mark: offered on entering confirmation (context 1) and over the
    // dispatching overlay (contexts 0 and 2); its hole is the destination field.
    void showConfirmationDestinationTutorial();
    std::shared_ptr<RQDestinationTutorialView> makeDispatchingDestinationTutorial() const;
    void alignDestinationTutorialCutout(RQDestinationTutorialView&) const;
    void dismissDestinationTutorials();
    void observeLoadedViewNotifications();
    // A notification handler that runs `method` while the screen lives.
    platform::NotificationCenter::Handler notificationHandler(void (RQRequestViewController::*method)(const platform::Notification*));
    void reportFirstPickup();
    void observeValueForKey(platform::Model& object, std::string_view key, platform::PropertyChange change) override;
    // The location search found the primary pickup of the pin's area: the pin snaps to it once per
    // arming.
    void primaryPickupResultChanged(const std::shared_ptr<RQLocation>& primaryPickupResult);
    bool isModalDisplayed() const;
    bool isShowingMenu() const;

    // --- Layout by state.
    void layoutForLooking(int oldStatus);
    void layoutForDispatching();
    void layoutForWaitingForPickup(int oldStatus);
    void layoutForOnTrip(int oldStatus);
    void resetLayout();
    void setupForLooking(const std::shared_ptr<RQLocation>& pickup);
    void layoutVehicleSelectionViewAnimated(bool animated);
    void layoutDriverViewAnimated(bool animated);
    void layoutMessageMapViewButtonAnimated(bool animated);
    void setVehicleSelectionViewAlpha(double alpha);
    void setVehicleSelectionViewHidden(bool hidden);
    void updateBannerView(bool animated);
    void removeBannerViewController(bool animated, std::function<void()> completion);
    void updateButtonsForCurrentVehicleViewAnimated(bool animated);
    void showDriverAndVehicle(const RQTripRider& trip, bool moveToVehiclePicture, bool animated);
    void setAddressFieldsTop(double top);
    // The entry type for the selected product's destination entry: hidden, required or optional.
    void setAddressEntryTypeByDestinationEntry(int hidden, int required, int optional);
    void setAddressEntryType(int entryType, bool animated);
    void setAddressOverlayMode(int mode, bool animated);
    platform::Rect addressOverlayViewFrame();
    platform::Rect titleBarFrame();

    // --- Title bars.
    void setupTitleBarForLooking(bool animated);
    void setupTitleBarForConfirmation(bool animated);
    void setupTitleBarForWaitingForPickup();
    void setupTitleBarForOnTrip();
    void dressAccountButton(bool visible);
    void dressTripTitleBarButtons();

    // --- Map padding, centring and gestures.
    void positionPickupPinWithOffset(double offset, bool alignFrame = false);
    double pickupPinYOffset() const;
    platform::EdgeInsets mapPadding() const;
    platform::EdgeInsets additionalMapControlPadding() const;
    void updateMapPaddingAnimated(bool animated);
    void updateMapPaddingOffsetAnimated(bool animated, std::function<void(bool)> completion);
    void centerMap();
    RQRequestMapPaddingSources mapPaddingSources() const;
    virtual void centerMapOnDevice();
    bool mapGestureGoesFullScreen() const;
    void collapseProductPanel();
    void clearTrackingOptions();

    // --- Pickup location and reverse geocoding.
    void mapDidBeginChange(RQRequestMapView&, bool shouldStartNewGeocode);
    void mapDidEndChange(RQRequestMapView&, bool shouldStartNewGeocode);
    void updateLocationSearchWithNewCoordinate(platform::Coordinate2D coordinate);
    void userLocationChanged(const platform::Notification&);
    void easterEgg(const platform::Notification&);
    void tellDelegateNewPickup(const std::optional<std::string>& analyticsReason);
    void showPickupInViews(const std::shared_ptr<RQLocation>& location, bool includingMap);
    std::shared_ptr<RQLocationSearch> makeLocationSearch(platform::Coordinate2D coordinate) const;
    // The request record's search area, whose primary pickup result the screen follows from now on.
    void replaceLocationSearch(std::shared_ptr<RQLocationSearch>);
    void pinStoppedAtMapCenter();

    // --- Pending modals: chosen after each ping, shown 0.3 s later if they still may be; the
    // screen's modal answers hear them (and the prompts) close.
    class ModalAnswers;
    static constexpr platform::Duration kPendingModalDelay = std::chrono::milliseconds(300);
    bool mayShowPendingModal() const;
    void schedulePendingModal(void (RQRequestViewController::*show)());
    void showPushNotificationModalDialog();
    void presentPendingReceipt();
    void showPendingFareSplitInvitation();
    void showModalRewardsEnrollmentView();
    // Runs `show` once the product's pricing details are closed and the map has risen, or at once.
    void closePricingDetailsThen(std::function<void()> show);
    void showEmployeeUpgradeModalView(const RQEmployeeUpgradeModalValues& values);
    const std::shared_ptr<ModalAnswers>& modalAnswers();
    // Presents a modal from later work by class name, with the screen's modal answers.
    std::shared_ptr<platform::ViewController> presentStandIn(const char* className);
    void presentPayPalConsent();
    void presentMobileVerification();
    void fareSplitInvitationDidDismiss(RQRequestScreenDialog& invitation);
    void employeeUpgradeModalViewDidDismiss(RQRequestScreenDialog& dialog);

    // --- The surge screen: accepting goes on to confirmation, leaving closes it.
    class SurgeAnswers;
    class AddCardAnswers;
    // --- The arrears modal after a refused request: a picked profile may reenter confirmation.
    class ArrearsAnswers;
    void presentArrears(const platform::Json& answer);
    class ExpenseMemoAnswers;

    // --- The address fields and the search screens.
    class LocationSearchAnswers;
    void didTapPickupLocation();
    void didTapDropoffLocation();
    void didClearDropoffLocation();
    int locationSearchEndpointForAppConfig() const;
    // The name the pickup's (or the destination's) address field shows, the search's first query.
    std::optional<std::string> shownAddressName(bool pickup) const;
    std::shared_ptr<RQLocationSearchViewController> makeLocationSearchViewController(int searchMode);
    // A place chosen in a search screen; a new destination during a ride is asked about first.
    void locationSearchDidSelectLocation(RQLocationSearchViewController&, const std::shared_ptr<RQLocation>&,
        const std::optional<std::string>& resultType);
    void didConfirmLocation(const std::shared_ptr<RQLocation>&, RQLocationSearchViewController&,
        const std::optional<std::string>& resultType);

    // --- Vehicles and ETAs.
    void nearbyVehiclesPropertiesChanged(const platform::Notification*);
    void updateETAsAnimated(bool animated);
    void showVehiclesForView();
    // The selected product: the picker's, else the product panel's, else the city's initial one,
    // else 0.
    std::int64_t selectedVehicleViewId() const;
    std::shared_ptr<RQVehicleViewRider> selectedVehicleView() const;
    platform::Rect visibleMapRect() const;

    // --- Product choice answers.
    void vehicleSelectionChanged(std::int64_t vehicleViewId, bool showingPanel);
    void animateTranslations(std::function<void()> block, double velocity);

    // --- Reactions to model changes.
    void cityPropertiesChanged(const platform::Notification*);
    void tripPropertiesChanged(const platform::Notification*);
    void fareSplitPropertiesChanged(const platform::Notification*);
    void appWillEnterForeground(const platform::Notification*);
    void handleLinkCardDidCompleteNotification(const platform::Notification*);

    // --- The confirm step.
    bool showSurgeIfRequired(std::function<void()> callback);
    bool showVehicleViewConfirmMessageIfRequired();
    virtual void transitionToConfirmStateAnimated(bool animated, std::optional<std::int64_t> fareId,
        const std::optional<std::string>& confirmWebViewId);
    void transitionFromConfirmStateAnimated(bool animated, std::function<void(bool)> completion);
    virtual void cancelPickupConfirmation();
    // The confirm step leaves the screen at once; it slides out and goes when it has.
    void releaseConfirmViewController(bool animated);
    // Whether a payment answer may take the rider into confirmation again.
    bool mayReenterConfirmation();
    // Whether the selected product may be paid as the rider can pay; otherwise the alert that
    // offers to add a permitted method is shown.
    bool checkPermittedPaymentMethod();
    void presentLaterScreen(const char* className);
    // The guest's contact form, prefilled from the wallet's contact; after "not me" the e-mail and
    // phone start empty.
    void presentAddContactInfo(bool afterNotMe);
    // The modal add card, for a product that asks for a payment method the rider has not added.
    void presentModalAddCard();
    // The wallet top-up for the wallet that paid too little, dismissed once it ends either way.
    class AddMoneyAnswers;
    void presentAddMoney();

    // --- The ride request.
    // The checks of a confirmation in order; the first that stops ends it.
    void confirmRequest(std::optional<std::int64_t> fareId, const std::optional<std::string>& confirmWebViewId);
    virtual void sendPickupRequest(std::optional<std::int64_t> fareId, const std::optional<std::string>& confirmWebViewId);
    void pickupRequestSucceeded(const platform::Json* answer, int statusCode);
    virtual void pickupRequestFailed(int statusCode);
    virtual void handlePickupRequestResponse(const platform::Json& answer, int statusCode);
    // Queues the request's analytics event for the end of this turn; the request numbered `serial`
    // keeps its GUID for the answer's event.
    void queueRequestVehicleRequestEvent(unsigned serial, std::int64_t vehicleViewId,
        std::shared_ptr<RQVehicleViewRider> product, std::shared_ptr<RQPaymentInfo> payment);
    void logRequestVehicleResponse(int statusCode);
    void enterExpenseInfo();
    // Confirms again after a prompt, with what the stopped confirmation was given.
    void resumeConfirmation();

    // --- The dispatching display.
    void setDispatchProgressViewVisible(bool visible, std::function<void()> fadeCompletion);
    void cancelAnswered(const platform::Json* answer, bool transported);
    void logCancelTripResponse(int statusCode);

    // --- Steps of the destination, route, message and trip-action work that the layout and the
    // reactions run; each does what this screen needs of it so far.
    void setDestinationLocally(const std::shared_ptr<RQLocation>& destination, bool updateOnBackend);
    // The destination worker: stores, shows and draws the destination and, with the flag, sends it;
    // the completion (when given) hears the server's refusal or the transport failure, none when
    // it was accepted. During a ride a refused or lost change tells the rider and puts the
    // destination the server still has back on the screen.
    using DestinationCompletion = std::function<void(const std::optional<platform::Error>&)>;
    void setDestination(std::shared_ptr<RQLocation> destination, bool updateOnBackend, DestinationCompletion completion);
    void localizeDestinationAddress(const std::shared_ptr<RQLocation>& destination);
    // The map's part of a change; true when the change must reach the server whatever the caller
    // asked (the new confirmation's fare pin).
    bool drawDestinationChange(const std::shared_ptr<RQLocation>& destination, bool changed);
    void scheduleRouteOverviewEnd();
    void sendDestination(const std::shared_ptr<RQLocation>& destination, const std::shared_ptr<RQLocation>& previous,
        DestinationCompletion completion);
    void destinationAnswered(const platform::Json* answer, int statusCode, const std::shared_ptr<RQLocation>& previous,
        unsigned serial, const std::function<void(const std::optional<platform::Error>&)>& report);
    void destinationFailed(const std::shared_ptr<RQLocation>& previous, unsigned serial);
    void revertRefusedDestination(const std::shared_ptr<RQLocation>& previous, unsigned serial);
    // The travel time on the dropoff pin (cleared on error), which then flips every 4 seconds.
    void showDestinationEta(std::int32_t type, double travelTimeSeconds, const std::optional<platform::Error>& error);
    void flipDestinationEtaPin();
    // A product identifier as the service writes it: a whole number, or its decimal text.
    static std::optional<std::int64_t> productIdOf(const std::optional<platform::Json>& value);
    std::vector<std::shared_ptr<RQLeg>> legsBetweenCurrentLegAndPickup() const;
    void updateOtherRiderAnnotationForLeg(const RQLeg& leg);
    // Draws the route again and, with the flag, renews the fare estimate of the same destination.
    void resetRouteAndUpdateBackend(bool updateOnBackend);
    void updateDestinationPromptForDefaultLookingState();
    void updateMultiLegRouteline();
    bool isMultiLegRouteline() const;
    bool shouldShowRouteLine() const;
    void updateOnTripDropoffAnnotationAndRouteline();
    void updateMessageDrawerButtonState();
    // The map button rule: only while the product picker is fully visible, and the full-screen
    // state applied again once the button changed.
    virtual void updateMessageMapViewButton();
    // What the map button rule chose: whether the button hides, the message it would carry, and
    // whether that changes the button at all.
    struct MessageMapViewButtonChoice {
        bool hidden { true };
        std::optional<std::string> id;
        std::string text;
        bool changed { false };
        bool updatesButton { false };
    };
    MessageMapViewButtonChoice messageMapViewButtonChoice() const;
    // What follows a changed button: the driver card's layout, full screen entered or left as
    // given (none keeps it as it is), the button's layout and the map padding.
    void layoutForMessageMapViewButton(std::optional<bool> fullScreen);
    // Where the state-machine variant differs in messages: whether the messages button counts
    // the screen as confirming, where a tap on a product callout's product selects it, what the
    // end of a message's dismissal runs, and the full-screen state a map button tap leaves.
    virtual bool isConfirmingForMessagesButton() const { return m_state.isConfirmingRequest; }
    virtual void selectProductOfMessage(std::int64_t productId);
    virtual void messageDidLeaveScreen();
    virtual bool fullScreenAfterMessageMapViewButtonTap() const { return m_state.isFullScreen; }
    void messagePropertiesChanged(const platform::Notification*);
    // Sends the message away; with `mark` it is remembered as seen and opened at once, else when
    // its callout has left the screen.
    void dismissMessage(bool mark);
    void dismissMessage(bool mark, std::function<void(bool)> completion);
    void messageBackgroundButtonWasTapped();
    void calloutVehicleButtonWasTapped();
    // Marks the message on screen and logs its dismissal by `dismissMethod`, then sends it away.
    void dismissMessageWithMethod(const std::string& dismissMethod);
    void buildMessageCallout(const RQMessage&, MessageCalloutKind, const platform::Rect& cardFrame);
    // Forgets the request's expense information a while after the confirm step was left, unless
    // the rider comes back to it first; restarting replaces a running timer.
    void startTripDetailsResetTimer();
    void cancelTripDetailsResetTimer();

    // The rider status the screen is laid out for, and the flags of its modes.
    struct ScreenState {
        int status { kStatusNone };
        bool isConfirmingRequest { false };
        bool isSendingPickupRequest { false };
        bool tripRequestPending { false };
        bool hasDriverArrived { false };
        bool isFullScreen { false };
        bool isMapSunken { false };
        bool showRouteOverview { false };
        bool mapShouldRecenter { false };
        bool shouldEnableUserTracking { false };
        bool messageMapViewButtonHidden { false };
        bool requestedEnrollmentThisSession { false };
        bool shownMobileVerification { false };
        bool shouldShowAddMoneyPrompt { false };
    };

    // Fences around the moves the screen makes itself, and what the camera last did.
    struct MapState {
        bool dontGoFullScreenOnMapChange { false };
        bool dontAnimateOnMapChange { false };
        bool notChangingCenter { false };
        bool isMapChanging { false };
        std::optional<std::int64_t> lastZoomedVehicleViewId;
        unsigned zoomLevelBeforeConfirmingRequest { 0 };
        // Ends of the route line last drawn.
        platform::Coordinate2D lastStartLocation { platform::kInvalidCoordinate };
        platform::Coordinate2D lastEndLocation { platform::kInvalidCoordinate };
    };

    // Destination changes sent to the server, counted so that an old answer does not undo a newer
    // change.
    struct DestinationState {
        unsigned changeSerial { 0 };
        // Counts the destinations shown, so that a delayed step of an older one does nothing.
        unsigned shownSerial { 0 };
    };

    struct PickupState {
        unsigned pickupPinPositionedBy { kPinPlacedByScreen };
        bool snapLocationSearchPin { false };
        std::optional<std::string> lastReasonForPing;
        std::shared_ptr<RQLocation> lastGeocodedLocation;
        // Keeps the screen hearing the current search area's primary pickup result.
        std::shared_ptr<void> primaryPickupObservation;
    };

    // What the ride request and its cancellation keep between sending and answer.
    struct RequestState {
        std::optional<platform::TimePoint> cancelTripRequestDate;
        std::string cancelTripRequestGuid;
        std::optional<platform::TimePoint> requestVehicleRequestDate;
        std::string requestVehicleRequestGuid;
        std::optional<std::string> pendingConfirmWebViewId;
        // The fare id of the stopped confirmation: the confirm step that had it may be gone when
        // the confirmation resumes, and a resumed request must keep the accepted surge fare.
        std::optional<std::int64_t> pendingFareId;
        unsigned requestWithoutDropoffLocationWhenRequiredCounter { 0 };
        // Counts the requests sent, so that an answer can tell whether it is still the latest.
        unsigned pickupRequestSerial { 0 };
        // While the answer to the request is laid out as a ping, the answer handling shows the one
        // message of a refusal.
        bool answeringPickupRequest { false };
    };

    // The in-app message on screen: set from the moment its callout is added until the callout
    // reports the end of its dismissal.
    struct MessageState {
        std::shared_ptr<RQSwipableCalloutView> calloutView;
        std::shared_ptr<RQRequestScreenMessageCard> messageView;
    };

    // The pending modal shown now, and the employee dialog.
    struct ModalState {
        std::shared_ptr<platform::Object> displayedModal;
        unsigned displayedModalType { kModalTypeNone };
        // The fare-split invitation whose view is the displayed modal.
        std::shared_ptr<RQRequestScreenDialog> fareSplitInvitation;
        // The employee dialog's view, or its stand-in screen, and the dialog.
        std::shared_ptr<platform::Object> employeeUpgradeModalView;
        std::shared_ptr<RQRequestScreenDialog> employeeUpgradeDialog;
        std::shared_ptr<ModalAnswers> answers;
        // The PayPal profile being saved: one at a time.
        bool isSavingPayPal { false };
    };

    // What the layout last told the address fields, and the address entry's top.
    struct LayoutState {
        std::optional<int> addressEntryType;
        std::optional<int> addressOverlayMode;
        std::shared_ptr<platform::LayoutConstraint> addressEntryViewTopConstraint;
    };

    // The view tree, built once at load; the product picker is rebuilt when the city's product
    // order changes. Views of later work stay none until their classes exist.
    struct Views {
        std::shared_ptr<platform::View> topContainerView;
        std::shared_ptr<platform::View> mapContainerView;
        std::shared_ptr<RQRequestMapView> requestMapView;
        std::shared_ptr<platform::View> pickupPinView;
        std::shared_ptr<RQPickupCalloutView> pickupCalloutView;
        std::shared_ptr<RQAddressEntryViewController> addressEntryViewController;
        std::shared_ptr<RQAddressOverlayView> addressOverlayView;
        std::weak_ptr<RQCoachMarkCutoutView> noLocationCoachmarkView;
        std::weak_ptr<RQDestinationTutorialView> destinationTutorialView;
        std::shared_ptr<RQVehicleSelectionView> vehicleSelectionView;
        std::shared_ptr<RQMapGrayoutView> mapGrayoutView;
        std::shared_ptr<RQRequestScreenDriverCard> driverView;
        std::shared_ptr<RQRequestScreenTripActions> tripActionsView;
        std::shared_ptr<RQRequestScreenFareSplitDrawer> fareSplitMapDrawerView;
        std::shared_ptr<RQRequestScreenMessageButton> messageMapViewButton;
        std::shared_ptr<RQRequestScreenProductPanel> productViewConfigurer;
        std::shared_ptr<RQRequestScreenConfirmContent> confirmViewController;
        std::shared_ptr<RQDispatchOverlayView> dispatchOverlayView;
        std::shared_ptr<platform::Object> shareController;
        std::shared_ptr<RQFramePreservingModalTransitioningDelegate> modalTransitioningDelegate;
        std::shared_ptr<LocationSearchAnswers> locationSearchAnswers;
        std::shared_ptr<SurgeAnswers> surgeAnswers;
        std::shared_ptr<AddCardAnswers> addCardAnswers;
        // Dismisses the wallet's add-money prompt when it closes.
        std::shared_ptr<RQModalViewControllerDelegate> addMoneyPromptAnswers;
        std::shared_ptr<ArrearsAnswers> arrearsAnswers;
        std::shared_ptr<AddMoneyAnswers> addMoneyAnswers;
        std::shared_ptr<ExpenseMemoAnswers> expenseMemoAnswers;
    };

    // The banner over the product picker or the driver card.
    struct Banner {
        std::shared_ptr<RQBannerViewController> bannerViewController;
        std::shared_ptr<RQVehicleTaglineView> vehicleTaglineView;
        std::shared_ptr<RQRequestScreenTripStatus> tripStatusView;
    };

    // Services the screen keeps for the pickup, the destination and the route.
    struct Services {
        std::shared_ptr<RQGoogleGeocodeService> googleGeocodeService;
        std::shared_ptr<RQAddressLocalizationService> addressLocalizationService;
        std::shared_ptr<RQCancelableBlock> recentlyChangedDestinationBlock;
        std::shared_ptr<RQCancelableBlock> destinationTutorialBlock;
        std::shared_ptr<RQMapKitRouting> routingProvider;
        std::shared_ptr<platform::Timer> tripDetailsResetTimer;
        // Whether the map's message button was hidden before the trip actions' snapshot hid it.
        std::optional<bool> messageButtonHiddenBeforeScreenshot;
    };

    std::string m_className;
    std::weak_ptr<RQRequestViewControllerDelegate> m_delegate;
    std::shared_ptr<RQTripRequestInfo> m_tripRequestInfo;
    ScreenState m_state;
    MapState m_map;
    PickupState m_pickup;
    RequestState m_request;
    DestinationState m_destination;
    ModalState m_modal;
    MessageState m_message;
    LayoutState m_layout;
    Views m_views;
    Banner m_banner;
    Services m_services;
    // Last: removed before the rest goes.
    std::vector<platform::ObserverToken> m_observers;
    platform::PropertyObservation m_tripRequestInfoObservation;
};

} // namespace rider
