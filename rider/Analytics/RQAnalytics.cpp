#include "rider/Analytics/RQAnalytics.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/location/Location.h"
#include "platform/foundation/UserDefaults.h"
#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsLogs.h"
#include "rider/Analytics/RQAnalyticsSession.h"
#include "rider/Analytics/RQAnalyticsSessionManager.h"
#include "rider/Analytics/RQDataEventQueue.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/Models/DateAdditions.h"
#include "rider/Models/RQAppVersionRider.h"
#include "rider/Models/RQDeviceUtilitiesRider.h"
#include "rider/Models/RQException.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQSingleton.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQJSONRequestOperation.h"

namespace rider {

namespace {

void stampSession(platform::Json& packet, const RQAnalyticsSession& session)
{
    packet["session_id"] = session.sessionId();
    packet["foreground_start_time_ms"] = session.foregroundDate() ? rqRoundedMillisecondsSince1970(*session.foregroundDate()) : 0;
    packet["session_start_time_ms"] = rqRoundedMillisecondsSince1970(session.startDate());
}

} // namespace

RQAnalytics::Hooks& RQAnalytics::hooks()
{
    return Hooks::shared();
}

std::shared_ptr<RQAnalytics> RQAnalytics::sharedInstance()
{
    RQRaiseAbstractSingletonException("RQAnalytics", "sharedInstance");
}

void RQAnalytics::destroySharedInstance()
{
    RQRaiseAbstractSingletonException("RQAnalytics", "destroySharedInstance");
}

class RQAnalytics::QueueLogger final : public RQDataEventQueueDelegate {
public:
    explicit QueueLogger(RQAnalytics& analytics)
        : m_analytics(analytics)
    {
    }
    void eventQueueLogMessage(RQDataEventQueue&, const std::string& message) override { m_analytics.log(message); }

private:
    RQAnalytics& m_analytics; // Owns this logger.
};

RQAnalytics::RQAnalytics()
{
    m_sessionManager = std::make_shared<RQAnalyticsSessionManager>();
    restoreQueueFile();
    m_eventQueue = RQDataEventQueue::create(kRQDataEventQueueUserPath);
    m_eventQueueLogger = std::make_shared<QueueLogger>(*this);
    m_eventQueue->setDelegate(m_eventQueueLogger);
    m_terminateObserver = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kApplicationWillTerminateNotification, nullptr,
        [this](const platform::Notification&) { applicationWillTerminate(); });
}

RQAnalytics::~RQAnalytics() = default;

std::filesystem::path RQAnalytics::queueFilePath()
{
    return platform::dataDirectory() / kRQAnalyticsQueueFileName;
}

std::string RQAnalytics::newGUID()
{
    return RQSharedDeviceUtilitiesRider()->GUID();
}

const RQAnalyticsParameters& RQAnalytics::commonParameters()
{
    // The device and the version do not change during a run; the time and the session do, and an
    // event names those of its own moment.
    if (!m_commonParameters) {
        auto device = RQSharedDeviceUtilitiesRider();
        auto version = RQSharedAppVersionRider();
        m_commonParameters = RQAnalyticsParameters {
            { "analyticsV2SessionId", m_sessionManager->currentSession()->sessionId() },
            { "app", version->appType() },
            { "device", "iphone" },
            { "deviceId", device->deviceId() },
            { "deviceIds", RQAnalyticsParameters::parse(device->deviceIds().dump()) },
            { "deviceModel", device->model() },
            { "language", RQSharedLocalizationRider()->currentLocale() },
            { "deviceLanguage", RQPreferredLanguageCode() },
            { "deviceOS", device->deviceInfo().value("deviceOS", std::string()) },
            { "epoch", RQCurrentTimeMilliseconds() },
            { "version", version->appVersion() },
        };
    } else {
        (*m_commonParameters)["analyticsV2SessionId"] = m_sessionManager->currentSession()->sessionId();
        (*m_commonParameters)["epoch"] = RQCurrentTimeMilliseconds();
    }
    return *m_commonParameters;
}

void RQAnalytics::sendRequestWithEventName(const std::string& eventName, const RQAnalyticsParameters* parameters)
{
    platform::assertMainThread();
    if (RQBaseURL::sharedInstance()->isUsingTestServer())
        return;
    // The collector reads the keys in this order: position, common parameters, then the event.
    RQAnalyticsParameters body = RQAnalyticsParameters::object();
    std::optional<platform::Location> location;
    if (hooks().userLocation)
        location = hooks().userLocation();
    if (location)
        body["location"] = { location->coordinate().longitude, location->coordinate().latitude };
    else
        body["location"] = { 0, 0 };
    for (const auto& [key, value] : commonParameters().items())
        body[key] = value;
    body["eventName"] = eventName;
    if (parameters)
        body["parameters"] = *parameters;
    body["voiceover"] = hooks().isScreenReaderRunning ? hooks().isScreenReaderRunning() : false;
    postLegacyBody(body);
}

void RQAnalytics::sendEvent(const std::string& eventName, const RQAnalyticsParameters& parameters)
{
    sendRequestWithEventName(eventName, &parameters);
}

