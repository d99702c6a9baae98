/*
 * Runs a small publish/subscribe service over WebSocket and signs access to its private channels.
 * The WebSocket server's events enter Impl through opened(), textReceived() and closed(); a text
 * frame is parsed, then sent on to subscribe() or clientEvent(), which relays it and may let the
 * vehicle's player answer. The HTTP endpoint added by install() and the check in subscribe() use
 * the same sign(), so a signature from one is accepted by the other. One mutex guards the changing
 * state, and SandboxRealtime's public methods take it before they touch connections, players or
 * settings.
 */
#include "sandbox/SandboxRealtime.h"

#include "platform/foundation/Digest.h"
#include "platform/realtime/RealtimeFrame.h"
#include "platform/realtime/WebSocketServer.h"

#include <httplib.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <map>
#include <mutex>
#include <random>
#include <set>

namespace tavo::sandbox {

using platform::Json;
using ConnectionId = platform::WebSocketServer::ConnectionId;

namespace {

// The vehicle's playlist, as the partner's player reports its tracks.
Json sandboxRealtimeTrack(int index)
{
    static const std::array<std::array<const char*, 4>, 3> kTracks { {
        { "Harbour Lights", "sandbox-track-1", "The Tidewaters", "Low Tide" },
        { "Northbound", "sandbox-track-2", "Glass Orchard", "Signals" },
        { "Quiet Streets", "sandbox-track-3", "Mira Vale", "After Hours" },
    } };
    // The player keeps its index within 0 to 2, so the remainder changes nothing for it; index 2
    // gives "Quiet Streets" with a duration of 220.
    const auto& track = kTracks[static_cast<std::size_t>(index) % kTracks.size()];
    return { { "provider", nullptr }, { "track", { { "name", track[0] }, { "id", track[1] }, { "duration", 200 + 10 * index } } },
        { "artist", { { "name", track[2] } } }, { "album", { { "name", track[3] } } } };
}

// Has to equal the number of rows in kTracks: with a larger count, skipping would pass through
// indexes that show an earlier track again.
constexpr int kSandboxRealtimeTrackCount = 3;

// Accepts real JSON booleans only; 1 or "true" gives none, and the player then ignores the
// command.
std::optional<bool> sandboxRealtimeFlag(const Json& data)
{
    const Json* value = data.is_object() ? platform::jsonFind(data, "value") : nullptr;
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

} // namespace

// State shared by the WebSocket events, the HTTP handler and the public methods. The mutex is not
// recursive, so a helper called with it held must not lock it again.
struct SandboxRealtime::Impl {
    mutable std::mutex mutex;
    std::unique_ptr<platform::WebSocketServer> server;
    // Written once, in the SandboxRealtime constructor, which is why sign() can read it without
    // the mutex.
    std::string secret;
    int activityTimeout { 120 };
    bool answersPings { true };
    bool playerEnabled { true };
    std::optional<Json> authorizationOverride;
    std::map<ConnectionId, std::string> socketIds; // Established connections.
    // An established connection has an entry here even with no channels; the set makes a repeated
    // subscription count once.
    std::map<ConnectionId, std::set<std::string>> subscriptions;
    // Keyed by channel name. Entries outlive their subscribers and go only with reset().
    std::map<std::string, VehiclePlayerState> players;
    std::vector<std::string> received;
    int established { 0 };
    int authorizationRequests { 0 };
    std::mt19937 random { std::random_device {}() };

    // Computes HMAC-SHA256 over "socketId:channel". The 32 digest bytes become 64 hex digits after
    // the application key and a colon. As the socket id is part of the text, a signature for one
    // connection fails on another.
    std::string sign(const std::string& socketId, const std::string& channel) const
    {
        const std::string text = socketId + ":" + channel;
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()), reinterpret_cast<const unsigned char*>(text.data()),
            text.size(), digest, &length);
        return std::string(kApplicationKey) + ":" + platform::hexEncode(std::string_view(reinterpret_cast<const char*>(digest), length));
    }

