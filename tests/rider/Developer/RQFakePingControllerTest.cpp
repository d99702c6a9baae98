// The employee fake ping: the scripted ride it walks, when it answers at all, the order in which
// an answer reaches the delegate and the caller, a canned answer that is missing or unreadable
// failing the message through a real dispatch server (whose ping goes on), and the shipped
// answers fed to the rider's models.

#include "DeveloperTestSupport.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "rider/Networking/RQFakePingController.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQPingResponseDelegate.h"
#include "support/PingAnswerModels.h"
#include "support/TypeValidationReports.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQDispatchResponse;
using rider::RQFakePingController;

// Records what it is told into the test's one list of events.
class RecordingDelegate final : public platform::Object, public rider::RQPingResponseDelegate {
public:
    // Takes the fixture's list by reference, so its entries fall in line with those of the
    // caller's blocks and the order between the two can be checked. The list must outlive the
    // delegate.
    explicit RecordingDelegate(std::vector<std::string>& events)
        : m_events(events)
    {
    }
    void handlePingResponse(const std::shared_ptr<const Json>&) override { m_events.push_back("pingResult"); }
    void handlePingError(const platform::Error& error) override
    {
        m_events.push_back("pingError " + std::to_string(error.code));
    }
    std::optional<bool> continueIndividualSuccessCallbackAfterGlobalDispatchServerSuccessCallback(
        const std::shared_ptr<const Json>&, int status) override
    {
        m_events.push_back("successVeto " + std::to_string(status));
        // Answers with a veto each time. The tests expect the success block to run all the same.
        return false;
    }

private:
    std::vector<std::string>& m_events;
};

// Holds a fake ping controller, a delegate, and one list of events that both the delegate and the
// caller's blocks write to.
class RQFakePingControllerTest : public DeveloperTest {
protected:
    void SetUp() override
    {
        DeveloperTest::SetUp();
        // The controller is created along with the fixture, before this line runs, so the setting
        // has to be looked up for each message and not once at creation.
        developer()->setUseFakePing(true);
        m_delegate = std::make_shared<RecordingDelegate>(events);
    }

    // Canned answers that name themselves, so a test sees which one came.
    void answerWithNames()
    {
        // The answer carries the name it was asked for, and send() copies it into the event.
        // "success looking0 200" thus tells which canned answer was chosen.
        m_fake->setAnswerReaderForTesting([](const std::string& name) -> std::optional<std::string> {
            return Json { { "messageType", "OK" }, { "answer", name } }.dump();
        });
    }

    // Sends a message to the fake ping as the dispatch server would; whether it took it.
    bool send(std::optional<std::string> messageType, bool expectsPingResult = true)
    {
        Json parameters = Json::object();
        // Without a type the key is left out altogether, which is not the same as sending an empty
        // one.
        if (messageType)
            parameters["messageType"] = *messageType;
        // Builds a block that records its label, followed by the answer's name and the status if
        // there is any JSON. A failure without JSON leaves the bare label.
        auto block = [this](const char* which) {
            return [this, which](const RQDispatchResponse& response) {
                std::string event = which;
                if (response.json)
                    event += " " + response.json->value("answer", std::string()) + " "
                        + std::to_string(response.statusCode);
                events.push_back(event);
            };
        };
        return m_fake->didHandleFakePingWithDelegate(m_delegate, expectsPingResult, parameters, {}, std::nullopt,
            std::string("t0k"), block("cleanup"), block("success"), block("failure"));
    }

    // Empties the list as it returns it, so each comparison covers only what happened since the
    // last one.
    std::vector<std::string> take() { return std::exchange(events, {}); }

    std::vector<std::string> events;
    std::shared_ptr<RQFakePingController> m_fake = RQFakePingController::create();
    std::shared_ptr<RecordingDelegate> m_delegate;
};