void RQAnalytics::postLegacyBody(const RQAnalyticsParameters& body)
{
    auto url = RQBaseURL::sharedInstance()->urlForPath(std::string_view(kRQAnalyticsLegacyEventPath).substr(1));
    if (!url) {
        platform::log("analytics: no address for the event collector: " + url.error().localizedDescription);
        return;
    }
    if (!m_oldRequestOperationQueue) {
        // Nobody waits for an event to reach the collector: the uploads give way to the ping and
        // to the screen, which share the processor with them.
        m_oldRequestOperationQueue
            = platform::OperationQueue::create("analytics-events", platform::OperationQueue::Priority::Background);
        m_oldRequestOperationQueue->setMaxConcurrentOperationCount(1);
    }
    // The request as a JSON operation prepares it, with the body's keys in the order filled.
    const platform::Json sortedBody = platform::Json::parse(body.dump());
    platform::HttpRequest request = RQJSONRequestOperation::create(*url, "POST", {}, &sortedBody)->request();
    request.body = body.dump();
    auto operation = RQJSONRequestOperation::createWithRequest(std::move(request));
    // Fire and forget: what did not go out by termination is saved then.
    operation->setCompletionBlockWithSuccess([](const auto&, const auto&) { }, [](const auto&, const auto&) { });
    m_oldRequestOperationQueue->addOperation(operation);
}

std::optional<std::vector<RQAnalyticsParameters>> RQAnalytics::queueFileBodies(std::string_view text)
{
    // parseJson guards against malformed and too deeply nested text; the second reading keeps
    // the keys in the order they were written.
    auto checked = platform::parseJson(text);
    if (!checked || !checked->is_array())
        return std::nullopt;
    auto list = RQAnalyticsParameters::parse(text, nullptr, false);
    if (!list.is_array())
        return std::nullopt;
    std::vector<RQAnalyticsParameters> bodies;
    for (auto& body : list) {
        if (body.is_object())
            bodies.push_back(std::move(body));
    }
    return bodies;
}

void RQAnalytics::restoreQueueFile()
{
    const auto path = queueFilePath();
    // Earlier runs killed mid-save may have left copies beside the file.
    platform::removeStaleTemporaries(path);
    const auto read = platform::readDataFile(path);
    if (read.outcome == platform::DataFileRead::Outcome::Missing || read.outcome == platform::DataFileRead::Outcome::SetAside)
        return;
    auto bodies = read.outcome == platform::DataFileRead::Outcome::Read ? queueFileBodies(read.bytes) : std::nullopt;
    if (!bodies) {
        // Kept for a look, never silently lost; a file that cannot be moved aside is not written
        // over either.
        platform::log("analytics: " + path.string() + " is not a list of events; nothing restored");
        if (!platform::setAsideDamagedFile(path))
            m_queueFileWritable = false;
        return;
    }
    // The bodies are posted again now and saved again at termination if they are still pending;
    // leaving the file would send them once more at every start.
    std::error_code error;
    std::filesystem::remove(path, error);
    for (const auto& body : *bodies)
        postLegacyBody(body);
}

void RQAnalytics::applicationWillTerminate()
{
    if (!m_oldRequestOperationQueue)
        return;
    RQAnalyticsParameters pending = RQAnalyticsParameters::array();
    for (const auto& operation : m_oldRequestOperationQueue->operations()) {
        auto request = std::dynamic_pointer_cast<RQJSONRequestOperation>(operation);
        if (!request)
            continue;
        auto body = RQAnalyticsParameters::parse(request->request().body, nullptr, false);
        if (body.is_object())
            pending.push_back(std::move(body));
    }
    if (!m_queueFileWritable) {
        platform::log("analytics: pending events not saved: a damaged " + queueFilePath().string() + " is in the way");
        return;
    }
    // Written even when empty, so that posts that went out are not restored again. The positions
    // and the device's identifiers in it are for the owner's eyes only.
    if (auto written = platform::writeFileAtomically(queueFilePath(), pending.dump(), 0600); !written)
        platform::log("analytics: pending events not saved: " + written.error().localizedDescription);
}

void RQAnalytics::log(const std::string& line)
{
    if (!RQSharedDeveloperRider()->enableAnalyticsLogging())
        return;
    if (!m_logs)
        m_logs = RQAnalyticsLogs::create();
    m_logs->addLog(line);
}

// Event packets.