    // Mutex held.
    void sendEvent(ConnectionId id, const std::string& event, const std::optional<std::string>& channel, const Json& data)
    {
        server->sendText(id, platform::realtimeFrameText(event, channel, data));
    }
    void sendError(ConnectionId id, const std::string& message, std::optional<int> code)
    {
        sendEvent(id, platform::kRealtimeError, std::nullopt, { { "message", message }, { "code", code ? Json(*code) : Json(nullptr) } });
    }
    // To every subscriber of `channel` but `except`; the data as JSON text, as the service sends it.
    void broadcast(const std::string& channel, const std::string& event, const Json& data, std::optional<ConnectionId> except)
    {
        // Written once, and only when someone is there to read it.
        std::optional<std::string> text;
        for (const auto& [id, channels] : subscriptions) {
            // An empty `except` equals no id, so the player's reports also reach the rider who
            // sent the command.
            if (id == except || !channels.contains(channel))
                continue;
            if (!text)
                text = platform::realtimeFrameText(event, channel, platform::jsonCompact(data));
            server->sendText(id, *text);
        }
    }

    void opened(ConnectionId id, const std::string& target)
    {
        std::lock_guard lock(mutex);
        const std::string prefix = std::string("/app/") + kApplicationKey;
        // After the key the target must end or go on with '?', so a longer key that merely begins
        // with the right one is refused too.
        if (!target.starts_with(prefix) || (target.size() > prefix.size() && target[prefix.size()] != '?'))
            return server->close(id, 4001, "Application does not exist");
        if (target.find("protocol=7") == std::string::npos)
            return server->close(id, 4007, "Unsupported protocol version");
        std::uniform_int_distribution<int> part(1, 999999);
        // Two random numbers joined by a dot, such as "4711.88"; clients repeat this id when they
        // ask for a channel's signature.
        const std::string socketId = std::to_string(part(random)) + "." + std::to_string(part(random));
        socketIds[id] = socketId;
        // Creates the empty channel set, so the connection is listed before its first
        // subscription.
        subscriptions[id];
        ++established;
        const Json data = { { "socket_id", socketId }, { "activity_timeout", activityTimeout } };
        sendEvent(id, platform::kRealtimeConnectionEstablished, std::nullopt, platform::jsonCompact(data));
    }

    // Also does no harm for a connection refused in opened(), since erasing an absent key does
    // nothing.
    void closed(ConnectionId id)
    {
        std::lock_guard lock(mutex);
        socketIds.erase(id);
        subscriptions.erase(id);
    }

    void textReceived(ConnectionId id, const std::string& text)
    {
        std::lock_guard lock(mutex);
        // Recorded before parsing, so receivedFrames() also shows malformed frames and pings that
        // go unanswered.
        received.push_back(text);
        auto frame = platform::parseRealtimeFrame(text);
        if (!frame)
            return sendError(id, "Malformed frame: " + frame.error().localizedDescription, std::nullopt);
        const Json data = platform::realtimeEventData(frame->data);
        if (frame->event == platform::kRealtimePing) {
            if (answersPings)
                sendEvent(id, platform::kRealtimePong, std::nullopt, Json::object());
            return;
        }
        if (frame->event == platform::kRealtimePong)
            return;
        if (frame->event == platform::kRealtimeSubscribe)
            return subscribe(id, data);
        if (frame->event == platform::kRealtimeUnsubscribe) {
            // Leaving a channel gets no reply, and neither does a request without a usable channel
            // name.
            if (const Json* channel = data.is_object() ? platform::jsonFind(data, "channel") : nullptr; channel && channel->is_string())
                subscriptions[id].erase(channel->get<std::string>());
            return;
        }
        if (frame->event.starts_with(platform::kRealtimeClientEventPrefix))
            return clientEvent(id, *frame, data);
        sendError(id, "Unknown event " + frame->event, std::nullopt);
    }

