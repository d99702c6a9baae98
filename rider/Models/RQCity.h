#pragma once

// The current city as every application of the service needs it: its products (vehicle views) by
// id, its country, currency and name, parsed from the ping's "city". An abstract base: the only
// city that exists is the application's subclass, which the application's hook hands out as the
// shared instance. Announces its changes with "city-prop-changed-notif" (no sender), listing the
// changed property names under "city-prop-changed-key". Main thread only.

#include "rider/Models/RQModel.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace rider {

inline constexpr const char* kCityPropChangedNotification = "city-prop-changed-notif";
inline constexpr const char* kCityPropChangedKey = "city-prop-changed-key";

class RQCity : public platform::ModelBase<RQCity, RQModel> {
public:
    // Products by vehicle view id (the ping's key text).
    using VehicleViews = std::map<std::string, std::shared_ptr<RQVehicleView>>;

    // The application's city (RQApplicationHooks::sharedCity). Without the hook, throws
    // RQException (NSObjectNotAvailableException): only the application's subclass has an instance.
    static std::shared_ptr<RQCity> sharedInstance();
    // Always throws RQException (NSObjectNotAvailableException); the subclass destroys its own.
    [[noreturn]] static void destroySharedInstance();

    static const platform::ModelClass& staticModelClass();

    // Sets the products, the currency and the name to none, through their setters; the country
    // stays. Opens no update level, so it announces nothing by itself.
    virtual void clear();
    // Parses the ping's "city" (or none): every entry of "vehicleViews" becomes a new vehicle view
    // made by the application's hook; the country is upper-cased.
    void updateWithPingResponse(const platform::Json* city) override;

    // Never none after a parse, only empty when the ping has no products.
    const std::optional<VehicleViews>& vehicleViews() const { return m_vehicleViews; }
    void setVehicleViews(std::optional<VehicleViews>);
    const std::optional<std::string>& countryISO2() const { return m_countryISO2; }
    void setCountryISO2(std::optional<std::string>);
    const std::optional<std::string>& currencyCode() const { return m_currencyCode; }
    void setCurrencyCode(std::optional<std::string>);
    const std::optional<std::string>& cityName() const { return m_cityName; }
    void setCityName(std::optional<std::string>);

protected:
    RQCity();

private:
    std::optional<VehicleViews> m_vehicleViews;
    std::optional<std::string> m_countryISO2;
    std::optional<std::string> m_currencyCode;
    std::optional<std::string> m_cityName;
};

} // namespace rider
