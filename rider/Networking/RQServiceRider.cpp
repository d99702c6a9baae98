/*
 * Turns the rider application's actions into JSON messages and hands them to the dispatch server
 * that the base class holds. A method builds its parameters, then passes them to send() as a
 * message of its own type, or to sendApiCommand(), which wraps a REST call into an "ApiCommand"
 * message and goes on to send(). Sign-in alone takes the base's sendDispatchRequestWithMode().
 * Periodic pings reuse the location and token that pingWithLocation() saved, plus the dictionaries
 * set from outside, until signOut() clears the saved pair. The dispatch server must be set before
 * a message is sent, and RQInstallServiceRider() must have run before RQServiceSharedInstance()
 * can find this service.
 */
#include "rider/Networking/RQServiceRider.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQDeviceUtilitiesRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/StringAdditions.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQPingResponseDelegate.h"
#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Request/RQTripRequestInfo.h"

#include <chrono>
#include <stdexcept>
#include <utility>

namespace rider {

namespace {

// Goes as "version" in the cached-messages block of PingClient and SetDestination; a string, not a
// number, in the JSON.
constexpr const char* kCachedMessagesVersion = "2.0";

// An absent value leaves the key out altogether, while an empty one counts as given: a code of
// nullopt adds nothing, a code of "" adds "code": "". The parameters must already be an object or
// null, since indexing another JSON type by key throws.
template <class T>
void setWhenGiven(platform::Json& parameters, const char* key, const std::optional<T>& value)
{
    if (value)
        parameters[key] = *value;
}

// A model's JSON form as a message: its entries, then the message type, which wins over any entry
// of that name.
platform::Json messageWithForm(platform::Json form, const char* messageType)
{
    // A form that is no object, such as null or an array, is replaced by an empty one, because
    // setting a key on an array would throw. The message then consists of its type alone.
    if (!form.is_object())
        form = platform::Json::object();
    // Set last, so a form {"messageType": "X", "a": 1} sent as "Pickup" becomes {"messageType":
    // "Pickup", "a": 1}.
    form["messageType"] = messageType;
    return form;
}

// A value the message cannot go without; its absence is the caller's mistake.
template <class T> const T& required(const std::optional<T>& value, const char* what)
{
    // Callers use this while building the parameters, so the exception comes before anything is
    // sent, and none of the caller's blocks runs, the clean-up block included. A missing token
    // reads "RQServiceRider: the token is required".
    if (!value)
        throw std::invalid_argument(std::string("RQServiceRider: ") + what + " is required");
    // The reference points into the optional, so it must be used before that optional is moved
    // from. The callers copy it into their JSON first and move the token into the send afterwards.
    return *value;
}

// A REST path with "%@" filled by an identifier, escaped as one path segment so that it can never
// name another resource.
std::string pathWithIdentifier(std::string_view format, std::string_view identifier)
{
    std::string path(format);
    // Just the first "%@" is filled, and a format without one comes back unchanged.
    // "/clients/%@/confirm_mobile" with "ab12" gives "/clients/ab12/confirm_mobile"; the 2 is the
    // length of the placeholder.
    if (auto at = path.find("%@"); at != std::string::npos)
        path.replace(at, 2, RQURLEncodedString(identifier));
    return path;
}

// The caller's values, and the token when given.
platform::Json valuesWithToken(const platform::Json& values, const std::optional<std::string>& token)
{
    // Works on a copy, so the caller's values stay as they are; values that are no object count as
    // none.
    auto parameters = values.is_object() ? values : platform::Json::object();
    // A given token replaces a "token" entry among the caller's values; without one, such an entry
    // stays.
    setWhenGiven(parameters, "token", token);
    return parameters;
}

} // namespace

// The values are matched to the fields of RQDispatchLocation by position, so this order must
// change together with the struct: latitude, longitude, altitude, horizontal accuracy, vertical
// accuracy, course, speed.
RQDispatchLocation RQDispatchLocationFromLocation(const platform::Location& location)
{
    return RQDispatchLocation { location.coordinate().latitude, location.coordinate().longitude,
        location.altitude(), location.horizontalAccuracy(), location.verticalAccuracy(), location.course(),
        location.speed() };
}

// Lets callers pass an unknown location straight through: no location in, no location out. The
// call at the end has a plain Location as its argument and so picks the overload above rather than
// calling itself.
std::optional<RQDispatchLocation> RQDispatchLocationFromLocation(
    const std::optional<platform::Location>& location)
{
    if (!location)
        return std::nullopt;
    return RQDispatchLocationFromLocation(*location);
}

RQServiceRider::RQServiceRider()
{
    // The observation is removed with this object, so the raw pointer never outlives it.
    m_appConfigObservation
        = platform::NotificationCenter::defaultCenter().addObserver(kAppConfigRiderPropChangedNotification,
            nullptr, [this](const platform::Notification&) { appConfigRiderPropertiesChanged(); });
}

// Signing out here stops the pings and cancels the request in progress, which matters when the
// dispatch server is still held elsewhere and outlives this object. The server pointer belongs to
// the base class, so it is still valid at this point.
RQServiceRider::~RQServiceRider()
{
    signOut();
}

// Kept for the pings that follow, where it goes as "surgeWebViewIds"; nullopt takes the entry out
// of them again. Setting it sends nothing by itself.
void RQServiceRider::setSurgeWebViewIDDictionary(std::optional<platform::Json> dictionary)
{
    m_surgeWebViewIDDictionary = std::move(dictionary);
}

void RQServiceRider::setConfirmWebViewIDDictionary(std::optional<platform::Json> dictionary)
{
    m_confirmWebViewIDDictionary = std::move(dictionary);
}

// Holds the entity tags that go out as "eTags"; with nullopt the block carries its version alone.
void RQServiceRider::setCachedMessagesDictionary(std::optional<platform::Json> dictionary)
{
    m_cachedMessagesDictionary = std::move(dictionary);
}

// Builds the block that tells the server which cached messages the client has: {"version": "2.0"}
// while no tags are set, otherwise the same with the dictionary under "eTags". It is built anew
// for each message, so it reflects the dictionary last set.
platform::Json RQServiceRider::cachedMessagesDictionaryWithETags() const
{
    // The double braces matter: a list holding one key-value pair becomes an object, while {
    // "version", kCachedMessagesVersion } alone would become an array of two strings.
    platform::Json block { { "version", kCachedMessagesVersion } };
    if (m_cachedMessagesDictionary)
        block["eTags"] = *m_cachedMessagesDictionary;
    return block;
}

// Runs on the notification that the constructor subscribes to and carries the configured ping
// interval over to the dispatch server. Without a server there is nothing to adjust and the call
// does nothing.
void RQServiceRider::appConfigRiderPropertiesChanged()
{
    const auto& server = dispatchServer();
    if (!server)
        return;
    // Seconds as a floating-point number, so fractions are possible; the cast cuts them to the
    // tick of platform::Duration. Zero, a negative value and NaN all fail the comparison and bring
    // back the server's default instead of setting a useless interval.
    double seconds = RQSharedAppConfigRider()->pingUpdateInterval();
    if (seconds > 0)
        server->setPingUpdateInterval(
            std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds)));
    else
        server->resetPingUpdateIntervalToDefault();
}