    // Public channels are joined without a signature. A private one needs the exact text sign()
    // gives for this connection's own socket id, so the id must have been announced by opened()
    // first.
    void subscribe(ConnectionId id, const Json& data)
    {
        const Json* channelValue = data.is_object() ? platform::jsonFind(data, "channel") : nullptr;
        if (!channelValue || !channelValue->is_string())
            return sendError(id, "Subscription without channel", 4009);
        const std::string channel = channelValue->get<std::string>();
        if (channel.starts_with("private-")) {
            const Json* auth = platform::jsonFind(data, "auth");
            const auto socket = socketIds.find(id);
            if (!auth || !auth->is_string() || socket == socketIds.end() || auth->get<std::string>() != sign(socket->second, channel))
                return sendError(id, "Invalid signature: subscription to " + channel + " refused", 4009);
        }
        subscriptions[id].insert(channel);
        // try_emplace keeps an existing player, so a second subscriber or a reconnecting rider
        // finds the track and playing state as they were.
        if (channel.starts_with("private-trip-"))
            players.try_emplace(channel);
        sendEvent(id, platform::kRealtimeSubscriptionSucceeded, channel, "{}");
    }

    // Membership is tested before the channel's kind, so a sender outside a public channel gets
    // the 4009 error and a subscriber of it gets the other one.
    void clientEvent(ConnectionId id, const platform::RealtimeFrame& frame, const Json& data)
    {
        if (!frame.channel || !subscriptions[id].contains(*frame.channel))
            return sendError(id, "Client event rejected: not subscribed to the channel", 4009);
        if (!frame.channel->starts_with("private-"))
            return sendError(id, "Client event rejected: only private channels carry them", std::nullopt);
        // The relay goes out before the player acts, so other subscribers see the command ahead of
        // its result.
        broadcast(*frame.channel, frame.event, data, id);
        if (playerEnabled && frame.channel->starts_with("private-trip-"))
            playerAnswers(*frame.channel, frame.event, data);
    }

    // The vehicle's player obeys the rider and tells every subscriber what it does now.
    void playerAnswers(const std::string& channel, const std::string& event, const Json& data)
    {
        // Creates a fresh player if reset() removed it while the rider stayed subscribed.
        VehiclePlayerState& player = players[channel];
        auto reportTrack = [&] { broadcast(channel, "client-changedTrack", sandboxRealtimeTrack(player.trackIndex), std::nullopt); };
        auto reportPlaying = [&] { broadcast(channel, "client-changedPlaying", { { "value", player.playing } }, std::nullopt); };
        if (event == "client-skipNext") {
            player.trackIndex = (player.trackIndex + 1) % kSandboxRealtimeTrackCount;
            reportTrack();
        } else if (event == "client-skipPrev") {
            // Adding the count before subtracting keeps the remainder from going negative: from
            // track 0, (0 + 3 - 1) % 3 gives 2, the last track.
            player.trackIndex = (player.trackIndex + kSandboxRealtimeTrackCount - 1) % kSandboxRealtimeTrackCount;
            reportTrack();
        } else if (event == "client-playURI") {
            const Json* uri = data.is_object() ? platform::jsonFind(data, "value") : nullptr;
            if (!uri || !uri->is_string())
                return;
            // The URI is only remembered; trackIndex does not move, so the track reported next is
            // the one already selected.
            player.playedURI = uri->get<std::string>();
            player.playing = true;
            reportTrack();
            reportPlaying();
        } else if (event == "client-setPlaying") {
            if (auto flag = sandboxRealtimeFlag(data)) {
                player.playing = *flag;
                reportPlaying();
            }
        } else if (event == "client-setShuffle") {
            if (auto flag = sandboxRealtimeFlag(data)) {
                player.shuffling = *flag;
                broadcast(channel, "client-changedShuffle", { { "value", player.shuffling } }, std::nullopt);
            }
        }
    }
};

