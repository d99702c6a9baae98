#include "rider/Networking/RQServiceRider.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQDispatchServer.h"

#include <chrono>
#include <utility>

namespace rider {

namespace {

constexpr const char* kCachedMessagesVersion = "2.0";

} // namespace

RQDispatchLocation RQDispatchLocationFromLocation(const platform::Location& location)
{
    return RQDispatchLocation { location.coordinate().latitude, location.coordinate().longitude, location.altitude(),
        location.horizontalAccuracy(), location.verticalAccuracy(), location.course(), location.speed() };
}

std::optional<RQDispatchLocation> RQDispatchLocationFromLocation(const std::optional<platform::Location>& location)
{
    if (!location)
        return std::nullopt;
    return RQDispatchLocationFromLocation(*location);
}

RQServiceRider::RQServiceRider()
{
    // The observation is removed with this object, so the raw pointer never outlives it.
    m_appConfigObservation = platform::NotificationCenter::defaultCenter().addObserver(
        kAppConfigRiderPropChangedNotification, nullptr,
        [this](const platform::Notification&) { appConfigRiderPropertiesChanged(); });
}

RQServiceRider::~RQServiceRider()
{
    signOut();
}

void RQServiceRider::setSurgeWebViewIDDictionary(std::optional<platform::Json> dictionary)
{
    m_surgeWebViewIDDictionary = std::move(dictionary);
}

void RQServiceRider::setConfirmWebViewIDDictionary(std::optional<platform::Json> dictionary)
{
    m_confirmWebViewIDDictionary = std::move(dictionary);
}

void RQServiceRider::setCachedMessagesDictionary(std::optional<platform::Json> dictionary)
{
    m_cachedMessagesDictionary = std::move(dictionary);
}

platform::Json RQServiceRider::cachedMessagesDictionaryWithETags() const
{
    platform::Json block { { "version", kCachedMessagesVersion } };
    if (m_cachedMessagesDictionary)
        block["eTags"] = *m_cachedMessagesDictionary;
    return block;
}

void RQServiceRider::appConfigRiderPropertiesChanged()
{
    const auto& server = dispatchServer();
    if (!server)
        return;
    double seconds = RQSharedAppConfigRider()->pingUpdateInterval();
    if (seconds > 0)
        server->setPingUpdateInterval(
            std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds)));
    else
        server->resetPingUpdateIntervalToDefault();
}

void RQServiceRider::signOut()
{
    m_savedPingLocation.reset();
    m_savedPingToken.reset();
    if (const auto& server = dispatchServer()) {
        server->stopPing();
        server->cancelRequestOperation();
    }
}

void RQServiceRider::pingWithLocation(Location location, Token token, RQDispatchBlock cleanup,
    RQDispatchBlock success, RQDispatchBlock failure)
{
    m_savedPingLocation = std::move(location);
    m_savedPingToken = std::move(token);
    if (const auto& server = dispatchServer()) {
        server->startPing();
        server->deschedulePendingPing();
    }
    sendPingWithSavedInformation(std::move(cleanup), std::move(success), std::move(failure));
}

void RQServiceRider::sendPing()
{
    sendPingWithSavedInformation({}, {}, {});
}

void RQServiceRider::sendPingWithSavedInformation(RQDispatchBlock cleanup, RQDispatchBlock success,
    RQDispatchBlock failure)
{
    platform::Json parameters { { "messageType", "PingClient" } };
    if (m_surgeWebViewIDDictionary)
        parameters["surgeWebViewIds"] = *m_surgeWebViewIDDictionary;
    if (m_confirmWebViewIDDictionary)
        parameters["confirmWebViewIds"] = *m_confirmWebViewIDDictionary;
    if (RQSharedRider()->registrationStatus() == kRQRegistrationStatusRideNow)
        parameters["isRideNow"] = true;
    parameters["cachedMessages"] = cachedMessagesDictionaryWithETags();
    dispatchServer()->sendWithMode(RQDispatchMode::Ping, true, std::move(parameters),
        RQDispatchLocationFromLocation(m_savedPingLocation), m_savedPingToken, std::move(cleanup),
        std::move(success), std::move(failure));
}

void RQServiceRider::registerPushToken(std::optional<std::string> deviceToken, Token token,
    RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    platform::Json parameters {
        { "messageType", "RegisterPushToken" },
        { "app", "client" },
        { "deviceTokenType", "apns" },
        { "certificate", "production" },
    };
    if (deviceToken)
        parameters["deviceToken"] = *deviceToken;
    dispatchServer()->sendWithMode(RQDispatchMode::FireAndForget, false, std::move(parameters), std::nullopt,
        std::move(token), std::move(cleanup), std::move(success), std::move(failure));
}

void RQServiceRider::unregisterPushToken(std::optional<std::string> deviceToken, Token token,
    RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
{
    platform::Json parameters {
        { "messageType", "UnregisterPushToken" },
        { "app", "client" },
        { "deviceTokenType", "apns" },
        { "certificate", "production" },
    };
    if (deviceToken)
        parameters["deviceToken"] = *deviceToken;
    dispatchServer()->sendWithMode(RQDispatchMode::FireAndForget, false, std::move(parameters), std::nullopt,
        std::move(token), std::move(cleanup), std::move(success), std::move(failure));
}

void RQInstallServiceRider()
{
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
