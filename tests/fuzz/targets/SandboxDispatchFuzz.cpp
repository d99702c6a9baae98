#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "sandbox/DispatchService.h"

#include <set>
#include <string>

namespace tavo::fuzz {

namespace {

constexpr const char* kFuzzToken = "fuzz-token";

// Whether `answer` prints as strict UTF-8 JSON, as it goes on the wire.
bool printable(const platform::Json& answer)
{
    try {
        (void)answer.dump(-1, ' ', false, platform::Json::error_handler_t::strict);
        return true;
    } catch (const platform::Json::exception&) {
        return false;
    }
}

void checkAnswer(const platform::Json& answer, const sandbox::DispatchService& service, std::string_view input)
{
    const std::string shown = "\n  input  " + std::string(input) + "\n  answer " + platform::jsonCompact(answer);
    FUZZ_CHECK(answer.is_object(), "the answer is not an object" + shown);
    FUZZ_CHECK(printable(answer), "the answer does not print as UTF-8 JSON" + shown);
    const platform::Json* type = platform::jsonFind(answer, "messageType");
    FUZZ_CHECK(type && (*type == "OK" || *type == "Error"), "the answer's messageType is neither OK nor Error" + shown);
    if (*type == "Error") {
        const platform::Json* description = platform::jsonFind(answer, "description");
        FUZZ_CHECK(description && description->is_string() && !description->get<std::string>().empty(),
            "an Error without a description" + shown);
    }
    const platform::Json* client = platform::jsonFind(answer, "client");
    if (!client)
        return;
    // A token the sandbox does not know is answered as the service ends a session: an Error whose
    // client has the status "Unknown" and no token, on which the client signs its rider out.
    if (*type == "Error") {
        const platform::Json* status = platform::jsonFind(*client, "status");
        FUZZ_CHECK(status && *status == "Unknown" && !client->contains("token"),
            "an Error whose client is not the ended session's" + shown);
        return;
    }
    // A ping answer always names the rider's token and a status the client knows, and carries a
    // trip exactly while a ride is under way.
    const platform::Json* token = platform::jsonFind(*client, "token");
    if (!token) {
        // A ride-now guest has no token: the sandbox knows it by its device.
        const platform::Json* guest = platform::jsonFind(*client, "isRideNowRider");
        FUZZ_CHECK(guest && *guest == true, "a ping answer without the rider's token" + shown);
        return;
    }
    FUZZ_CHECK(token->is_string(), "a ping answer without the rider's token" + shown);
    auto state = service.rideState(token->get<std::string>());
    FUZZ_CHECK(state.has_value(), "a ping answer of a rider the sandbox does not know" + shown);
    static const std::set<std::string> kStatuses { "Looking", "Dispatching", "WaitingForPickup", "OnTrip" };
    const platform::Json* status = platform::jsonFind(*client, "status");
    FUZZ_CHECK(status && status->is_string() && kStatuses.count(status->get<std::string>()),
        "a ping answer with a status the client does not know" + shown);
    FUZZ_CHECK(*status == sandbox::clientStatusFor(*state), "the answer's status is not the rider's" + shown);
    const bool riding = *state != sandbox::RideState::Looking && *state != sandbox::RideState::Rating;
    FUZZ_CHECK(riding == answer.contains("trip"), "a trip out of step with the ride" + shown);
    FUZZ_CHECK((*state == sandbox::RideState::Rating) == client->contains("tripPendingRating"),
        "a trip to rate out of step with the ride" + shown);
}

} // namespace

int fuzzSandboxDispatch(const std::uint8_t* data, std::size_t size)
{
    ByteReader reader(data, size);
    sandbox::DispatchService service;
    service.seedRider(kFuzzToken);
    // The first byte puts the rider's ride at a state; the rest is the body of one message.
    service.advanceTo(kFuzzToken, static_cast<sandbox::RideState>(reader.below(6)));
    const std::string_view body = size > 0 ? asText(data + 1, size - 1) : std::string_view();

    checkAnswer(service.handle(body, std::nullopt), service, body);
    FUZZ_CHECK(service.ridesCreated(kFuzzToken) <= 1, "one message started two rides");
    // Whatever the message did, the rider's next ping is a whole answer.
    const std::string ping = R"({"messageType":"PingClient","token":"fuzz-token"})";
    platform::Json next = service.handle(ping, std::string(kFuzzToken));
    FUZZ_CHECK(platform::jsonFind(next, "client") != nullptr, "the next ping has no rider");
    checkAnswer(next, service, ping);
    return 0;
}

} // namespace tavo::fuzz