// Ends the rider's session on the transport. The web view and cached-message dictionaries are
// kept, as they are not tied to the saved location and token. It can be called repeatedly and
// without a server; the destructor relies on that.
void RQServiceRider::signOut()
{
    // Cleared whether or not there is a server, so that a later sendPing() cannot carry the
    // location or token of the rider who signed out.
    m_savedPingLocation.reset();
    m_savedPingToken.reset();
    if (const auto& server = dispatchServer()) {
        server->stopPing();
        // Stopping the pings does not cover a request already on its way, so that one is cancelled
        // separately; by the dispatch server's rules it then runs only its clean-up block.
        server->cancelRequestOperation();
    }
}

// Starts the periodic pings and sends one at once. The location and token are stored rather than
// passed on, because the pings that sendPing() sends later need them too; a new call replaces
// both, also with nullopt.
void RQServiceRider::pingWithLocation(
    Location location, Token token, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    m_savedPingLocation = std::move(location);
    m_savedPingToken = std::move(token);
    // This check protects only the two calls inside it. Without a server the values are still
    // saved, and the send below then throws std::logic_error.
    if (const auto& server = dispatchServer()) {
        server->startPing();
        // A ping follows directly below, so one still waiting is taken off the schedule first;
        // otherwise two would go out close together.
        server->deschedulePendingPing();
    }
    sendPingWithSavedInformation(std::move(cleanup), std::move(success), std::move(failure));
}

// The periodic ping: it repeats the location and token saved last and has no blocks, since no
// caller waits for its outcome.
void RQServiceRider::sendPing()
{
    sendPingWithSavedInformation({}, {}, {});
}

// Common to the ping a caller asks for and the periodic one; they differ only in their blocks. The
// message is put together from the current state each time, so dictionaries or a registration
// status changed since the last ping take effect with the next one.
void RQServiceRider::sendPingWithSavedInformation(
    RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    platform::Json parameters { { "messageType", "PingClient" } };
    if (m_surgeWebViewIDDictionary)
        parameters["surgeWebViewIds"] = *m_surgeWebViewIDDictionary;
    if (m_confirmWebViewIDDictionary)
        parameters["confirmWebViewIds"] = *m_confirmWebViewIDDictionary;
    // Sent only as true: for any other registration status the key is absent, not false.
    if (RQSharedRider()->registrationStatus() == kRQRegistrationStatusRideNow)
        parameters["isRideNow"] = true;
    parameters["cachedMessages"] = cachedMessagesDictionaryWithETags();
    // The saved location and token are not moved, unlike the parameters and blocks, because the
    // next periodic ping needs them again.
    send(RQDispatchMode::Ping, true, std::move(parameters), m_savedPingLocation, m_savedPingToken,
        { std::move(cleanup), std::move(success), std::move(failure) });
}

