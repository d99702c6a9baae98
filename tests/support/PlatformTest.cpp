#include "support/PlatformTest.h"

#include "platform/foundation/Keychain.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Seam.h"
#include "platform/foundation/SharedInstances.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <mutex>

namespace tavo::test {

namespace {
std::mutex s_logMutex; // Guards s_logged: the platform may log from worker threads.
std::vector<std::string> s_logged;
std::mutex s_seamMutex; // Guards s_reachedUnsetSeams: a seam may be called from a worker thread.
std::vector<std::string> s_reachedUnsetSeams;

// Seams that a unit test of a lower folder may reach while empty, because their empty answer is
// the state such a test means: nobody is an admin (no developer override applies) and there is no
// city order, no position, no anonymous request client, no payment sheet and no service told of
// the string table's digest (it reads the digest kept when it starts). Every other empty seam
// fails the test that reaches it.
const char* const kAmbientSeams[] = {
    "RQDeveloper.signedInRiderIsAdmin",
    "RQDeveloper.cityVehicleViewOrder",
    "RQApplicationHooks.currentLocation",
    "RQApplicationHooks.anonymousRequestSenderCreate",
    "RQApplePayPaymentProfile.paymentSheetAvailability",
    "RQLocalization.setLocaleFileMD5",
    // Seams that the unit tests of the application's folders below the composition still reach
    // empty (the application delegate's, the root container's, the models' factories): the
    // composition test proves that the program fills each of them; these tests are to fill what
    // they mean, one folder at a time, and leave this list.
    "RQUserDefaultsRiderSeam.objectForKey",
    "RQAnalyticsRiderSeam.registerEvent",
    "RQPushNotificationsSeam.registrationForRemoteNotificationsAttempted",
    "RQPushNotificationsSeam.pushToken",
    "RQPushNotificationsSeam.lastKnownEnabledRemoteNotificationTypes",
    "RQAnalytics.userLocation",
    "RQAnalytics.isScreenReaderRunning",
    "RQApplicationHooks.setSurgeWebViewIDDictionary",
    "RQApplicationHooks.setConfirmWebViewIDDictionary",
    "RQApplicationHooks.setCachedMessagesDictionary",
    "RQApplicationHooks.cloudAccountIdentifier",
    "RQApplicationHooks.sharedTrip",
    "RQApplicationHooks.sharedCity",
    "RQApplicationHooks.vehicleViewRiderCreate",
    "RQApplicationHooks.surgeRiderCreate",
    "RQApplicationHooks.activeExperiments",
    "RQAppConfig.sharedInstanceProvider",
    "RQPersonWithCredentials.sharedInstanceFactory",
    "RQPingControllerRider.fakePingControllerFactory",
    "RQProximityServiceRiderSeam.supportsProximity",
    "RQKeyboardVisibilityProviderSeam.keyboardVisible",
    "RQRemoteNotificationHandler.trackAppOpenFromPushWithType",
    "RQMessages.messagingTestJSONURL",
    "RQAnalyticsSeam.trackPushPermissionRejected",
    "RQAnalyticsSeam.trackPushPermissionAccepted",
    "RQAnalyticsSeam.logNearestCabRequestWithReason",
    // Pieces of the request screen that later classes bring: until they exist, the screen runs
    // without them, as a test of the screen or of what shows it means.
    "RQRequestScreenSeam.makeDriverView",
    "RQRequestScreenSeam.makeTripActionsView",
    "RQRequestScreenSeam.makeFareSplitMapDrawerView",
    "RQRequestScreenSeam.makeConfirmViewController",
    "RQRequestScreenSeam.makeMessageMapViewButton",
    "RQRequestScreenSeam.makeProductViewConfigurer",
    "RQRequestScreenSeam.makeTripStatusView",
    "RQRequestScreenSeam.makeShareController",
    "RQRequestScreenSeam.makeRewardsOptInViewController",
    "RQRequestScreenSeam.makePushNotificationSignUpViewController",
    "RQRequestScreenSeam.makePushNotificationModalViewController",
    "RQRequestScreenSeam.makeFareSplitMapConfirmModalView",
    "RQRequestScreenSeam.makeEmployeeUpgradeModalView",
    "RQRequestScreenSeam.makeVerifyMobileViewController",
    "RQRequestScreenSeam.isShareYourRideDestinationFlow",
    "RQRequestScreenSeam.startPersonStatusSoundEffects",
    "RQRequestScreenSeam.stopPersonStatusSoundEffects",
    "RQRequestScreenSeam.makeLaterScreen",
    "RQRequestScreenSeam.makePaymentSheet",
};
} // namespace

void PlatformTest::SetUp()
{
    platform::SharedInstances::resetAll();
    // Tests never reach the keyring of the person running them; the Secret Service tests start
    // their own.
    platform::Keychain::setSecretServiceUse(platform::Keychain::SecretServiceUse::Never);
    platform::Keychain::setSecretServiceTimeoutForTesting({});
    m_clock = &platform::Clock::useManualForTesting();
    std::string tmpl = (std::filesystem::temp_directory_path() / "tavo-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        FAIL() << "could not make a temporary directory";
    m_dataDir = tmpl;
    platform::setDataDirectory(m_dataDir);
    // Cached answers go beside it, so that a test's data directory holds only what it wrote.
    m_cacheDir = m_dataDir.string() + "-cache";
    platform::setCacheDirectory(m_cacheDir);
    {
        std::lock_guard lock(s_logMutex);
        s_logged.clear();
    }
    platform::setLogSinkForTesting([](const std::string& line) {
        std::lock_guard lock(s_logMutex);
        s_logged.push_back(line);
    });
    m_expectedUnsetSeams.assign(std::begin(kAmbientSeams), std::end(kAmbientSeams));
    {
        std::lock_guard lock(s_seamMutex);
        s_reachedUnsetSeams.clear();
    }
    platform::SeamRegistry::resetForTesting([](const std::string& name) {
        std::lock_guard lock(s_seamMutex);
        s_reachedUnsetSeams.push_back(name);
    });
}

void PlatformTest::TearDown()
{
    platform::SharedInstances::resetAll();
    // An empty seam the test did not expect is a feature the program would silently miss.
    auto reached = reachedUnsetSeams();
    std::sort(reached.begin(), reached.end());
    reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
    for (const auto& name : reached) {
        if (std::find(m_expectedUnsetSeams.begin(), m_expectedUnsetSeams.end(), name) == m_expectedUnsetSeams.end())
            ADD_FAILURE() << "the test called the empty seam " << name << " (fill it, or expectUnsetSeam)";
    }
    platform::SeamRegistry::resetForTesting(nullptr);
    platform::setLogSinkForTesting(nullptr);
    std::error_code ignored;
    if (!m_dataDir.empty())
        std::filesystem::remove_all(m_dataDir, ignored);
    if (!m_cacheDir.empty())
        std::filesystem::remove_all(m_cacheDir, ignored);
}

bool PlatformTest::runUntil(const std::function<bool()>& predicate, platform::Duration timeout)
{
    // The run loop looks at the predicate only when work reaches the main queue; a predicate on
    // what another thread did (a request a local server received) would wait out the timeout.
    // Looking again every few milliseconds ends the wait as soon as it holds.
    constexpr platform::Duration kSlice = 5ms;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const platform::Duration left = deadline - std::chrono::steady_clock::now();
        if (platform::RunLoop::main().runUntil(predicate, std::clamp(left, platform::Duration::zero(), kSlice)))
            return true;
        if (left <= platform::Duration::zero())
            return false;
    }
}

void PlatformTest::runPending()
{
    platform::RunLoop::main().runPending();
}

std::vector<std::string> PlatformTest::loggedLines() const
{
    std::lock_guard lock(s_logMutex);
    return s_logged;
}

void PlatformTest::expectUnsetSeam(const std::string& name)
{
    m_expectedUnsetSeams.push_back(name);
}

std::vector<std::string> PlatformTest::reachedUnsetSeams() const
{
    std::lock_guard lock(s_seamMutex);
    return s_reachedUnsetSeams;
}

} // namespace tavo::test