SandboxRealtime::SandboxRealtime()
    : m_impl(std::make_shared<Impl>())
{
    unsigned char bytes[20];
    // RAND_bytes returns 1 on success. Going on after a failure would sign with a predictable
    // secret, so construction stops here. The 20 bytes become 40 hex digits.
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("sandbox realtime: no random bytes for the application secret");
    m_impl->secret = platform::hexEncode(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

SandboxRealtime::~SandboxRealtime()
{
    // Has to run before m_impl is released, because the server's events hold a plain pointer to
    // Impl.
    stop();
}

void SandboxRealtime::start(int port)
{
    // A second start while the server runs keeps the old port and ignores the new one.
    if (m_impl->server)
        return;
    Impl* impl = m_impl.get();
    platform::WebSocketServer::Events events;
    events.opened = [impl](ConnectionId id, std::string target) { impl->opened(id, target); };
    events.textReceived = [impl](ConnectionId id, std::string text) { impl->textReceived(id, text); };
    events.closed = [impl](ConnectionId id, int, std::string) { impl->closed(id); };
    auto server = platform::WebSocketServer::start(std::move(events), port, platform::kRealtimeMaxFrameBytes);
    std::lock_guard lock(impl->mutex);
    impl->server = std::move(server);
}

// Connections and subscriptions are forgotten, while the secret, the players, the counters and the
// recorded frames stay for a later start().
void SandboxRealtime::stop()
{
    // Declared outside the locked block so the server is destroyed with the mutex free; joining
    // under the lock would deadlock with an event waiting for it.
    std::unique_ptr<platform::WebSocketServer> server;
    {
        std::lock_guard lock(m_impl->mutex);
        server = std::move(m_impl->server);
        m_impl->socketIds.clear();
        m_impl->subscriptions.clear();
    }
    server.reset(); // Joins its thread, whose events take the mutex.
}

// 0 while no server runs, and serviceURL() then ends in ":0".
int SandboxRealtime::port() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->server ? m_impl->server->port() : 0;
}

std::string SandboxRealtime::serviceURL() const
{
    return "ws://127.0.0.1:" + std::to_string(port());
}

// Gives the same text as the HTTP endpoint but skips its token check, its request count and any
// override.
std::string SandboxRealtime::authorization(const std::string& socketId, const std::string& channelName) const
{
    return m_impl->sign(socketId, channelName);
}

void SandboxRealtime::install(httplib::Server& server, std::function<bool(const std::string& token)> knowsRider)
{
    // The HTTP server keeps the handler and may outlive this object. A weak pointer lets the
    // handler notice that and return without touching the state.
    std::weak_ptr<Impl> weak = m_impl;
    server.Get(kRealtimeAuthorizationPath, [weak, knowsRider](const httplib::Request& req, httplib::Response& res) {
        auto impl = weak.lock();
        if (!impl)
            return;
        auto answer = [&res](const Json& body, int status) {
            res.status = status;
            res.set_content(platform::jsonCompact(body), "application/json");
        };
        const std::string token = req.has_header("x-tavo-token") ? req.get_header_value("x-tavo-token") : std::string();
        std::lock_guard lock(impl->mutex);
        // Counted before any check, so requests answered with 401 or 400 are included.
        ++impl->authorizationRequests;
        // knowsRider runs with the mutex held, so it must not call back into a locking method of
        // SandboxRealtime.
        if (token.empty() || !knowsRider || !knowsRider(token))
            return answer({ { "error", "unauthorized" } }, 401);
        const std::string channel = req.get_param_value("channel_name");
        const std::string socketId = req.get_param_value("socket_id");
        if (!channel.starts_with("private-") || socketId.empty())
            return answer({ { "error", "a private channel and a socket id are needed" } }, 400);
        // Comes after the token and channel checks, so an override replaces only the answer of a
        // request that would have been signed.
        if (impl->authorizationOverride)
            return answer(*impl->authorizationOverride, 200);
        answer({ { "auth", impl->sign(socketId, channel) } }, 200);
    });
}

// Sent once, when a connection is established, so connections already open keep the value they
// were told.
void SandboxRealtime::setActivityTimeout(int seconds)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->activityTimeout = seconds;
}

