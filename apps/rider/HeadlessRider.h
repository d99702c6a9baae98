#pragma once

// The program without a display: it follows the application as it runs (the root container and
// its ping controller, which keep the rider in step with the dispatch server) and writes what a
// person would see, one line each. A tester (or a test) gives it ride commands, one per line, on
// its standard input:
//
//   request        taps the pickup callout, then the confirm step's confirm button
//   cancel         holds the dispatching overlay's cancel button until it cancels; on a trip,
//                  cancels the trip
//   rate N         on the receipt, taps the Nth star (1 to 5), then SUBMIT
//   tap VIEW       taps the visible view with this accessibility identifier, or else label
//   type TEXT      types the text into the first responder; "typed \"TEXT\"", but only the
//                  number of characters for a secure field or one that takes digits; when none
//                  takes text yet (a screen still coming up), waits a moment for one, the
//                  commands after it waiting too
//   key return     presses return (or: key backspace) on the keyboard of the first responder;
//                  "pressed return"
//   tap-at X Y     taps that point of the screen (in points), through the window's hit-testing
//   status         writes the rider's status
//   quit           ends the run, as SIGTERM does
//
// The ride commands act as a rider's taps on the request screen and the receipt.
//
// What it writes, one line each: "status Looking" for the first answer, then "state change from
// Looking to Dispatching" for each change, and "driver arrived" when the driver has (the rider's
// status stays as it was). "sent Pickup" when a command's tap sends its message, then that
// message's own outcome, whatever else the service answers meanwhile: "answered Pickup: OK" (the
// answer's type; "Error" with the service's words) or "failed Pickup: ..."; a command whose taps
// cannot be made, or send nothing, says why: "not done (...)". "signed out (noToken)" when the
// rider is logged out (also "signed out (pingResponseStatusUnknown)" when the service answers
// with no valid status for the rider: it no longer knows the rider's token). When a request finds
// no service (no answer after its retries, or a 5xx status), "cannot reach the service at URL:
// why"; at the next answer, "reached the service again": one line each, however many requests
// fail in between. And the screens as ScreenWatch writes them: "screen
// RQPanelNavigationViewController" when the root container shows another screen, "presented ..."
// and "dismissed ..." for what comes up over it, what an alert and a flash message say, and the
// title bar's title when it changes. Main thread only.

#include "ScreenWatch.h"

#include "platform/foundation/Object.h"
#include "rider/Networking/RQPingControllerRider.h"
#include "rider/Networking/RQSignOutReason.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Timer;
class View;
}

namespace tavo::app {

class CancelHoldWatch;
class ServiceOutcomeWatch;

class HeadlessRider final : public platform::Object, public rider::RQPingControllerDelegate {
public:
    // Lines go to `output`; `onQuit` runs when a command ends the run.
    static std::shared_ptr<HeadlessRider> create(std::FILE* output, std::function<void()> onQuit);
    ~HeadlessRider() override;

    // How often it looks at the screens between pings and commands, on the clock.
    static constexpr std::chrono::milliseconds kScreenLookInterval { 200 };

    // Follows the launched application's root container and its ping controller from now on,
    // and writes the screen shown now.
    void start();
    // Performs one command line; an unknown command writes what it takes.
    void perform(const std::string& commandLine);

    // Writes what changed on the screens since the last look.
    void lookAtScreens();

    // rider::RQPingControllerDelegate
    void pingControllerProcessedPingResponse(rider::RQPingControllerRider&,
        const std::shared_ptr<const platform::Json>& response, bool statusChanged, std::int32_t oldStatus) override;

private:
    HeadlessRider(std::FILE* output, std::function<void()> onQuit);
    void write(const std::string& line);
    // Taps the pickup callout, then the confirm button; looks again for the callout up to
    // `calloutLooks` times while it is not on the screen.
    void requestRide(int calloutLooks);
    void tapConfirm();
    void dismissAlerts();
    void cancelRide();
    // Taps the views of `identifiers` one after the other, each once the last one's panel has
    // slid open, the last to send a `sends` message; says which was not on the screen, and stops
    // there, or that the last tap sent nothing.
    void tapInTurn(std::vector<std::string> identifiers, std::string sends);
    void rateTrip(const std::string& stars, int receiptLooks);
    // "tapped VIEW" or "typed TEXT" once done; "not done (...)" when there is nothing to take it.
    void tapNamed(const std::string& identifierOrLabel);
    // What is drawn of the view, as a screen reader gives it: `read "VIEW": TEXT`.
    void readNamed(const std::string& identifierOrLabel);
    // Looks again for a text input up to `inputLooks` times while none takes the text (a search
    // screen still coming up); the commands given meanwhile wait for it, in turn.
    void typeText(const std::string& text, int inputLooks);
    void pressKey(const std::string& name);
    void tapPoint(const std::string& coordinates);
    // Performs the commands that waited for a command under way.
    void performWaitingCommands();
    // Taps `view`; whether the tap sent a message of one of `messageTypes`.
    bool tapSending(platform::View& view, std::vector<std::string> messageTypes);
    // Every message on its way to the dispatch server: one that a tap under way sends is written
    // ("sent ..."), and so is its own outcome ("answered ..." or "failed ...").
    void messageHandedOver(const platform::Json& parameters, rider::RQDispatchBlock& cleanup,
        rider::RQDispatchBlock& success, rider::RQDispatchBlock& failure);
    // How a request to the service ended: none when the service answered, else why it could not
    // be reached.
    void serviceOutcome(const std::optional<std::string>& unreachableBecause);

    std::FILE* m_output;
    std::function<void()> m_onQuit;
    std::weak_ptr<rider::RQPingControllerRider> m_pingController;      // The root container's.
    std::weak_ptr<rider::RQPingControllerDelegate> m_nextPingDelegate; // The root container.
    std::function<void(rider::RQSignOutReason)> m_signOutLog;          // The analytics' before it.
    ScreenWatch m_screens;
    std::shared_ptr<platform::Timer> m_screenTimer;
    bool m_reportedFirstStatus { false };
    bool m_driverArrived { false }; // As the last answer had it.
    std::shared_ptr<ServiceOutcomeWatch> m_outcomeWatch; // The dispatch server's delegate, held here.
    // The message types the tap under way may send, and the one it sent.
    std::vector<std::string> m_tapSends;
    std::optional<std::string> m_tapSent;
    // Stands in as the dispatching overlay's delegate while the cancel is held.
    std::shared_ptr<CancelHoldWatch> m_cancelHold;
    std::shared_ptr<platform::Timer> m_cancelRelease;
    std::shared_ptr<platform::Timer> m_confirmTap;
    std::shared_ptr<platform::Timer> m_tapInTurn;
    // The typing that waits for a text input, and the commands that wait for it.
    std::shared_ptr<platform::Timer> m_typeLook;
    std::deque<std::string> m_waitingCommands;
    bool m_serviceUnreachable { false };
};

} // namespace tavo::app
