/*
 * Sets up the composed rider client against an in-process sandbox and gives tests the steps to
 * drive it. SetUp seeds the sandbox and composes the application, then hooks recorders into the
 * sign-out, error view and notification seams before the ping controller starts. A test gives a
 * fix, lets pings run by moving the manual clock, and sends ride commands whose blocks fill a
 * CommandOutcome. The helpers that wait do so with runUntil on a condition. What they observe
 * comes from three places: the recorders, the shared rider model and the sandbox's own log and
 * ride state. TearDown undoes this in an order that keeps late callbacks away from a dying
 * fixture.
 */
#include "RiderIntegrationFixture.h"

#include "Composition.h"

#include "platform/foundation/Json.h"
#include "platform/location/LocationSource.h"
#include "rider/App/RQPushNotifications.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQRootContainerSeam.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Request/RQTripRequestInfo.h"

#include <algorithm>
#include <sstream>

namespace tavo::test {

void RecordingPingDelegate::pingControllerProcessedPingResponse(rider::RQPingControllerRider&,
    const std::shared_ptr<const platform::Json>& response, bool statusChanged, std::int32_t oldStatus)
{
    // The new status is not passed in, so it is read from the shared rider during the call; a
    // later ping may replace it, and the entry must keep the value of this answer.
    answers.push_back({ response, statusChanged, oldStatus, rider::RQSharedRider()->status() });
}

void RecordingErrorView::dismissWithCompletion(std::function<void()> completion)
{
    // Recorded before the completion runs, so that events the completion causes come after
    // "dismiss" in the list. The completion runs within the call, as there is no animation to wait
    // for.
    m_events.push_back("dismiss");
    if (completion)
        completion();
}

std::string CommandOutcome::messageType() const
{
    // A missing answer, a missing key and a value that is no string all come out as "", so callers
    // can compare without checking json first.
    const auto* type = json ? platform::jsonFind(*json, "messageType") : nullptr;
    return type && type->is_string() ? type->get<std::string>() : std::string();
}

void RiderIntegrationFixture::SetUp()
{
    PlatformTest::SetUp();
    sandbox.start();
    // A failed assertion here ends SetUp, and the test body is skipped, but TearDown still runs
    // and must cope with what was not yet made.
    ASSERT_TRUE(sandbox.seedRider(kToken));

    // The device as the program sets it up: location services on and allowed.
    auto& source = platform::LocationSource::shared();
    source.setLocationServicesEnabled(true);
    source.setAuthorizationStatus(platform::AuthorizationStatus::AuthorizedWhenInUse);

    app::composeRiderApplication(
        { .dispatchBaseURL = sandbox.baseUrl(), .supportBaseURL = sandbox.baseUrl() + "/support" });
    // The composed application may reach the seams that wait for a later class.
    for (const auto& waiting : app::seamsWaitingForLaterClasses())
        expectUnsetSeam(waiting.seam);
    rider::RQSharedRider()->setToken(kToken);
    // A rider past sign-up, which asked about notifications: no push explanation over the screen.
    rider::RQPushNotifications::sharedInstance()->setRegistrationForRemoteNotificationsAttempted(true);

    // This handler only notes the reason and leaves the token and the ping as they are.
    rider::RQRootContainerSeam::shared().logoutWithReason
        = [this](rider::RQSignOutReason reason) { logouts.push_back(reason); };
    rider::RQNetworkConnectionErrorViewSeam::shared().create = [this] {
        // All views write into the one viewEvents list, which keeps their events in order across
        // views. They hold it by reference, so the fixture has to outlive them.
        ++viewsMade;
        return std::make_shared<RecordingErrorView>(viewEvents);
    };
    for (const char* name : { rider::kRiderPropChangedNotification, rider::kTripPropChangedNotification }) {
        // Observing starts before the controller exists, so changes made by the first answer are
        // recorded too. The tokens are held until TearDown.
        m_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [this](const platform::Notification& notification) {
                PostedNotification posted { notification.name(), {} };
                // The changed properties are collected from every array in the user info, whatever
                // its key. With { "a": ["status", "trip"], "b": 2 } the record gets "status" and
                // "trip", and the number is passed over.
                for (const auto& [key, value] : notification.userInfo().items()) {
                    if (!value.is_array())
                        continue;
                    for (const auto& changed : value)
                        if (changed.is_string())
                            posted.changedKeys.push_back(changed.get<std::string>());
                }
                notifications.push_back(std::move(posted));
            }));
    }

    controller = rider::RQPingControllerRider::create();
    // No background task to hold: the tests' application never leaves the foreground.
    controller->dispatchServer()->setDelaySuspendForPingSource([] { return false; });
    delegate = std::make_shared<RecordingPingDelegate>();
    // Set before the location service starts and pending work runs, so that no processed answer
    // goes unrecorded.
    controller->setDelegate(delegate);
    rider::RQUserLocation::sharedInstance()->start();
    runPending();
}

