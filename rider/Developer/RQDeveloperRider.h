#pragma once

// The rider application's developer settings store: the base's settings (RQDeveloper.h) and the
// rider's own. Each rider setting is kept in the standard user defaults under its own name and is
// none when never set; only an admin rider can write one, and, like every override, it reads as
// none while the signed-in rider is not an admin.
//
//   auto developer = RQSharedDeveloperRider();
//   developer->setUseFakePing(true);                          // stored under "useFakePing"
//   if (developer->useFakePing().value_or(false)) ...
//   developer->setValueForSetting("forceVehicleSliderStyle", platform::Json(2)); // by name
//
// The store also resets the fake surges when the city's products change (it observes
// "city-prop-changed-notif"), so they never carry over to another city. Main thread only.

#include "platform/foundation/NotificationCenter.h"
#include "rider/Developer/RQDeveloper.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rider {

// The keys of one product's fake properties (fakeVehicleViewProperties); a flag is present and
// true, or absent.
inline constexpr const char* kFakeVehicleViewPropertiesForceTimeAndDistance = "fake-vehicle-view-properties-force-time-and-distance";
inline constexpr const char* kFakeVehicleViewPropertiesForceTimeOrDistance = "fake-vehicle-view-properties-force-time-or-distance";
inline constexpr const char* kFakeVehicleViewPropertiesDisallowCredits = "fake-vehicle-view-properties-disallow-credits";
inline constexpr const char* kFakeVehicleViewPropertiesRequirePayPal = "fake-vehicle-view-properties-require-paypal";
inline constexpr const char* kFakeVehicleViewPropertiesMessageEnabled = "fake-vehicle-view-properties-message-enabled";
inline constexpr const char* kFakeVehicleViewPropertiesMessage = "fake-vehicle-view-properties-message";
inline constexpr const char* kFakeVehicleViewPropertiesURL = "fake-vehicle-view-properties-url";
// The per-rider setting where the store keeps the city's order of products it last saw.
inline constexpr const char* kFakeSurgeVehicleViewIdsRiderSetting = "fake-surge-vehicle-view-ids";

class RQDeveloperRider final : public platform::ModelBase<RQDeveloperRider, RQDeveloper> {
public:
    // A store observing the city; use sharedInstance() or RQSharedDeveloperRider().
    static std::shared_ptr<RQDeveloperRider> create();
    RQDeveloperRider();
    ~RQDeveloperRider() override;

    static const platform::ModelClass& staticModelClass();

    // The application's store, made on first use; the same object as RQDeveloper::sharedInstance().
    static std::shared_ptr<RQDeveloperRider> sharedInstance();
    static void destroySharedInstance();

    // The rider's settings by name. Throws std::invalid_argument for a name that is not one.
    static bool isSettingName(std::string_view name);
    static const std::vector<std::string>& settingNames();
    std::optional<platform::Json> valueForSetting(std::string_view name) const;
    // Stores `value` under the setting's name (none removes it) and writes the user defaults to
    // disk; does nothing unless the signed-in rider is an admin.
    void setValueForSetting(std::string_view name, std::optional<platform::Json> value);

    // The language the application runs in when an employee chose one: the first entry of the
    // preferred-language list ("AppleLanguages"); none unless the signed-in rider is an admin.
    std::optional<std::string> languageCode() const;
    // True only for an admin whose preferred-language list holds exactly one entry.
    bool usingLanguageCode() const;
    // For an admin only: makes the code the one preferred language (none removes the list),
    // writes the user defaults to disk and ends the process at once (status 0), so that the next
    // start runs in that language. For anyone else it does nothing.
    void setLanguageCode(std::optional<std::string> code);

    // Whether the product with this id (as text) is one of fakeSurgeVehicleViewIDs.
    bool hasFakeSurgeForVehicleViewID(std::string_view vehicleViewID) const;
    // The made-up surge of such a product, as values by the surge's property names: "multiplier",
    // "expirationTime", "fareID", "fareRate" (a fare rate's values), "screenType" and, as their
    // settings say, "webView", "dropNotificationEnabled", "dropNotificationExpirationTime" and
    // "forceFareEstimate". None when random changes drew no surge at all this time.
    std::optional<platform::Json> fakeSurgeValues() const;
    // The fake properties of the product with this id, as values by the product's property names
    // ("fareType", "allowCredits", "permittedPaymentMethods", "fareMessageString", ...); none when
    // it has none.
    std::optional<platform::Json> fakeVehicleViewPropertyValues(std::string_view vehicleViewID) const;