void RQAnalytics::registerEvent(const std::shared_ptr<RQDataEvent>& event)
{
    platform::assertMainThread();
    if (!event)
        return;
    platform::Json& packet = event->formattedPacket();
    const platform::Json* typeValue = platform::jsonFind(packet, "type");
    const platform::Json* nameValue = platform::jsonFind(packet, "name");
    const std::string typeText = typeValue && typeValue->is_string() ? typeValue->get<std::string>() : std::string();
    const std::string name = nameValue && nameValue->is_string() ? nameValue->get<std::string>() : std::string();
    const auto type = RQAnalyticsEventComponents::typeForStringValue(typeText);
    const bool lifecycle = type == RQAnalyticsEventType::Lifecycle;

    if (lifecycle && name == "foreground")
        m_sessionManager->currentSession()->foreground();
    stampSession(packet, *m_sessionManager->currentSession());

    auto& defaults = platform::UserDefaults::standard();
    auto stored = defaults.objectForKey(kRQAnalyticsCounterKey);
    // The counter is a whole number from 0 up; anything else stored under its key starts it again.
    std::optional<std::uint64_t> counter;
    if (stored && stored->is_number_unsigned())
        counter = stored->get<std::uint64_t>();
    else if (stored && stored->is_number_integer() && stored->get<std::int64_t>() >= 0)
        counter = static_cast<std::uint64_t>(stored->get<std::int64_t>());
    if (counter && !packet.contains("counter")) {
        const auto value = *counter;
        packet["counter"] = value;
        defaults.setObject(platform::Json(value + 1), kRQAnalyticsCounterKey);
    } else if (!counter) {
        defaults.setObject(platform::Json(0), kRQAnalyticsCounterKey);
    }
    // The counter reaches the disk once the main loop has run what is queued: a tap registers
    // its event before its action runs, and the action (a ride request on its way to the
    // service) must not wait for a file to be written and flushed; the events of one turn share
    // one write. Until then the counter lives in the settings in memory, which every reader sees.
    defaults.synchronizeSoon();

    if (!m_lastUserAction.empty())
        packet["last_user_action"] = m_lastUserAction;
    if (lifecycle || type == RQAnalyticsEventType::Tap)
        m_lastUserAction = name;

    if (!RQAppConfig::sharedInstance()->disableAnalyticsV2())
        m_eventQueue->enqueueEvent(event);
}


void RQAnalytics::registerPageView(const std::optional<std::string>& pageName, const std::optional<std::string>& referrer)
{
    platform::assertMainThread();
    if (RQAppConfig::sharedInstance()->disableAnalyticsV2() || (!pageName && !referrer))
        return;
    log("registering page view: \"" + pageName.value_or("(null)") + "\" with referrer: \"" + referrer.value_or("(null)") + "\"");
    auto event = std::make_shared<RQAnalyticsDataEvent>("page_view", pageName, std::nullopt, std::nullopt, std::nullopt);
    platform::Json& packet = event->formattedPacket();
    stampSession(packet, *m_sessionManager->currentSession());
    if (referrer)
        packet["referrer"] = *referrer;
    m_eventQueue->enqueueEvent(event);
}

// Named events.

void RQAnalytics::logSessionLength(double length)
{
    sendEvent("SessionLength", { { "length", length } });
}

std::string RQAnalytics::logSignInRequest()
{
    auto guid = newGUID();
    sendEvent("SignInRequest", { { "requestGuid", guid } });
    return guid;
}

void RQAnalytics::logSignInResponseWithGuid(const std::string& requestGuid, double latency, long statusCode)
{
    sendEvent("SignInResponse", RQAnalyticsResponseParameters(requestGuid, latency, statusCode));
}

void RQAnalytics::logSignInPageView()
{
    sendRequestWithEventName("SignInPageView", nullptr);
}

void RQAnalytics::logSignOutWithReason(RQSignOutReason reason)
{
    sendEvent("SignOut", { { "reason", RQSignOutReasonAnalyticsName(reason).value_or("unknown") } });
}

std::string RQAnalytics::logCancelTripRequest()
{
    auto guid = newGUID();
    sendEvent("CancelTripRequest", { { "requestGuid", guid } });
    return guid;
}

void RQAnalytics::logCancelTripResponseWithRequestGuid(const std::string& requestGuid, double latency, long statusCode)
{
    sendEvent("CancelTripResponse", RQAnalyticsResponseParameters(requestGuid, latency, statusCode));
}

void RQAnalytics::logMapPageView()
{
    sendRequestWithEventName("MapPageView", nullptr);
}

std::string RQAnalytics::logGoogleGeocodeRequestWithLatitude(double latitude, double longitude)
{
    auto guid = newGUID();
    sendEvent("GoogleGeocodeRequest", { { "requestGuid", guid }, { "latitude", latitude }, { "longitude", longitude } });
    return guid;
}

void RQAnalytics::logGoogleGeocodeResponseWithRequestGuid(const std::string& requestGuid, double latency,
    const std::optional<std::string>& formattedAddress, const std::optional<std::string>& responseStatus,
    long statusCode)
{
    sendEvent("GoogleGeocodeResponse",
        { { "latency", latency }, { "statusCode", statusCode },
            { "formattedAddress", formattedAddress.value_or("") },
            { "responseStatus", responseStatus.value_or("") }, { "requestGuid", requestGuid } });
}

void RQAnalytics::logNearestCabResponseWithRequestGuid(const std::string& requestGuid, double latency, long statusCode)
{
    sendEvent("NearestCabResponse", RQAnalyticsResponseParameters(requestGuid, latency, statusCode));
}

RQAnalyticsParameters RQAnalyticsResponseParameters(const std::string& requestGuid, double latency, long statusCode)
{
    return { { "latency", latency }, { "statusCode", statusCode }, { "requestGuid", requestGuid } };
}

} // namespace rider