void SandboxRealtime::setAnswersPings(bool answers)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->answersPings = answers;
}

void SandboxRealtime::setAuthorizationOverride(std::optional<Json> answer)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->authorizationOverride = std::move(answer);
}

// While disabled, commands are still relayed to the other subscribers, and the players keep their
// last state.
void SandboxRealtime::setVehiclePlayerEnabled(bool enabled)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->playerEnabled = enabled;
}

// Does not remove the entries itself; closed() does, so openConnections() can still count them
// right after this.
void SandboxRealtime::dropConnections()
{
    std::lock_guard lock(m_impl->mutex);
    for (const auto& [id, socketId] : m_impl->socketIds)
        m_impl->server->drop(id);
}

void SandboxRealtime::closeConnections(int code, const std::string& reason)
{
    std::lock_guard lock(m_impl->mutex);
    for (const auto& [id, socketId] : m_impl->socketIds)
        m_impl->server->close(id, code, reason);
}

void SandboxRealtime::sendTextToAll(const std::string& text)
{
    std::lock_guard lock(m_impl->mutex);
    for (const auto& [id, socketId] : m_impl->socketIds)
        m_impl->server->sendText(id, text);
}

void SandboxRealtime::sendBinaryToAll(const std::string& bytes)
{
    std::lock_guard lock(m_impl->mutex);
    for (const auto& [id, socketId] : m_impl->socketIds)
        m_impl->server->sendBinary(id, bytes);
}

// Passes the data on unchanged, where broadcast() turns it into JSON text first. It goes to every
// subscriber and does not move the vehicle's player.
void SandboxRealtime::publish(const std::string& channel, const std::string& event, const Json& data)
{
    std::lock_guard lock(m_impl->mutex);
    const std::string text = platform::realtimeFrameText(event, channel, data);
    for (const auto& [id, channels] : m_impl->subscriptions)
        if (channels.contains(channel))
            m_impl->server->sendText(id, text);
}

std::vector<std::string> SandboxRealtime::receivedFrames() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->received;
}

int SandboxRealtime::connectionsEstablished() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->established;
}

int SandboxRealtime::openConnections() const
{
    std::lock_guard lock(m_impl->mutex);
    return static_cast<int>(m_impl->socketIds.size());
}

int SandboxRealtime::subscriberCount(const std::string& channel) const
{
    std::lock_guard lock(m_impl->mutex);
    int count = 0;
    for (const auto& [id, channels] : m_impl->subscriptions)
        count += channels.contains(channel) ? 1 : 0;
    return count;
}

int SandboxRealtime::authorizationRequests() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->authorizationRequests;
}

// Returns a copy, or none until someone has subscribed to that "private-trip-" channel.
std::optional<VehiclePlayerState> SandboxRealtime::vehiclePlayer(const std::string& channel) const
{
    std::lock_guard lock(m_impl->mutex);
    auto found = m_impl->players.find(channel);
    if (found == m_impl->players.end())
        return std::nullopt;
    return found->second;
}

// Restores the settings to the initial values written in Impl, so the two have to change together.
// The server, its connections, their subscriptions and both counters stay; a comparison of counts
// across a reset needs the earlier value.
void SandboxRealtime::reset()
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->activityTimeout = 120;
    m_impl->answersPings = true;
    m_impl->playerEnabled = true;
    m_impl->authorizationOverride.reset();
    m_impl->players.clear();
    m_impl->received.clear();
}

} // namespace tavo::sandbox
