#pragma once

// The employee fake ping: while the developer setting useFakePing is on, it answers every dispatch
// message itself from canned answers shipped with the application (resources/fakeping), so the
// rider application runs without a dispatch server. It walks a scripted ride: looking, on trip
// once "Pickup" is sent (after 4 seconds), then looking with a receipt pending until "RatingDriver"
// brings it back to looking. Each state has two answers, given in turn.
//
//   auto fake = RQFakePingController::create();           // made by the ping controller
//   dispatchServer->setFakePingController(fake);          // asked before every message
//
// Every message it answers ends, on the main queue, with its success or failure block and then
// its clean-up block, like a message the server sent: a canned answer that is missing or is not a
// JSON object fails the message (domain kRQFakePingErrorDomain), so the ping goes on. Main thread
// only.

#include "platform/foundation/Clock.h"
#include "platform/foundation/Object.h"
#include "rider/Networking/RQFakePingControllerProtocol.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace rider {

inline constexpr const char* kRQFakePingErrorDomain = "RQFakePingErrorDomain";
enum RQFakePingErrorCode : long {
    kRQFakePingErrorMissingAnswer = 1, // No canned answer of that name.
    kRQFakePingErrorUnreadableAnswer = 2, // It is not a JSON object.
};

enum class RQFakePingState : std::int32_t {
    Looking = 1,
    OnTrip = 2,
    LookingPendingReceipt = 3,
};

class RQFakePingController final : public platform::Object, public RQFakePingControllerProtocol {
public:
    // "Pickup" is answered this long after it is sent, as a driver takes a moment to accept.
    static constexpr platform::Duration kPickupAnswerDelay = std::chrono::seconds(4);
    static constexpr std::uint32_t kAnswersPerState = 2;
    // The folder of the application's resources that holds the canned answers.
    static constexpr const char* kResourceSubdirectory = "fakeping";

    // The text of the canned answer with this name; none when there is none.
    using AnswerReader = std::function<std::optional<std::string>(const std::string& name)>;

    // Looking, at its first answer.
    static std::shared_ptr<RQFakePingController> create();
    RQFakePingController();
    ~RQFakePingController() override;

    RQFakePingState state() const { return m_state; }
    // The answer of the current state that comes next.
    std::uint32_t stateJSONFileIndex() const { return m_stateJSONFileIndex; }
    // The name of a canned answer ("looking0", "ontrip1", "lookingpendingreceipt0", ...), of type
    // "json".
    static std::string answerName(RQFakePingState, std::uint32_t index);

    // Where the canned answers come from; the application's resources unless a test says otherwise.
    void setAnswerReaderForTesting(AnswerReader reader) { m_answerReader = std::move(reader); }

    // RQFakePingControllerProtocol
    bool didHandleFakePingWithDelegate(const std::weak_ptr<RQPingResponseDelegate>& delegate,
        bool expectsPingResult, const platform::Json& parameters, const platform::HttpHeaders& headers,
        const std::optional<RQDispatchLocation>& location, const std::optional<std::string>& token,
        RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure) override;

private:
    // The answer for the current state and index, then the walk moves on.
    std::string takeNextAnswerName();

    RQFakePingState m_state { RQFakePingState::Looking };
    std::uint32_t m_stateJSONFileIndex { 0 };
    AnswerReader m_answerReader;
};

} // namespace rider