// Differs from unregisterPushToken() in the message type only; both leave the rest to
// sendPushTokenMessage().
void RQServiceRider::registerPushToken(std::optional<std::string> deviceToken, Token token,
    RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    sendPushTokenMessage("RegisterPushToken", std::move(deviceToken), std::move(token),
        { std::move(cleanup), std::move(success), std::move(failure) });
}

void RQServiceRider::unregisterPushToken(std::optional<std::string> deviceToken, Token token,
    RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    sendPushTokenMessage("UnregisterPushToken", std::move(deviceToken), std::move(token),
        { std::move(cleanup), std::move(success), std::move(failure) });
}

// Sends without a location, without retries being asked for through the reliable mode, and without
// treating the answer as a ping result. A missing device token leaves "deviceToken" out and the
// message still goes.
void RQServiceRider::sendPushTokenMessage(
    const char* messageType, std::optional<std::string> deviceToken, Token token, Blocks blocks)
{
    platform::Json parameters {
        { "messageType", messageType },
        { "app", "client" },
        { "deviceTokenType", "apns" },
        { "certificate", "production" },
    };
    setWhenGiven(parameters, "deviceToken", deviceToken);
    send(RQDispatchMode::FireAndForget, false, std::move(parameters), std::nullopt, std::move(token),
        std::move(blocks));
}

// The way to the transport for the messages of this class other than the sign-in. It calls the
// server directly, so the monitoring record that the base's sendDispatchRequestWithMode() makes is
// not part of it. Most callers drop the returned operation; setDestinationWithCurrentLocation()
// and locationSearchWithQuery() pass it on.
std::shared_ptr<RQJSONRequestOperation> RQServiceRider::send(RQDispatchMode mode, bool expectsPingResult,
    platform::Json parameters, const Location& location, Token token, Blocks blocks)
{
    const auto& server = dispatchServer();
    // Thrown before the blocks are handed over, so none of them runs; the caller learns of the
    // missing server through the exception alone.
    if (!server)
        throw std::logic_error("RQServiceRider: a message before the dispatch server is set");
    return server->sendWithMode(mode, expectsPingResult, std::move(parameters),
        RQDispatchLocationFromLocation(location), std::move(token), std::move(blocks.cleanup),
        std::move(blocks.success), std::move(blocks.failure));
}

// Wraps a REST call into a dispatch message: an update of client "ab12" becomes {"messageType":
// "ApiCommand", "apiMethod": "PUT", "apiUrl": "/clients/ab12", "apiParameters": {...}}. The values
// travel in "apiParameters" for GET as well, so nothing is appended to the path. The token
// argument belongs to the outer message; a REST call that needs it among its own values must put
// it there itself.
void RQServiceRider::sendApiCommand(const char* method, std::string apiUrl, platform::Json apiParameters,
    RQDispatchMode mode, bool expectsPingResult, const Location& location, Token token, Blocks blocks)
{
    platform::Json parameters {
        { "messageType", "ApiCommand" },
        { "apiMethod", method },
        { "apiUrl", std::move(apiUrl) },
        { "apiParameters", std::move(apiParameters) },
    };
    send(mode, expectsPingResult, std::move(parameters), location, std::move(token), std::move(blocks));
}

// The usual case, reliable and with a ping result in the answer. Calls that only look something up
// name their mode and flag through the longer overload instead.
void RQServiceRider::sendApiCommand(const char* method, std::string apiUrl, platform::Json apiParameters,
    const Location& location, Token token, Blocks blocks)
{
    sendApiCommand(method, std::move(apiUrl), std::move(apiParameters), RQDispatchMode::Reliable, true,
        location, std::move(token), std::move(blocks));
}

// Dispatch messages.