void RiderIntegrationFixture::TearDown()
{
    // Observers go first, so that changes made while the rest shuts down are not recorded. The
    // ping is stopped before the controller is released.
    m_observers.clear();
    if (controller)
        controller->dispatchServer()->stopPing();
    controller.reset();
    // Lets what waits at the sandbox go, so that no transfer outlives the test.
    sandbox.stop();
    // Work left by the stopped transfers runs now, while the members its callbacks may touch still
    // exist.
    runPending();
    PlatformTest::TearDown();
}

void RiderIntegrationFixture::giveFix(platform::Coordinate2D where)
{
    // The fix is stamped with the clock the tests move, not with real time, so it ages only when a
    // test advances that clock.
    platform::LocationSource::shared().pushLocation(
        platform::Location(where, 0, 5, -1, -1, -1, platform::Clock::current().secondsSince1970()));
    runPending();
}

void RiderIntegrationFixture::startPinging()
{
    // The fix has to be there before the check. A failed assertion below returns from this helper
    // only, and the calling test goes on.
    giveFix();
    ASSERT_TRUE(controller->performLocationServicesCheck());
    controller->locationServicesCheckPassed();
    ASSERT_TRUE(waitForProcessed(1));
    ASSERT_TRUE(waitForPingTimer());
}

// The count is a total since SetUp, not since the call: after three answers, waiting for 3 returns
// at once.
bool RiderIntegrationFixture::waitForProcessed(std::size_t count)
{
    return runUntil([&] { return processed() >= count; });
}

// Returns at once if a ping is already armed, so it shows a new outcome only after the earlier
// timer has fired.
bool RiderIntegrationFixture::waitForPingTimer()
{
    return runUntil([&] { return controller->dispatchServer()->pendingPingFireDateForTesting().has_value(); });
}

void RiderIntegrationFixture::nextPing()
{
    auto fireDate = controller->dispatchServer()->pendingPingFireDateForTesting();
    ASSERT_TRUE(fireDate.has_value()) << "no ping is armed";
    // Moves exactly to the fire date: with a ping armed for 4 s after the last answer and 1 s
    // already gone, the step is 3 s.
    clock().advance(*fireDate - platform::Clock::current().now());
    ASSERT_TRUE(waitForPingTimer());
}

void RiderIntegrationFixture::nextPingProcessed()
{
    // Taken before the clock moves, because the answer may be processed while nextPing still
    // waits. A ping that fails arms the timer again but leaves this count as it was.
    const auto before = processed();
    nextPing();
    ASSERT_TRUE(waitForProcessed(before + 1));
}

// The block shares ownership of the outcome, so an answer that comes after the test stopped
// waiting still has somewhere to write.
rider::RQDispatchBlock RiderIntegrationFixture::succeededInto(const std::shared_ptr<CommandOutcome>& outcome)
{
    return [outcome](const rider::RQDispatchResponse& response) {
        outcome->succeeded = true;
        outcome->json = response.json;
        outcome->statusCode = response.statusCode;
    };
}

rider::RQDispatchBlock RiderIntegrationFixture::failedInto(const std::shared_ptr<CommandOutcome>& outcome)
{
    return [outcome](const rider::RQDispatchResponse& response) {
        outcome->failed = true;
        outcome->json = response.json;
        outcome->statusCode = response.statusCode;
    };
}

