#pragma once

// What the request screen asks of the classes it shows but does not build itself: the main window
// (the application's, a layer above), and the views and controllers that later work brings (the
// driver card, the trip actions sheet, the fare split drawer, the confirm content, the message
// button on the map, the product panel, the shared-ride status banner, the sharing controller, the
// person-status sounds, the screens the ride request opens and the device's payment sheet).
// Each is reached through a seam that the composition fills; while one is empty the screen runs
// without that part: every use is guarded by the part's existence, and the empty seam is logged.
//
//   auto& seam = RQRequestScreenSeam::shared();
//   if (auto card = seam.makeDriverView(frame))     // empty: logged, no card
//       m_views.driverView = card;
//   seam.hideLoading();                             // empty: logged, nothing

#include "platform/foundation/Object.h"
#include "platform/foundation/Seam.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {
struct Error;
class PaymentAuthorizationViewControllerDelegate;
class View;
class ViewController;
}

namespace rider {

class RQAddContactInfoViewControllerDelegate;
class RQDriver;
class RQLocation;
class RQMessage;
class RQMessageMapViewButtonDelegate;
class RQMessagesViewDelegate;
class RQLocationSearch;
class RQModalViewController;
class RQPaymentProfile;
class RQSignInRequiredViewControllerDelegate;
class RQTripRequestInfo;
class RQTripRider;
class RQVehicle;
class RQVehicleView;
class RQVehicleViewRider;

// The driver card under the map while waiting for the driver and on the trip.
class RQRequestScreenDriverCard {
public:
    virtual ~RQRequestScreenDriverCard() = default;
    virtual std::shared_ptr<platform::View> view() = 0;
    // The card's height when raised.
    virtual double height() const = 0;
    virtual void updateWithDriver(const std::shared_ptr<RQDriver>&, const std::shared_ptr<RQVehicle>&,
        bool moveToVehiclePicture, bool animated)
        = 0;
    virtual void showDriverPictureAnimated(bool animated) = 0;
    // Whether the card has finished bringing in the driver's photo; an in-app message waits for
    // it. A card without such an animation is always complete.
    virtual bool isPhotoAnimationComplete() const { return true; }
    // The card's button that opens the trip actions, which a message may point at; none without.
    virtual std::shared_ptr<platform::View> tripActionsButton() const { return nullptr; }
    // A still copy of the card as it shows the trip's driver and vehicle now, for a message that
    // points at the trip actions to lay over its backdrop; none when the card has no copy.
    virtual std::shared_ptr<platform::View> makeStillCopy() const { return nullptr; }
};

// What the trip actions sheet's side asks of the request screen that shows it: what only the
// screen knows or does.
class RQRequestScreenTripActionsHost {
public:
    // Where the share-your-ride destination search starts: the request's search area (set to the
    // configured endpoint family), the rider's token, the pickup, the selected product and the
    // trip state that analytics name.
    struct ShareDestinationSearch {
        std::shared_ptr<RQLocationSearch> locationSearch;
        std::optional<std::string> token;
        std::shared_ptr<RQLocation> pickupLocation;
        std::int64_t vehicleViewId { 0 };
        std::optional<std::string> tripState;
    };
    using DestinationCompletion = std::function<void(const std::optional<platform::Error>&)>;

    virtual ~RQRequestScreenTripActionsHost() = default;
    virtual ShareDestinationSearch shareYourRideDestinationSearch() = 0;
    // Makes `destination` the ride's and sends it to the server; the completion hears the
    // failure, or none when the server took it.
    virtual void setTripDestination(std::shared_ptr<RQLocation> destination, DestinationCompletion) = 0;
    // The map's message button stays out of the sheet's blurred snapshot; false puts it back as
    // it was.
    virtual void setMessageMapViewButtonHiddenForScreenshot(bool hidden) = 0;
    // The screen's sharing controller (an RQRequestScreenShareController), none until its class
    // exists.
    virtual std::shared_ptr<platform::Object> shareController() = 0;
    // The sheet has had the ride cancelled and is closing.
    virtual void tripActionsDidCancelTrip() { }
};

// The trip actions sheet over the whole screen.
class RQRequestScreenTripActions {
public:
    virtual ~RQRequestScreenTripActions() = default;
    virtual std::shared_ptr<platform::View> view() = 0;
    virtual void setDriverView(const std::shared_ptr<RQRequestScreenDriverCard>&) = 0;
    virtual void dismissAfterDelay(double seconds) = 0;
    // The screen that shows the sheet, set once both exist.
    virtual void setHost(std::weak_ptr<RQRequestScreenTripActionsHost>) { }
};

class RQRequestScreenShareController;

class RQShareControllerDelegate {
public:
    virtual ~RQShareControllerDelegate() = default;
    // The text composer (or another share screen) is up.
    virtual void shareControllerDidPresentModal(RQRequestScreenShareController&) { }
    // The share controller asked a composer or share screen to go.
    virtual void shareControllerDidDismissModal(RQRequestScreenShareController&) { }
};

// Sends texts and presents share screens for the request screen.
class RQRequestScreenShareController {
public:
    // Why a text is sent; 3 is share your ride.
    static constexpr int kReasonShareYourRide = 3;

