/*
 * Keeps the developer overrides, the lasting ones in the standard user defaults and three more in
 * plain fields that end with the store. The admin check sits on the read side: a getter passes it
 * inside storedSetting or by calling overridesApply itself, so one stored value reads differently
 * depending on who is signed in. Lasting settings are written through storeSetting, which flushes
 * at once; setTestServer depends on that, because the process ends soon after its write. Hooks are
 * looked up at the moment of use, so they may be installed or replaced after the store exists.
 */
#include "rider/Developer/RQDeveloper.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Developer/RQDeveloperRider.h"

#include <chrono>

namespace rider {

namespace {

// These texts are the keys on disk. Changing one cuts the setting off from values stored under the
// old text, and it then reads as unset.
constexpr const char* kTestServerKey = "test-server-debug";
constexpr const char* kTestFailoverStrategyKey = "test-failover-debug";
constexpr const char* kForceDisableAnalyticsV2SupportKey = "analytics-disable-V2-support";
constexpr const char* kEnableAnalyticsLoggingKey = "analytics-logging-enable";
constexpr const char* kEnableNetworkLoggingKey = "network-logging-enable";
constexpr const char* kForceProximityDetectionKey = "force-proximity-detection";
constexpr const char* kForceAddressLocalizationKey = "force-address-localization";
constexpr const char* kSendIgnoreRedirectMessagesKey = "send-ignore-redirect-messages-to-dispatch";
constexpr const char* kEnableNewSupportScreenKey = "enable-new-support-screen";

// Long enough for the dialog that chose the server to finish closing.
constexpr auto kExitDelayAfterServerChange = std::chrono::milliseconds(100);

} // namespace

RQDeveloper::Hooks& RQDeveloper::hooks()
{
    return Hooks::shared();
}

RQDeveloper::RQDeveloper() = default;
RQDeveloper::~RQDeveloper() = default;

// Only the in-memory fields are registered; settings in the user defaults have no field to
// register. The class is built on the first call and the same object is returned from then on.
const platform::ModelClass& RQDeveloper::staticModelClass()
{
    static const auto cls
        = classBuilder("RQDeveloper")
              .property("forceAppConfigCoordinateSystem", &RQDeveloper::m_forceAppConfigCoordinateSystem)
              .property("enableAllCarTypesAndDisableSurge", &RQDeveloper::m_enableAllCarTypesAndDisableSurge)
              .property("fakeVehiclePicture", &RQDeveloper::m_fakeVehiclePicture)
              .build();
    return *cls;
}

std::shared_ptr<RQDeveloper> RQDeveloper::sharedInstance()
{
    // The base and the application's class share one store, and it is always the application's:
    // a store of the base class would lack the rider's settings for the rest of the run.
    return RQDeveloperRider::sharedInstance();
}

// The store is registered under RQDeveloperRider, so it has to be dropped under that type too.
void RQDeveloper::destroySharedInstance()
{
    RQDeveloperRider::destroySharedInstance();
}

// A missing hook counts as no admin. The answer is not cached, so a change of rider shows at the
// very next read.
bool RQDeveloper::overridesApply() const
{
    const auto& isAdmin = hooks().signedInRiderIsAdmin;
    return isAdmin && isAdmin();
}

// Gives none in three cases: overrides do not apply, nothing is stored, or a JSON null is stored.
// A value that does come back can be of another JSON type than the caller expects, so callers
// check the type themselves.
std::optional<platform::Json> RQDeveloper::storedSetting(std::string_view key) const
{
    platform::assertMainThread();
    if (!overridesApply())
        return std::nullopt;
    auto value = platform::UserDefaults::standard().objectForKey(key);
    if (value && value->is_null())
        return std::nullopt;
    return value;
}

// Does not ask overridesApply; RQDeveloperRider::cityPropertiesChanged needs that to clear a
// setting whoever is signed in.
void RQDeveloper::storeSetting(std::string_view key, const std::optional<platform::Json>& value)
{
    platform::assertMainThread();
    auto& defaults = platform::UserDefaults::standard();
    if (value)
        defaults.setObject(*value, key);
    else
        defaults.removeObjectForKey(key);
    defaults.synchronize();
}

// A hook replaces the real exit entirely and may return, as a test's does, so code after a call to
// this can still run.
void RQDeveloper::exitApplication(int status)
{
    if (const auto& exit = hooks().exitApplication) {
        exit(status);
        return;
    }
    platform::Application::shared().exit(status);
}

// A stored value that is empty or not a text counts as no test server.
std::optional<std::string> RQDeveloper::testServer() const
{
    auto value = storedSetting(kTestServerKey);
    if (!value || !value->is_string() || value->get_ref<const std::string&>().empty())
        return std::nullopt;
    return value->get<std::string>();
}

void RQDeveloper::setTestServer(std::optional<std::string> server)
{
    // Turned into none first, so that the key is removed instead of being left with an empty text.
    if (server && server->empty())
        server.reset();
    storeSetting(kTestServerKey, server ? std::optional<platform::Json>(*server) : std::nullopt);
    // Every call ends the process, also one that clears the server or stores the same one again.
    // The lambda captures nothing and calls a static method, so it works even if the store is
    // destroyed during the delay.
    platform::dispatchAfterMain(kExitDelayAfterServerChange, [] { exitApplication(0); });
}

std::optional<std::int64_t> RQDeveloper::testFailoverStrategy() const
{
    auto value = storedSetting(kTestFailoverStrategyKey);
    return value ? platform::jsonInt64(*value) : std::nullopt;
}

void RQDeveloper::setTestFailoverStrategy(std::optional<std::int64_t> strategy)
{
    storeSetting(kTestFailoverStrategyKey, strategy ? std::optional<platform::Json>(*strategy) : std::nullopt);
}

// Takes two reads: storedSetting tells unset from a stored false, then boolForKey converts the
// value. A stored false therefore returns false, which is an override in itself, while a removed
// key returns none.
std::optional<bool> RQDeveloper::forceDisableAnalyticsV2Support() const
{
    if (!storedSetting(kForceDisableAnalyticsV2SupportKey))
        return std::nullopt;
    return platform::UserDefaults::standard().boolForKey(kForceDisableAnalyticsV2SupportKey);
}

void RQDeveloper::setForceDisableAnalyticsV2Support(std::optional<bool> force)
{
    storeSetting(kForceDisableAnalyticsV2SupportKey, force ? std::optional<platform::Json>(*force) : std::nullopt);
}

// Unset and off mean the same for this flag, so it needs no presence check: boolForKey gives false
// for a missing key.
bool RQDeveloper::enableAnalyticsLogging() const
{
    return overridesApply() && platform::UserDefaults::standard().boolForKey(kEnableAnalyticsLoggingKey);
}

void RQDeveloper::setEnableAnalyticsLogging(bool enable) { storeSetting(kEnableAnalyticsLoggingKey, enable); }

bool RQDeveloper::enableNetworkLogging() const
{
    return overridesApply() && platform::UserDefaults::standard().boolForKey(kEnableNetworkLoggingKey);
}

void RQDeveloper::setEnableNetworkLogging(bool enable) { storeSetting(kEnableNetworkLoggingKey, enable); }

bool RQDeveloper::forceProximityDetection() const
{
    return overridesApply() && platform::UserDefaults::standard().boolForKey(kForceProximityDetectionKey);
}

void RQDeveloper::setForceProximityDetection(bool force) { storeSetting(kForceProximityDetectionKey, force); }

bool RQDeveloper::forceAddressLocalization() const
{
    return overridesApply() && platform::UserDefaults::standard().boolForKey(kForceAddressLocalizationKey);
}

void RQDeveloper::setForceAddressLocalization(bool force) { storeSetting(kForceAddressLocalizationKey, force); }

bool RQDeveloper::shouldSendIgnoreRedirectMessagesToDispatch() const
{
    return overridesApply() && platform::UserDefaults::standard().boolForKey(kSendIgnoreRedirectMessagesKey);
}

void RQDeveloper::setSendIgnoreRedirectMessagesToDispatch(bool send)
{
    // Stored as the number 1 or 0, not as a JSON bool; boolForKey reads these back as true and
    // false.
    storeSetting(kSendIgnoreRedirectMessagesKey, platform::Json(send ? 1 : 0));
}

std::optional<bool> RQDeveloper::enableNewSupportScreen() const
{
    if (!storedSetting(kEnableNewSupportScreenKey))
        return std::nullopt;
    return platform::UserDefaults::standard().boolForKey(kEnableNewSupportScreenKey);
}

void RQDeveloper::setEnableNewSupportScreen(std::optional<bool> enable)
{
    storeSetting(kEnableNewSupportScreenKey, enable ? std::optional<platform::Json>(*enable) : std::nullopt);
}

// Only the reading is masked. The field keeps its value while overrides do not apply, and shows it
// again if an admin signs in during the same run.
std::optional<std::string> RQDeveloper::forceAppConfigCoordinateSystem() const
{
    return overridesApply() ? m_forceAppConfigCoordinateSystem : std::nullopt;
}

void RQDeveloper::setForceAppConfigCoordinateSystem(std::optional<std::string> system)
{
    platform::assertMainThread();
    setProperty(m_forceAppConfigCoordinateSystem, std::move(system));
}

bool RQDeveloper::enableAllCarTypesAndDisableSurge() const
{
    return overridesApply() && m_enableAllCarTypesAndDisableSurge;
}

void RQDeveloper::setEnableAllCarTypesAndDisableSurge(bool enable)
{
    platform::assertMainThread();
    setProperty(m_enableAllCarTypesAndDisableSurge, enable);
}

bool RQDeveloper::fakeVehiclePicture() const
{
    return overridesApply() && m_fakeVehiclePicture;
}

void RQDeveloper::setFakeVehiclePicture(bool fake)
{
    platform::assertMainThread();
    setProperty(m_fakeVehiclePicture, fake);
}

} // namespace rider