void RQServiceRider::safeSignInWithUsername(const std::string& email, const std::string& password,
    Location location, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    // Only the digest of the password is put into the message, in the same form as the base's
    // sign-in.
    platform::Json parameters {
        { "messageType", "Login" },
        { "email", email },
        { "password", RQLoginPasswordDigest(password) },
    };
    // The sign-in does not ask for ping-result processing; an accepted sign-in still carries the
    // rider's state, which the ping controller takes before the caller goes on.
    auto handOver = [weak = weakAs<RQServiceRider>(), success = std::move(success)](
                        const RQDispatchResponse& response) {
        // The answer may have no JSON or no message type; both end in a null pointer here and skip
        // the hand-over. A type that is not a string does not equal "OK" and skips it too.
        const auto* messageType = response.json ? platform::jsonFind(*response.json, "messageType") : nullptr;
        if (messageType && *messageType == "OK") {
            // The block may still be waiting in the dispatch server when the service goes away, so
            // it holds the service weakly and does not prolong its life. If the service, its
            // server or the delegate is gone, the hand-over is skipped and the caller's success
            // block still runs.
            auto self = weak.lock();
            auto delegate
                = self && self->dispatchServer() ? self->dispatchServer()->delegate().lock() : nullptr;
            // Runs before the caller's block, so that code which continues after the sign-in
            // already finds the rider's state in place.
            if (delegate)
                delegate->handlePingResponse(response.json);
        }
        // The wrapper itself is never empty, so the dispatch server cannot tell that the caller
        // gave no success block; the check has to be made here.
        if (success)
            success(response);
    };
    // Passes false for the ping result, because the hand-over above does that work; asking for it
    // as well would have the state processed twice. There is no token yet at sign-in.
    sendDispatchRequestWithMode(RQDispatchMode::Reliable, false, std::move(parameters),
        RQDispatchLocationFromLocation(location), std::nullopt, std::move(cleanup), std::move(handOver),
        std::move(failure));
}

void RQServiceRider::signUpWithValues(const platform::Json& values, Location location, bool isAdminSignup,
    bool scannedCardGuaranteed, Token token, RQDispatchBlock cleanup, RQDispatchBlock success,
    RQDispatchBlock failure)
{
    // The caller's values form the body of the message, and the scanned-card mark is added after
    // them, so it wins over an entry of the same key. It is the number 1 here, whereas
    // createCard() sends true.
    auto parameters = messageWithForm(values, "SignUpClient");
    if (scannedCardGuaranteed)
        parameters[kRQSignUpScannedCardKey] = 1;
    // A token goes along only when an administrator signs somebody up; in an ordinary sign-up a
    // token passed in is left out.
    send(RQDispatchMode::Reliable, true, std::move(parameters), location,
        isAdminSignup ? std::move(token) : std::nullopt,
        { std::move(cleanup), std::move(success), std::move(failure) });
}

void RQServiceRider::requestTavoWithTripRequestInfo(const RQTripRequestInfo& request, bool userRegistered,
    Location, Token token, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    // The server works in world geodetic coordinates, also where the map shows shifted ones.
    Location pickup;
    // The location sent with the message is that of the pickup place, not of the device. A request
    // without a pickup location goes without one.
    if (const auto& place = request.pickupLocation())
        pickup = RQUnshiftLocationIfNeeded(place->location());
    // The two message types carry the same form; the choice depends only on whether the user has
    // registered.
    send(RQDispatchMode::Reliable, true,
        messageWithForm(request.JSONDictionary(), userRegistered ? "Pickup" : "PickupRideNow"), pickup,
        std::move(token), { std::move(cleanup), std::move(success), std::move(failure) });
}

void RQServiceRider::cancelTavoRequestWithLocation(Location location, std::optional<std::int64_t> feedbackId,
    Token token, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    platform::Json parameters { { "messageType", "PickupCanceledClient" } };
    // The feedback id travels under "feedbackType" here, but under "feedbackId" in
    // submitTripFeedback().
    setWhenGiven(parameters, "feedbackType", feedbackId);
    send(RQDispatchMode::Reliable, true, std::move(parameters), location, std::move(token),
        { std::move(cleanup), std::move(success), std::move(failure) });
}

// Sets, changes or removes the destination of a trip and asks for a fare estimate in the same
// message. The operation is returned so that the caller has a handle on the request while it runs.
std::shared_ptr<RQJSONRequestOperation> RQServiceRider::setDestinationWithCurrentLocation(
    Location currentLocation, std::int64_t vehicleViewId, std::optional<std::int64_t> fareId,
    const platform::Json& pingFormattedPickupLocation,
    const std::optional<platform::Json>& pingFormattedDestinationLocation, Token token,
    RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    platform::Json parameters {
        { "messageType", "SetDestination" },
        { "vehicleViewId", vehicleViewId },
        { "performFareEstimate", true },
        { "pickupLocation", pingFormattedPickupLocation },
        // Null rather than absent: the server reads it as "no destination".
        { "destination", pingFormattedDestinationLocation.value_or(nullptr) },
    };
    setWhenGiven(parameters, "fareId", fareId);
    // The answer is handled as a ping result, so the message carries the same cached-messages
    // block as a ping does.
    parameters["cachedMessages"] = cachedMessagesDictionaryWithETags();
    return send(RQDispatchMode::Reliable, true, std::move(parameters), currentLocation, std::move(token),
        { std::move(cleanup), std::move(success), std::move(failure) });
}

