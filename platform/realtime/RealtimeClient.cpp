/*
 * Keeps one publish/subscribe session alive over a WebSocket that may be replaced many times.
 * openConnection starts a socket whose events hop to the main run loop and carry a generation
 * number, and handleFrame then routes each parsed frame to the session itself or to a channel. A
 * session counts as established only once the service has given a socket id, and that is the
 * moment when all known channels are subscribed again. m_wantsConnection records whether the
 * caller wants to be connected, and connectionClosed, pongTimedOut and the reconnect timer consult
 * it before trying again. Three timers drive idle pings, missing answers and back-off.
 */
#include "platform/realtime/RealtimeClient.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/realtime/RealtimeChannel.h"
#include "platform/realtime/RealtimeFrame.h"
#include "platform/realtime/WebSocketConnection.h"

#include <algorithm>

namespace platform {

namespace {

constexpr const char* kRealtimeClientName = "tavo-rider";
constexpr const char* kRealtimeClientVersion = "1.0";

std::string describeCode(std::optional<int> code)
{
    return code ? std::to_string(*code) : std::string("without code");
}

} // namespace

// The observers are added here and not in the constructor, since a weak pointer to the client
// exists only once a shared_ptr owns it. The blocks hold it weakly so that the notification center
// does not keep the client alive.
std::shared_ptr<RealtimeClient> RealtimeClient::create(
    std::string serviceURL, std::string applicationKey, std::weak_ptr<RealtimeClientDelegate> delegate)
{
    auto client = std::make_shared<RealtimeClient>(Passkey {}, std::move(serviceURL), std::move(applicationKey), std::move(delegate));
    auto& center = NotificationCenter::defaultCenter();
    client->m_backgroundObserver = center.addObserver(kApplicationDidEnterBackgroundNotification, nullptr,
        [weak = std::weak_ptr(client)](const Notification&) {
            if (auto strong = weak.lock())
                strong->applicationDidEnterBackground();
        });
    client->m_foregroundObserver = center.addObserver(kApplicationWillEnterForegroundNotification, nullptr,
        [weak = std::weak_ptr(client)](const Notification&) {
            if (auto strong = weak.lock())
                strong->applicationWillEnterForeground();
        });
    return client;
}

RealtimeClient::RealtimeClient(Passkey, std::string serviceURL, std::string applicationKey, std::weak_ptr<RealtimeClientDelegate> delegate)
    : m_serviceURL(std::move(serviceURL))
    , m_applicationKey(std::move(applicationKey))
    , m_delegate(std::move(delegate))
{
    // connectionURL() adds "/app/" itself, so a service URL ending in "/" or "//" would otherwise
    // give a doubled slash in the path.
    while (m_serviceURL.ends_with('/'))
        m_serviceURL.pop_back();
}

// After this body the connection member goes too, and its destructor waits for the socket thread
// to finish.
RealtimeClient::~RealtimeClient()
{
    cancelTimers();
    if (m_connection)
        m_connection->close(kWebSocketCloseNormal, "");
}

// The application key is inserted as it is, without percent-encoding, so it must already be fit
// for a URL path.
std::string RealtimeClient::connectionURL() const
{
    return m_serviceURL + "/app/" + m_applicationKey + "?protocol=" + kRealtimeProtocolVersion + "&client="
        + kRealtimeClientName + "&version=" + kRealtimeClientVersion;
}

void RealtimeClient::setDisconnectsInBackground(bool disconnects)
{
    // Read only at the next move to the background. Switching it off while the client is already
    // disconnected there does not stop the reconnection on return, which depends on
    // m_backgroundDisconnected alone.
    m_disconnectsInBackground = disconnects;
}

void RealtimeClient::connect()
{
    m_wantsConnection = true;
    if (m_connection && m_readyState == ReadyState::Closing) {
        // Closing at our own request: that connection goes now, and a new one starts.
        ++m_generation;
        m_connection.reset();
        m_readyState = ReadyState::Closed;
    }
    // A connection that is opening or open already serves the request.
    if (m_connection)
        return;
    // A back-off may still be running; an explicit connect() does not wait for it, and the old
    // timer must not fire later for nothing.
    if (m_reconnectTimer) {
        m_reconnectTimer->invalidate();
        m_reconnectTimer.reset();
    }
    openConnection();
}

void RealtimeClient::openConnection()
{
    auto endpoint = webSocketEndpointForURL(connectionURL());
    if (!endpoint) {
        log("Realtime: cannot connect: " + endpoint.error().localizedDescription);
        // The same URL would fail in the same way each time, so no retry is scheduled. Only
        // another connect() tries again.
        m_wantsConnection = false;
        return;
    }
    // Each connection gets its own number, captured by its events. If connection 3 is replaced by
    // 4, a late event carrying 3 fails the comparison with m_generation and is dropped.
    const std::uint64_t generation = ++m_generation;
    // The client owns the connection and the connection owns these blocks, so a strong pointer
    // here would be a cycle that keeps both alive. The pointer is locked only on the main run
    // loop, which keeps the client from being destroyed on the socket thread.
    std::weak_ptr<RealtimeClient> weak = std::static_pointer_cast<RealtimeClient>(shared_from_this());
    // Each event crosses to the main run loop; one from a connection replaced since is ignored there.
    WebSocketConnection::Events events;
    events.opened = [weak, generation] {
        dispatchAsyncMain([weak, generation] {
            if (auto self = weak.lock())
                self->connectionOpened(generation);
        });
    };
    events.textReceived = [weak, generation](std::string text) {
        dispatchAsyncMain([weak, generation, text = std::move(text)] {
            if (auto self = weak.lock())
                self->textReceived(generation, text);
        });
    };
    events.binaryReceived = [weak, generation](std::size_t size) {
        dispatchAsyncMain([weak, generation, size] {
            if (auto self = weak.lock())
                self->binaryReceived(generation, size);
        });
    };
    events.closed = [weak, generation](int code, std::string reason) {
        dispatchAsyncMain([weak, generation, code, reason = std::move(reason)] {
            if (auto self = weak.lock())
                self->connectionClosed(generation, code, reason);
        });
    };
    WebSocketConnection::Options options;
    options.maxMessageBytes = kRealtimeMaxFrameBytes;
    m_readyState = ReadyState::Connecting;
    // The socket thread may raise an event before this assignment is done. Its handler still runs
    // afterwards, because it waits for the main run loop, which is busy here.
    m_connection = WebSocketConnection::open(*std::move(endpoint), std::move(events), options);
}

// The connection object is kept until its closed event arrives, so the delegate still hears of the
// end through connectionClosed. That method then finds m_wantsConnection false and stops.
// Cancelling the timers also drops a reconnection that was waiting.
void RealtimeClient::disconnect()
{
    m_wantsConnection = false;
    cancelTimers();
    if (!m_connection)
        return;
    m_readyState = ReadyState::Closing;
    m_connection->close(kWebSocketCloseNormal, "");
}

std::shared_ptr<RealtimeChannel> RealtimeClient::subscribe(
    const std::string& channelName, std::function<void(const std::shared_ptr<RealtimeChannel>&)> authorize)
{
    if (auto existing = channelNamed(channelName))
        return existing;
    auto channel = std::make_shared<RealtimeChannel>(RealtimeChannel::Passkey {},
        std::static_pointer_cast<RealtimeClient>(shared_from_this()), channelName, std::move(authorize));
    // The channel enters the map before it asks for its subscription, because subscribeChannel
    // refuses a channel that the map does not hold under its name.
    m_channels.emplace(channelName, channel);
    // Without a socket id nothing is requested yet; connectionEstablished does it for each channel
    // in the map.
    if (m_socketId)
        channel->requestSubscription();
    return channel;
}

void RealtimeClient::unsubscribe(const std::string& channelName)
{
    auto found = m_channels.find(channelName);
    if (found == m_channels.end())
        return;
    // Only a confirmed subscription is taken back at the service. When the socket is not open,
    // sendFrame sends nothing.
    if (found->second->isSubscribed())
        sendFrame(kRealtimeUnsubscribe, std::nullopt, { { "channel", channelName } });
    found->second->connectionChanged();
    m_channels.erase(found);
}

std::shared_ptr<RealtimeChannel> RealtimeClient::channelNamed(const std::string& channelName) const
{
    auto found = m_channels.find(channelName);
    return found == m_channels.end() ? nullptr : found->second;
}

// Text is not queued for later: while connecting, closing or closed it is refused, and the caller
// must decide whether to send it again.
bool RealtimeClient::sendText(std::string text)
{
    if (!m_connection || m_readyState != ReadyState::Open)
        return false;
    m_connection->sendText(std::move(text));
    return true;
}

// The result of sendText is dropped, so a frame sent while the socket is not open is lost.
// Subscriptions survive this because each established connection requests them anew.
void RealtimeClient::sendFrame(std::string_view event, const std::optional<std::string>& channel, const Json& data)
{
    sendText(realtimeFrameText(event, channel, data));
}

// The comparison is by object and not just by name: a channel may have been unsubscribed and
// another made under the same name while the answer was on its way, and the old one must not
// subscribe in its place.
void RealtimeClient::subscribeChannel(RealtimeChannel& channel, const Json& data)
{
    // An answer that comes after its connection ended has nothing to subscribe.
    if (!m_socketId || channelNamed(channel.name()).get() != &channel)
        return;
    sendFrame(kRealtimeSubscribe, std::nullopt, data);
}

void RealtimeClient::connectionOpened(std::uint64_t generation)
{
    // The second test covers events of the current generation that arrive after connectionClosed
    // has already let the connection go.
    if (generation != m_generation || !m_connection)
        return;
    m_readyState = ReadyState::Open;
    // The service speaks first; until it does, its silence counts as for a ping.
    noteActivity();
}

void RealtimeClient::textReceived(std::uint64_t generation, const std::string& text)
{
    if (generation != m_generation || !m_connection)
        return;
    // Noted before parsing, so even a malformed frame proves that the service is alive and cancels
    // a pending pong time-out.
    noteActivity();
    auto frame = parseRealtimeFrame(text);
    if (!frame) {
        log("Realtime: malformed frame dropped: " + frame.error().localizedDescription);
        return;
    }
    handleFrame(frame->event, frame->channel, frame->data);
}

// Skips the generation check and the activity note of textReceived, so it works with no connection
// at all. Code reached from handleFrame must therefore allow m_connection to be null.
void RealtimeClient::receiveTextForTesting(const std::string& text)
{
    auto frame = parseRealtimeFrame(text);
    if (!frame) {
        log("Realtime: malformed frame dropped: " + frame.error().localizedDescription);
        return;
    }
    handleFrame(frame->event, frame->channel, frame->data);
}

void RealtimeClient::binaryReceived(std::uint64_t generation, std::size_t size)
{
    if (generation != m_generation || !m_connection)
        return;
    noteActivity();
    log("Realtime: binary frame of " + std::to_string(size) + " bytes dropped: the protocol sends text");
}

// Events of the session itself are matched first, since they need no channel. Whatever is left
// must name a channel that the client holds. Data that may be JSON text inside the frame is
// decoded just before it is handed on.
void RealtimeClient::handleFrame(const std::string& event, const std::optional<std::string>& channelName, const Json& data)
{
    if (event == kRealtimeConnectionEstablished)
        return connectionEstablished(realtimeEventData(data));
    if (event == kRealtimePing)
        return sendFrame(kRealtimePong, std::nullopt, Json::object());
    if (event == kRealtimePong)
        return; // Its arrival counted as activity.
    if (event == kRealtimeError)
        return reportError(realtimeEventData(data));
    if (!channelName) {
        log("Realtime: event " + event + " without channel ignored");
        return;
    }
    auto channel = channelNamed(*channelName);
    // Frames for a channel that was just unsubscribed can still be on their way, so an unknown
    // name is dropped without a log line.
    if (!channel)
        return;
    if (event == kRealtimeSubscriptionSucceeded) {
        channel->subscriptionSucceeded();
        return;
    }
    // The refused channel stays in m_channels, so the next established connection requests it
    // again.
    if (event == kRealtimeSubscriptionError) {
        log("Realtime: subscription to " + *channelName + " refused");
        if (auto delegate = m_delegate.lock())
            delegate->realtimeClientDidReceiveError(*this, "subscription to " + *channelName + " refused", std::nullopt);
        return;
    }
    channel->dispatch(event, realtimeEventData(data));
}

void RealtimeClient::connectionEstablished(const Json& data)
{
    const Json* socketId = data.is_object() ? jsonFind(data, "socket_id") : nullptr;
    // Without a socket id no channel could be subscribed. The abort returns as a closed event, and
    // because m_failedAttempts has not been reset here, repeated bad greetings keep lengthening
    // the back-off.
    if (!socketId || !socketId->is_string() || socketId->get_ref<const std::string&>().empty()) {
        log("Realtime: connection established without a socket id; dropping the connection");
        if (m_connection)
            m_connection->abort();
        return;
    }
    m_socketId = socketId->get<std::string>();
    m_activityTimeout = kDefaultActivityTimeout;
    if (const Json* timeout = jsonFind(data, "activity_timeout")) {
        // The shorter of the service's wish and ours, and never below a second.
        if (auto seconds = jsonDouble(*timeout); seconds && *seconds >= 1)
            m_activityTimeout = std::min<Duration>(m_activityTimeout,
                std::chrono::duration_cast<Duration>(std::chrono::duration<double>(std::min(*seconds, 3600.0))));
    }
    ++m_connectionCount;
    // Reset here and not when the socket opens: a service that accepts sockets but never greets
    // still meets a growing back-off.
    m_failedAttempts = 0;
    // The time-out the service chose counts from now.
    if (m_activityTimer) {
        m_activityTimer->invalidate();
        m_activityTimer.reset();
    }
    noteActivity();
    if (auto delegate = m_delegate.lock())
        delegate->realtimeClientDidConnect(*this, *m_socketId);
    // Every new connection subscribes every channel again, private ones with a new authorization.
    const auto channels = m_channels;
    // The loop runs over a copy because a subscription request can call the caller's authorize
    // block, which may add or remove channels.
    for (const auto& [name, channel] : channels) {
        channel->connectionChanged();
        // Checked again for each channel: an earlier step may have ended the connection or
        // unsubscribed this channel.
        if (m_socketId && channelNamed(name) == channel)
            channel->requestSubscription();
    }
}

// Only reports; whether the connection ends is left to the service's close code. A missing,
// non-integer or out-of-range code, such as -1 or 100000, becomes no code, while the message is
// still delivered.
void RealtimeClient::reportError(const Json& data)
{
    std::string message = "unknown error";
    std::optional<int> code;
    if (data.is_object()) {
        if (const Json* text = jsonFind(data, "message"); text && text->is_string())
            message = text->get<std::string>();
        if (const Json* number = jsonFind(data, "code"))
            if (auto value = jsonInt64(*number); value && *value >= 0 && *value < 100000)
                code = static_cast<int>(*value);
    }
    log("Realtime: the service reports an error " + describeCode(code) + ": " + message);
    if (auto delegate = m_delegate.lock())
        delegate->realtimeClientDidReceiveError(*this, message, code);
}

void RealtimeClient::connectionClosed(std::uint64_t generation, int code, const std::string& reason)
{
    if (generation != m_generation || !m_connection)
        return;
    m_connection.reset();
    m_readyState = ReadyState::Closed;
    m_socketId.reset();
    // This walks the map itself, so connectionChanged must not remove a channel from the client.
    for (const auto& [name, channel] : m_channels)
        channel->connectionChanged();
    if (m_activityTimer) {
        m_activityTimer->invalidate();
        m_activityTimer.reset();
    }
    if (m_pongTimer) {
        m_pongTimer->invalidate();
        m_pongTimer.reset();
    }
    // The delegate is told before the decision below, so a disconnect() from inside the callback
    // prevents the reconnection. If it calls connect() instead, the timer scheduled below finds a
    // connection and does nothing.
    if (auto delegate = m_delegate.lock())
        delegate->realtimeClientDidDisconnect(*this, code, reason);
    if (!m_wantsConnection)
        return;
    if (code >= 4000 && code <= 4099) {
        log("Realtime: the service closed the connection with " + std::to_string(code) + " (" + reason + "); not reconnecting");
        m_wantsConnection = false;
        return;
    }
    if (code >= 4200 && code <= 4299) {
        log("Realtime: the service closed the connection with " + std::to_string(code) + "; reconnecting at once");
        // m_failedAttempts is left alone: a move requested by the service is no failure.
        return scheduleReconnection(Duration::zero());
    }
    // The delay is the first back-off shifted by the number of failures: 0 gives 1 s, 3 gives 8 s,
    // 5 gives 32 s. The shift stops at 5, so a long outage cannot overflow it.
    const Duration delay = std::min<Duration>(kLongestBackOff, kFirstBackOff * (1LL << std::min(m_failedAttempts, 5)));
    ++m_failedAttempts;
    log("Realtime: connection ended with " + std::to_string(code) + (reason.empty() ? "" : " (" + reason + ")")
        + "; reconnecting in " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(delay).count()) + " s");
    scheduleReconnection(delay);
}

