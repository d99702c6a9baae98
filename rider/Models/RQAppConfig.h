#pragma once

// The server's switches that the shared code reads (analytics, network monitoring, suspension
// during a ping, the coordinate system, proximity detection, address localization), parsed from
// the ping's "appConfig". Three of them are kept in the user defaults so that they hold from
// launch, before the first ping; employee overrides (RQDeveloper.h) can force some.
//
// An abstract base: the only configuration that exists is the application's subclass, which opens
// the update level around this parse and announces its changes. The application hands it out:
//
//   RQAppConfig::setSharedInstanceProvider([] { return RQAppConfigRider::sharedInstance(); });
//   if (RQAppConfig::sharedInstance()->delaySuspendForPing()) ...
//
// Of the values the parse sets only coordinateSystem is recorded as a change; the flags are stored
// directly. Main thread only.

#include "rider/Models/RQModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rider {

// The user-defaults keys of the switches that survive restarts.
inline constexpr const char* kAppConfigDisableAnalyticsV2Key = "disable-analytics-v2";
inline constexpr const char* kAppConfigEnableNetworkMonitoringKey = "enable-network-monitoring";
inline constexpr const char* kAppConfigDelaySuspendForPingKey = "RQDelaySuspendForPingPersistenceKey";

class RQAppConfig : public platform::ModelBase<RQAppConfig, RQModel> {
public:
    using Provider = std::function<std::shared_ptr<RQAppConfig>()>;

    ~RQAppConfig() override;

    static const platform::ModelClass& staticModelClass();

    // The application's configuration, through the provider. Without one, throws RQException
    // (NSObjectNotAvailableException): only the application's subclass has an instance.
    static std::shared_ptr<RQAppConfig> sharedInstance();
    // Always throws RQException (NSObjectNotAvailableException); the subclass destroys its own.
    [[noreturn]] static void destroySharedInstance();
    // Set by the application once at start-up; kept until the shared instances are reset.
    static void setSharedInstanceProvider(Provider);

    // Parses the ping's "appConfig" (an empty dictionary when the ping has none; none reads the
    // same). A persisted switch that changes is stored and written to disk at once.
    void updateWithPingResponse(const platform::Json* appConfig) override;

    // The second analytics version is off. An employee's forceDisableAnalyticsV2Support, when set,
    // is the answer instead.
    bool disableAnalyticsV2() const;
    // The setters change only the value in memory.
    void setDisableAnalyticsV2(bool);
    bool enableNetworkMonitoring() const { return m_enableNetworkMonitoring; }
    void setEnableNetworkMonitoring(bool);
    // A running ping keeps a background task when the application leaves the foreground.
    bool delaySuspendForPing() const { return m_delaySuspendForPing; }
    void setDelaySuspendForPing(bool);
    // "WGS84" or "GCJ02"; none until the first parse.
    const std::optional<std::string>& coordinateSystem() const { return m_coordinateSystem; }
    void setCoordinateSystem(std::optional<std::string>);
    bool disableProximityDetection() const { return m_disableProximityDetection; }
    bool disableAddressLocalization() const { return m_disableAddressLocalization; }

protected:
    // Reads the persisted switches.
    RQAppConfig();

private:
    bool m_disableAnalyticsV2 { false };
    bool m_enableNetworkMonitoring { false };
    bool m_delaySuspendForPing { true };
    std::optional<std::string> m_coordinateSystem;
    bool m_disableProximityDetection { false };
    bool m_disableAddressLocalization { false };
};

} // namespace rider
