#pragma once

// The request screen moved by a state machine, shown instead of the classic screen when the
// employee setting "useRequestStateMachine" is on. It builds the same views and answers the same
// callbacks, but it does not lay itself out from the rider status after every ping: every change
// of what it shows is the entry action of a transition between its eight screen states, and the
// pings, the rider's taps and the service's answers are turned into the machine's events. Main
// thread only.
//
//   auto screen = RQNewRequestViewController::create();
//   screen->loadViewIfNeeded();            // "None -> Looking"
//   screen->didUpdateModelWithPing();      // a trip under way moves it on ("Looking -> On trip")
//   screen->tripStateMachine()->currentState() == RQNewRequestViewController::kStateOnTrip;
//
// The screen's own sources: RQNewRequestViewController.cpp (the machine, its table, the ping's
// events, the observer, the entry actions), RQNewRequestViewControllerInteraction.cpp (what the
// rider's taps, the answers and the map send to the machine, and the centring alerts) and
// RQNewRequestViewControllerMessages.cpp (where its in-app messages and message buttons differ).

#include "rider/Request/RQRequestViewController.h"
#include "rider/Networking/RQStateMachine.h"
#include "rider/UI/RQAlertView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQNewRequestViewController final : public RQRequestViewController,
                                         public RQStateMachineDelegate,
                                         public RQAlertViewDelegate {
public:
    // Screen states.
    static constexpr std::int32_t kStateNone = 0;
    static constexpr std::int32_t kStateLooking = 1;
    static constexpr std::int32_t kStateLookingFullScreen = 2;
    static constexpr std::int32_t kStateConfirming = 3;
    static constexpr std::int32_t kStateDispatching = 4;
    static constexpr std::int32_t kStateDriverEnRoute = 5;
    static constexpr std::int32_t kStateDriverArrived = 6;
    static constexpr std::int32_t kStateOnTrip = 7;

    // Events.
    static constexpr const char* kEventGoToLooking = "GoToLooking";
    static constexpr const char* kEventEnterFullscreen = "EnterFullscreen";
    static constexpr const char* kEventExitFullscreen = "ExitFullscreen";
    static constexpr const char* kEventGoToConfirmation = "GoToConfirmation";
    static constexpr const char* kEventCancelConfirmation = "CancelConfirmation";
    static constexpr const char* kEventRequestTavo = "RequestTavo";
    static constexpr const char* kEventCancelDispatch = "CancelDispatch";
    static constexpr const char* kEventDriverAccepted = "DriverAccepted";
    static constexpr const char* kEventDriverArrived = "DriverArrived";
    static constexpr const char* kEventGoOnTrip = "GoOnTrip";
    static constexpr const char* kEventCancelTrip = "CancelTrip";

    // Tags of the alerts the screen answers itself.
    static constexpr int kAlertTagWithBlock = 0;
    static constexpr int kAlertTagLocationServices = 1;

    // Made with its request record, its observers and its machine in state None.
    static std::shared_ptr<RQNewRequestViewController> create();
    RQNewRequestViewController();

    const std::shared_ptr<RQStateMachine>& tripStateMachine() const { return m_tripStateMachine; }
    std::int32_t state() const { return m_tripStateMachine->currentState(); }
    // The log text of a state: "None", "Looking", ... "On trip"; none for any other value.
    static std::optional<std::string> descriptionForState(std::int32_t state);

    // Whether leaving Confirming animates: yes after the title bar's cancel, no when a city
    // change forces the way out.
    bool animateFromCancel() const { return m_animateFromCancel; }
    void setAnimateFromCancel(bool animate) { m_animateFromCancel = animate; }
    // Run once with the pressed button's index when an alert with tag 0 is answered.
    void setAlertViewBlock(std::function<void(int buttonIndex)> block) { m_alertViewBlock = std::move(block); }

    // --- Entry operations of the root container.

    // Nothing: the machine alone changes what the screen shows.
    void layoutForState(bool animated) override;
    // Turns the rider and driver statuses of the processed ping into events, after recording the
    // rider status as the screen's own.
    void didUpdateModelWithPing() override;

    void viewDidLoad() override;
    // The light status bar over the dispatching display, the dark one otherwise.
    void viewWillAppear(bool animated) override;
    std::optional<std::string> analyticsImpressionEventName() const override;
    std::optional<std::string> tripStateForAnalytics() const override;

    // Full screen is a state: the request goes to the machine, which enters or leaves it.
    void setFullScreen(bool fullScreen, bool animated) override;
    void cancelTitleBarButtonTouchUpInside() override;

    // RQStateMachineDelegate: the transition observer.
    void stateMachine(RQStateMachine&, std::int32_t fromState, std::int32_t toState) override;
    // RQAlertViewDelegate
    void alertViewClickedButtonAtIndex(RQAlertView&, int buttonIndex) override;

    // --- What the map tells the screen: the gestures send the full-screen events; the centre
    // button and the end of a move or a zoom fit the message button to the screen's width.
    void didTapMapView(RQRequestMapView&) override;
    void didDoubleTapMapView(RQRequestMapView&) override;
    void didBeginLongPressMapView(RQRequestMapView&) override;
    void didEndLongPressMapView(RQRequestMapView&) override;
    void didClickCenterButton(RQRequestMapView&) override;
    void mapRegionDidEndChange(RQRequestMapView&) override;
    void mapZoomDidEndChange(RQRequestMapView&) override;

    // RQDispatchOverlayViewDelegate: the told cancel ends dispatching through the machine.
    void dispatchOverlayViewDidNotifyUserOfCancel(RQDispatchOverlayView&) override;

    // The trip actions' cancel, once the panel is dismissed.
    void tripActionsDidCancelTrip() override;

protected:
    // Every way into confirmation (the callout, the surge screen's continue, the arrears and
    // add-card answers) goes through the machine, so that the request that follows is taken.
    void transitionToConfirmStateAnimated(bool animated, std::optional<std::int64_t> fareId,
        const std::optional<std::string>& confirmWebViewId) override;
    // The request goes out only once the machine has taken the screen to Dispatching.
    void sendPickupRequest(std::optional<std::int64_t> fareId, const std::optional<std::string>& confirmWebViewId) override;
    void pickupRequestFailed(int statusCode) override;
    void handlePickupRequestResponse(const platform::Json& answer, int statusCode) override;
    void centerMapOnDevice() override;
    // A city change leaves confirmation through the machine, without animation.
    void cancelPickupConfirmation() override;

    // Neither the product panel nor the new address entry exists here: the product picker and
    // the address overlay whatever the experiment and the rider's setting say.
    bool usesProductPanel() const override { return false; }
    bool usesNewAddressEntry() const override { return false; }
    bool resetsRouteOnConfirmation() const override { return false; }

    // --- In-app messages and the message buttons.
    // Confirming is the machine's state.
    bool isConfirmingForMessagesButton() const override;
    // The product picker is the only place a product is chosen.
    void selectProductOfMessage(std::int64_t productId) override;
    // The end of a dismissal leaves the map button to the next message change.
    void messageDidLeaveScreen() override { }
    // The map button rule without waiting for the picker, leaving full screen when the button
    // comes or changes.
    void updateMessageMapViewButton() override;
    // A tap on the map button shows the whole screen.
    bool fullScreenAfterMessageMapViewButtonTap() const override { return false; }

private:
    void addTransitions();
    void dispatchEvent(const char* event);
    void dispatchEventsForRiderStatus();

    // --- Entry actions.
    void setupView();
    void enterFullscreen();
    void exitFullscreen();
    void goToConfirmation();
    void cancelFromConfirmation();
    void goToDispatching();
    void cancelFromDispatching();
    void goToDriverEnRoute();
    void goToDriverArrived();
    void goToOnTrip();
    void tripCompleted();
    void tripCanceled();

    // --- Steps of the entry actions.
    void updateDriverView(bool animated);
    // Back to looking after dispatching or a trip: the map on the rider, the destination off the
    // map and the looking views back.
    void cleanupAfterTrip();
    // The pin, the callout and the product picker of the looking screen, over the map as it is.
    void showLookingViews();
    bool isFareSplitParticipantNotInitiator() const;

    // --- The map's message button: it keeps its origin and height and takes the top container's
    // width; it is not animated.
    void updateMessageMapViewButtonWidthWithAnimation(bool animated);

    // What the way into confirmation was given, for the entry action that takes it.
    struct PendingConfirmation {
        bool animated { true };
        std::optional<std::int64_t> fareId;
        std::optional<std::string> confirmWebViewId;
    };

    std::shared_ptr<RQStateMachine> m_tripStateMachine;
    bool m_animateFromCancel { false };
    std::function<void(int)> m_alertViewBlock;
    std::optional<PendingConfirmation> m_pendingConfirmation;
    // The request record's destination as it was before the way back to looking took it off the
    // map; a recent request keeps it for the next one.
    std::shared_ptr<RQLocation> m_destinationBeforeLooking;
};

} // namespace rider