// At most one reconnection waits at a time; a new one replaces it. The wish and the connection are
// tested again when the timer fires, as both may have changed during the delay.
void RealtimeClient::scheduleReconnection(Duration delay)
{
    if (m_reconnectTimer)
        m_reconnectTimer->invalidate();
    m_reconnectTimer = Timer::scheduled(delay, Timer::Repeats::No, weakBlock(this, [](RealtimeClient& self, Timer&) {
        self.m_reconnectTimer.reset();
        if (self.m_wantsConnection && !self.m_connection)
            self.openConnection();
    }));
}

// Called for each sign of life. It usually just stores the time, and starts a timer only when none
// is running, as after a ping has been sent.
void RealtimeClient::noteActivity()
{
    m_lastActivity = Clock::current().now();
    if (m_pongTimer) {
        m_pongTimer->invalidate();
        m_pongTimer.reset();
    }
    // One timer for the whole connection: moved only when it fires early, not on every frame.
    if (!m_activityTimer)
        m_activityTimer = Timer::scheduled(m_activityTimeout, Timer::Repeats::No,
            weakBlock(this, [](RealtimeClient& self, Timer&) { self.activityTimerFired(); }));
}

// With a time-out of 120 s, a timer started at 0 and a last frame at 50, it fires at 120, finds
// 170 due and moves itself there. If still nothing has come at 170, it sends the ping and gives
// the service until 200. Until a frame arrives, only the pong timer runs.
void RealtimeClient::activityTimerFired()
{
    m_activityTimer.reset();
    if (!m_connection)
        return;
    const TimePoint due = m_lastActivity + m_activityTimeout;
    const TimePoint now = Clock::current().now();
    if (now < due) {
        m_activityTimer = Timer::scheduledAt(due, Duration::zero(), Timer::Repeats::No,
            weakBlock(this, [](RealtimeClient& self, Timer&) { self.activityTimerFired(); }));
        return;
    }
    sendFrame(kRealtimePing, std::nullopt, Json::object());
    m_pongTimer = Timer::scheduled(kPongTimeout, Timer::Repeats::No,
        weakBlock(this, [](RealtimeClient& self, Timer&) { self.pongTimedOut(); }));
}