    // Typed accessors of the rider's settings. Flags and numbers read a stored text as the user
    // defaults do; none means off, not forced or the default.
    std::optional<std::int64_t> mapMatchingDebug() const { return integerSetting("mapMatchingDebug"); }
    void setMapMatchingDebug(std::optional<std::int64_t> v) { setIntegerSetting("mapMatchingDebug", std::move(v)); }
    std::optional<bool> fakeDriverCompany() const { return flagSetting("fakeDriverCompany"); }
    void setFakeDriverCompany(std::optional<bool> v) { setFlagSetting("fakeDriverCompany", std::move(v)); }
    std::optional<bool> fakeCreditCardInfo() const { return flagSetting("fakeCreditCardInfo"); }
    void setFakeCreditCardInfo(std::optional<bool> v) { setFlagSetting("fakeCreditCardInfo", std::move(v)); }
    std::optional<bool> addTenFakeCreditCardsInfo() const { return flagSetting("addTenFakeCreditCardsInfo"); }
    void setAddTenFakeCreditCardsInfo(std::optional<bool> v) { setFlagSetting("addTenFakeCreditCardsInfo", std::move(v)); }
    std::optional<bool> fakeIsZeroToleranceRide() const { return flagSetting("fakeIsZeroToleranceRide"); }
    void setFakeIsZeroToleranceRide(std::optional<bool> v) { setFlagSetting("fakeIsZeroToleranceRide", std::move(v)); }
    std::optional<bool> enableAlipayEverywhere() const { return flagSetting("enableAlipayEverywhere"); }
    void setEnableAlipayEverywhere(std::optional<bool> v) { setFlagSetting("enableAlipayEverywhere", std::move(v)); }
    std::optional<bool> enablePaytmEverywhere() const { return flagSetting("enablePaytmEverywhere"); }
    void setEnablePaytmEverywhere(std::optional<bool> v) { setFlagSetting("enablePaytmEverywhere", std::move(v)); }
    // 0 default, 1 stacked, 2 stacked using the parent, 3 stacked using the group.
    std::optional<std::int64_t> forceVehicleSliderStyle() const { return integerSetting("forceVehicleSliderStyle"); }
    void setForceVehicleSliderStyle(std::optional<std::int64_t> v) { setIntegerSetting("forceVehicleSliderStyle", std::move(v)); }
    std::optional<std::string> messagingTestJSONURL() const { return textSetting("messagingTestJSONURL"); }
    void setMessagingTestJSONURL(std::optional<std::string> v) { setTextSetting("messagingTestJSONURL", std::move(v)); }
    std::optional<bool> messagingDoubleTapToOpenDetailsOverMap() const { return flagSetting("messagingDoubleTapToOpenDetailsOverMap"); }
    void setMessagingDoubleTapToOpenDetailsOverMap(std::optional<bool> v) { setFlagSetting("messagingDoubleTapToOpenDetailsOverMap", std::move(v)); }
    // Vehicle view ids as texts.
    std::optional<std::vector<std::string>> fakeSurgeVehicleViewIDs() const;
    void setFakeSurgeVehicleViewIDs(std::optional<std::vector<std::string>>);
    // 1.987 when none.
    std::optional<double> fakeSurgeMultiplier() const { return numberSetting("fakeSurgeMultiplier"); }
    void setFakeSurgeMultiplier(std::optional<double> v) { setNumberSetting("fakeSurgeMultiplier", std::move(v)); }
    std::optional<bool> fakeSurgeForceFareEstimate() const { return flagSetting("fakeSurgeForceFareEstimate"); }
    void setFakeSurgeForceFareEstimate(std::optional<bool> v) { setFlagSetting("fakeSurgeForceFareEstimate", std::move(v)); }
    // The desktop never says whether the rider turned the program's alerts off in its settings:
    // this says it, so that what follows from alerts being off can be seen.
    std::optional<bool> alertNotificationsTurnedOff() const { return flagSetting("alertNotificationsTurnedOff"); }
    void setAlertNotificationsTurnedOff(std::optional<bool> v) { setFlagSetting("alertNotificationsTurnedOff", std::move(v)); }
    std::optional<bool> fakeSurgeShowDropNotification() const { return flagSetting("fakeSurgeShowDropNotification"); }
    void setFakeSurgeShowDropNotification(std::optional<bool> v) { setFlagSetting("fakeSurgeShowDropNotification", std::move(v)); }
    std::optional<bool> fakeSurgeRandomChanges() const { return flagSetting("fakeSurgeRandomChanges"); }
    void setFakeSurgeRandomChanges(std::optional<bool> v) { setFlagSetting("fakeSurgeRandomChanges", std::move(v)); }
    // None reads as "standard"; "sobriety" is the other screen.
    std::optional<std::string> fakeSurgeScreenType() const { return textSetting("fakeSurgeScreenType"); }
    void setFakeSurgeScreenType(std::optional<std::string> v) { setTextSetting("fakeSurgeScreenType", std::move(v)); }
    std::optional<bool> fakeSurgeWebViewEnabled() const { return flagSetting("fakeSurgeWebViewEnabled"); }
    void setFakeSurgeWebViewEnabled(std::optional<bool> v) { setFlagSetting("fakeSurgeWebViewEnabled", std::move(v)); }
    // Every text of the interface reads twice.
    std::optional<bool> extraLongUIStrings() const { return flagSetting("extraLongUIStrings"); }
    void setExtraLongUIStrings(std::optional<bool> v) { setFlagSetting("extraLongUIStrings", std::move(v)); }
    // The URL of a string table to use as if the service had named it.
    std::optional<std::string> fakeCachedLocalizedStrings() const { return textSetting("fakeCachedLocalizedStrings"); }
    void setFakeCachedLocalizedStrings(std::optional<std::string> v) { setTextSetting("fakeCachedLocalizedStrings", std::move(v)); }
    // Vehicle view id (text) to that product's fake properties (the keys above).
    std::optional<platform::Json> fakeVehicleViewProperties() const;
    void setFakeVehicleViewProperties(std::optional<platform::Json>);
    // "Google" or "Apple".
    std::optional<std::string> forceAppConfigMapEngine() const { return textSetting("forceAppConfigMapEngine"); }
    void setForceAppConfigMapEngine(std::optional<std::string> v) { setTextSetting("forceAppConfigMapEngine", std::move(v)); }
    // "geocod", "google" or "apple".
    std::optional<std::string> forceAppConfigGeocodeService() const { return textSetting("forceAppConfigGeocodeService"); }
    void setForceAppConfigGeocodeService(std::optional<std::string> v) { setTextSetting("forceAppConfigGeocodeService", std::move(v)); }
    std::optional<bool> forceApplePayEnabled() const { return flagSetting("forceApplePayEnabled"); }
    void setForceApplePayEnabled(std::optional<bool> v) { setFlagSetting("forceApplePayEnabled", std::move(v)); }
    std::optional<bool> forceRideNowEnabled() const { return flagSetting("forceRideNowEnabled"); }
    void setForceRideNowEnabled(std::optional<bool> v) { setFlagSetting("forceRideNowEnabled", std::move(v)); }
    std::optional<bool> forceRideNowVerifyScreenEnabled() const { return flagSetting("forceRideNowVerifyScreenEnabled"); }
    void setForceRideNowVerifyScreenEnabled(std::optional<bool> v) { setFlagSetting("forceRideNowVerifyScreenEnabled", std::move(v)); }
    std::optional<bool> alwaysShowDestinationTutorial() const { return flagSetting("alwaysShowDestinationTutorial"); }
    void setAlwaysShowDestinationTutorial(std::optional<bool> v) { setFlagSetting("alwaysShowDestinationTutorial", std::move(v)); }
    std::optional<bool> useRequestStateMachine() const { return flagSetting("useRequestStateMachine"); }
    void setUseRequestStateMachine(std::optional<bool> v) { setFlagSetting("useRequestStateMachine", std::move(v)); }
    std::optional<bool> useFakePing() const { return flagSetting("useFakePing"); }
    void setUseFakePing(std::optional<bool> v) { setFlagSetting("useFakePing", std::move(v)); }
    // 1 the new address entry, 0 the old.
    std::optional<std::int64_t> addressEntryMode() const { return integerSetting("addressEntryMode"); }
    void setAddressEntryMode(std::optional<std::int64_t> v) { setIntegerSetting("addressEntryMode", std::move(v)); }
    // 0 no prefill, 1 highlight before, 2 highlight after.
    std::optional<std::int64_t> forceLocationSearchPresentationStyle() const { return integerSetting("forceLocationSearchPresentationStyle"); }
    void setForceLocationSearchPresentationStyle(std::optional<std::int64_t> v) { setIntegerSetting("forceLocationSearchPresentationStyle", std::move(v)); }
    std::optional<bool> enableNewProductView() const { return flagSetting("enableNewProductView"); }
    void setEnableNewProductView(std::optional<bool> v) { setFlagSetting("enableNewProductView", std::move(v)); }
    std::optional<bool> forceRTApiLocationSearch() const { return flagSetting("forceRTApiLocationSearch"); }
    void setForceRTApiLocationSearch(std::optional<bool> v) { setFlagSetting("forceRTApiLocationSearch", std::move(v)); }
    // 0 none, 1 home and work.
    std::optional<std::int64_t> forceFavoritePlacesMode() const { return integerSetting("forceFavoritePlacesMode"); }
    void setForceFavoritePlacesMode(std::optional<std::int64_t> v) { setIntegerSetting("forceFavoritePlacesMode", std::move(v)); }

private:
    // Typed reads of a setting (none when not set or when overrides do not apply).
    std::optional<bool> flagSetting(std::string_view name) const;
    std::optional<std::int64_t> integerSetting(std::string_view name) const;
    std::optional<double> numberSetting(std::string_view name) const;
    std::optional<std::string> textSetting(std::string_view name) const;
    // Typed writes, through setValueForSetting.
    void setFlagSetting(std::string_view name, std::optional<bool>);
    void setIntegerSetting(std::string_view name, std::optional<std::int64_t>);
    void setNumberSetting(std::string_view name, std::optional<double>);
    void setTextSetting(std::string_view name, std::optional<std::string>);

    // Clears the fake surges when the city's order of products differs from the one last seen.
    void cityPropertiesChanged(const platform::Notification&);

    platform::ObserverToken m_cityObserver; // Last member: removed first, so no late callback.
};

// The application's developer settings store; never none.
std::shared_ptr<RQDeveloperRider> RQSharedDeveloperRider();

} // namespace rider
