/*
 * Answers dispatch messages from canned JSON files instead of the network while the developer
 * setting for fake pings is on. A small state machine picks the file: the message type can move it
 * to a new state, and each accepted message then takes the next numbered answer of that state. The
 * answer is read and parsed at once, while its delivery to the delegate and the caller's blocks is
 * queued on the main thread. The state and index are shared by all accepted messages, so the order
 * of calls decides which answer each one gets.
 */
#include "rider/Networking/RQFakePingController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Networking/RQPingResponseDelegate.h"

#include <utility>

namespace rider {

namespace {

constexpr const char* kPickupMessageType = "Pickup";
constexpr const char* kRatingDriverMessageType = "RatingDriver";
constexpr int kAnsweredStatusCode = 200;

// Gives none when the entry is absent or not a string; such a message changes no state and simply
// takes the next answer.
std::optional<std::string> messageTypeOf(const platform::Json& parameters)
{
    const auto* type = platform::jsonFind(parameters, "messageType");
    if (!type || !type->is_string())
        return std::nullopt;
    return type->get<std::string>();
}

std::optional<std::string> readShippedAnswer(const std::string& name)
{
    return platform::Bundle::main().readResource(name, "json", RQFakePingController::kResourceSubdirectory);
}

// The canned answer, or why there is none to give.
struct CannedAnswer {
    // Exactly one of the two is set: delivery tests `json` and, when it is null, dereferences
    // `error` unchecked.
    std::shared_ptr<const platform::Json> json;
    std::optional<platform::Error> error;
};

CannedAnswer readAnswer(const RQFakePingController::AnswerReader& reader, const std::string& name)
{
    auto text = reader(name);
    if (!text) {
        return { nullptr,
            platform::Error { kRQFakePingErrorDomain, kRQFakePingErrorMissingAnswer,
                "The canned answer " + name + ".json is missing.", {} } };
    }
    auto json = platform::parseJson(*text);
    if (!json || !json->is_object()) {
        return { nullptr,
            platform::Error { kRQFakePingErrorDomain, kRQFakePingErrorUnreadableAnswer,
                "The canned answer " + name + ".json is not a JSON object.", {} } };
    }
    return { std::make_shared<const platform::Json>(std::move(*json)), std::nullopt };
}

} // namespace

std::shared_ptr<RQFakePingController> RQFakePingController::create()
{
    return std::make_shared<RQFakePingController>();
}

RQFakePingController::RQFakePingController()
    : m_answerReader(readShippedAnswer)
{
}

RQFakePingController::~RQFakePingController() = default;

// Builds a file name without its extension: OnTrip with index 2 gives "ontrip2". Any state not
// tested for here falls back to "looking".
std::string RQFakePingController::answerName(RQFakePingState state, std::uint32_t index)
{
    const char* prefix = "looking";
    if (state == RQFakePingState::OnTrip)
        prefix = "ontrip";
    else if (state == RQFakePingState::LookingPendingReceipt)
        prefix = "lookingpendingreceipt";
    return prefix + std::to_string(index);
}

std::string RQFakePingController::takeNextAnswerName()
{
    std::string name = answerName(m_state, m_stateJSONFileIndex);
    // The name is taken before this step, so the last index is still used before the wrap to 0.
    // Looking and LookingPendingReceipt repeat their answers until a message changes the state.
    if (++m_stateJSONFileIndex == kAnswersPerState) {
        m_stateJSONFileIndex = 0;
        // The trip ends after its answers have been given once; the receipt then waits for its
        // rating.
        if (m_state == RQFakePingState::OnTrip)
            m_state = RQFakePingState::LookingPendingReceipt;
    }
    return name;
}

bool RQFakePingController::didHandleFakePingWithDelegate(const std::weak_ptr<RQPingResponseDelegate>& delegate,
    bool expectsPingResult, const platform::Json& parameters, const platform::HttpHeaders&,
    const std::optional<RQDispatchLocation>&, const std::optional<std::string>&, RQDispatchBlock cleanup,
    RQDispatchBlock success, RQDispatchBlock failure)
{
    platform::assertMainThread();
    // An unset setting counts as off. Returning here leaves the state and index untouched and runs
    // none of the blocks.
    if (!RQSharedDeveloperRider()->useFakePing().value_or(false))
        return false;

    platform::Duration delay = platform::Duration::zero();
    auto messageType = messageTypeOf(parameters);
    if (messageType == kPickupMessageType) {
        m_state = RQFakePingState::OnTrip;
        // Restarting the index makes "ontrip0" the answer to the pickup itself, even when a trip
        // was already under way.
        m_stateJSONFileIndex = 0;
        delay = kPickupAnswerDelay;
    } else if (messageType == kRatingDriverMessageType) {
        m_state = RQFakePingState::Looking;
        m_stateJSONFileIndex = 0;
    }
    // The name is taken now, not at delivery, so a message sent during the pickup delay gets
    // "ontrip1" and may be delivered before "ontrip0". A missing or unreadable file still uses up
    // its index.
    auto answer = readAnswer(m_answerReader, takeNextAnswerName());

    // As the server delivers an outcome: the ping result and the delegate's say first, then the
    // caller's block (the server's own, which arms the next ping), and the clean-up last, always.
    auto deliver = [delegate, expectsPingResult, answer = std::move(answer), cleanup = std::move(cleanup),
                       success = std::move(success), failure = std::move(failure)] {
        RQDispatchResponse response;
        if (answer.json) {
            // The delegate is held weakly until delivery; if it has gone by then, the caller's
            // blocks still run.
            if (auto target = delegate.lock()) {
                if (expectsPingResult)
                    target->handlePingResponse(answer.json);
                // Asked as the server asks it, but the success block runs whatever it says: that
                // block is also what arms the next ping.
                target->continueIndividualSuccessCallbackAfterGlobalDispatchServerSuccessCallback(
                    answer.json, kAnsweredStatusCode);
            }
            response.json = answer.json;
            response.statusCode = kAnsweredStatusCode;
            if (success)
                success(response);
        } else {
            if (auto target = delegate.lock())
                target->handlePingError(*answer.error);
            response.error = answer.error;
            if (failure)
                failure(response);
        }
        if (cleanup)
            cleanup(response);
    };
    // Even without a delay the delivery is queued, so the caller has the true result before any of
    // its blocks runs.
    if (delay > platform::Duration::zero())
        platform::dispatchAfterMain(delay, std::move(deliver));
    else
        platform::dispatchAsyncMain(std::move(deliver));
    return true;
}

} // namespace rider