TEST_F(RQFakePingControllerTest, WalksTheScriptedRide)
{
    answerWithNames();
    struct Step {
        std::optional<std::string> messageType;
        std::string answer;
        bool afterPickupDelay;
    };
    // Pings alternate between a state's answers 0 and 1, so the third gives looking0 again. Pickup
    // starts the trip at ontrip0. After ontrip1 the next ping moves on to the pending receipt,
    // which repeats its two answers until RatingDriver leads back to looking0.
    const Step ride[] = {
        { "PingClient", "looking0", false },
        { "PingClient", "looking1", false },
        { "PingClient", "looking0", false },
        { "Pickup", "ontrip0", true },
        { "PingClient", "ontrip1", false },
        { "PingClient", "lookingpendingreceipt0", false },
        { std::nullopt, "lookingpendingreceipt1", false }, // No message type: the next of the state.
        { "SetDestination", "lookingpendingreceipt0", false },
        { "RatingDriver", "looking0", false },
        { "PingClient", "looking1", false },
        { "Pickup", "ontrip0", true }, // A second ride starts over.
    };
    for (const auto& step : ride) {
        SCOPED_TRACE(step.messageType.value_or("(none)") + " -> " + step.answer);
        ASSERT_TRUE(send(step.messageType));
        if (step.afterPickupDelay) {
            // One millisecond before the delay is over nothing may have arrived, even after the
            // queue has run. The last millisecond then releases the answer.
            clock().advance(RQFakePingController::kPickupAnswerDelay - 1ms);
            runPending();
            EXPECT_TRUE(events.empty());
            clock().advance(1ms);
        }
        runPending();
        EXPECT_EQ(take(),
            (std::vector<std::string> { "pingResult", "successVeto 200", "success " + step.answer + " 200",
                "cleanup " + step.answer + " 200" }));
    }
}