// Returns once the request is given, before its answer; pass the outcome to waitFor before reading
// it.
std::shared_ptr<CommandOutcome> RiderIntegrationFixture::requestRide()
{
    auto outcome = std::make_shared<CommandOutcome>();
    auto signedIn = rider::RQSharedRider();
    auto here = rider::RQUserLocation::sharedInstance()->location();
    rider::RQTripRequestInfo request;
    // Without a fix the pickup falls back to kHere, while the device location sent beside it stays
    // empty.
    request.setPickupLocation(rider::RQLocation::create(here ? here->coordinate() : kHere, std::string("manual")));
    request.setVehicleViewID(rider::RQSharedCityRider()->defaultVehicleViewID());
    auto payment = std::make_shared<rider::RQPaymentInfo>();
    payment->setPaymentProfile(signedIn->selectedPaymentProfile());
    request.setPaymentInfo(payment);
    rider::RQServiceRider::sharedInstance()->requestTavoWithTripRequestInfo(
        request, true, here, signedIn->token(), {}, succeededInto(outcome), failedInto(outcome));
    return outcome;
}

std::shared_ptr<CommandOutcome> RiderIntegrationFixture::cancelRide()
{
    auto outcome = std::make_shared<CommandOutcome>();
    rider::RQServiceRider::sharedInstance()->cancelTavoRequestWithLocation(
        rider::RQUserLocation::sharedInstance()->location(), std::nullopt, rider::RQSharedRider()->token(), {},
        succeededInto(outcome), failedInto(outcome));
    return outcome;
}

std::shared_ptr<CommandOutcome> RiderIntegrationFixture::rateTrip(int stars)
{
    auto outcome = std::make_shared<CommandOutcome>();
    auto signedIn = rider::RQSharedRider();
    const auto& trip = signedIn->tripPendingRating();
    if (!trip || !trip->tripId()) {
        // Marks the test as failed, and the outcome too, so that a following waitFor returns at
        // once and does not wait for an answer to a message never sent.
        ADD_FAILURE() << "no trip to rate";
        outcome->failed = true;
        return outcome;
    }
    std::optional<platform::Json> pickup;
    if (const auto& location = trip->pickupLocation())
        pickup = location->pingFormattedLocation();
    rider::RQServiceRider::sharedInstance()->submitTripFeedback(rider::RQUserLocation::sharedInstance()->location(),
        *trip->tripId(), pickup, stars, false, std::nullopt, std::nullopt, signedIn->token(), {},
        succeededInto(outcome), failedInto(outcome));
    return outcome;
}

// True means that either block ran, not that the command succeeded; check the outcome's flags for
// that.
bool RiderIntegrationFixture::waitFor(const std::shared_ptr<CommandOutcome>& outcome)
{
    return runUntil([&] { return outcome->done(); });
}

std::vector<sandbox::LoggedMessage> RiderIntegrationFixture::received(const std::string& messageType) const
{
    // Filtering works on a local copy, so the sandbox's log stays whole for the next call.
    auto messages = sandbox.messages();
    if (!messageType.empty())
        std::erase_if(messages, [&](const auto& message) { return message.messageType != messageType; });
    return messages;
}

std::string RiderIntegrationFixture::riderStatusText()
{
    const auto status = rider::RQSharedRider()->status();
    // A status without a name comes out as its number, which a failed comparison then shows.
    return rider::RQRiderStatusString(status).value_or(std::to_string(status));
}

std::string RiderIntegrationFixture::sandboxStatusText() const
{
    // This is the service's side. After the sandbox moves a ride on, it can differ from
    // riderStatusText until the next ping is processed.
    auto state = sandbox.rideState(kToken);
    return state ? sandbox::clientStatusFor(*state) : "no rider";
}

std::size_t RiderIntegrationFixture::stateChangeLines(const std::string& from, const std::string& to)
{
    const std::string wanted = "state change from " + from + " to " + to;
    std::istringstream lines(rider::RQLogs::shortLogs());
    std::size_t found = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.ends_with(": " + wanted))
            ++found;
    return found;
}

std::size_t RiderIntegrationFixture::notificationCount(const std::string& name) const
{
    return static_cast<std::size_t>(
        std::ranges::count_if(notifications, [&](const auto& posted) { return posted.name == name; }));
}

} // namespace tavo::test
