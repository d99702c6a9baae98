#include "HeadlessRider.h"

#include "ApplicationLaunch.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Finger.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Request/RQDispatchOverlayView.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/Trip/RQDriverView.h"
#include "rider/Trip/RQReceiptStarsView.h"
#include "rider/Trip/RQReceiptTripView.h"
#include "rider/Trip/RQTripActionsView.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/UI/RQAlertController.h"
#include "rider/Networking/RQAnalyticsSeam.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQPingResponseDelegate.h"

#include <algorithm>
#include <iterator>
#include <sstream>
#include <vector>
#include <utility>

namespace tavo::app {

// Stands between the dispatch server and its delegate (the ping controller), passing everything
// on unchanged, to see how each request ended: the delegate hears of every failed attempt, and
// is asked about each outcome delivered to a caller, once per request, after its retries.
class ServiceOutcomeWatch final : public rider::RQPingResponseDelegate {
public:
    using Report = std::function<void(const std::optional<std::string>& unreachableBecause)>;

    ServiceOutcomeWatch(std::weak_ptr<rider::RQPingResponseDelegate> next, Report report)
        : m_next(std::move(next))
        , m_report(std::move(report))
    {
    }

    const std::weak_ptr<rider::RQPingResponseDelegate>& next() const { return m_next; }

    // rider::RQPingResponseDelegate
    void handlePingResponse(const std::shared_ptr<const platform::Json>& response) override
    {
        if (auto next = m_next.lock())
            next->handlePingResponse(response);
    }
    void handlePingError(const platform::Error& error) override
    {
        if (!error.is(platform::kURLErrorDomain, platform::kURLErrorCancelled))
            m_lastError = error;
        if (auto next = m_next.lock())
            next->handlePingError(error);
    }
    std::optional<bool> continueIndividualSuccessCallbackAfterGlobalDispatchServerSuccessCallback(
        const std::shared_ptr<const platform::Json>& response, int statusCode) override
    {
        m_lastError.reset();
        m_report(std::nullopt);
        auto next = m_next.lock();
        return next ? next->continueIndividualSuccessCallbackAfterGlobalDispatchServerSuccessCallback(response, statusCode)
                    : std::nullopt;
    }
    std::optional<bool> continueIndividualFailureCallbackAfterGlobalDispatchServerFailureCallback(
        const std::shared_ptr<const platform::Json>& response, int statusCode) override
    {
        auto error = std::exchange(m_lastError, std::nullopt);
        if (statusCode >= 500)
            m_report("it answers with HTTP status " + std::to_string(statusCode));
        else if (statusCode != 0)
            m_report(std::nullopt);
        else if (error)
            m_report(error->localizedDescription);
        // Status 0 without an error: a request refused before it went out, which tells nothing.
        auto next = m_next.lock();
        return next ? next->continueIndividualFailureCallbackAfterGlobalDispatchServerFailureCallback(response, statusCode)
                    : std::nullopt;
    }

private:
    std::weak_ptr<rider::RQPingResponseDelegate> m_next;
    Report m_report;
    std::optional<platform::Error> m_lastError; // Of the last attempt that failed.
};

// Stands between the dispatching overlay and the request screen while the headless rider holds
// the cancel: it hears the cancel go out just before the screen sends it.
class CancelHoldWatch final : public rider::RQDispatchOverlayViewDelegate {
public:
    CancelHoldWatch(std::weak_ptr<rider::RQDispatchOverlayViewDelegate> next, std::function<void()> sending)
        : m_next(std::move(next))
        , m_sending(std::move(sending))
    {
    }

    // The overlay's delegate behind the watch: a second hold (after a refused cancel) watches for
    // the screen, not for the first watch, which goes when it is replaced.
    std::weak_ptr<rider::RQDispatchOverlayViewDelegate> next() const { return m_next; }