TEST_F(RQFakePingControllerTest, AnswersTheDelegateThenTheCallerThenCleansUp)
{
    answerWithNames();
    struct Case {
        bool expectsPingResult;
        std::vector<std::string> events;
    };
    // Both rows use the same controller, so the second gets looking1. A message that expects no
    // ping result skips handlePingResponse, but the delegate is still asked for its veto.
    const Case cases[] = {
        // The delegate's veto is asked, but the success block still runs: it arms the next ping.
        { true, { "pingResult", "successVeto 200", "success looking0 200", "cleanup looking0 200" } },
        { false, { "successVeto 200", "success looking1 200", "cleanup looking1 200" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectsPingResult);
        ASSERT_TRUE(send("PingClient", c.expectsPingResult));
        EXPECT_TRUE(events.empty()); // Later, on the main queue, as from a server.
        runPending();
        EXPECT_EQ(take(), c.events);
    }
}

TEST_F(RQFakePingControllerTest, LeavesEveryMessageToTheServerUnlessTheSettingIsOn)
{
    // Counts how often an answer is read, since a message left to the server must not touch the
    // canned answers at all.
    int asked = 0;
    m_fake->setAnswerReaderForTesting([&](const std::string&) -> std::optional<std::string> {
        ++asked;
        return "{}";
    });
    struct Case {
        const char* name;
        bool riderIsAdmin;
        std::optional<bool> useFakePing;
    };
    const Case cases[] = {
        { "never set", true, std::nullopt },
        { "switched off", true, false },
        // An employee's setting does not reach another rider of the same device.
        { "set by an admin, another rider signed in", false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The store ignores writes from a rider who is no admin, so the setting is made as an
        // admin before the row's own rider takes over.
        admin = true;
        developer()->setUseFakePing(c.useFakePing);
        admin = c.riderIsAdmin;
        EXPECT_FALSE(send("Pickup"));
        // Waits out the pickup delay, so that an answer scheduled by mistake would show up in the
        // events.
        clock().advance(RQFakePingController::kPickupAnswerDelay);
        runPending();
        EXPECT_TRUE(events.empty());
    }
    EXPECT_EQ(asked, 0);
    // An accepted Pickup would have moved the ride on to the trip, so a refused message must not
    // change the state either.
    EXPECT_EQ(m_fake->state(), rider::RQFakePingState::Looking);
}

// Through the dispatch server, which re-arms its ping at either outcome.
TEST_F(RQFakePingControllerTest, AMissingOrUnreadableAnswerFailsTheMessageAndThePingGoesOn)
{
    struct Case {
        const char* name;
        std::optional<std::string> text;
        std::optional<long> errorCode; // None: answered.
    };
    // Text that cannot be parsed and valid JSON that is not an object give the same error, while a
    // missing answer has its own. The last row is the working case for comparison.
    const Case cases[] = {
        { "missing", std::nullopt, rider::kRQFakePingErrorMissingAnswer },
        { "not JSON", std::string(R"({"messageType": "OK", )"), rider::kRQFakePingErrorUnreadableAnswer },
        { "not an object", std::string("[]"), rider::kRQFakePingErrorUnreadableAnswer },
        { "an answer", std::string(R"({"messageType": "OK"})"), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server and a new controller for each row, so neither ping timing nor ride state
        // carries over from the row before.
        auto server = rider::RQDispatchServer::create();
        server->setDelegate(m_delegate);
        auto fake = RQFakePingController::create();
        fake->setAnswerReaderForTesting([&](const std::string&) { return c.text; });
        server->setFakePingController(fake);
        server->startPing();
        clock().advance(server->pingUpdateInterval()); // The first ping is due: nothing pending.
        // With no ping pending now, the date found at the end of the round must have been set by
        // the outcome of the message.
        ASSERT_FALSE(server->pendingPingFireDateForTesting());

        std::optional<platform::Error> error;
        // Each block overwrites error, and cleanup runs last, so the checks below see the error
        // that cleanup was given. The " 200" only marks that the response had JSON and is not its
        // real status code.
        auto record = [&](const char* which) {
            return [&, which](const RQDispatchResponse& response) {
                events.push_back(which + std::string(response.json ? " 200" : ""));
                error = response.error;
            };
        };
        // The result is null because the fake ping takes the message.
        EXPECT_EQ(server->sendWithMode(rider::RQDispatchMode::Ping, true, { { "messageType", "PingClient" } },
                      std::nullopt, std::nullopt, record("cleanup"), record("success"), record("failure")),
            nullptr);
        runPending();
        if (c.errorCode) {
            EXPECT_EQ(take(), (std::vector<std::string> { "pingError " + std::to_string(*c.errorCode), "failure", "cleanup" }));
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain, rider::kRQFakePingErrorDomain);
            EXPECT_EQ(error->code, *c.errorCode);
            EXPECT_FALSE(error->localizedDescription.empty());
        } else {
            EXPECT_EQ(take(), (std::vector<std::string> { "pingResult", "successVeto 200", "success 200", "cleanup 200" }));
            EXPECT_FALSE(error);
        }
        // Checked after success and failure alike: the next ping is due one full interval from
        // now, so a bad answer does not stop the pinging.
        EXPECT_EQ(server->pendingPingFireDateForTesting(), clock().now() + server->pingUpdateInterval());
    }
}

// The answers the application ships, as the rider's models take them.
TEST_F(RQFakePingControllerTest, ShippedAnswersAreWholePingAnswersOfTheirState)
{
    // Collects what the models report about values of the wrong type while they take an answer.
    std::vector<std::string> reports;
    recordTypeValidationReports(reports);
    installRiderPingModels();
    struct Case {
        rider::RQFakePingState state;
        std::int32_t riderStatus;
        bool tripPendingRating;
    };
    // A pending receipt has the same rider status as looking, and only the trip waiting for its
    // rating tells the two apart.
    const Case cases[] = {
        { rider::RQFakePingState::Looking, rider::kRQRiderStatusLooking, false },
        { rider::RQFakePingState::OnTrip, rider::kRQRiderStatusOnTrip, false },
        { rider::RQFakePingState::LookingPendingReceipt, rider::kRQRiderStatusLooking, true },
    };
    for (const auto& c : cases) {
        for (std::uint32_t index = 0; index < RQFakePingController::kAnswersPerState; ++index) {
            auto name = RQFakePingController::answerName(c.state, index);
            SCOPED_TRACE(name);
            // Reads the real resource from the application's bundle instead of using an answer
            // reader, so a file that is missing or misnamed fails here.
            auto text = platform::Bundle::main().readResource(name, "json", RQFakePingController::kResourceSubdirectory);
            ASSERT_TRUE(text);
            auto answer = platform::parseJson(*text);
            ASSERT_TRUE(answer && answer->is_object());
            for (const char* key : { "token", "uuid", "status" })
                EXPECT_TRUE(answer->at("client").contains(key)) << key;

            // The loop does not reset the shared models between answers, so the receipt answers,
            // which follow those of the trip, must also leave no trip ID behind.
            applyPingAnswer(*answer);
            auto signedIn = rider::RQSharedRider();
            EXPECT_EQ(signedIn->status(), c.riderStatus);
            EXPECT_EQ(signedIn->tripPendingRating() != nullptr, c.tripPendingRating);
            // A missing trip ID and an empty one both count as no trip, and only the on-trip
            // answers may have one.
            EXPECT_EQ(!rider::RQTripRider::sharedInstance()->tripId().value_or("").empty(),
                c.riderStatus == rider::kRQRiderStatusOnTrip);
            // The streamed message is evaluated only if the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(reports.empty()) << reports.front();
            // Keeps the reports of one answer from being counted against the next.
            reports.clear();
        }
    }
}

} // namespace
} // namespace tavo::test