void RQServiceRider::submitTripFeedback(Location currentLocation, const std::string& tripId,
    const std::optional<platform::Json>& pingFormattedPickupLocation, std::int64_t rating, bool favorite,
    std::optional<std::int64_t> feedbackId, std::optional<std::string> feedbackString, Token token,
    RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    platform::Json parameters {
        { "messageType", "RatingDriver" },
        { "tripId", tripId },
        { "rating", rating },
        { "favorite", favorite },
    };
    setWhenGiven(parameters, "feedbackId", feedbackId);
    // Unlike setWhenGiven(), this treats an empty text like a missing one, so a comment field left
    // blank adds no "feedback" entry.
    if (feedbackString && !feedbackString->empty())
        parameters["feedback"] = *feedbackString;
    setWhenGiven(parameters, "pickupLocation", pingFormattedPickupLocation);
    send(RQDispatchMode::Reliable, true, std::move(parameters), currentLocation, std::move(token),
        { std::move(cleanup), std::move(success), std::move(failure) });
}

// A search without a query still goes out, with the search types and the location alone. Its
// answer is for the caller's blocks and is not processed as a ping result.
std::shared_ptr<RQJSONRequestOperation> RQServiceRider::locationSearchWithQuery(
    std::optional<std::string> query, const platform::Json& types, Location location, Token token,
    RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    platform::Json parameters { { "messageType", "LocationSearch" }, { "searchTypes", types } };
    setWhenGiven(parameters, "query", query);
    return send(RQDispatchMode::FireAndForget, false, std::move(parameters), location, std::move(token),
        { std::move(cleanup), std::move(success), std::move(failure) });
}

void RQServiceRider::selectPaymentInfo(const RQPaymentInfo& paymentInfo, Location location, Token token,
    RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    send(RQDispatchMode::Reliable, true,
        messageWithForm(paymentInfo.JSONDictionary(), "SelectPaymentProfile"), location, std::move(token),
        { std::move(cleanup), std::move(success), std::move(failure) });
}

void RQServiceRider::updateRewardsStatus(const RQPaymentProfile& profile, std::int64_t type, bool value,
    Location location, Token token, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    // The type decides which switch is sent: with value true, type 1 gives {"type": "amex_reward",
    // "enable": true} and type 0 gives {"type": "amex_reward", "enroll": true}. Other types add no
    // switch.
    platform::Json rewardData { { "type", "amex_reward" } };
    if (type == 1)
        rewardData["enable"] = value;
    else if (type == 0)
        rewardData["enroll"] = value;
    // A profile without a uuid makes required() throw std::invalid_argument here, before anything
    // is sent.
    platform::Json parameters {
        { "messageType", "PaymentRewardUpdate" },
        { "paymentProfileId", required(profile.uuid(), "the payment profile's uuid") },
        { "rewardData", std::move(rewardData) },
    };
    send(RQDispatchMode::Reliable, true, std::move(parameters), location, std::move(token),
        { std::move(cleanup), std::move(success), std::move(failure) });
}

// The value is sent in both directions, since false is the request to stop using credits; leaving
// it out, as some other flags here do, would lose that.
void RQServiceRider::updateUseCredits(bool useCredits, Location location, Token token,
    RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    send(RQDispatchMode::Reliable, true, { { "messageType", "SetUseCredits" }, { "useCredits", useCredits } },
        location, std::move(token), { std::move(cleanup), std::move(success), std::move(failure) });
}

// The numbers go as one JSON array under "invitees", an empty list as an empty array; withdrawing
// an invitation takes a single number under "invitee".
void RQServiceRider::fareSplitInviteWithMobileNumbers(const std::vector<std::string>& mobileNumbers,
    Token token, Location location, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    send(RQDispatchMode::Reliable, true,
        { { "messageType", "FareSplitInvite" }, { "invitees", mobileNumbers } }, location, std::move(token),
        { std::move(cleanup), std::move(success), std::move(failure) });
}

void RQServiceRider::fareSplitUninviteWithMobileNumber(const std::string& mobileNumber, Token token,
    Location location, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    send(RQDispatchMode::Reliable, true,
        { { "messageType", "FareSplitUninvite" }, { "invitee", mobileNumber } }, location, std::move(token),
        { std::move(cleanup), std::move(success), std::move(failure) });
}

// Accepting needs a way to pay, so the payment info's own JSON form becomes the body of the
// message; declining sends the type alone.
void RQServiceRider::fareSplitAcceptInvitationWithPaymentInfo(const RQPaymentInfo& paymentInfo, Token token,
    Location location, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    send(RQDispatchMode::Reliable, true, messageWithForm(paymentInfo.JSONDictionary(), "FareSplitAccept"),
        location, std::move(token), { std::move(cleanup), std::move(success), std::move(failure) });
}

void RQServiceRider::fareSplitDeclineInvitationWithToken(
    Token token, Location location, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    send(RQDispatchMode::Reliable, true, { { "messageType", "FareSplitDecline" } }, location,
        std::move(token), { std::move(cleanup), std::move(success), std::move(failure) });
}

