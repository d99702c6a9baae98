#pragma once

// The rider client composed as the program composes it, talking to an in-process sandbox over real
// loopback HTTP on the manual clock: the sandbox with one seeded rider whose token the client has
// stored, the device's location service (permission and a fix), the ping controller with a
// recording delegate, a recording network connection error view and the model notifications the
// screens will observe.
//
//   startPinging();                       // the gate passes, the initial ping is answered
//   sandbox.advance(kToken);              // the ride moves on at the service
//   nextPing();                           // 4 s later, the next ping, answered and processed
//   EXPECT_EQ(riderStatusText(), "Dispatching");

#include "rider/Networking/RQPingControllerRider.h"
#include "sandbox/Sandbox.h"
#include "support/PlatformTest.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/location/Location.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavo::test {

inline constexpr const char* kToken = "integration-rider";
inline const platform::Coordinate2D kHere { 37.7749, -122.4194 };

// A fault of `kind` hitting `times` messages.
inline sandbox::Fault faultOf(sandbox::FaultKind kind, int times = 1, std::string text = {})
{
    sandbox::Fault fault;
    fault.kind = kind;
    fault.times = times;
    fault.text = std::move(text);
    return fault;
}

// What the delegate was told, one entry per processed answer.
struct ProcessedAnswer {
    std::shared_ptr<const platform::Json> response;
    bool statusChanged { false };
    std::int32_t oldStatus { 0 };
    std::int32_t newStatus { 0 };
};

class RecordingPingDelegate final : public rider::RQPingControllerDelegate {
public:
    void pingControllerProcessedPingResponse(rider::RQPingControllerRider&,
        const std::shared_ptr<const platform::Json>& response, bool statusChanged, std::int32_t oldStatus) override;
    std::vector<ProcessedAnswer> answers;
};

// The error view's life, as "show", "dismiss", "spinner start", "spinner stop", "remove".
class RecordingErrorView final : public rider::RQNetworkConnectionErrorView {
public:
    explicit RecordingErrorView(std::vector<std::string>& events)
        : m_events(events)
    {
    }
    void show() override { m_events.push_back("show"); }
    void dismissWithCompletion(std::function<void()> completion) override;
    void removeFromSuperview() override { m_events.push_back("remove"); }
    void startAnimatingSpinner() override { m_events.push_back("spinner start"); }
    void stopAnimatingSpinner() override { m_events.push_back("spinner stop"); }

private:
    std::vector<std::string>& m_events;
};

// A model notification as it was posted: its name and the changed properties it listed.
struct PostedNotification {
    std::string name;
    std::vector<std::string> changedKeys;
};

// How a command the rider gave came back: its success or its failure block ran.
struct CommandOutcome {
    bool succeeded { false };
    bool failed { false };
    std::shared_ptr<const platform::Json> json;
    int statusCode { 0 };
    bool done() const { return succeeded || failed; }
    // The answer's "messageType", or "" without one.
    std::string messageType() const;
};

class RiderIntegrationFixture : public PlatformTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The device reports a fix at `where`, taken now.
    void giveFix(platform::Coordinate2D where = kHere);
    // The gate with a fix at hand, then the initial ping, answered and processed.
    void startPinging();
    // Advances the clock to the next periodic ping and waits until its outcome arrived (the ping
    // timer is armed again), answered or not.
    void nextPing();
    // The same, and the answer must have been processed.
    void nextPingProcessed();
    // Waits until the delegate was told of `count` answers in all.
    bool waitForProcessed(std::size_t count);
    // Waits until the dispatch server has the next ping armed.
    bool waitForPingTimer();

    // The success and failure blocks of a command, recording into `outcome`.
    static rider::RQDispatchBlock succeededInto(const std::shared_ptr<CommandOutcome>& outcome);
    static rider::RQDispatchBlock failedInto(const std::shared_ptr<CommandOutcome>& outcome);
    // The ride commands, as the request screen and the receipt give them: a ride of the city's
    // default product from the device's location, its cancellation, and the last trip's rating.
    std::shared_ptr<CommandOutcome> requestRide();
    std::shared_ptr<CommandOutcome> cancelRide();
    std::shared_ptr<CommandOutcome> rateTrip(int stars);
    bool waitFor(const std::shared_ptr<CommandOutcome>& outcome);

    // The sandbox's log of one message type, or of every message ("").
    std::vector<sandbox::LoggedMessage> received(const std::string& messageType = {}) const;
    std::size_t receivedCount(const std::string& messageType) const { return received(messageType).size(); }

    // The rider's status as a ping answer names it ("Looking", "Dispatching", ...).
    static std::string riderStatusText();
    // The status the sandbox's ride state gives the rider.
    std::string sandboxStatusText() const;
    // How many times the controller logged "state change from `from` to `to`".
    static std::size_t stateChangeLines(const std::string& from, const std::string& to);

    std::size_t processed() const { return delegate->answers.size(); }
    std::size_t notificationCount(const std::string& name) const;

    sandbox::Sandbox sandbox;
    std::shared_ptr<rider::RQPingControllerRider> controller;
    std::shared_ptr<RecordingPingDelegate> delegate;
    std::vector<std::string> viewEvents;
    std::size_t viewsMade { 0 };
    std::vector<rider::RQSignOutReason> logouts;
    std::vector<PostedNotification> notifications;

private:
    std::vector<platform::ObserverToken> m_observers;
};

} // namespace tavo::test
