/*
 * Runs the rider's contact with the dispatch server from the first ping to the logout. A location
 * gate decides when the initial ping goes out; a failure shows an error dialog and arms a retry
 * timer, a success takes the dialog down. Answers reach handlePingResponse, which feeds the shared
 * models in a fixed order and then announces what changed. Push registration, logout and the
 * sign-up picture use the same service and signed-in rider. Objects come from create(), because
 * start() and startRider() need an owning shared pointer, and the work belongs on the main thread.
 */
#include "rider/Networking/RQPingControllerRider.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Seam.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/location/LocationManager.h"
#include "platform/net/CachedURLResponse.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/URLCache.h"
#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/Messages/RQMessages.h"
#include "rider/Models/Messages/RQSignOut.h"
#include "rider/Models/DataAdditions.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/Models/RQCity.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQModel.h"
#include "rider/Models/RQNearbyVehicleViews.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQSession.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Networking/RQAddCardResponseError.h"
#include "rider/Networking/RQAnalyticsSeam.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQCloudKitUtilitySeam.h"
#include "rider/Networking/RQCrashReporterLogSink.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQEmployeeUpgradeCheckSeam.h"
#include "rider/Networking/RQFakePingControllerProtocol.h"
#include "rider/Networking/RQLocalNotificationHelperSeam.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQPushNotificationsSeam.h"
#include "rider/Networking/RQRealTimeAnnotationSeam.h"
#include "rider/Networking/RQRootContainerSeam.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Models/Request/RQScheduledNotifications.h"

#include <stdexcept>
#include <utility>

