#pragma once

// The rider application's server-driven configuration: the map engine and geocoder, the ping
// interval, the providers of ETAs and route lines, the styles of the product slider and of the
// location search, and the switches that turn screens and payment methods on or off. One instance
// per process; the shared code reaches it through RQSharedAppConfigRider().
//
//   auto config = RQAppConfigRider::sharedInstance();   // the first use asks the server for Paytm
//   if (config->mapEngine() == "Apple") ...
//   observe(kAppConfigRiderPropChangedNotification);     // user information: the changed names
//
// Filled from the "appConfig" of every ping, with the rider-only keys under its "rider"; every key
// is read at every ping, so a key the server leaves out goes back to its default. An employee's
// developer settings (RQDeveloperOverrides.h) replace single values. The changes of a parse are
// announced with "app-config-rider-prop-changed-notif" (no sender), listing the changed property
// names under "app-config-rider-prop-changed-key". Main thread only.

#include "rider/Models/RQAppConfig.h"
#include "rider/Models/RQApplicationHooks.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rider {

inline constexpr const char* kAppConfigRiderPropChangedNotification = "app-config-rider-prop-changed-notif";
inline constexpr const char* kAppConfigRiderPropChangedKey = "app-config-rider-prop-changed-key";

// The merchant identifier for Apple Pay requests when the server names none that is supported.
inline constexpr const char* kRQDefaultApplePayMerchantIdentifier = "merchant.com.tavo.Paymentech";

class RQAppConfigRider final : public platform::ModelBase<RQAppConfigRider, RQAppConfig> {
public:
    // A new configuration: Apple Pay and guest rides on, everything else off, zero or none; sends
    // the anonymous configuration request at once.
    static std::shared_ptr<RQAppConfigRider> create();
    ~RQAppConfigRider() override;

    static const platform::ModelClass& staticModelClass();

    // The one configuration, made with create() on first use.
    static std::shared_ptr<RQAppConfigRider> sharedInstance();
    static void destroySharedInstance();

    // Parses the ping's "appConfig"; none, or a value that is no dictionary, reads as an empty one.
    void updateWithPingResponse(const platform::Json* appConfig) override;

