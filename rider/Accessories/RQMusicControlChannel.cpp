/*
 * Carries music events over a realtime channel private to one trip. Creation connects a client and
 * subscribes; the client then hands the channel to a block that fetches an authorization over HTTP
 * and completes the subscription with the answer. Numbered events become channel event names
 * through two replaceable transformers before they are sent or bound. Changes in reachability
 * connect and disconnect the same client, and the callbacks hold weak references, so a late one
 * finds nothing to do once its object is gone.
 */
#include "rider/Accessories/RQMusicControlChannel.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/net/Reachability.h"
#include "platform/realtime/RealtimeChannel.h"
#include "platform/realtime/RealtimeClient.h"
#include "rider/Accessories/RQRealtimeChannelEvents.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQHttpClient.h"

#include <mutex>

namespace rider {

namespace {

constexpr const char* kRQMusicControlChannelPrefix = "private-trip-";
constexpr const char* kRQMusicControlAuthorizationPath = "/qtunes/auth_private_channel";

// The service address and key shared by the whole process; the mutex guards both strings.
struct RQMusicControlRealtimeService {
    std::mutex mutex;
    std::string serviceURL { RQMusicControlChannel::kDefaultRealtimeServiceURL };
    std::string applicationKey { RQMusicControlChannel::kDefaultRealtimeApplicationKey };
};

// The local static is built on first use, and the language makes that safe when several threads
// arrive together.
RQMusicControlRealtimeService& musicControlRealtimeService()
{
    static RQMusicControlRealtimeService service;
    return service;
}

// The channel is the client's delegate, and answers none of its callbacks.
class RQMusicControlClientDelegate final : public platform::RealtimeClientDelegate { };

} // namespace

// Affects channels created afterwards; an existing one keeps the client it was built with.
void RQMusicControlChannel::setRealtimeService(std::string serviceURL, std::string applicationKey)
{
    auto& service = musicControlRealtimeService();
    std::lock_guard lock(service.mutex);
    service.serviceURL = std::move(serviceURL);
    service.applicationKey = std::move(applicationKey);
}

// Returns a copy made under the lock, so the caller's string is untouched by a later
// setRealtimeService.
std::string RQMusicControlChannel::realtimeServiceURL()
{
    auto& service = musicControlRealtimeService();
    std::lock_guard lock(service.mutex);
    return service.serviceURL;
}

std::string RQMusicControlChannel::realtimeApplicationKey()
{
    auto& service = musicControlRealtimeService();
    std::lock_guard lock(service.mutex);
    return service.applicationKey;
}

RQMusicControlChannel::RQMusicControlChannel() = default;

// Construction has two steps because initWithTripID calls shared_from_this(), which needs a
// shared_ptr that already owns the object.
std::shared_ptr<RQMusicControlChannel> RQMusicControlChannel::create(const std::string& tripID, const std::string& authToken)
{
    std::shared_ptr<RQMusicControlChannel> channel(new RQMusicControlChannel());
    channel->initWithTripID(tripID, authToken);
    return channel;
}

// Both members are tested because initWithTripID fills them one after the other and may throw
// before it reaches them.
RQMusicControlChannel::~RQMusicControlChannel()
{
    if (m_reachability)
        m_reachability->stopNotifier();
    if (m_client)
        m_client->disconnect();
}

const platform::ModelClass& RQMusicControlChannel::staticModelClass()
{
    static const auto cls = classBuilder("RQMusicControlChannel").build();
    return *cls;
}

void RQMusicControlChannel::initWithTripID(const std::string& tripID, const std::string& authToken)
{
    m_tripID = tripID;
    m_authToken = authToken;
    const std::string serviceURL = realtimeServiceURL();
    m_clientDelegate = std::make_shared<RQMusicControlClientDelegate>();
    m_client = platform::RealtimeClient::create(serviceURL, realtimeApplicationKey(), m_clientDelegate);
    // The music keeps its channel while the rider looks at another application.
    m_client->setDisconnectsInBackground(false);
    m_client->connect();
    // This object owns the client, so a strong reference in a block held by that client would form
    // a cycle and the destructor would never run.
    std::weak_ptr<RQMusicControlChannel> weak = std::static_pointer_cast<RQMusicControlChannel>(shared_from_this());
    // Trip "42" gives the channel "private-trip-42". The block only starts the authorization; the
    // subscription is completed in authorize().
    m_channel = m_client->subscribe(kRQMusicControlChannelPrefix + tripID, [weak](const std::shared_ptr<platform::RealtimeChannel>& channel) {
        if (auto self = weak.lock())
            self->authorize(channel);
    });
    // Reachability watches the host alone, without scheme or path; an address that does not parse
    // is used whole as the host name.
    auto url = platform::Url::parse(serviceURL);
    m_reachability = platform::Reachability::create(url ? url->host() : serviceURL);
    m_reachability->startNotifier();
    m_reachabilityObserver = platform::NotificationCenter::defaultCenter().addObserver(platform::kReachabilityChangedNotification,
        m_reachability, [weak](const platform::Notification&) {
            if (auto self = weak.lock())
                self->_reachabilityChanged();
        });
}

void RQMusicControlChannel::authorize(const std::shared_ptr<platform::RealtimeChannel>& channel)
{
    const std::string base = RQBaseURL::sharedInstance()->baseURL();
    auto baseURL = platform::Url::parse(base);
    // The result is empty both when the base does not parse and when the path cannot be resolved
    // against it, so one test covers the two cases.
    auto url = baseURL ? baseURL->resolve(kRQMusicControlAuthorizationPath) : std::nullopt;
    if (!url) {
        platform::log("Realtime: no authorization for " + channel->name() + ": the dispatch base URL " + base + " is not absolute");
        return;
    }
    const platform::Json parameters = channel->authenticationParameters();
    // The pending request does not keep the channel alive. The name is copied separately so that
    // the failure block can log it even after the channel is gone.
    std::weak_ptr<platform::RealtimeChannel> weakChannel = channel;
    const std::string channelName = channel->name();
    // A new client for each authorization; the request keeps it until its answer.
    RQHttpClient::create()->send("GET", url->absoluteString(), &parameters, { { "x-tavo-token", m_authToken } }, nullptr,
        [weakChannel](const RQHttpClientResponse& response) {
            // An answer for a vanished channel, or a body that is not a JSON object, is dropped
            // without a log line.
            auto channel = weakChannel.lock();
            if (!channel || !response.json || !response.json->is_object())
                return;
            const platform::Json* auth = platform::jsonFind(*response.json, "auth");
            // The type is checked before get_ref, which must not be asked for a string when the
            // value is something else. The whole answer is passed on, not just "auth", so its
            // other fields reach the channel as well.
            if (auth && auth->is_string() && !auth->get_ref<const std::string&>().empty())
                channel->subscribeWithAuthentication(*response.json);
            else
                platform::log("Realtime: the authorization of " + channel->name() + " carries no \"auth\"; not subscribed");
        },
        [channelName](const RQHttpClientResponse& response) {
            // The channel stays unsubscribed until the next connection asks again; the log says why.
            platform::log("Realtime: the authorization of " + channelName + " failed with status " + std::to_string(response.statusCode));
        });
}

// Asks for a connection first, since _reachabilityChanged may have disconnected the client. The
// name is not checked against the tables below, so callers can send events that have no number.
void RQMusicControlChannel::sendEventName(const std::string& eventName, const std::optional<platform::Json>& data)
{
    m_client->connect();
    RQTriggerEventNamed(*m_channel, eventName, data);
}

void RQMusicControlChannel::sendEvent(std::uint64_t riderEvent, const std::optional<platform::Json>& data)
{
    // A missing transformer and a number it does not know end alike: the event is logged and
    // dropped. With eventNameForRiderEvent as the transformer, RQMusicRiderEventSkipNext goes out
    // as "client-skipNext".
    auto name = m_sendEventTransformer ? m_sendEventTransformer(riderEvent) : std::nullopt;
    if (!name) {
        platform::log("Realtime: rider event " + std::to_string(riderEvent) + " has no name; not sent");
        return;
    }
    sendEventName(*name, data);
}

void RQMusicControlChannel::bindToEvent(std::uint64_t driverEvent, EventBlock block)
{
    // Without a name nothing is bound: the block is discarded and the caller learns of it only
    // from the log.
    auto name = m_bindEventTransformer ? m_bindEventTransformer(driverEvent) : std::nullopt;
    if (!name) {
        platform::log("Realtime: driver event " + std::to_string(driverEvent) + " has no name; not bound");
        return;
    }
    m_channel->bind(*name, std::move(block));
}

// Goes by the reachability at the time of the call, not by anything in the notification, so
// repeated notifications ask for the same state again.
void RQMusicControlChannel::_reachabilityChanged()
{
    if (m_reachability->isReachable())
        m_client->connect();
    else
        m_client->disconnect();
}

// Has the shape sendEvent expects of its transformer: a number outside the table gives nullopt,
// not an empty name, which would pass as a real one.
std::optional<std::string> RQMusicControlChannel::eventNameForRiderEvent(std::uint64_t event)
{
    switch (event) {
    case RQMusicRiderEventSkipNext: return "client-skipNext";
    case RQMusicRiderEventSkipPrevious: return "client-skipPrev";
    case RQMusicRiderEventPlayURI: return "client-playURI";
    case RQMusicRiderEventSetPlaying: return "client-setPlaying";
    case RQMusicRiderEventSetShuffle: return "client-setShuffle";
    default: return std::nullopt;
    }
}

// The counterpart for bindToEvent. An event added to the enumeration needs a case here too, or
// binding through this table is refused.
std::optional<std::string> RQMusicControlChannel::eventNameForDriverEvent(std::uint64_t event)
{
    switch (event) {
    case RQMusicDriverEventChangedTrack: return "client-changedTrack";
    case RQMusicDriverEventChangedPlaying: return "client-changedPlaying";
    case RQMusicDriverEventChangedShuffle: return "client-changedShuffle";
    default: return std::nullopt;
    }
}

} // namespace rider