namespace rider {

namespace {

constexpr const char* kCallerClass = "RQPingControllerRider";
constexpr const char* kUsernameDefaultsKey = "username";
// isAllowedRedirectURL compares this scheme and the domain below with lowercased text, so both
// must stay in lower case or they would match nothing.
constexpr const char* kApplicationScheme = "tavo";
constexpr const char* kServiceDomain = "tavo.com";
constexpr const char* kOpenAppReason = "openApp";
// Badge, sound and alert.
constexpr platform::RemoteNotificationTypes kAllRemoteNotificationTypes
    = platform::kRemoteNotificationTypeBadge | platform::kRemoteNotificationTypeSound
    | platform::kRemoteNotificationTypeAlert;

// startRider() reads the factory once, so it has to be set before create(); a factory set later
// does not reach a controller that already exists.
struct FakePingControllerFactoryHolder : platform::SeamHolder<FakePingControllerFactoryHolder> {
    platform::Seam<RQPingControllerRider::FakePingControllerFactory::result_type()> factory { "RQPingControllerRider.fakePingControllerFactory" };
};

// Keeps a bulk update balanced should a model throw half-way.
class BulkUpdate {
public:
    BulkUpdate() { RQModel::beginBulkUpdates(); }
    ~BulkUpdate() { close(); }
    BulkUpdate(const BulkUpdate&) = delete;
    BulkUpdate& operator=(const BulkUpdate&) = delete;
    // The exchange lets only the first call end the update, so the destructor adds nothing after
    // an explicit close(). A path that returns early or throws relies on the destructor instead.
    void close()
    {
        if (std::exchange(m_open, false))
            RQModel::endBulkUpdates();
    }

private:
    bool m_open { true };
};

// An empty token counts as none, so callers need no second test for "".
bool hasToken(const std::optional<std::string>& token)
{
    return token && !token->empty();
}

// A status without a name prints as "(null)", which keeps the log line complete for a value this
// client does not know.
std::string statusText(std::int32_t status)
{
    return RQRiderStatusString(status).value_or("(null)");
}

// A refusal can arrive through a success block, so those blocks ask here before they believe the
// answer. The match is exact: a "messageType" of "error" in lower case, one that is not a string,
// or an answer without JSON does not count.
bool isErrorAnswer(const RQDispatchResponse& response)
{
    if (!response.json)
        return false;
    const platform::Json* type = platform::jsonFind(*response.json, "messageType");
    return type && type->is_string() && type->get<std::string>() == "Error";
}

// Takes the most telling part there is: the error's text, else the whole body, else the bare code,
// so an answer with neither error nor body and code 502 reads "status 502".
std::string describe(const RQDispatchResponse& response)
{
    if (response.error)
        return response.error->localizedDescription;
    if (response.json)
        return platform::jsonCompact(*response.json);
    return "status " + std::to_string(response.statusCode);
}

std::string answerDescription(const RQDispatchResponse& response)
{
    if (response.json)
        if (auto description
            = validatedString(response.json.get(), "description", kCallerClass, std::nullopt))
            return *description;
    return "(null)";
}

// The success and failure blocks of a push token (un)registration, which only log how it went:
// `action` is "register" or "unregister", `done` what a success reports.
std::pair<RQDispatchBlock, RQDispatchBlock> pushTokenOutcomeLogging(
    const std::string& action, const std::string& done, const std::string& encodedToken)
{
    // Both blocks copy the strings, since they run after this function has returned and its
    // reference parameters may be gone.
    RQDispatchBlock success = [=](const RQDispatchResponse& response) {
        if (isErrorAnswer(response))
            RQLogs::logString(
                action + " token " + encodedToken + " failed with error: " + answerDescription(response));
        else
            RQLogs::logString(done + " succeeded: " + describe(response));
    };
    RQDispatchBlock failure = [=](const RQDispatchResponse& response) {
        RQLogs::logString(action + " token failed: " + describe(response));
    };
    return { std::move(success), std::move(failure) };
}

// The push token as the service takes it: its bytes in hexadecimal, "" when there is none.
std::string encodedPushToken(const std::optional<std::string>& deviceToken)
{
    return deviceToken ? tavoHexString(*deviceToken) : std::string();
}

} // namespace

// Creation.

RQPingControllerRider::RQPingControllerRider() = default;

// The timers' blocks hold the controller weakly and would do nothing after its end; invalidating
// them here ends the timers together with the controller.
RQPingControllerRider::~RQPingControllerRider()
{
    if (m_retryPingTimer)
        m_retryPingTimer->invalidate();
    if (m_locationTimeoutTimer)
        m_locationTimeoutTimer->invalidate();
}

void RQPingControllerRider::setFakePingControllerFactory(FakePingControllerFactory factory)
{
    FakePingControllerFactoryHolder::shared().factory = std::move(factory);
}

std::shared_ptr<RQPingControllerRider> RQPingControllerRider::create()
{
    // The shared pointer must exist before the two start steps, which call shared_from_this().
    // start() goes first because startRider() works on the dispatch server that it installs in the
    // service.
    std::shared_ptr<RQPingControllerRider> controller(new RQPingControllerRider());
    controller->start();
    controller->startRider();
    return controller;
}

void RQPingControllerRider::startRider()
{
    // The cast is checked once, here: the rest of the class calls m_riderService without a null
    // test, so a service of another type has to stop the creation.
    m_riderService = std::dynamic_pointer_cast<RQServiceRider>(service());
    if (!m_riderService)
        throw std::logic_error("RQPingControllerRider: the application's service is not the rider service");
    setFirePingOnWillEnterForeground(true);
    const auto& server = dispatchServer();
    if (const auto& factory = FakePingControllerFactoryHolder::shared().factory)
        m_fakePingController = factory();
    server->setFakePingController(m_fakePingController);
    server->setDelegate(std::static_pointer_cast<RQPingControllerRider>(shared_from_this()));

    auto& center = platform::NotificationCenter::defaultCenter();
    m_cloudKitIDObservation = center.addObserver(kRQCloudKitIDDidChangeNotification, nullptr,
        platform::weakBlock(this,
            [](RQPingControllerRider& self, const platform::Notification&) { self.cloudKitIDChanged(); }));
    cloudKitIDChanged(); // The value known now counts as the first change.
    m_captiveStateObservation = center.addObserver(kRQServiceCaptiveStateChangedNotification, nullptr,
        platform::weakMethod(this, &RQPingControllerRider::handleCaptiveStateChanged));
    m_didEnterBackgroundObservation = center.addObserver(platform::kApplicationDidEnterBackgroundNotification,
        nullptr, platform::weakMethod(this, &RQPingControllerRider::handleDidEnterBackground));
    // This observer stands beside the base class's own for the same notification. The base's sends
    // the immediate ping; this one only resets the employee upgrade check.
    m_willEnterForegroundObservation
        = center.addObserver(platform::kApplicationWillEnterForegroundNotification, nullptr,
            platform::weakMethod(this, &RQPingControllerRider::handleWillEnterForeground));
    m_authorizationStatusObservation = center.addObserver(kRQUserAuthorizationStatusChangedNotification,
        nullptr, platform::weakMethod(this, &RQPingControllerRider::userAuthorizationStatusChanged));
    m_locationObservation = center.addObserver(kRQUserLocationChangedNotification, nullptr,
        platform::weakMethod(this, &RQPingControllerRider::userLocationChanged));
    m_pushTokenObservation = center.addObserver(kRQPushTokenChangedNotification, nullptr,
        platform::weakMethod(this, &RQPingControllerRider::pushTokenChanged));
    m_personTokenObservation = center.addObserver(kPersonTokenDidChangeNotification, nullptr,
        platform::weakMethod(this, &RQPingControllerRider::personTokenDidChange));
}

// The location gate.

bool RQPingControllerRider::performLocationServicesCheck()
{
    // Each check starts afresh, so a repeated call leaves neither two timers nor a stale flag. The
    // result is true when there is nothing to wait for: a location is known, or location is
    // denied, restricted or switched off. On true the caller sends the initial ping through
    // locationServicesCheckPassed(). On false one of the two flags is set, and a later
    // notification, or the timer in the case of a missing fix, carries on.
    platform::assertMainThread();
    invalidateLocationTimeoutTimer();
    m_waitingForUserToDecideLocationServices = false;
    m_waitingForLocation = false;

    bool passed = true;
    const auto status = platform::LocationManager::authorizationStatus();
    if (status == platform::AuthorizationStatus::NotDetermined) {
        m_waitingForUserToDecideLocationServices = true;
        passed = false;
    } else if (platform::LocationManager::locationServicesEnabled() && platform::isAuthorized(status)
        && !RQUserLocation::sharedInstance()->location()) {
        // Only an allowed position is worth waiting for: denied or restricted, no fix ever comes.
        m_waitingForLocation = true;
        m_locationTimeoutTimer = platform::Timer::scheduled(kLocationTimeout, platform::Timer::Repeats::No,
            platform::weakBlock(
                this, [](RQPingControllerRider& self, platform::Timer&) { self.locationTimeout(); }));
        passed = false;
    }
    // Posted on a passed and a failed check alike, and only after the flags are set, so an
    // observer that asks the controller sees this check's result.
    platform::NotificationCenter::defaultCenter().post(kRQLocationServicesUpdateNotification);
    return passed;
}

void RQPingControllerRider::locationServicesCheckPassed()
{
    performInitialPing();
}

void RQPingControllerRider::locationTimeout()
{
    // The wait flag stays: the first fix that follows still performs the initial ping.
    invalidateLocationTimeoutTimer();
    performInitialPing();
}

void RQPingControllerRider::userAuthorizationStatusChanged(const platform::Notification&)
{
    // The flag is tested first because the check resets it and may start a timer, so it must run
    // only while a decision is pending. If the rider still has not decided, the check sets the
    // flag again and the wait goes on.
    if (m_waitingForUserToDecideLocationServices && performLocationServicesCheck())
        locationServicesCheckPassed();
}

void RQPingControllerRider::userLocationChanged(const platform::Notification&)
{
    // Several fixes may queue several blocks before the main queue gets to them. The first block
    // pings and clears the flag, and the others return at the test, so three quick fixes still
    // give one initial ping.
    platform::dispatchAsyncMain(platform::weakBlock(this, [](RQPingControllerRider& self) {
        if (!self.m_waitingForLocation)
            return;
        self.locationServicesCheckPassed();
        self.m_waitingForLocation = false;
    }));
}

// The initial ping.

void RQPingControllerRider::performInitialPing()
{
    platform::assertMainThread();
    // Both timers stop before anything else, or an older retry or location timeout could start
    // another initial ping while this one is under way.
    invalidateRetryPingTimer();
    invalidateLocationTimeoutTimer();

    auto signedIn = RQSharedRider();
    // Without a token only a rider in the RideNow registration state may ping. Others are logged
    // out, and the error dialog goes too, since trying again would end at this same test.
    if (!hasToken(signedIn->token()) && signedIn->registrationStatus() != kRQRegistrationStatusRideNow) {
        if (const auto& logout = RQRootContainerSeam::shared().logoutWithReason)
            logout(RQSignOutReason::NoToken);
        dismissNetworkConnectionErrorViewWithCompletion(nullptr);
        return;
    }
    platform::NotificationCenter::defaultCenter().post(kRQWillPerformInitialPingNotification);

    // Always queued, also without a wait: the step reads the location only when it runs.
    auto step = [block = platform::weakMethod(this, &RQPingControllerRider::performInitialPingStep)] {
        platform::dispatchAsyncMain(block);
    };
    const auto location = RQUserLocation::sharedInstance()->location();
    // Both times are seconds since 1970: a clock at 1000 and a fix stamped 940 give an age of 60.
    // No location gives age 0, so the ping goes out at once without one. A fix stamped ahead of
    // the clock gives a negative age and counts as fresh.
    const double age = location ? platform::Clock::current().secondsSince1970() - location->timestamp() : 0;
    // The wait's result is ignored: whether a new fix came or the time ran out, the step pings
    // with whatever location is known when it runs.
    if (age > kMaximumLocationAgeSeconds)
        RQUserLocation::sharedInstance()->waitForNewLocationWithTimeout(
            kNewLocationWaitSeconds, [step](bool) { step(); });
    else
        step();
}

void RQPingControllerRider::performInitialPingStep()
{
    if (const auto& log = RQAnalyticsSeam::shared().logNearestCabRequestWithReason)
        log(kOpenAppReason);
    // An "Error" answer arrives in the first block and a failed request in the second. Both take
    // the same path through handleInitialPingError() and differ only in the reason they leave in
    // m_signOutReason, which is passed on if the rider then chooses to log out in the dialog.
    m_riderService->pingWithLocation(RQUserLocation::sharedInstance()->location(), RQSharedRider()->token(),
        {},
        platform::weakBlock(this,
            [](RQPingControllerRider& self, const RQDispatchResponse& response) {
                if (isErrorAnswer(response)) {
                    self.handleInitialPingError();
                    self.m_signOutReason = RQSignOutReason::InitialPingError;
                } else {
                    self.dismissNetworkConnectionErrorViewWithCompletion(nullptr);
                }
            }),
        platform::weakBlock(this, [](RQPingControllerRider& self, const RQDispatchResponse&) {
            self.handleInitialPingError();
            self.m_signOutReason = RQSignOutReason::InitialPingFailed;
        }));
}

// An open dialog is reused: stopping its spinner brings back the choices after a retry. The timer
// fires once, and each new failure arms the next one, so the retries go on until a ping succeeds,
// the application enters the background or the rider logs out.
void RQPingControllerRider::handleInitialPingError()
{
    if (m_networkConnectionErrorView)
        m_networkConnectionErrorView->stopAnimatingSpinner();
    else
        showNetworkConnectionErrorView();
    platform::NotificationCenter::defaultCenter().post(kRQInitialPingErrorNotification);
    invalidateRetryPingTimer();
    m_retryPingTimer = platform::Timer::scheduled(kRetryPingInterval, platform::Timer::Repeats::No,
        platform::weakBlock(
            this, [](RQPingControllerRider& self, platform::Timer&) { self.retryPingTimerFired(); }));
}

void RQPingControllerRider::retryPingTimerFired()
{
    // The timer has done its single firing, so it is let go here and performInitialPing() finds
    // nothing to invalidate.
    m_retryPingTimer.reset();
    performInitialPing();
}

// The member is emptied before the timer is stopped, so it never points at an invalidated timer,
// and calling this without a timer does nothing.
void RQPingControllerRider::invalidateRetryPingTimer()
{
    if (auto timer = std::exchange(m_retryPingTimer, nullptr))
        timer->invalidate();
}

void RQPingControllerRider::invalidateLocationTimeoutTimer()
{
    if (auto timer = std::exchange(m_locationTimeoutTimer, nullptr))
        timer->invalidate();
}

// The error view.

void RQPingControllerRider::showNetworkConnectionErrorView()
{
    // makeView() returns a view that does nothing when no factory is set, so no null test is
    // needed. The controller owns the view, while the view gets its delegate as a weak pointer,
    // which avoids a cycle.
    m_networkConnectionErrorView = RQNetworkConnectionErrorViewSeam::makeView();
    m_networkConnectionErrorView->setDelegate(
        std::static_pointer_cast<RQPingControllerRider>(shared_from_this()));
    m_networkConnectionErrorView->show();
}

void RQPingControllerRider::dismissNetworkConnectionErrorViewWithCompletion(std::function<void()> completion)
{
    auto view = m_networkConnectionErrorView;
    if (!view) {
        // Nothing to dismiss: the completion still runs, as it would after the view had gone.
        if (completion)
            completion();
        return;
    }
    // The block holds the view, so it lives until its fade has ended, and the controller only
    // weakly, so the completion still runs if the controller has gone by then. The member is
    // cleared last and keeps naming the fading view until that moment.
    view->dismissWithCompletion([weak = weak_from_this(), view, completion = std::move(completion)] {
        if (completion)
            completion();
        auto self = std::static_pointer_cast<RQPingControllerRider>(weak.lock());
        // A view shown again meanwhile belongs to a new episode and stays.
        if (self && self->m_networkConnectionErrorView == view)
            self->m_networkConnectionErrorView.reset();
    });
}

// Entering the captive state opens the same dialog as a failed initial ping, unless one is already
// up. Leaving it takes the dialog down, whichever of the two opened it.
void RQPingControllerRider::handleCaptiveStateChanged(const platform::Notification&)
{
    if (!service()->isInCaptiveState())
        dismissNetworkConnectionErrorViewWithCompletion(nullptr);
    else if (!m_networkConnectionErrorView)
        showNetworkConnectionErrorView();
}

void RQPingControllerRider::networkConnectionErrorViewDidSelectRetry(RQNetworkConnectionErrorView& view)
{
    view.startAnimatingSpinner();
    // Behind a captive portal the spinner turns until the state changes.
    if (!service()->isInCaptiveState())
        performInitialPing();
}

void RQPingControllerRider::networkConnectionErrorViewDidSelectSignOut(RQNetworkConnectionErrorView&)
{
    // The logout hook is the application's code and may release the controller, so this reference
    // keeps it alive for the dismissal that follows.
    auto protector = shared_from_this();
    if (const auto& logout = RQRootContainerSeam::shared().logoutWithReason)
        logout(m_signOutReason);
    dismissNetworkConnectionErrorViewWithCompletion(nullptr);
}

// A failed ping reported here opens no dialog; it only returns one that is already up from its
// spinner to its choices.
void RQPingControllerRider::handlePingError(const platform::Error&)
{
    if (m_networkConnectionErrorView)
        m_networkConnectionErrorView->stopAnimatingSpinner();
}

// Foreground and background.

void RQPingControllerRider::handleDidEnterBackground(const platform::Notification&)
{
    // The exchange clears the member, so the end of a fade still running finds a different value
    // and leaves it alone. With both timers stopped, no retry or location timeout fires in the
    // background; on return the base class sends the next ping.
    if (auto view = std::exchange(m_networkConnectionErrorView, nullptr))
        view->removeFromSuperview();
    invalidateLocationTimeoutTimer();
    invalidateRetryPingTimer();
}

void RQPingControllerRider::handleWillEnterForeground(const platform::Notification&)
{
    // Each return to the foreground counts as a new session, so the next processed ping answer may
    // run the upgrade check again.
    m_hasDeterminedTavoEmployeeUpgradeStatusThisSession = false;
}

// The steady cycle.

void RQPingControllerRider::personTokenDidChange(const platform::Notification&)
{
    // The service's saved token follows the rider's even when that has been cleared. In that case
    // the next call sends nothing, as it needs an account token.
    m_riderService->setSavedPingToken(RQSharedRider()->token());
    sendDeviceTokenIfPossible();
}

void RQPingControllerRider::requestNewPickupLocation(const std::optional<platform::Location>& location,
    const std::optional<std::string>& /*vehicleViewId*/, const std::optional<std::string>& analyticsReason,
    RQDispatchBlock success, RQDispatchBlock failure)
{
    platform::assertMainThread();
    // Arrival times belong to the old pickup point, so they are cleared and the change is
    // announced at once, before the answer brings new ones. Without a location they stay as they
    // are. An id whose entry is missing is skipped.
    if (location) {
        auto nearby = RQNearbyVehicleViews::sharedInstance();
        for (const auto& id : nearby->nearbyVehicleViewIds())
            if (auto entry = nearby->nearbyVehicleView(id))
                entry->clearETAStrings();
        nearby->postNotificationOfChange();
    }
    if (analyticsReason)
        if (const auto& log = RQAnalyticsSeam::shared().logNearestCabRequestWithReason)
            log(*analyticsReason);
    // The caller's location goes through RQUnshiftLocationIfNeeded(), whereas the initial ping
    // sends the device's own location as it stands.
    m_riderService->pingWithLocation(RQUnshiftLocationIfNeeded(location), RQSharedRider()->token(), {},
        std::move(success), std::move(failure));
}

// Ping answers.

void RQPingControllerRider::feedPingResponseConfigurationAndClient(const platform::Json& answer)
{
    // These two updates stand apart from the remaining models because handlePingResponse reads the
    // rider's new status after them and may stop at a redirect. The account's uuid also has to
    // reach the trip before the trip's own update, which comes in the second half.
    RQAppConfig::sharedInstance()->updateWithPingResponse(platform::jsonFind(answer, "appConfig"));
    auto signedIn = RQSharedRider();
    signedIn->updateWithPingResponse(platform::jsonFind(answer, "client"), nullptr);
    // Outside the trip's own update: the rider among the trip's parties is never announced.
    RQTripRider::sharedInstance()->setAccountUserUuid(signedIn->uuid());
}

void RQPingControllerRider::feedPingResponseRemainingModels(const platform::Json& answer)
{
    // The string table is only asked to download when the answer names one.
    if (const platform::Json* localization = platform::jsonFind(answer, "localization"))
        RQLocalizationRider::sharedInstance()->updateWithPingResponse(localization);
    // Unlike the string table, these models are called even when the answer lacks their member,
    // and then get null; what that means is left to each model. RQMessages takes the whole answer
    // instead of one member.
    RQCity::sharedInstance()->updateWithPingResponse(platform::jsonFind(answer, "city"));
    RQTripRider::sharedInstance()->updateWithPingResponse(platform::jsonFind(answer, "trip"));
    RQFareSplit::sharedInstance()->updateWithPingResponse(platform::jsonFind(answer, "fareSplit"));
    RQNearbyVehicleViews::sharedInstance()->updateWithPingResponse(
        platform::jsonFind(answer, "nearbyVehicles"));
    RQMessages::sharedInstance()->updateWithFullPingResponse(&answer);
    RQSession::sharedInstance()->updateWithPingResponse(platform::jsonFind(answer, "session"));
    RQScheduledNotifications::sharedInstance()->updateWithPingResponse(
        platform::jsonFind(answer, "scheduledNotifications"));
}

// Feeds the models in the same order as handlePingResponse, but without its checks, redirect or
// announcements. It opens no bulk update, so a caller that wants the changes grouped must hold one
// itself.
void RQPingControllerRider::feedPingResponseModels(const platform::Json& answer)
{
    feedPingResponseConfigurationAndClient(answer);
    feedPingResponseRemainingModels(answer);
}

bool RQPingControllerRider::isAllowedRedirectURL(const std::string& text)
{
    auto url = platform::Url::parse(text);
    if (!url)
        return false;
    const std::string scheme = platform::asciiLowercase(url->scheme());
    if (scheme == kApplicationScheme)
        return true;
    // Credentials in the URL could dress a foreign host up as ours.
    if (scheme != "https" || url->user() || url->password())
        return false;
    const std::string host = platform::asciiLowercase(url->host());
    const std::string domain = kServiceDomain;
    // The dot in front of the domain is part of the test: "m." before the domain passes, while
    // "not" written directly before it fails, as that names a different domain.
    if (host == domain || (host.size() > domain.size() && host.ends_with("." + domain)))
        return true;
    // The host of the current base URL is accepted as well, so a client set to another server can
    // follow that server's redirects. A base URL that does not parse or has no host allows nothing
    // more.
    auto base = platform::Url::parse(RQBaseURL::sharedInstance()->baseURL());
    return base && !base->host().empty() && platform::equalIgnoringAsciiCase(base->host(), host);
}

// Takes one answer through in stages: filter it, feed the configuration and the rider, follow a
// redirect, feed the other models, then announce. The order matters because the redirect and the
// crash reporter need the new rider, and the delegate needs all the models in place.
void RQPingControllerRider::handlePingResponse(const std::shared_ptr<const platform::Json>& response)
{
    platform::assertMainThread();
    // Applied whatever the application's state: the caller's own block runs next and must find
    // the models its answer brought.
    if (!response || !response->is_object())
        return;
    const platform::Json& answer = *response;
    if (validatedBool(&answer, "existingUserLoginRequired", kCallerClass, false).value_or(false))
        return; // The request screen handles such an answer itself.
    // Only an answer that carries the rider is a ping answer: a bare "Error" to a command would
    // otherwise blank every model.
    const platform::Json* client = platform::jsonFind(answer, "client");
    if (!client || !client->is_object())
        return;

    // The delegate and the hooks called below may drop the last reference to the controller, which
    // is used until the end of this method.
    auto protector = shared_from_this();
    BulkUpdate bulk;
    auto signedIn = RQSharedRider();
    // Both old values must be read before the feed overwrites them; the comparisons further down
    // have no other record of what changed.
    const std::uint32_t oldRegistrationStatus = signedIn->registrationStatus();
    const std::int32_t oldStatus = signedIn->status();
    // The signed-in rider may be replaced while the models parse; read the one in place after.
    feedPingResponseConfigurationAndClient(answer);
    signedIn = RQSharedRider();
    const std::uint32_t newRegistrationStatus = signedIn->registrationStatus();
    const std::int32_t newStatus = signedIn->status();

    // A redirect ends the processing whether its URL is opened or refused. By then the
    // configuration and the rider are applied; the trip, the city and the other models are not,
    // and the delegate is not told. The bulk update ends through its destructor.
    if (const platform::Json* redirect = platform::jsonFind(answer, "redirectUrl");
        redirect && redirect->is_string()) {
        const auto& url = redirect->get_ref<const std::string&>();
        if (isAllowedRedirectURL(url))
            platform::Application::shared().openURL(url);
        else
            RQLogs::logString("ignored redirectUrl \"" + url + "\": not a URL of the service");
        return;
    }

    // Set before the remaining models parse, so anything the crash reporter records from there on
    // carries the uuid of the rider now signed in.
    if (auto sink = RQCrashReporterLogSink::shared())
        sink->setUserIdentifier(signedIn->uuid());
    // An answer without this member sets the delay to 0, so a delay from an earlier answer does
    // not linger.
    const std::int64_t delayMs
        = validatedInt64(&answer, "mapFittingMobileAppDelayWindowMs", kCallerClass, 0).value_or(0);
    if (const auto& setDelay = RQRealTimeAnnotationSeam::shared().setFixedRealTimeDelayInMs)
        setDelay(delayMs);
    feedPingResponseRemainingModels(answer);
    // Closed by hand so that the status helper, the delegate and the upgrade check run after the
    // bulk update has ended; the destructor would end it only on return.
    bulk.close();

    const bool statusChanged = newStatus != oldStatus;
    if (statusChanged) {
        if (const auto& helper = RQLocalNotificationHelperSeam::shared().statusChanged)
            helper(newStatus);
        RQLogs::logString("state change from " + statusText(oldStatus) + " to " + statusText(newStatus));
    }
    // The delegate hears of each answer that gets this far, changed or not. It is given the old
    // status because the models hold only the new one by now.
    if (auto delegate = m_delegate.lock())
        delegate->pingControllerProcessedPingResponse(*this, response, statusChanged, oldStatus);
    // The flag is only read here. While it stays false, each processed answer asks for the check
    // again, and the controller is passed along for its use.
    if (!m_hasDeterminedTavoEmployeeUpgradeStatusThisSession)
        if (const auto& check = RQEmployeeUpgradeCheckSeam::shared().performCheck)
            check(*this);
    // Only the step out of RideNow sends the push token: RideNow to Registered does, Registered to
    // Registered does not, so ordinary answers don't repeat the registration.
    if (oldRegistrationStatus == kRQRegistrationStatusRideNow
        && (newRegistrationStatus == kRQRegistrationStatusApplePayAuthenticated
            || newRegistrationStatus == kRQRegistrationStatusRegistered))
        sendDeviceTokenIfPossible();
}

// Push token.

void RQPingControllerRider::pushTokenChanged(const platform::Notification&)
{
    sendDeviceTokenIfPossible();
}

// A new push token, a new account token and a finished registration all lead here, in whatever
// order they happen. Calls that come too early return quietly, and the one that finds the account
// token and an attempted registration goes on to send. A hook that is not set counts as not
// attempted.
void RQPingControllerRider::sendDeviceTokenIfPossible()
{
    const auto& push = RQPushNotificationsSeam::shared();
    if (!hasToken(RQSharedRider()->token()) || !push.registrationForRemoteNotificationsAttempted
        || !push.registrationForRemoteNotificationsAttempted())
        return;
    sendProviderDeviceToken(push.pushToken ? push.pushToken() : std::nullopt);
}

void RQPingControllerRider::sendProviderDeviceToken(const std::optional<std::string>& deviceToken)
{
    const std::string encoded = encodedPushToken(deviceToken);
    RQLogs::logString("register token: " + encoded);
    if (encoded.empty()) {
        RQLogs::logString("No encoded push token");
        return;
    }
    // The blocks only log, so a failed registration is not retried from here; the next of the
    // events that call sendDeviceTokenIfPossible() sends the token again.
    auto [success, failure] = pushTokenOutcomeLogging("register", "Push registration", encoded);
    m_riderService->registerPushToken(
        encoded, RQSharedRider()->token(), {}, std::move(success), std::move(failure));
}

// The service needs both the account token and the push token, so this has to run before either is
// cleared. With a push token but no account token, nothing is sent and only the first log line
// appears.
void RQPingControllerRider::unregisterForPushNotifications()
{
    const auto& push = RQPushNotificationsSeam::shared();
    const std::string encoded = encodedPushToken(push.pushToken ? push.pushToken() : std::nullopt);
    RQLogs::logString("unregister token: " + encoded);
    const auto token = RQSharedRider()->token();
    if (hasToken(token) && !encoded.empty()) {
        auto [success, failure] = pushTokenOutcomeLogging("unregister", "Push unregistration", encoded);
        m_riderService->unregisterPushToken(encoded, token, {}, std::move(success), std::move(failure));
    } else if (encoded.empty()) {
        RQLogs::logString("No encoded push token");
    }
}

void RQPingControllerRider::reRegisterForPushNotifications()
{
    const auto& attempted = RQPushNotificationsSeam::shared().registrationForRemoteNotificationsAttempted;
    // Without an earlier attempt to register there is nothing to renew. Otherwise the comparison
    // is queued on the main queue, even when this is called from there.
    if (!attempted || !attempted())
        return;
    platform::dispatchAsyncMain(platform::weakMethod(this, &RQPingControllerRider::reRegisterOnMainQueue));
}

void RQPingControllerRider::reRegisterOnMainQueue()
{
    auto& application = platform::Application::shared();
    const auto& push = RQPushNotificationsSeam::shared();
    const auto& analytics = RQAnalyticsSeam::shared();
    // What is enabled now is compared with what was last known. From none to some, the return is
    // tracked and the application registers; from some to some, it only registers. From some to
    // none, the refusal is tracked and the service is told; from none to none, only the stored
    // values are cleared.
    const auto types = application.enabledRemoteNotificationTypes();
    const auto lastKnown
        = (push.lastKnownEnabledRemoteNotificationTypes ? push.lastKnownEnabledRemoteNotificationTypes()
                                                        : std::nullopt)
              .value_or(platform::kRemoteNotificationTypeNone);
    if (types != platform::kRemoteNotificationTypeNone) {
        if (lastKnown == platform::kRemoteNotificationTypeNone) {
            RQLogs::logString("User re-enabled push");
            if (analytics.trackPushPermissionAccepted)
                analytics.trackPushPermissionAccepted();
        }
        // All three types are asked for, whichever of them are enabled at the moment.
        application.registerForRemoteNotifications(kAllRemoteNotificationTypes);
        return;
    }
    if (lastKnown != platform::kRemoteNotificationTypeNone) {
        RQLogs::logString("User disabled push");
        if (analytics.trackPushPermissionRejected)
            analytics.trackPushPermissionRejected();
        // This must come before the push token is cleared below, since it reads the token through
        // the same hooks and would otherwise find nothing to unregister.
        unregisterForPushNotifications();
    }
    if (push.setPushToken)
        push.setPushToken(std::nullopt);
    if (push.setLastKnownEnabledRemoteNotificationTypes)
        push.setLastKnownEnabledRemoteNotificationTypes(std::nullopt);
}

// Log out.

void RQPingControllerRider::logoutWithReason(RQSignOutReason reason)
{
    platform::assertMainThread();
    auto protector = shared_from_this();
    // Unregistering comes first because it sends the account token, which
    // performPingLogoutAndClearObjects() clears a few steps later. The reference above keeps the
    // controller alive should one of these steps release it.
    unregisterForPushNotifications();
    invalidateRetryPingTimer();
    if (const auto& log = RQAnalyticsSeam::shared().logSignOutWithReason)
        log(reason);
    performPingLogoutAndClearObjects();
    if (const auto& server = dispatchServer())
        server->stopPing();
}

void RQPingControllerRider::performPingLogoutAndClearObjects()
{
    platform::assertMainThread();
    // The service signs out while the rider's data is still in place; the models are emptied only
    // after that.
    m_riderService->signOut();
    // The token, the trip with its driver and vehicle, the session, the fare split and the
    // messages; then the rider itself.
    RQClearSignedInRider();
    RQCity::sharedInstance()->clear();
}

// Sign-up.

void RQPingControllerRider::signUpWithAccountInfo(const AccountInfo& account)
{
    platform::assertMainThread();
    auto& defaults = platform::UserDefaults::standard();
    // The email becomes the stored user name. An account without one removes the entry, so the
    // name from an earlier account does not stay behind.
    if (account.email)
        defaults.setString(*account.email, kUsernameDefaultsKey);
    else
        defaults.removeObjectForKey(kUsernameDefaultsKey);
    defaults.synchronize();
    if (!account.profileImage)
        return;
    std::shared_ptr<platform::Image> square
        = squareImageWithWidth(*account.profileImage, kProfileImageWidth, account.profileImageOrientation);
    if (!square)
        return;
    // The upload ends after this method has returned, so the success block shares ownership of the
    // squared picture. It does not capture the controller and works even if that has gone.
    m_riderService->uploadPhoto(
        *square, RQSharedRider()->token(),
        RQDispatchLocationFromLocation(RQUserLocation::sharedInstance()->location()), {},
        [square](const RQDispatchResponse& response) {
            // A refusal is answered too: a picture the service did not take is never kept as the
            // rider's, under an address other riders' pictures may share.
            if (!response.json || !RQIsPaymentResponseSuccessful(*response.json)) {
                platform::log("sign-up: the service did not take the picture");
                return;
            }
            // The address is read when the answer arrives, from the rider signed in at that time.
            // Without one there is no key to store the picture under.
            const auto& pictureURL = RQSharedRider()->pictureURL();
            if (!pictureURL || pictureURL->empty())
                return;
            // The picture goes into two caches under the same address, as an image for the image
            // loader and as a PNG response for URL requests, so either kind of lookup can find it
            // without a download.
            platform::ImageLoader::shared()->cacheImage(square, *pictureURL);
            platform::HttpRequest request;
            request.url = *pictureURL;
            platform::URLCache::shared()->storeCachedResponse(
                std::make_shared<const platform::CachedURLResponse>(
                    platform::CachedURLResponse::make(*pictureURL, "image/png", square->pngData())),
                request);
        },
        [](const RQDispatchResponse&) {});
}

// The cloud account.

void RQPingControllerRider::cloudKitIDChanged()
{
    const auto& server = dispatchServer();
    if (!server)
        return;
    // The change is made on a copy so that other ids survive, and a stored value that is not an
    // object gives way to an empty one. With {"a":1} stored, the identifier "x" gives
    // {"a":1,"cloudKitId":"x"}; once the identifier is missing or empty, the result is {"a":1}
    // again.
    platform::Json ids = server->userIds().is_object() ? server->userIds() : platform::Json::object();
    const auto& identifier = RQCloudKitUtilitySeam::shared().cloudKitID();
    if (identifier && !identifier->empty())
        ids["cloudKitId"] = *identifier;
    else
        ids.erase("cloudKitId");
    server->setUserIds(std::move(ids));
}

} // namespace rider