    // "Google" or "Apple".
    const std::optional<std::string>& mapEngine() const { return m_mapEngine; }
    void setMapEngine(std::optional<std::string>);
    // "apple" selects the system geocoder; anything else ("geocod") the web geocoding service.
    const std::optional<std::string>& geocodeService() const { return m_geocodeService; }
    void setGeocodeService(std::optional<std::string>);
    // Seconds; 0 when the server asks for none.
    double pingUpdateInterval() const { return m_pingUpdateInterval; }
    void setPingUpdateInterval(double);
    // 0 default, 1 stacked, 2 stacked by the parent product, 3 stacked by group.
    std::int32_t vehicleSliderStyle() const { return m_vehicleSliderStyle; }
    void setVehicleSliderStyle(std::int32_t);
    // 0 the default, 1 computed on the device by the system's routing.
    std::int32_t etaProvider() const { return m_etaProvider; }
    void setEtaProvider(std::int32_t);
    std::int32_t routeProvider() const { return m_routeProvider; }
    void setRouteProvider(std::int32_t);
    bool isNewConfirmationEnabled() const { return m_newConfirmationEnabled; }
    void setNewConfirmationEnabled(bool);
    bool disableFacebookLinkAndUnlink() const { return m_disableFacebookLinkAndUnlink; }
    void setDisableFacebookLinkAndUnlink(bool);
    bool disableSpovanLinkAndUnlink() const { return m_disableSpovanLinkAndUnlink; }
    void setDisableSpovanLinkAndUnlink(bool);
    // The older support screens are used instead of the new one. Set by the parse only, and never
    // announced.
    bool disableNewSupportScreen() const { return m_disableNewSupportScreen; }
    // 0 plain, 1 highlight before, 2 highlight after.
    std::int32_t locationSearchPresentationStyle() const { return m_locationSearchPresentationStyle; }
    void setLocationSearchPresentationStyle(std::int32_t);
    bool useNewAddressEntry() const { return m_useNewAddressEntry; }
    void setUseNewAddressEntry(bool);
    bool shouldUseTripLegs() const { return m_useTripLegs; }
    void setUseTripLegs(bool);
    bool vehicleViewTaglineEnabled() const { return m_vehicleViewTaglineEnabled; }
    void setVehicleViewTaglineEnabled(bool);
    bool fareQuoteMessageViewEnabled() const { return m_fareQuoteMessageViewEnabled; }
    void setFareQuoteMessageViewEnabled(bool);
    bool tripStatusViewEnabled() const { return m_tripStatusViewEnabled; }
    void setTripStatusViewEnabled(bool);
    bool otherRiderPinsEnabled() const { return m_otherRiderPinsEnabled; }
    void setOtherRiderPinsEnabled(bool);
    // Riding without an account.
    bool enableRideNow() const { return m_enableRideNow; }
    void setEnableRideNow(bool);
    bool enableApplePay() const { return m_enableApplePay; }
    void setEnableApplePay(bool);
    bool enableRideNowVerification() const { return m_enableRideNowVerification; }
    void setEnableRideNowVerification(bool);
    const std::optional<std::string>& applePayMerchantIdentifier() const { return m_applePayMerchantIdentifier; }
    void setApplePayMerchantIdentifier(std::optional<std::string>);
    bool enableChangePassword() const { return m_enableChangePassword; }
    void setEnableChangePassword(bool);
    // 0 the default, 1 the "rtapi" family.
    std::int32_t locationSearchEndpoint() const { return m_locationSearchEndpoint; }
    void setLocationSearchEndpoint(std::int32_t);
    // Set by the employee setting only.
    std::int32_t favoritePlacesMode() const { return m_favoritePlacesMode; }
    void setFavoritePlacesMode(std::int32_t);
    // The three amounts offered on the wallet's add-money screen; none until the first parse.
    const std::optional<std::vector<double>>& addFundsDefaultValues() const { return m_addFundsDefaultValues; }
    void setAddFundsDefaultValues(std::optional<std::vector<double>>);
    bool enablePaytm() const { return m_enablePaytm; }
    void setEnablePaytm(bool);
    // The server offers Paytm sign-up and the rider is in India (tested at each call), or the
    // employee enabled Paytm everywhere.
    bool enablePaytmSignup() const;
    // Sets the server's answer.
    void setEnablePaytmSignup(bool);

private:
    RQAppConfigRider();

    // Asks the dispatch server, without the rider's token, whether Paytm sign-up is offered.
    void updateAnonymousAppConfig();

    std::optional<std::string> m_mapEngine;
    std::optional<std::string> m_geocodeService;
    double m_pingUpdateInterval { 0 };
    std::int32_t m_vehicleSliderStyle { 0 };
    std::int32_t m_etaProvider { 0 };
    std::int32_t m_routeProvider { 0 };
    bool m_newConfirmationEnabled { false };
    bool m_disableFacebookLinkAndUnlink { false };
    bool m_disableSpovanLinkAndUnlink { false };
    bool m_disableNewSupportScreen { false };
    std::int32_t m_locationSearchPresentationStyle { 0 };
    bool m_useNewAddressEntry { false };
    bool m_useTripLegs { false };
    bool m_vehicleViewTaglineEnabled { false };
    bool m_fareQuoteMessageViewEnabled { false };
    bool m_tripStatusViewEnabled { false };
    bool m_otherRiderPinsEnabled { false };
    bool m_enableRideNow { true };
    bool m_enableApplePay { true };
    bool m_enableRideNowVerification { false };
    std::optional<std::string> m_applePayMerchantIdentifier;
    bool m_enableChangePassword { false };
    std::int32_t m_locationSearchEndpoint { 0 };
    std::int32_t m_favoritePlacesMode { 0 };
    std::optional<std::vector<double>> m_addFundsDefaultValues;
    bool m_enablePaytm { false };
    bool m_enablePaytmSignup { false }; // The server's answer, before the region test.
    // Used for the anonymous request only; empty when the application sends none.
    RQAnonymousRequestSender m_anonymousRequestSender;
};

// The application's configuration, for the shared code.
std::shared_ptr<RQAppConfigRider> RQSharedAppConfigRider();

// The path and query of the anonymous configuration request: the application type, the device and
// its system version, each escaped, then the position in degrees with six decimals (0 and 0
// without one).
std::string RQAnonymousAppConfigPath(std::string_view app, std::string_view device, std::string_view deviceOS,
    const std::optional<platform::Location>& location);

} // namespace rider