void RQServiceRider::shareYourRideWithToken(
    Token token, Location location, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    send(RQDispatchMode::Reliable, true, { { "messageType", "ShareYoRide" } }, location, std::move(token),
        { std::move(cleanup), std::move(success), std::move(failure) });
}

// Needs neither a signed-in rider nor a position, so token and location are both left out.
void RQServiceRider::signUpRedirectWithCleanup(
    RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    send(RQDispatchMode::FireAndForget, false, { { "messageType", "SignUpRedirect" } }, std::nullopt,
        std::nullopt, { std::move(cleanup), std::move(success), std::move(failure) });
}

void RQServiceRider::addExpenseInfo(const RQExpenseInfo& expenseInfo, Token token, Location location,
    RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    send(RQDispatchMode::Reliable, true, messageWithForm(expenseInfo.JSONDictionary(), "AddExpenseInfo"),
        location, std::move(token), { std::move(cleanup), std::move(success), std::move(failure) });
}

void RQServiceRider::scheduleSurgeDropNotificationWithFareId(std::optional<std::int64_t> fareId,
    Location pickupLocation, const std::optional<platform::Json>& pingFormattedPickupLocation,
    std::optional<std::int64_t> vehicleViewId, Token token, RQDispatchBlock cleanup, RQDispatchBlock success,
    RQDispatchBlock failure)
{
    platform::Json parameters { { "messageType", "OptInNotification" }, { "notificationName", "SurgeDrop" } };
    setWhenGiven(parameters, "fareId", fareId);
    setWhenGiven(parameters, "vehicleViewId", vehicleViewId);
    setWhenGiven(parameters, "pickupLocation", pingFormattedPickupLocation);
    // The pickup goes twice: as the location of the message and, when given, in ping format among
    // the parameters. The answer is not processed as a ping result.
    send(RQDispatchMode::Reliable, false, std::move(parameters), pickupLocation, std::move(token),
        { std::move(cleanup), std::move(success), std::move(failure) });
}

void RQServiceRider::authenticateThirdPartyWithType(const std::string& type, const std::string& accessToken,
    Location location, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    platform::Json parameters {
        { "messageType", "AuthenticateThirdParty" },
        { "credentials", { { "type", type }, { "accessToken", accessToken } } },
    };
    // No token is passed: the third party's access token inside "credentials" is what identifies
    // the rider here.
    send(RQDispatchMode::Reliable, true, std::move(parameters), location, std::nullopt,
        { std::move(cleanup), std::move(success), std::move(failure) });
}

// REST commands.

void RQServiceRider::validateAccountWithEmail(std::optional<std::string> email,
    std::optional<std::string> mobile, std::optional<std::string> mobileCountryIso2,
    std::optional<std::string> password, Location location, RQDispatchBlock cleanup, RQDispatchBlock success,
    RQDispatchBlock failure)
{
    auto apiParameters = platform::Json::object();
    setWhenGiven(apiParameters, "email", email);
    setWhenGiven(apiParameters, "password", password);
    // A number means nothing without its country.
    if (mobile && mobileCountryIso2) {
        // Both keys are set together or not at all: a mobile number given without a country code
        // is left out, and the other values are still checked.
        apiParameters["mobile"] = *mobile;
        apiParameters["mobile_country_iso2"] = *mobileCountryIso2;
    }
    auto device = RQSharedDeviceUtilitiesRider();
    apiParameters["device"] = "iphone";
    apiParameters["advertiser_id"] = device->advertisingIdentifier();
    apiParameters["advertiser_tracking_enabled"] = device->isAdvertisingTrackingEnabled();
    // A lookup before there is an account, hence no token and no ping result in the answer.
    sendApiCommand("GET", "/clients/validate", std::move(apiParameters), RQDispatchMode::Reliable, false,
        location, std::nullopt, { std::move(cleanup), std::move(success), std::move(failure) });
}

// Redeems a code for the signed-in rider. The token goes both among the REST values and with the
// outer message, so it is copied into the values before it is moved.
void RQServiceRider::applyPromo(std::optional<std::string> code, Location location,
    std::optional<bool> confirmed, Token token, RQDispatchBlock cleanup, RQDispatchBlock success,
    RQDispatchBlock failure)
{
    auto apiParameters = platform::Json::object();
    setWhenGiven(apiParameters, "token", token);
    setWhenGiven(apiParameters, "code", code);
    // Has three states on the wire: absent while the rider has not been asked, otherwise true or
    // false as answered. handlePromoWithConfirmation() tells whether an answer calls for that
    // question.
    setWhenGiven(apiParameters, "confirmed", confirmed);
    sendApiCommand("POST", "/clients_promotions", std::move(apiParameters), location, std::move(token),
        { std::move(cleanup), std::move(success), std::move(failure) });
}