    virtual ~RQRequestScreenShareController() = default;
    virtual void setDelegate(std::weak_ptr<RQShareControllerDelegate>) = 0;
    virtual void setPresentingViewController(std::weak_ptr<platform::ViewController>) = 0;
    virtual void sendTextWithMessage(const std::string& message, int reason, bool showAddressBookUI, bool showLoadingModal) = 0;
};

class RQRequestScreenFareSplitDrawer;

// What the fare split drawer tells the request screen.
class RQFareSplitMapDrawerViewDelegate {
public:
    virtual ~RQFareSplitMapDrawerViewDelegate() = default;
    virtual void fareSplitMapDrawerViewWillOpen(RQRequestScreenFareSplitDrawer&) { }
    virtual void fareSplitMapDrawerViewWillClose(RQRequestScreenFareSplitDrawer&) { }
    virtual void fareSplitMapDrawerViewInviteAnotherTouchUpInside(RQRequestScreenFareSplitDrawer&) { }
    virtual void fareSplitMapDrawerViewDidChangeBarHeight(RQRequestScreenFareSplitDrawer&) { }
};

// The fare split drawer above the driver card.
class RQRequestScreenFareSplitDrawer {
public:
    virtual ~RQRequestScreenFareSplitDrawer() = default;
    virtual void setDelegate(std::weak_ptr<RQFareSplitMapDrawerViewDelegate>) { }
    virtual std::shared_ptr<platform::View> view() = 0;
    virtual bool isOpen() const = 0;
    // Slides an open drawer down; `done` runs when it is closed, at once when it was not open.
    virtual void closeDrawer(bool animated = true, std::function<void()> done = {}) = 0;
    virtual void setAllowDrawerToBeShown(bool) = 0;
    virtual void setDriverView(const std::shared_ptr<RQRequestScreenDriverCard>&) = 0;
    virtual double barHeight() const = 0;
};

class RQRequestScreenConfirmContent;

// The accessibility identifier of the confirm step's confirm button, by which scripts and screen
// readers find it.
inline constexpr const char* kRQConfirmButtonAccessibilityIdentifier = "confirm.request";

// What the confirm step tells the request screen. Each has an empty default: the screen answers
// those it needs.
class RQConfirmViewControllerDelegate {
public:
    virtual ~RQConfirmViewControllerDelegate() = default;
    // The rider tapped confirm: the fare id and confirmation message id the step was shown with.
    virtual void confirmViewControllerConfirmed(RQRequestScreenConfirmContent&, std::optional<std::int64_t> fareID,
        const std::optional<std::string>& confirmWebViewID)
    {
        (void)fareID;
        (void)confirmWebViewID;
    }
    // A destination chosen in the fare estimate.
    virtual void confirmViewControllerDidSetDestination(RQRequestScreenConfirmContent&, const std::shared_ptr<RQLocation>&) { }
    // A new payment choice may have changed the height of the bottom controls.
    virtual void confirmViewControllerBottomControlHeightChanged(RQRequestScreenConfirmContent&) { }
};

// The content of the confirm step. The request screen makes one for each entry into confirmation,
// in this order: setNewConfirmationEnabled, setDelegate, setShowTermsOfServiceButton, adds
// viewController() as its child (framed below its title bar), setTripRequestInfo, setVehicleView,
// setETA, showAnimated; hideAnimated when confirmation is left or dispatching begins.
class RQRequestScreenConfirmContent {
public:
    virtual ~RQRequestScreenConfirmContent() = default;
    virtual void setVehicleView(const std::shared_ptr<RQVehicleView>&) = 0;
    // The height of the content's bottom controls, which the map keeps clear of.
    virtual double bottomControlsHeight() const = 0;
    // The selected product's short ETA text; none clears it.
    virtual void setETA(const std::optional<std::string>& eta, std::int64_t vehicleViewID, bool animated) = 0;

