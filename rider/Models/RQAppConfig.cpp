/*
 * Holds the server's switches for the shared code and keeps three of them across launches. The
 * constructor seeds those three from the user defaults; each parse of the ping's configuration
 * then replaces them and writes back the ones that differ. The coordinate system goes through its
 * recording setter, while the flags are assigned directly. Developer overrides take part in two
 * places: while parsing, and on reading the analytics switch. The shared instance comes from a
 * provider that has to be installed before the first request for it.
 */
#include "rider/Models/RQAppConfig.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Seam.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQSingleton.h"

namespace rider {

namespace {

constexpr const char* kDefaultCoordinateSystem = "WGS84";

// Empty until setSharedInstanceProvider() fills it, which sharedInstance() tests before calling.
struct SharedAppConfigProvider : platform::SeamHolder<SharedAppConfigProvider> {
    platform::Seam<RQAppConfig::Provider::result_type()> provide { "RQAppConfig.sharedInstanceProvider" };
};

// The stored flag when it is a number (or a boolean); nullopt otherwise.
std::optional<bool> storedNumberFlag(const char* key)
{
    // A missing key and a value that is no flag both give nullopt, so the caller picks the
    // fallback with value_or.
    auto value = platform::UserDefaults::standard().objectForKey(key);
    return value ? platform::jsonBool(*value) : std::nullopt;
}

// Stores a switch the server changed, directly (not recorded as a change), and persists it at once
// so that the next launch starts with it.
void storePersistedFlag(bool& storage, bool value, const char* key)
{
    // An equal value returns before the defaults are touched, so pings that repeat the same
    // switches cost no disk write. It also means a fallback that already holds in memory is not
    // written: the key stays absent and the constructor applies its own fallback again.
    if (storage == value)
        return;
    storage = value;
    auto& defaults = platform::UserDefaults::standard();
    defaults.setBool(value, key);
    defaults.synchronize();
}

} // namespace

RQAppConfig::RQAppConfig()
{
    // Assigned to the members rather than through the setters, so loading the stored switches
    // records no change.
    m_disableAnalyticsV2 = storedNumberFlag(kAppConfigDisableAnalyticsV2Key).value_or(false);
    m_enableNetworkMonitoring = storedNumberFlag(kAppConfigEnableNetworkMonitoringKey).value_or(false);
    // Any flag value counts here, a text too; a value that cannot be one reads as absent.
    auto& defaults = platform::UserDefaults::standard();
    // Absent means true here, unlike the two switches above. A stored text is converted by
    // boolForKey, while a stored array, for example, counts as absent and gives true.
    auto delay = defaults.objectForKey(kAppConfigDelaySuspendForPingKey);
    m_delaySuspendForPing = delay && (platform::jsonIsNumber(*delay) || delay->is_string())
        ? defaults.boolForKey(kAppConfigDelaySuspendForPingKey)
        : true;
}

RQAppConfig::~RQAppConfig() = default;

const platform::ModelClass& RQAppConfig::staticModelClass()
{
    static const auto cls
        = classBuilder("RQAppConfig")
              .property("disableAnalyticsV2", &RQAppConfig::m_disableAnalyticsV2)
              .property("enableNetworkMonitoring", &RQAppConfig::m_enableNetworkMonitoring)
              .property("delaySuspendForPing", &RQAppConfig::m_delaySuspendForPing)
              .property("coordinateSystem", &RQAppConfig::m_coordinateSystem)
              .property("disableProximityDetection", &RQAppConfig::m_disableProximityDetection)
              .property("disableAddressLocalization", &RQAppConfig::m_disableAddressLocalization)
              .build();
    return *cls;
}

std::shared_ptr<RQAppConfig> RQAppConfig::sharedInstance()
{
    platform::assertMainThread();
    // A provider that returns null ends in the same exception as no provider at all, so callers
    // can use the result without a null test.
    if (const auto& provide = SharedAppConfigProvider::shared().provide) {
        if (auto config = provide())
            return config;
    }
    RQRaiseAbstractSingletonException("RQAppConfig", "sharedInstance");
}

void RQAppConfig::destroySharedInstance()
{
    RQRaiseAbstractSingletonException("RQAppConfig", "destroySharedInstance");
}

void RQAppConfig::setSharedInstanceProvider(Provider provider)
{
    platform::assertMainThread();
    SharedAppConfigProvider::shared().provide = std::move(provider);
}

bool RQAppConfig::disableAnalyticsV2() const
{
    // Asked on each call, so a changed override shows at once, without a parse. The member keeps
    // the server's value underneath and is the answer again when the override is unset.
    if (auto forced = RQDeveloperOverrides()->forceDisableAnalyticsV2Support())
        return *forced;
    return m_disableAnalyticsV2;
}

void RQAppConfig::setDisableAnalyticsV2(bool v)
{
    setProperty(m_disableAnalyticsV2, v);
}
void RQAppConfig::setEnableNetworkMonitoring(bool v)
{
    setProperty(m_enableNetworkMonitoring, v);
}
void RQAppConfig::setDelaySuspendForPing(bool v)
{
    setProperty(m_delaySuspendForPing, v);
}
void RQAppConfig::setCoordinateSystem(std::optional<std::string> v)
{
    setProperty(m_coordinateSystem, std::move(v));
}

void RQAppConfig::updateWithPingResponse(const platform::Json* appConfig)
{
    platform::assertMainThread();
    RQModel::updateWithPingResponse(appConfig);

    // A missing configuration reads as an empty one: every switch takes its fallback.
    const platform::Json empty = platform::Json::object();
    const platform::Json* config = appConfig ? appConfig : &empty;

    // A switch left out of a later ping goes back to its fallback, and that is persisted too: with
    // true in memory and an empty configuration the result is false, which differs, so false is
    // stored and written.
    storePersistedFlag(m_disableAnalyticsV2, validatedBool(config, "disableAnalyticsV2", className(), false).value_or(false),
        kAppConfigDisableAnalyticsV2Key);
    storePersistedFlag(m_enableNetworkMonitoring,
        validatedBool(config, "enableNetworkMonitoring", className(), false).value_or(false),
        kAppConfigEnableNetworkMonitoringKey);
    // The fallback must stay the same as the constructor's, or the switch would change between
    // launch and a first ping that does not mention it.
    storePersistedFlag(m_delaySuspendForPing, validatedBool(config, "delaySuspendForPing", className(), true).value_or(true),
        kAppConfigDelaySuspendForPingKey);

    auto developer = RQDeveloperOverrides();
    // A forced system replaces the server's text, which is then not read at all.
    if (auto forced = developer->forceAppConfigCoordinateSystem())
        setCoordinateSystem(std::move(forced));
    else
        setCoordinateSystem(validatedString(config, "coordinateSystem", className(), kDefaultCoordinateSystem));

    // Forcing the feature means the "disable" flag becomes false whatever the server sent.
    m_disableProximityDetection = developer->forceProximityDetection()
        ? false
        : validatedBool(config, "disableProximityDetection", className(), false).value_or(false);
    m_disableAddressLocalization = developer->forceAddressLocalization()
        ? false
        : validatedBool(config, "disableAddressLocalization", className(), false).value_or(false);
}

} // namespace rider