// Checks a code without redeeming it and without a token. The code is called "promotion_code" here
// but "code" in applyPromo().
void RQServiceRider::validatePromo(std::optional<std::string> code, Location location,
    std::optional<bool> confirmed, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    auto apiParameters = platform::Json::object();
    setWhenGiven(apiParameters, "promotion_code", code);
    setWhenGiven(apiParameters, "confirmed", confirmed);
    // The REST call gets the coordinates as its own values, besides the location of the outer
    // message; an unknown location leaves both out, not zero.
    if (location) {
        apiParameters["latitude"] = location->coordinate().latitude;
        apiParameters["longitude"] = location->coordinate().longitude;
    }
    sendApiCommand("GET", "/validate/promotion", std::move(apiParameters), RQDispatchMode::Reliable, false,
        location, std::nullopt, { std::move(cleanup), std::move(success), std::move(failure) });
}

void RQServiceRider::updateClientInfo(const std::string& clientUUID, const platform::Json& clientValues,
    Location location, Token token, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    // Must come before the send, which moves the token away.
    auto apiParameters = valuesWithToken(clientValues, token);
    sendApiCommand("PUT", pathWithIdentifier("/clients/%@", clientUUID), std::move(apiParameters), location,
        std::move(token), { std::move(cleanup), std::move(success), std::move(failure) });
}

void RQServiceRider::createCard(const platform::Json& cardValues, bool scannedCardGuaranteed,
    Location location, Token token, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    auto apiParameters = valuesWithToken(cardValues, token);
    // Present only as true, and set after the caller's card values so that it wins over an entry
    // of the same key.
    if (scannedCardGuaranteed)
        apiParameters[kRQCreateCardScannedCardKey] = true;
    sendApiCommand("POST", "/payment_profiles", std::move(apiParameters), location, std::move(token),
        { std::move(cleanup), std::move(success), std::move(failure) });
}

void RQServiceRider::updateCardForUUID(const std::string& profileUUID, const platform::Json& cardValues,
    Location location, Token token, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    auto apiParameters = valuesWithToken(cardValues, token);
    sendApiCommand("PUT", pathWithIdentifier("/payment_profiles/%@", profileUUID), std::move(apiParameters),
        location, std::move(token), { std::move(cleanup), std::move(success), std::move(failure) });
}

void RQServiceRider::deleteCardForUUID(const std::string& profileUUID, Location location, Token token,
    RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    // The token is mandatory here, unlike in createCard(), where a missing one is simply left out:
    // without it this throws std::invalid_argument and no request is made.
    platform::Json apiParameters { { "token", required(token, "the token") } };
    sendApiCommand("DELETE", pathWithIdentifier("/payment_profiles/%@", profileUUID),
        std::move(apiParameters), location, std::move(token),
        { std::move(cleanup), std::move(success), std::move(failure) });
}

void RQServiceRider::payBill(const std::string& billId, Location location, const std::string& cardUUID,
    Token token, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    // The bill is named in the path and the card that pays it in the values; the token is
    // mandatory.
    platform::Json apiParameters { { "token", required(token, "the token") },
        { "payment_profile_id", cardUUID } };
    sendApiCommand("PUT", pathWithIdentifier("/client_bills/%@", billId), std::move(apiParameters), location,
        std::move(token), { std::move(cleanup), std::move(success), std::move(failure) });
}

// First step of confirming a mobile number; confirmMobile() follows with the code the rider
// received, sent as "mobile_token".
void RQServiceRider::requestMobileConfirmation(const std::string& clientUUID, Location location, Token token,
    RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    platform::Json apiParameters { { "token", required(token, "the token") } };
    sendApiCommand("PUT", pathWithIdentifier("/clients/%@/request_mobile_confirmation", clientUUID),
        std::move(apiParameters), location, std::move(token),
        { std::move(cleanup), std::move(success), std::move(failure) });
}

void RQServiceRider::confirmMobile(const std::string& clientUUID, const std::string& mobileToken,
    Location location, Token token, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    // Two different tokens: "token" is the session's, "mobile_token" the one that proves the
    // number.
    platform::Json apiParameters { { "token", required(token, "the token") },
        { "mobile_token", mobileToken } };
    sendApiCommand("PUT", pathWithIdentifier("/clients/%@/confirm_mobile", clientUUID),
        std::move(apiParameters), location, std::move(token),
        { std::move(cleanup), std::move(success), std::move(failure) });
}

void RQServiceRider::sendAccountInvitationWithContactsArray(const std::optional<platform::Json>& contacts,
    std::optional<std::string> inviteId, bool serverShouldSendInvite, Token token, Location location,
    RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    // Token, contacts and invite id are each optional, and what is missing is left out, so the
    // call can go with an empty set of values.
    auto apiParameters = platform::Json::object();
    setWhenGiven(apiParameters, "token", token);
    setWhenGiven(apiParameters, "invite_contacts", contacts);
    setWhenGiven(apiParameters, "invite_id", inviteId);
    // Absent, never false: the server sends the invitations only when asked.
    if (serverShouldSendInvite)
        apiParameters["server_should_send_invite"] = true;
    sendApiCommand("POST", "/account_invitations", std::move(apiParameters), location, std::move(token),
        { std::move(cleanup), std::move(success), std::move(failure) });
}