    // The rest have empty defaults, so that a stand-in of a test need answer only what it checks.
    // The controller whose view the screen lays over its map.
    virtual std::shared_ptr<platform::ViewController> viewController() { return nullptr; }
    // The newer look of the payment row; set before the view loads.
    virtual void setNewConfirmationEnabled(bool) { }
    virtual void setDelegate(std::weak_ptr<RQConfirmViewControllerDelegate>) { }
    // True exactly for a guest rider: the terms button, and the disclaimer in place of the ETA.
    virtual void setShowTermsOfServiceButton(bool) { }
    // The request being confirmed, shared with the screen: the payment choice is edited in it.
    virtual void setTripRequestInfo(const std::shared_ptr<RQTripRequestInfo>&) { }
    virtual void showAnimated(bool animated, std::optional<std::int64_t> fareID, std::optional<std::string> confirmWebViewID)
    {
        (void)animated;
        (void)fareID;
        (void)confirmWebViewID;
    }
    // Runs the completion once the content is out of sight.
    virtual void hideAnimated(bool animated, std::function<void()> completion)
    {
        (void)animated;
        if (completion)
            completion();
    }
};

// The in-app message button on the map: the message it offers and that message's short text;
// its taps go to the delegate.
class RQRequestScreenMessageButton {
public:
    virtual ~RQRequestScreenMessageButton() = default;
    virtual std::shared_ptr<platform::View> view() = 0;
    // The rest have empty defaults, so that a stand-in of a test need answer only what it checks.
    virtual std::optional<std::string> mobileMessageID() const { return std::nullopt; }
    virtual void setMobileMessageID(std::optional<std::string>) { }
    virtual std::string text() const { return {}; }
    virtual void setText(const std::string&) { }
    virtual void setDelegate(std::weak_ptr<RQMessageMapViewButtonDelegate>) { }
};

// The card of one in-app message over the request screen. The screen sets the delegate and the
// presenting screen, hides the header when the message says so, then builds the content
// (createView) and turns the header's open control into a close control.
class RQRequestScreenMessageCard {
public:
    virtual ~RQRequestScreenMessageCard() = default;
    virtual std::shared_ptr<platform::View> view() = 0;
    virtual std::shared_ptr<RQMessage> message() const = 0;
    virtual void setDelegate(std::weak_ptr<RQMessagesViewDelegate>) = 0;
    virtual void setPresentingViewController(std::weak_ptr<platform::ViewController>) = 0;
    virtual void setHideHeader(bool) = 0;
    virtual void createView() = 0;
    virtual void changeHeaderNativeOpenCloseViewToClose() = 0;
};

// The product panel, shown instead of the product picker under an experiment.
class RQRequestScreenProductPanel {
public:
    // Its states: no module, the modules down to the selection, all modules.
    static constexpr int kStateNoModule = 0;
    static constexpr int kStateSelection = 1;
    static constexpr int kStateAllModules = 2;

