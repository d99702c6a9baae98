#pragma once

// The rider's surge of one product, parsed from the product's "surge": on top of the multiplier,
// the fare id the rider accepts with it, how long the rate holds, the surge rates, the page to
// show instead of the native surge screen, which screen ("standard", or "sobriety" where the
// rider types the multiplier), whether a fare estimate comes first, and whether the rider may ask
// to hear when the surge drops. The product makes a new one for every "surge" it reads (through
// RQSurgeRiderCreate). Every property can be set by name. Main thread only.

#include "rider/Models/RQSurge.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQFareRate;
class RQWebView;

inline constexpr const char* kRQSurgeScreenTypeStandard = "standard";
inline constexpr const char* kRQSurgeScreenTypeSobriety = "sobriety";

class RQSurgeRider final : public platform::ModelBase<RQSurgeRider, RQSurge> {
public:
    RQSurgeRider();
    ~RQSurgeRider() override;

    static const platform::ModelClass& staticModelClass();

    // The multiplier, then "expirationTime", "fareId", "webView" (an object), the rates from the
    // whole surge object, "showRates", "forceFareEstimate", "screenType" ("standard" when
    // missing) and "enabled" and "defaultExpirationTime" of "dropNotification". An employee may
    // force the drop notification on.
    void updateWithPingResponse(const platform::Json* surge) override;

    // How long the surge rate still holds, for display: "45 seconds", "1 second" below a minute,
    // else whole minutes rounded down, "1 min" or "2 mins". A missing or negative time reads
    // "0 seconds".
    std::string rateExpirationTimeString() const;

    // Seconds until the surge rate expires.
    const std::optional<double>& expirationTime() const { return m_expirationTime; }
    void setExpirationTime(std::optional<double>);
    const std::optional<std::int64_t>& fareID() const { return m_fareID; }
    void setFareID(std::optional<std::int64_t>);
    // Present after every parse.
    const std::shared_ptr<RQFareRate>& fareRate() const { return m_fareRate; }
    void setFareRate(std::shared_ptr<RQFareRate>);
    const std::shared_ptr<RQWebView>& webView() const { return m_webView; }
    void setWebView(std::shared_ptr<RQWebView>);
    bool showCurrentRates() const { return m_showCurrentRates; }
    void setShowCurrentRates(bool);
    bool forceFareEstimate() const { return m_forceFareEstimate; }
    void setForceFareEstimate(bool);
    const std::string& screenType() const { return m_screenType; }
    void setScreenType(std::string);
    bool dropNotificationEnabled() const { return m_dropNotificationEnabled; }
    void setDropNotificationEnabled(bool);
    // Seconds the drop notification is offered for.
    const std::optional<double>& dropNotificationExpirationTime() const { return m_dropNotificationExpirationTime; }
    void setDropNotificationExpirationTime(std::optional<double>);

private:
    std::optional<double> m_expirationTime;
    std::optional<std::int64_t> m_fareID;
    std::shared_ptr<RQFareRate> m_fareRate;
    std::shared_ptr<RQWebView> m_webView;
    bool m_showCurrentRates { false };
    bool m_forceFareEstimate { false };
    std::string m_screenType { kRQSurgeScreenTypeStandard };
    bool m_dropNotificationEnabled { false };
    std::optional<double> m_dropNotificationExpirationTime;
};

} // namespace rider