    // rider::RQDispatchOverlayViewDelegate
    void dispatchOverlayViewDidCancel(rider::RQDispatchOverlayView& overlay) override
    {
        if (overlay.state() == rider::RQDispatchOverlayView::kStateRequesting && m_sending)
            std::exchange(m_sending, nullptr)();
        if (auto next = m_next.lock())
            next->dispatchOverlayViewDidCancel(overlay);
    }
    void dispatchOverlayViewDidNotifyUserOfCancel(rider::RQDispatchOverlayView& overlay) override
    {
        if (auto next = m_next.lock())
            next->dispatchOverlayViewDidNotifyUserOfCancel(overlay);
    }

private:
    std::weak_ptr<rider::RQDispatchOverlayViewDelegate> m_next;
    std::function<void()> m_sending;
};

namespace {

std::string statusText(std::int64_t status)
{
    return rider::RQRiderStatusString(status).value_or(std::to_string(status));
}

std::string stringEntry(const platform::Json& object, const char* key, std::string fallback)
{
    const auto* value = platform::jsonFind(object, key);
    return value && value->is_string() ? value->get<std::string>() : fallback;
}

// What a command's message was answered: the answer's type, and the service's words for an "Error".
std::string answerText(const rider::RQDispatchResponse& response)
{
    std::string answer = "OK";
    if (response.json)
        answer = stringEntry(*response.json, "messageType", "OK");
    if (answer == "Error" && response.json)
        answer += " " + stringEntry(*response.json, "description", "");
    return answer;
}

// Why a command's message got no answer.
std::string failureText(const rider::RQDispatchResponse& response)
{
    return response.error ? response.error->localizedDescription : "status " + std::to_string(response.statusCode);
}

// The finger stays on the cancel until the overlay reports the cancel, as a rider's does: a fixed
// hold was released too early when a busy machine drew the hole's growth late (0.95 s when on
// time). Past this limit the hold ends and the command says it did not cancel.
constexpr platform::Duration kCancelHoldLimit = std::chrono::seconds(10);
// Longer than the confirm step's slide in.
constexpr platform::Duration kConfirmStepArrival = std::chrono::milliseconds(800);
// How long a request looks for a pickup callout that takes its tap before it gives up: 10 s.
constexpr platform::Duration kCalloutLook = std::chrono::milliseconds(250);
constexpr int kCalloutLooks = 40;
// How long typing waits for a text input, as a rider waits for the keyboard of a screen that is
// coming up (a search slides in over 0.3 s): 2 s.
constexpr platform::Duration kTextInputLook = std::chrono::milliseconds(250);
constexpr int kTextInputLooks = 8;
// Longer than a panel's or a detail's slide open.
constexpr platform::Duration kPanelArrival = std::chrono::milliseconds(1000);
constexpr int kTouchIdentifier = platform::Finger::kTouchIdentifier;

// The view of that accessibility identifier or label when it is visible on screen.
std::shared_ptr<platform::View> visibleView(std::string_view identifierOrLabel)
{
    // Without a display nothing else lays the windows out: a list filled since (search
    // results, say) has its rows only once laid out, as a drawn screen would have them.
    platform::Window::layoutVisibleWindows();
    auto view = platform::Accessibility::findOnScreen(identifierOrLabel);
    return view && platform::Accessibility::isVisibleOnScreen(*view) ? view : nullptr;
}

// Taps as a finger would; why not, when the view cannot take the tap (cut off, covered...).
std::optional<std::string> tap(platform::View& view)
{
    return platform::Finger::tap(view);
}

// Why a finger could not tap `view` now; none when it could.
std::optional<std::string> refusalOf(const platform::View& view)
{
    auto point = platform::Finger::touchPoint(view);
    if (auto refusal = std::get_if<std::string>(&point))
        return *refusal;
    return std::nullopt;
}

std::shared_ptr<rider::RQRequestViewController> requestScreen()
{
    const auto panel = rider::RQSharedRootContainerRider()->panelNavigationViewController();
    return panel ? std::dynamic_pointer_cast<rider::RQRequestViewController>(panel->requestViewController()) : nullptr;
}

std::string firstWord(const std::string& line, std::string* rest)
{
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (rest) {
        std::getline(words >> std::ws, *rest);
    }
    return word;
}

} // namespace

std::shared_ptr<HeadlessRider> HeadlessRider::create(std::FILE* output, std::function<void()> onQuit)
{
    return std::shared_ptr<HeadlessRider>(new HeadlessRider(output, std::move(onQuit)));
}

HeadlessRider::HeadlessRider(std::FILE* output, std::function<void()> onQuit)
    : m_output(output)
    , m_onQuit(std::move(onQuit))
    , m_screens([this](const std::string& line) { write(line); })
{
}

HeadlessRider::~HeadlessRider()
{
    if (m_screenTimer)
        m_screenTimer->invalidate();
    if (m_typeLook)
        m_typeLook->invalidate();
    // The application outlives the watch in tests: it gets its own parts back.
    if (m_signOutLog)
        rider::RQAnalyticsSeam::shared().logSignOutWithReason = m_signOutLog;
    auto pingController = m_pingController.lock();
    if (!pingController)
        return;
    if (auto next = m_nextPingDelegate.lock())
        pingController->setDelegate(next);
    if (const auto& server = pingController->dispatchServer(); server && m_outcomeWatch) {
        server->setDelegate(m_outcomeWatch->next());
        server->setMessageWatch(nullptr);
    }
}

void HeadlessRider::write(const std::string& line)
{
    std::fprintf(m_output, "%s\n", line.c_str());
    std::fflush(m_output);
}

void HeadlessRider::start()
{
    const auto& pingController = rider::RQSharedRootContainerRider()->pingController();
    m_pingController = pingController;
    // Told of each answer after the root container, which has then changed the screens.
    m_nextPingDelegate = pingController->delegate();
    pingController->setDelegate(weakAs<HeadlessRider>());
    if (const auto& server = pingController->dispatchServer()) {
        m_outcomeWatch = std::make_shared<ServiceOutcomeWatch>(server->delegate(),
            [weak = weakAs<HeadlessRider>()](const std::optional<std::string>& unreachableBecause) {
                if (auto self = weak.lock())
                    self->serviceOutcome(unreachableBecause);
            });
        server->setDelegate(m_outcomeWatch);
        server->setMessageWatch([weak = weakAs<HeadlessRider>()](const platform::Json& parameters,
                                    rider::RQDispatchBlock& cleanup, rider::RQDispatchBlock& success,
                                    rider::RQDispatchBlock& failure) {
            if (auto self = weak.lock())
                self->messageHandedOver(parameters, cleanup, success, failure);
        });
    }
    // Every sign-out goes by the analytics, whatever led to it.
    auto& signOut = rider::RQAnalyticsSeam::shared().logSignOutWithReason;
    m_signOutLog = signOut.function();
    signOut = [weak = weakAs<HeadlessRider>(), log = m_signOutLog](rider::RQSignOutReason reason) {
        if (log)
            log(reason);
        if (auto self = weak.lock())
            self->write("signed out (" + rider::RQSignOutReasonAnalyticsName(reason).value_or("unknown") + ")");
    };
    lookAtScreens();
    m_screenTimer = platform::Timer::scheduled(kScreenLookInterval, platform::Timer::Repeats::Yes,
        [weak = weakAs<HeadlessRider>()](platform::Timer&) {
            if (auto self = weak.lock())
                self->lookAtScreens();
        });
}

void HeadlessRider::lookAtScreens()
{
    m_screens.look();
}

void HeadlessRider::pingControllerProcessedPingResponse(rider::RQPingControllerRider& controller,
    const std::shared_ptr<const platform::Json>& response, bool statusChanged, std::int32_t oldStatus)
{
    auto status = rider::RQSharedRider()->status();
    if (!m_reportedFirstStatus) {
        m_reportedFirstStatus = true;
        write("status " + statusText(status));
    } else if (statusChanged) {
        write("state change from " + statusText(oldStatus) + " to " + statusText(status));
    }
    // The driver's arrival leaves the rider's status as it was.
    const auto trip = rider::RQTripRider::sharedInstance();
    const auto& driver = trip ? trip->driver() : nullptr;
    const bool arrived = driver && driver->status() == rider::kRQDriverStatusArrived;
    if (arrived && !m_driverArrived)
        write("driver arrived");
    m_driverArrived = arrived;
    // Then the root container, which changes the screens the answer calls for.
    if (auto next = m_nextPingDelegate.lock())
        next->pingControllerProcessedPingResponse(controller, response, statusChanged, oldStatus);
    lookAtScreens();
}

void HeadlessRider::serviceOutcome(const std::optional<std::string>& unreachableBecause)
{
    if (unreachableBecause.has_value() == m_serviceUnreachable)
        return;
    m_serviceUnreachable = unreachableBecause.has_value();
    if (unreachableBecause)
        write("cannot reach the service at " + rider::RQBaseURL::sharedInstance()->baseURL() + ": " + *unreachableBecause);
    else
        write("reached the service again");
}

void HeadlessRider::perform(const std::string& commandLine)
{
    std::string rest;
    auto command = firstWord(commandLine, &rest);
    if (command.empty())
        return;
    // Typed text comes before what was asked after it, as on a keyboard.
    if (m_typeLook && command != "quit") {
        m_waitingCommands.push_back(commandLine);
        return;
    }
    // A new command ends the taps the last one still had to make.
    for (const auto& pending : { m_confirmTap, m_tapInTurn }) {
        if (pending && (command == "request" || command == "cancel"))
            pending->invalidate();
    }
    if (command == "request")
        requestRide(kCalloutLooks);
    else if (command == "cancel")
        cancelRide();
    else if (command == "rate")
        rateTrip(rest, kCalloutLooks);
    else if (command == "dismiss")
        dismissAlerts();
    else if (command == "tap")
        tapNamed(rest);
    else if (command == "read")
        readNamed(rest);
    else if (command == "type")
        typeText(rest, kTextInputLooks);
    else if (command == "key")
        pressKey(rest);
    else if (command == "tap-at")
        tapPoint(rest);
    else if (command == "status")
        write("status " + riderStatusText());
    else if (command == "sign-out")
        signOutRider();
    else if (command == "quit") {
        if (m_onQuit)
            m_onQuit();
    } else
        write("unknown command \"" + command + "\" (request, cancel, rate N, tap VIEW, tap-at X Y, read VIEW, type TEXT, key return|backspace, dismiss, status, sign-out, quit)");
}

void HeadlessRider::tapNamed(const std::string& identifierOrLabel)
{
    const auto view = visibleView(identifierOrLabel);
    if (!view) {
        write("not done (no \"" + identifierOrLabel + "\" on the screen)");
        return;
    }
    if (auto refusal = tap(*view)) {
        write("not done (" + *refusal + ")");
        return;
    }
    write("tapped \"" + identifierOrLabel + "\"");
}

void HeadlessRider::pressKey(const std::string& name)
{
    if (name != "return" && name != "backspace") {
        write("not done (no key \"" + name + "\": return or backspace)");
        return;
    }
    const auto window = platform::Window::keyWindow();
    const bool taken = window && (name == "backspace" ? window->deleteBackward() : window->insertText("\n"));
    if (!taken) {
        write("not done (nothing takes the key)");
        return;
    }
    write("pressed " + name);
}

void HeadlessRider::tapPoint(const std::string& coordinates)
{
    std::istringstream text(coordinates);
    platform::Point point;
    if (!(text >> point.x >> point.y)) {
        write("not done (tap-at takes two numbers, X and Y)");
        return;
    }
    if (!platform::Window::windowAtScreenPoint(point)) {
        write("not done (nothing on screen at that point)");
        return;
    }
    using platform::TouchPhase;
    platform::Window::sendScreenTouch(platform::Finger::kTouchIdentifier, TouchPhase::Began, point);
    platform::Window::sendScreenTouch(platform::Finger::kTouchIdentifier, TouchPhase::Ended, point);
    write("tapped " + coordinates);
}

void HeadlessRider::readNamed(const std::string& identifierOrLabel)
{
    const auto view = visibleView(identifierOrLabel);
    if (!view) {
        write("not done (no \"" + identifierOrLabel + "\" on the screen)");
        return;
    }
    write("read \"" + identifierOrLabel + "\": " + platform::Finger::read(*view));
}

namespace {

// Whether what is typed into `responder` may be written out: not into a secure field, nor into one
// that takes digits, where card numbers, expiries, security codes and one-time codes are typed.
bool showsTypedText(const std::shared_ptr<platform::Responder>& responder)
{
    const auto* input = dynamic_cast<const platform::KeyInput*>(responder.get());
    if (!input)
        return false;
    const auto traits = input->textInputTraits();
    using platform::KeyboardType;
    constexpr KeyboardType kDigits[] = { KeyboardType::NumberPad, KeyboardType::DecimalPad, KeyboardType::PhonePad,
        KeyboardType::NumbersAndPunctuation };
    return !traits.secureTextEntry && std::ranges::find(kDigits, traits.keyboardType) == std::end(kDigits);
}

} // namespace

void HeadlessRider::typeText(const std::string& text, int inputLooks)
{
    m_typeLook.reset();
    const auto window = platform::Window::keyWindow();
    // Judged before the text goes in: a full card number moves the typing on to the next field.
    const bool shown = window && showsTypedText(window->firstResponder());
    if (!window || !window->insertText(text)) {
        if (inputLooks > 0) {
            m_typeLook = platform::Timer::scheduled(kTextInputLook, platform::Timer::Repeats::No,
                [weak = weakAs<HeadlessRider>(), text, inputLooks](platform::Timer&) {
                    if (auto self = weak.lock())
                        self->typeText(text, inputLooks - 1);
                });
            return;
        }
        write("not done (nothing takes typed text)");
    } else {
        write(shown ? "typed \"" + text + "\"" : "typed " + std::to_string(platform::utf16Length(text)) + " characters (not shown)");
    }
    performWaitingCommands();
}

void HeadlessRider::performWaitingCommands()
{
    // Each may wait in turn, which keeps the rest waiting.
    while (!m_waitingCommands.empty() && !m_typeLook) {
        const auto line = std::move(m_waitingCommands.front());
        m_waitingCommands.pop_front();
        perform(line);
    }
}

void HeadlessRider::dismissAlerts()
{
    std::vector<std::shared_ptr<rider::RQAlertController>> shown;
    std::ranges::copy_if(rider::RQAlertController::activeAlertControllers(), std::back_inserter(shown),
        [](const auto& alert) { return !alert->isDismissing(); });
    for (const auto& alert : shown)
        alert->dismiss();
    write("dismissed " + std::to_string(shown.size()) + (shown.size() == 1 ? " alert" : " alerts"));
}

void HeadlessRider::messageHandedOver(const platform::Json& parameters, rider::RQDispatchBlock& cleanup,
    rider::RQDispatchBlock& success, rider::RQDispatchBlock& failure)
{
    const auto messageType = stringEntry(parameters, "messageType", "");
    if (std::ranges::find(m_tapSends, messageType) == m_tapSends.end())
        return;
    // One message a tap: its own outcome is the one written, whatever else comes back first.
    m_tapSends.clear();
    m_tapSent = messageType;
    write("sent " + messageType);
    // The caller's block runs, or (cancelled, or replaced by a newer message) only its clean-up.
    auto told = std::make_shared<bool>(false);
    auto weak = weakAs<HeadlessRider>();
    success = [weak, messageType, told, next = std::move(success)](const rider::RQDispatchResponse& response) {
        *told = true;
        if (auto self = weak.lock())
            self->write("answered " + messageType + ": " + answerText(response));
        if (next)
            next(response);
    };
    failure = [weak, messageType, told, next = std::move(failure)](const rider::RQDispatchResponse& response) {
        *told = true;
        if (auto self = weak.lock())
            self->write("failed " + messageType + ": " + failureText(response));
        if (next)
            next(response);
    };
    cleanup = [weak, messageType, told, next = std::move(cleanup)](const rider::RQDispatchResponse& response) {
        auto self = weak.lock();
        if (self && !*told)
            self->write("failed " + messageType + ": " + failureText(response));
        if (next)
            next(response);
    };
}

bool HeadlessRider::tapSending(platform::View& view, std::vector<std::string> messageTypes)
{
    m_tapSends = std::move(messageTypes);
    m_tapSent.reset();
    tap(view);
    m_tapSends.clear();
    return m_tapSent.has_value();
}

void HeadlessRider::requestRide(int calloutLooks)
{
    // An alert takes every touch until it is closed, as it would take a finger's; one on its way
    // off is closed already.
    const auto& alerts = rider::RQAlertController::activeAlertControllers();
    if (std::ranges::any_of(alerts, [](const auto& alert) { return !alert->isDismissing(); })) {
        write("the ride was not requested (an alert is in the way: dismiss it first)");
        return;
    }
    // A rider waits a moment for a screen still coming up and taps again, then gives up (a ride
    // under way, no cars).
    auto lookAgain = [&] {
        if (calloutLooks <= 0)
            return false;
        m_confirmTap = platform::Timer::scheduled(kCalloutLook, platform::Timer::Repeats::No,
            [weak = weakAs<HeadlessRider>(), calloutLooks](platform::Timer&) {
                if (auto self = weak.lock())
                    self->requestRide(calloutLooks - 1);
            });
        return true;
    };
    auto screen = requestScreen();
    auto callout = visibleView("set pickup location button");
    if (!screen || !callout) {
        if (!lookAgain())
            write("the ride was not requested (no pickup callout on the screen)");
        return;
    }
    const auto refusal = tap(*callout);
    if (!screen->isConfirmingRequest()) {
        // Still changing (moving in, a ride's overlay on its way out).
        if (!lookAgain())
            write("the ride was not requested (the pickup callout did not take the tap"
                + (refusal ? ": " + *refusal : std::string()) + ")");
        return;
    }
    // The confirm step slides in with the tap and takes no touch until it is in place: the
    // rider's second tap comes once it has arrived.
    m_confirmTap = platform::Timer::scheduled(kConfirmStepArrival, platform::Timer::Repeats::No,
        [weak = weakAs<HeadlessRider>()](platform::Timer&) {
            if (auto self = weak.lock())
                self->tapConfirm();
        });
}

void HeadlessRider::tapConfirm()
{
    auto screen = requestScreen();
    auto confirm = visibleView(rider::kRQConfirmButtonAccessibilityIdentifier);
    if (!screen || !confirm) {
        write("the ride was not requested (no confirm button)");
        return;
    }
    if (auto refusal = refusalOf(*confirm)) {
        write("the ride was not requested (" + *refusal + ")");
        return;
    }
    // A check of the confirmation (a destination the product needs, a prompt) may stop it.
    if (!tapSending(*confirm, { "Pickup", "PickupRideNow" }))
        write("the ride was not requested");
}

void HeadlessRider::cancelRide()
{
    auto screen = requestScreen();
    const auto& overlay = screen ? screen->dispatchOverlayView() : nullptr;
    if (auto button = visibleView("dispatch.cancel"); button && overlay) {
        if (overlay->state() != rider::RQDispatchOverlayView::kStateRequesting) {
            write("the cancel is under way");
            return;
        }
        std::weak_ptr<rider::RQDispatchOverlayViewDelegate> next = overlay->delegate();
        if (m_cancelHold && overlay->delegate() == m_cancelHold)
            next = m_cancelHold->next();
        const auto found = platform::Finger::touchPoint(*button);
        if (auto refusal = std::get_if<std::string>(&found)) {
            write("not done (" + *refusal + ")");
            return;
        }
        const auto point = std::get<platform::Point>(found);
        m_cancelHold = std::make_shared<CancelHoldWatch>(next, [weak = weakAs<HeadlessRider>(), point] {
            auto self = weak.lock();
            if (!self)
                return;
            // The screen sends the cancel as soon as the overlay has reported it.
            self->m_tapSends = { "PickupCanceledClient" };
            self->m_tapSent.reset();
            // Lifted on the next turn, once the overlay has finished reporting the cancel.
            if (self->m_cancelRelease)
                self->m_cancelRelease->invalidate();
            self->m_cancelRelease = platform::Timer::scheduled(platform::Duration::zero(), platform::Timer::Repeats::No,
                [weak, point](platform::Timer&) {
                    platform::Window::sendScreenTouch(kTouchIdentifier, platform::TouchPhase::Ended, point);
                    auto self = weak.lock();
                    if (!self)
                        return;
                    self->m_tapSends.clear();
                    if (!self->m_tapSent)
                        self->write("not done (the overlay cancelled, but no PickupCanceledClient went out)");
                });
        });
        overlay->setDelegate(m_cancelHold);
        platform::Window::sendScreenTouch(kTouchIdentifier, platform::TouchPhase::Began, point);
        if (m_cancelRelease)
            m_cancelRelease->invalidate();
        m_cancelRelease = platform::Timer::scheduled(kCancelHoldLimit, platform::Timer::Repeats::No,
            [weak = weakAs<HeadlessRider>(), point](platform::Timer&) {
                platform::Window::sendScreenTouch(kTouchIdentifier, platform::TouchPhase::Ended, point);
                if (auto self = weak.lock())
                    self->write("not done (the hold on the cancel ended before the overlay cancelled)");
            });
        return;
    }
    // Waiting for the driver or riding: the driver card's button opens the trip actions, whose
    // cancel asks for a confirmation.
    if (!visibleView(rider::RQDriverView::kTripActionsIdentifier)) {
        write("nothing to cancel (no ride under way on the screen)");
        return;
    }
    tapInTurn({ rider::RQDriverView::kTripActionsIdentifier, rider::RQTripActionsView::kCancelTripIdentifier,
                  rider::RQTripActionsView::kCancelConfirmIdentifier },
        "PickupCanceledClient");
}

void HeadlessRider::tapInTurn(std::vector<std::string> identifiers, std::string sends)
{
    if (identifiers.empty())
        return;
    const auto view = visibleView(identifiers.front());
    if (!view) {
        m_tapInTurn.reset();
        write("not done (no \"" + identifiers.front() + "\" on the screen)");
        return;
    }
    if (auto refusal = refusalOf(*view)) {
        m_tapInTurn.reset();
        write("not done (" + *refusal + ")");
        return;
    }
    if (identifiers.size() == 1) {
        m_tapInTurn.reset();
        if (!tapSending(*view, { sends }))
            write("not done (tapping \"" + identifiers.front() + "\" sent no " + sends + ")");
        return;
    }
    tap(*view);
    identifiers.erase(identifiers.begin());
    m_tapInTurn = platform::Timer::scheduled(kPanelArrival, platform::Timer::Repeats::No,
        [weak = weakAs<HeadlessRider>(), identifiers = std::move(identifiers), sends = std::move(sends)](platform::Timer&) {
            if (auto self = weak.lock())
                self->tapInTurn(identifiers, sends);
        });
}

void HeadlessRider::rateTrip(const std::string& stars, int receiptLooks)
{
    if (stars.size() != 1 || stars[0] < '1' || stars[0] > '5') {
        write("rate takes 1 to 5 stars");
        return;
    }
    const std::string star = rider::RQReceiptStarsView::kStarIdentifierPrefix + stars;
    if (!visibleView(star)) {
        // The receipt rises a moment after the trip has ended: while a trip waits for its
        // rating, look again.
        if (receiptLooks > 0 && rider::RQSharedRider()->tripPendingRating()) {
            m_tapInTurn = platform::Timer::scheduled(kCalloutLook, platform::Timer::Repeats::No,
                [weak = weakAs<HeadlessRider>(), stars, receiptLooks](platform::Timer&) {
                    if (auto self = weak.lock())
                        self->rateTrip(stars, receiptLooks - 1);
                });
            return;
        }
        write("nothing to rate (no receipt on the screen)");
        return;
    }
    // Once the receipt has slid in, the star, then SUBMIT once it has risen; the receipt closes
    // and sends the rating.
    m_tapInTurn = platform::Timer::scheduled(kPanelArrival, platform::Timer::Repeats::No,
        [weak = weakAs<HeadlessRider>(), star](platform::Timer&) {
            auto self = weak.lock();
            if (!self)
                return;
            self->tapInTurn({ star, rider::RQReceiptTripView::kSubmitIdentifier }, "RatingDriver");
        });
}

} // namespace tavo::app