    virtual ~RQRequestScreenProductPanel() = default;
    virtual void setProductViewState(int state, bool animated) = 0;
    virtual std::optional<std::int64_t> selectedVehicleViewID() const = 0;
    virtual void setSelectedVehicleViewID(std::int64_t) = 0;
    virtual void updateBottomPanelForVehicleViewsChanged() = 0;
    virtual int productViewState() const = 0;
    // Product id (as text) to its ETA in minutes.
    virtual void setEtaDictionary(const std::map<std::string, double>&) = 0;
    // What the panel covers of the map, and the part of it that is its bottom panel.
    virtual double mapBottomPadding() const = 0;
    virtual double bottomPanelHeight() const = 0;
};

// What the product panel tells the screen that hosts it.
class RQProductViewConfigurerDelegate {
public:
    virtual ~RQProductViewConfigurerDelegate() = default;
    // The selection changed, or the rider settled the slider; read selectedVehicleViewID().
    virtual void productViewConfigurerVehicleSelectionOptionDidChange(RQRequestScreenProductPanel&) = 0;
    // The panel moved (or starts to) `height` points from its resting place of state 1; while the
    // rider drags, not animated with velocity 1.
    virtual void productViewConfigurerDidChangeBottomPanelToHeight(
        RQRequestScreenProductPanel&, double height, double velocity, bool animated)
        = 0;
    // The panel's number of modules showing was set (also when unchanged).
    virtual void productViewConfigurerNumberOfModulesShowingDidChange(RQRequestScreenProductPanel&, unsigned count) = 0;
    // The rider asked for the fare estimate of the selected product.
    virtual void productViewConfigurerDidAskForFareEstimate(RQRequestScreenProductPanel&) { }
};

// The shared-ride status shown in the banner on a trip.
class RQRequestScreenTripStatus {
public:
    virtual ~RQRequestScreenTripStatus() = default;
    virtual std::shared_ptr<platform::View> view() = 0;
    virtual void setTrip(const std::shared_ptr<RQTripRider>&) = 0;
};

// A dialog that later work brings and that the request screen lays over its whole view (the
// fare-split invitation, the employee build dialog): the screen adds view() to its own and calls
// showDialog(); the dialog tells its delegate when it has gone.
class RQRequestScreenDialog {
public:
    virtual ~RQRequestScreenDialog() = default;
    virtual std::shared_ptr<platform::View> view() = 0;
    virtual void showDialog() = 0;
};

// What the fare-split invitation asks of the screen that shows it.
class RQFareSplitMapConfirmModalViewDelegate {
public:
    virtual ~RQFareSplitMapConfirmModalViewDelegate() = default;
    virtual void fareSplitMapConfirmModalViewDidDismiss(RQRequestScreenDialog&) = 0;
    virtual void fareSplitMapConfirmModalViewPresentModalViewController(
        RQRequestScreenDialog&, std::shared_ptr<platform::ViewController>, std::function<void()> completion)
        = 0;
    virtual void fareSplitMapConfirmModalViewDismissPresentedViewController(RQRequestScreenDialog&, std::function<void()> completion) = 0;
};

class RQEmployeeUpgradeModalViewDelegate {
public:
    virtual ~RQEmployeeUpgradeModalViewDelegate() = default;
    virtual void employeeUpgradeModalViewDidDismiss(RQRequestScreenDialog&) = 0;
};

// The employee build dialog's style and what it offers: 0 get the internal application (download
// URL), 1 open it (redirect URL), 2 upgrade (version, release notes, download URL).
struct RQEmployeeUpgradeModalValues {
    unsigned style { 0 };
    std::optional<std::string> newVersionNumber;
    std::optional<std::string> releaseNotesHTML;
    std::optional<std::string> downloadURL;
    std::optional<std::string> redirectURL;
};

struct RQRequestScreenSeam : platform::SeamHolder<RQRequestScreenSeam> {
    // The main window's loading view.
    platform::Seam<void()> hideLoading { "RQRequestScreenSeam.hideLoading" };