// Works before sign-in too, as the token is optional. It is a plain lookup: fire and forget, no
// location, and no ping result in the answer.
void RQServiceRider::checkCurrentVersionWithToken(
    Token token, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    platform::Json apiParameters { { "appName", "rider" }, { "device", "iphone" } };
    setWhenGiven(apiParameters, "token", token);
    sendApiCommand("GET", "/upgrades/lookup_upgrade", std::move(apiParameters), RQDispatchMode::FireAndForget,
        false, std::nullopt, std::move(token),
        { std::move(cleanup), std::move(success), std::move(failure) });
}

void RQServiceRider::linkThirdPartyIdentityWithType(const std::string& type,
    const std::string& accessTokenKey, const std::string& accessToken, Token token, Location location,
    RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    platform::Json apiParameters { { "identity_type", type } };
    // The caller chooses the key as well as the value, so the access token can go under the name
    // that belongs to the identity type.
    apiParameters[accessTokenKey] = accessToken;
    sendApiCommand("POST", "/third_party_identities", std::move(apiParameters), location, std::move(token),
        { std::move(cleanup), std::move(success), std::move(failure) });
}

void RQServiceRider::unlinkThirdPartyIdentityWithType(const std::string& type, Token token, Location location,
    RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    platform::Json apiParameters { { "token", required(token, "the token") } };
    // The identity type takes the place of an identifier in the path and is escaped like one.
    sendApiCommand("DELETE", pathWithIdentifier("/third_party_identities/%@", type), std::move(apiParameters),
        location, std::move(token), { std::move(cleanup), std::move(success), std::move(failure) });
}

// Reads from an answer whether a promotion needs the rider's consent, and the three texts for the
// question. The flag and the texts are looked up under apiResponse, data, error_obj. The result is
// true only when the flag is set and all three texts are non-empty strings; on false the output
// strings are left untouched.
bool RQServiceRider::handlePromoWithConfirmation(
    const platform::Json& answer, std::string& message, std::string& confirm, std::string& cancel)
{
    const auto* apiResponse = platform::jsonFind(answer, "apiResponse");
    const auto* data = apiResponse ? platform::jsonFind(*apiResponse, "data") : nullptr;
    const auto* errorObject = data ? platform::jsonFind(*data, "error_obj") : nullptr;
    if (!errorObject || !errorObject->is_object())
        return false;
    const auto* requiresConfirmation = platform::jsonFind(*errorObject, "require_confirmation");
    // A missing flag, or one that cannot be read as a boolean, counts as "no confirmation needed".
    if (!requiresConfirmation || !platform::jsonBool(*requiresConfirmation).value_or(false))
        return false;
    // Collected aside first, so that an answer with only one or two of the texts does not leave
    // the caller's strings half filled.
    std::string texts[3];
    const char* keys[] = { "confirmation_message", "confirmation_confirm_copy", "confirmation_cancel_copy" };
    for (int i = 0; i < 3; ++i) {
        const auto* text = platform::jsonFind(*errorObject, keys[i]);
        // The type check must stand before get_ref, which throws when the value is not a string.
        if (!text || !text->is_string() || text->get_ref<const std::string&>().empty())
            return false;
        texts[i] = text->get<std::string>();
    }
    // The indices follow the order of keys above: 0 is the message, 1 the confirm button's text, 2
    // the cancel button's.
    message = std::move(texts[0]);
    confirm = std::move(texts[1]);
    cancel = std::move(texts[2]);
    return true;
}

// Makes the rider service the one that RQServiceSharedInstance() returns and connects the
// application hooks to its setters. Call it at start-up, before either is used.
void RQInstallServiceRider()
{
    // The subclass's sharedInstance() is named on purpose: the base's function of that name
    // throws. The instance is looked up on each call rather than captured, so neither the provider
    // nor the hooks keep an old one alive after the shared instance is replaced.
    RQService::setSharedInstanceProvider([] { return RQServiceRider::sharedInstance(); });
    auto& hooks = RQApplicationHooks::shared();
    hooks.setSurgeWebViewIDDictionary = [](const std::optional<platform::Json>& ids) {
        RQServiceRider::sharedInstance()->setSurgeWebViewIDDictionary(ids);
    };
    hooks.setConfirmWebViewIDDictionary = [](const std::optional<platform::Json>& ids) {
        RQServiceRider::sharedInstance()->setConfirmWebViewIDDictionary(ids);
    };
    hooks.setCachedMessagesDictionary = [](const std::optional<platform::Json>& tags) {
        RQServiceRider::sharedInstance()->setCachedMessagesDictionary(tags);
    };
}

} // namespace rider