void RealtimeClient::pongTimedOut()
{
    m_pongTimer.reset();
    if (!m_connection)
        return;
    log("Realtime: no answer to a ping within " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kPongTimeout).count())
        + " s; connecting again");
    // A silent connection is as good as lost: a new one at once, with new authorizations.
    ++m_generation;
    m_connection.reset();
    m_readyState = ReadyState::Closed;
    m_socketId.reset();
    for (const auto& [name, channel] : m_channels)
        channel->connectionChanged();
    if (m_wantsConnection)
        scheduleReconnection(Duration::zero());
}

// Invalidating comes before the reset, since letting go of the pointer alone need not stop a
// scheduled timer.
void RealtimeClient::cancelTimers()
{
    for (auto* timer : { &m_activityTimer, &m_pongTimer, &m_reconnectTimer }) {
        if (*timer)
            (*timer)->invalidate();
        timer->reset();
    }
}

void RealtimeClient::applicationDidEnterBackground()
{
    // A client that the caller has disconnected, or that the service refused for good, is left
    // alone and so is not revived on return.
    if (!m_disconnectsInBackground || !m_wantsConnection)
        return;
    disconnect();
    // disconnect() has cleared m_wantsConnection, so this flag alone remembers that the client
    // should come back with the application.
    m_backgroundDisconnected = true;
}

void RealtimeClient::applicationWillEnterForeground()
{
    if (!m_backgroundDisconnected)
        return;
    m_backgroundDisconnected = false;
    // The close begun in the background may still be unanswered; connect() then discards that
    // connection and opens a new one.
    connect();
}

} // namespace platform