    // Pieces of the screen built by later work; each answers none until its class exists.
    platform::Seam<std::shared_ptr<RQRequestScreenDriverCard>(const platform::Rect&)> makeDriverView {
        "RQRequestScreenSeam.makeDriverView"
    };
    platform::Seam<std::shared_ptr<RQRequestScreenTripActions>(const platform::Rect&)> makeTripActionsView {
        "RQRequestScreenSeam.makeTripActionsView"
    };
    platform::Seam<std::shared_ptr<RQRequestScreenFareSplitDrawer>(const platform::Rect&)> makeFareSplitMapDrawerView {
        "RQRequestScreenSeam.makeFareSplitMapDrawerView"
    };
    platform::Seam<std::shared_ptr<RQRequestScreenConfirmContent>()> makeConfirmViewController {
        "RQRequestScreenSeam.makeConfirmViewController"
    };
    platform::Seam<std::shared_ptr<RQRequestScreenMessageButton>(const platform::Rect&)> makeMessageMapViewButton {
        "RQRequestScreenSeam.makeMessageMapViewButton"
    };
    // The card of an in-app message over `frame` (the message view of later work); while it is
    // empty the screen shows the message on the stand-in card of makeMessageViewStandIn.
    platform::Seam<std::shared_ptr<RQRequestScreenMessageCard>(const platform::Rect&, const std::shared_ptr<RQMessage>&)>
        makeMessageView { "RQRequestScreenSeam.makeMessageView" };
    platform::Seam<std::shared_ptr<RQRequestScreenMessageCard>(const platform::Rect&, const std::shared_ptr<RQMessage>&)>
        makeMessageViewStandIn { "RQRequestScreenSeam.makeMessageViewStandIn" };
    platform::Seam<std::shared_ptr<RQRequestScreenProductPanel>(const std::shared_ptr<platform::ViewController>&)>
        makeProductViewConfigurer { "RQRequestScreenSeam.makeProductViewConfigurer" };
    platform::Seam<std::shared_ptr<RQRequestScreenTripStatus>()> makeTripStatusView {
        "RQRequestScreenSeam.makeTripStatusView"
    };
    platform::Seam<std::shared_ptr<platform::Object>(const std::shared_ptr<platform::ViewController>&)> makeShareController {
        "RQRequestScreenSeam.makeShareController"
    };
    // The screens shown once a card is added: the card issuer's rewards enrolment for the rider's
    // first payment profile, and the push notification sign-up.
    platform::Seam<std::shared_ptr<platform::ViewController>(const std::shared_ptr<RQPaymentProfile>&)>
        makeRewardsOptInViewController { "RQRequestScreenSeam.makeRewardsOptInViewController" };
    platform::Seam<std::shared_ptr<platform::ViewController>()> makePushNotificationSignUpViewController {
        "RQRequestScreenSeam.makePushNotificationSignUpViewController"
    };
    // The screens that the confirmation gate and the ride request's answers open and that later
    // work brings (the payment method screens, the expense memo, the sign-in
    // and contact screens, the mobile verification, the arrears and add-money screens), by class
    // name; the composition answers a labelled stand-in until a class exists.
    platform::Seam<std::shared_ptr<platform::ViewController>(const std::string& className)> makeLaterScreen {
        "RQRequestScreenSeam.makeLaterScreen"
    };
    // The guest's screens of a ride request, ready to present: the sign-in-required screen for the
    // account the service knows (`conflictType` 0: an e-mail address, 1: anything else), and the
    // contact form with its three prefills. While one is empty the request screen shows the
    // labelled stand-in of makeLaterScreen.
    platform::Seam<std::shared_ptr<platform::ViewController>(const std::string& knownAccountIdentifier,
        unsigned conflictType, std::weak_ptr<RQSignInRequiredViewControllerDelegate> delegate)>
        makeSignInRequiredViewController { "RQRequestScreenSeam.makeSignInRequiredViewController" };
    platform::Seam<std::shared_ptr<platform::ViewController>(const std::string& name, const std::string& email,
        const std::string& phoneNumber, std::weak_ptr<RQAddContactInfoViewControllerDelegate> delegate)>
        makeAddContactInfoViewController { "RQRequestScreenSeam.makeAddContactInfoViewController" };
    // The pending modals and prompts of the request screen that other folders or later work
    // bring: the push notification explanation, the fare-split invitation over the map, the
    // employee build dialog and the mobile verification (each presented with the screen's modal
    // answers as its modal delegate), and the test whether a cancelled modal is the share-your-ride
    // destination flow. Without a dialog or the verification the screen shows a labelled stand-in.
    platform::Seam<std::shared_ptr<RQModalViewController>()> makePushNotificationModalViewController {
        "RQRequestScreenSeam.makePushNotificationModalViewController"
    };
    platform::Seam<std::shared_ptr<RQRequestScreenDialog>(const platform::Rect& frame,
        std::weak_ptr<RQFareSplitMapConfirmModalViewDelegate> delegate, std::weak_ptr<platform::ViewController> presenting)>
        makeFareSplitMapConfirmModalView { "RQRequestScreenSeam.makeFareSplitMapConfirmModalView" };
    platform::Seam<std::shared_ptr<RQRequestScreenDialog>(const platform::Rect& frame, const RQEmployeeUpgradeModalValues& values,
        std::weak_ptr<RQEmployeeUpgradeModalViewDelegate> delegate, std::weak_ptr<platform::ViewController> presenting)>
        makeEmployeeUpgradeModalView { "RQRequestScreenSeam.makeEmployeeUpgradeModalView" };
    platform::Seam<std::shared_ptr<RQModalViewController>(bool hasToOptInSmsNotifications)> makeVerifyMobileViewController {
        "RQRequestScreenSeam.makeVerifyMobileViewController"
    };
    platform::Seam<bool(const platform::ViewController& modal)> isShareYourRideDestinationFlow {
        "RQRequestScreenSeam.isShareYourRideDestinationFlow"
    };
    // The device's payment sheet for a wallet payment of `product`, telling `delegate` (the
    // request screen) what the rider did; none where the device has no sheet to offer.
    platform::Seam<std::shared_ptr<platform::ViewController>(
        std::weak_ptr<platform::PaymentAuthorizationViewControllerDelegate> delegate,
        const std::shared_ptr<RQVehicleViewRider>& product)>
        makePaymentSheet { "RQRequestScreenSeam.makePaymentSheet" };
    // The sounds of the driver's arrival and of the trip's changes.
    platform::Seam<void()> startPersonStatusSoundEffects { "RQRequestScreenSeam.startPersonStatusSoundEffects" };
    platform::Seam<void()> stopPersonStatusSoundEffects { "RQRequestScreenSeam.stopPersonStatusSoundEffects" };
};

} // namespace rider
