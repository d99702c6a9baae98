/*
 * Turns the ping's configuration into the rider application's settings, adding region rules and
 * developer overrides to the server's values. The shared instance is made through create(), which
 * also sends a separate anonymous request whose answer supplies the Paytm sign-up flag. Each parse
 * opens an update level, lets the base class read its switches, passes the rider values through
 * recording setters and closes the level with one change block. A few values follow after the
 * level has closed. Missing or unusable input falls back to defaults, so a parse resets settings
 * that the new configuration no longer mentions.
 */
#include "rider/Models/RQAppConfigRider.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/Location/RQRegions.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Models/RQDeviceUtilitiesRider.h"
#include "rider/Models/StringAdditions.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>
#include <iterator>
#include <limits>
#include <string_view>

namespace rider {

namespace {

// Matched by index with the keys below: the parse loops over the keys and reads the default at the
// same position, so both arrays must keep the same length and order.
constexpr double kDefaultAddFundsValues[] = { 100, 500, 1000 };
constexpr const char* kAddFundsValueKeys[] = { "denomination1", "denomination2", "denomination3" };

// An employee's number as a 32-bit setting, held at the ends of the range rather than wrapped.
std::int32_t clampedToInt32(std::int64_t value)
{
    // The clamp works on 64 bits and the cast comes last, so 3000000000 becomes 2147483647 instead
    // of a negative number.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The names are compared exactly, including case. An absent name equals none of them, so it gives
// 0 just as an unknown one does.
std::int32_t vehicleSliderStyleForName(const std::optional<std::string>& name)
{
    if (name == "stacked")
        return 1;
    if (name == "stacked_use_parent")
        return 2;
    if (name == "stacked_use_group")
        return 3;
    return 0;
}

// Same scheme as the slider style: an absent or unknown name gives 0.
std::int32_t locationSearchPresentationStyleForName(const std::optional<std::string>& name)
{
    if (name == "highlightBefore")
        return 1;
    if (name == "highlightAfter")
        return 2;
    return 0;
}

// An identifier outside the payment profile's supported set is replaced by the default, as are an
// empty and an absent one. The parse therefore always stores a real identifier, never none.
std::string supportedMerchantIdentifierOrDefault(const std::optional<std::string>& identifier)
{
    if (identifier && !identifier->empty() && RQApplePayPaymentProfile::supportedMerchantIDs().contains(*identifier))
        return *identifier;
    return kRQDefaultApplePayMerchantIdentifier;
}

// Degrees with six decimals and a point, whatever the process's locale.
std::string sixDecimals(double degrees)
{
    // Ample room: the longest ordinary value, "-180.000000", takes 11 characters. For example,
    // 37.7749 gives "37.774900".
    char text[64];
    auto result = std::to_chars(std::begin(text), std::end(text), degrees, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return "0.000000"; // No coordinate is that long.
    // to_chars writes no terminating zero, so the text's end must come from result.ptr.
    return std::string(text, result.ptr);
}

// A text of the device dictionary, or "" when it has none.
std::string deviceInfoText(const platform::Json& deviceInfo, const char* key)
{
    // A value of another kind, such as a number, also gives "", so the query built from it keeps
    // its parameter with an empty value.
    const platform::Json* value = platform::jsonFind(deviceInfo, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

} // namespace

RQAppConfigRider::RQAppConfigRider() = default;
RQAppConfigRider::~RQAppConfigRider() = default;

// The sender must be in place before updateAnonymousAppConfig(), which returns at once without
// one. The object must also already belong to a shared_ptr, because the request's callback takes a
// weak reference to it.
std::shared_ptr<RQAppConfigRider> RQAppConfigRider::create()
{
    platform::assertMainThread();
    std::shared_ptr<RQAppConfigRider> config(new RQAppConfigRider());
    if (const auto& makeSender = RQApplicationHooks::shared().anonymousRequestSenderCreate)
        config->m_anonymousRequestSender = makeSender();
    config->updateAnonymousAppConfig();
    return config;
}

const platform::ModelClass& RQAppConfigRider::staticModelClass()
{
    // Built on the first call and shared afterwards. The "enablePaytmSignup" entry names the
    // stored flag, not the result of enablePaytmSignup(), which also weighs the location and an
    // override.
    static const auto cls
        = classBuilder("RQAppConfigRider")
              // A copy is a plain value: it asks the server nothing.
              .factory([] { return std::shared_ptr<RQAppConfigRider>(new RQAppConfigRider()); })
              .property("mapEngine", &RQAppConfigRider::m_mapEngine)
              .property("geocodeService", &RQAppConfigRider::m_geocodeService)
              .property("pingUpdateInterval", &RQAppConfigRider::m_pingUpdateInterval)
              .property("vehicleSliderStyle", &RQAppConfigRider::m_vehicleSliderStyle)
              .property("etaProvider", &RQAppConfigRider::m_etaProvider)
              .property("routeProvider", &RQAppConfigRider::m_routeProvider)
              .property("newConfirmationEnabled", &RQAppConfigRider::m_newConfirmationEnabled)
              .property("disableFacebookLinkAndUnlink", &RQAppConfigRider::m_disableFacebookLinkAndUnlink)
              .property("disableSpovanLinkAndUnlink", &RQAppConfigRider::m_disableSpovanLinkAndUnlink)
              // Read-only: stored without being recorded, also when set by name.
              .property("disableNewSupportScreen", &RQAppConfigRider::m_disableNewSupportScreen,
                  [](RQAppConfigRider& config, bool value) { config.m_disableNewSupportScreen = value; })
              .property("locationSearchPresentationStyle", &RQAppConfigRider::m_locationSearchPresentationStyle)
              .property("useNewAddressEntry", &RQAppConfigRider::m_useNewAddressEntry)
              .property("useTripLegs", &RQAppConfigRider::m_useTripLegs)
              .property("vehicleViewTaglineEnabled", &RQAppConfigRider::m_vehicleViewTaglineEnabled)
              .property("fareQuoteMessageViewEnabled", &RQAppConfigRider::m_fareQuoteMessageViewEnabled)
              .property("tripStatusViewEnabled", &RQAppConfigRider::m_tripStatusViewEnabled)
              .property("otherRiderPinsEnabled", &RQAppConfigRider::m_otherRiderPinsEnabled)
              .property("enableRideNow", &RQAppConfigRider::m_enableRideNow)
              .property("enableApplePay", &RQAppConfigRider::m_enableApplePay)
              .property("enableRideNowVerification", &RQAppConfigRider::m_enableRideNowVerification)
              .property("applePayMerchantIdentifier", &RQAppConfigRider::m_applePayMerchantIdentifier)
              .property("enableChangePassword", &RQAppConfigRider::m_enableChangePassword)
              .property("locationSearchEndpoint", &RQAppConfigRider::m_locationSearchEndpoint)
              .property("favoritePlacesMode", &RQAppConfigRider::m_favoritePlacesMode)
              .property("addFundsDefaultValues", &RQAppConfigRider::m_addFundsDefaultValues)
              .property("enablePaytm", &RQAppConfigRider::m_enablePaytm)
              .property("enablePaytmSignup", &RQAppConfigRider::m_enablePaytmSignup)
              .build();
    return *cls;
}

std::shared_ptr<RQAppConfigRider> RQAppConfigRider::sharedInstance()
{
    platform::assertMainThread();
    // Making the shared instance goes through create(), so the first access also sends the
    // anonymous request.
    return platform::SharedInstances::get<RQAppConfigRider>([] { return create(); });
}

void RQAppConfigRider::destroySharedInstance()
{
    platform::assertMainThread();
    platform::SharedInstances::destroy<RQAppConfigRider>();
}

std::shared_ptr<RQAppConfigRider> RQSharedAppConfigRider()
{
    return RQAppConfigRider::sharedInstance();
}

// This setter and those below go through setProperty, so a change is recorded. Inside the level
// opened by the parse, the changes are gathered and announced together when it closes.
void RQAppConfigRider::setMapEngine(std::optional<std::string> v)
{
    setProperty(m_mapEngine, std::move(v));
}
void RQAppConfigRider::setGeocodeService(std::optional<std::string> v)
{
    setProperty(m_geocodeService, std::move(v));
}
// In seconds; the parse converts from the server's milliseconds.
void RQAppConfigRider::setPingUpdateInterval(double v)
{
    setProperty(m_pingUpdateInterval, v);
}
// Parsed names give 0 to 3, but a developer override can store any 32-bit number, so readers must
// cope with values outside that range.
void RQAppConfigRider::setVehicleSliderStyle(std::int32_t v)
{
    setProperty(m_vehicleSliderStyle, v);
}
void RQAppConfigRider::setEtaProvider(std::int32_t v)
{
    setProperty(m_etaProvider, v);
}
void RQAppConfigRider::setRouteProvider(std::int32_t v)
{
    setProperty(m_routeProvider, v);
}
void RQAppConfigRider::setNewConfirmationEnabled(bool v)
{
    setProperty(m_newConfirmationEnabled, v);
}
void RQAppConfigRider::setDisableFacebookLinkAndUnlink(bool v)
{
    setProperty(m_disableFacebookLinkAndUnlink, v);
}
void RQAppConfigRider::setDisableSpovanLinkAndUnlink(bool v)
{
    setProperty(m_disableSpovanLinkAndUnlink, v);
}
void RQAppConfigRider::setLocationSearchPresentationStyle(std::int32_t v)
{
    setProperty(m_locationSearchPresentationStyle, v);
}
void RQAppConfigRider::setUseNewAddressEntry(bool v)
{
    setProperty(m_useNewAddressEntry, v);
}
void RQAppConfigRider::setUseTripLegs(bool v)
{
    setProperty(m_useTripLegs, v);
}
void RQAppConfigRider::setVehicleViewTaglineEnabled(bool v)
{
    setProperty(m_vehicleViewTaglineEnabled, v);
}
void RQAppConfigRider::setFareQuoteMessageViewEnabled(bool v)
{
    setProperty(m_fareQuoteMessageViewEnabled, v);
}
void RQAppConfigRider::setTripStatusViewEnabled(bool v)
{
    setProperty(m_tripStatusViewEnabled, v);
}
void RQAppConfigRider::setOtherRiderPinsEnabled(bool v)
{
    setProperty(m_otherRiderPinsEnabled, v);
}
void RQAppConfigRider::setEnableRideNow(bool v)
{
    setProperty(m_enableRideNow, v);
}
void RQAppConfigRider::setEnableApplePay(bool v)
{
    setProperty(m_enableApplePay, v);
}
void RQAppConfigRider::setEnableRideNowVerification(bool v)
{
    setProperty(m_enableRideNowVerification, v);
}
void RQAppConfigRider::setApplePayMerchantIdentifier(std::optional<std::string> v)
{
    setProperty(m_applePayMerchantIdentifier, std::move(v));
}
void RQAppConfigRider::setEnableChangePassword(bool v)
{
    setProperty(m_enableChangePassword, v);
}
void RQAppConfigRider::setLocationSearchEndpoint(std::int32_t v)
{
    setProperty(m_locationSearchEndpoint, v);
}
void RQAppConfigRider::setFavoritePlacesMode(std::int32_t v)
{
    setProperty(m_favoritePlacesMode, v);
}
void RQAppConfigRider::setAddFundsDefaultValues(std::optional<std::vector<double>> v)
{
    setProperty(m_addFundsDefaultValues, std::move(v));
}
void RQAppConfigRider::setEnablePaytm(bool v)
{
    setProperty(m_enablePaytm, v);
}
void RQAppConfigRider::setEnablePaytmSignup(bool v)
{
    setProperty(m_enablePaytmSignup, v);
}

// The location is looked up on each call, so the answer can change as the user moves, with no
// parse and no recorded change. It is not looked up while the stored flag is off; then the
// developer override alone decides.
bool RQAppConfigRider::enablePaytmSignup() const
{
    platform::assertMainThread();
    if (m_enablePaytmSignup && RQLocationIsInIndia(RQCurrentUserLocation()))
        return true;
    return RQDeveloperOverrides()->enablePaytmEverywhere();
}

void RQAppConfigRider::updateWithPingResponse(const platform::Json* appConfig)
{
    platform::assertMainThread();
    const platform::Json empty = platform::Json::object();
    // Anything but a dictionary is read as an empty one, so the base class and the lookups below
    // always get an object. The base class itself replaces only a null pointer.
    const platform::Json* config = appConfig && appConfig->is_object() ? appConfig : &empty;
    const auto developer = RQDeveloperOverrides();
    // Taken once, so the map engine and the Paytm decision of one parse rest on the same place.
    const auto location = RQCurrentUserLocation();
    const std::string& cls = className();

    // Opened before the base class parses, so that a changed coordinate system joins the same
    // announcement as the rider settings.
    beginUpdates();
    RQAppConfig::updateWithPingResponse(config);

    // The region matters only when neither an override nor the server names an engine: then it is
    // "Apple" in China and "Google" elsewhere. A server value of "Google" therefore holds in China
    // too.
    if (auto forced = developer->forceAppConfigMapEngine())
        setMapEngine(std::move(forced));
    else
        setMapEngine(validatedString(config, "mapEngine", cls, RQLocationIsInChina(location) ? "Apple" : "Google"));

    if (auto forced = developer->forceAppConfigGeocodeService())
        setGeocodeService(std::move(forced));
    else
        setGeocodeService(validatedString(config, "geocoder", cls, "geocod"));

    // For example, 4500 ms becomes 4.5 s, since the division is done in double. A missing interval
    // gives 0, so users of the value must expect zero.
    setPingUpdateInterval(validatedDouble(config, "pingUpdateIntervalMs", cls, 0).value_or(0) / 1000);

    // Without it, every rider key takes its default.
    const platform::Json* rider = validatedDictionary(config, "rider", cls);

    // An override is a number and skips the name table; it is fitted to 32 bits but not limited to
    // the known styles.
    if (auto forced = developer->forceVehicleSliderStyle())
        setVehicleSliderStyle(clampedToInt32(*forced));
    else
        setVehicleSliderStyle(vehicleSliderStyleForName(validatedString(rider, "sliderStyle", cls, std::nullopt)));

    // Just the exact text "apple" selects 1; a missing or different name gives 0. The route
    // provider below follows the same rule.
    setEtaProvider(validatedString(rider, "etaProvider", cls, std::nullopt) == "apple" ? 1 : 0);
    setRouteProvider(validatedString(rider, "routeProvider", cls, std::nullopt) == "apple" ? 1 : 0);
    setNewConfirmationEnabled(validatedBool(rider, "newConfirmation", cls, false).value_or(false));

    // The fallbacks differ on purpose of meaning: the two "disable" flags fall back to false and
    // the feature flags after them to true, so an empty configuration leaves all of these features
    // available.
    setDisableFacebookLinkAndUnlink(validatedBool(config, "disableFacebookLinkAndUnlink", cls, false).value_or(false));
    setDisableSpovanLinkAndUnlink(validatedBool(config, "disableSpovanLinkAndUnlink", cls, false).value_or(false));
    setUseNewAddressEntry(validatedBool(config, "useNewAddressEntry", cls, true).value_or(true));
    setUseTripLegs(validatedBool(config, "useTripLegs", cls, true).value_or(true));
    setVehicleViewTaglineEnabled(validatedBool(config, "vehicleViewTaglineEnabled", cls, true).value_or(true));
    setFareQuoteMessageViewEnabled(validatedBool(config, "fareQuoteMessageViewEnabled", cls, true).value_or(true));
    setTripStatusViewEnabled(validatedBool(config, "tripStatusViewEnabled", cls, true).value_or(true));
    setOtherRiderPinsEnabled(validatedBool(config, "otherRiderPinsEnabled", cls, true).value_or(true));

    const bool rtapi = validatedString(rider, "locationSearch", cls, std::nullopt) == "rtapi";
    // The override can only switch the endpoint to 1. When it is off, the server's choice stands,
    // so it cannot force 0.
    setLocationSearchEndpoint(rtapi || developer->forceRTApiLocationSearch() ? 1 : 0);

    if (auto forced = developer->forceLocationSearchPresentationStyle())
        setLocationSearchPresentationStyle(clampedToInt32(*forced));
    else
        setLocationSearchPresentationStyle(locationSearchPresentationStyleForName(
            validatedString(rider, "locationSearchPresentationStyle", cls, std::nullopt)));

    // No server key is read for this one: it is the override's number, or 0 without one.
    setFavoritePlacesMode(clampedToInt32(developer->forceFavoritePlacesMode().value_or(0)));

    const bool rideNow = validatedBool(config, "enableRideNow", cls, true).value_or(true);
    // This override works in both directions: a server value of true with a forced false gives
    // false. The server's flag counts when nothing is forced, and the same holds for Apple Pay and
    // the verification screen below.
    setEnableRideNow(developer->forceRideNowEnabled().value_or(rideNow));
    const bool applePay = validatedBool(config, "enableApplePay", cls, true).value_or(true);
    setEnableApplePay(developer->forceApplePayEnabled().value_or(applePay));
    const bool verification = validatedBool(config, "enableRideNowVerification", cls, false).value_or(false);
    setEnableRideNowVerification(developer->forceRideNowVerifyScreenEnabled().value_or(verification));

    setApplePayMerchantIdentifier(
        supportedMerchantIdentifierOrDefault(validatedString(config, "applePayMerchantId", cls, std::nullopt)));
    setEnableChangePassword(validatedBool(config, "enableChangePassword", cls, true).value_or(true));

    // Closes the level opened at the top. A return added between the two calls would leave the
    // level open and hold back the announcement.
    endUpdates(standardChangeBlock(
        kAppConfigRiderPropChangedNotification, kAppConfigRiderPropChangedKey, NotificationSender::None));

    // Set after the level has closed: within a ping's bulk update the recorder still hears these
    // two setters, so they are announced with the others; outside one they are not announced.
    const platform::Json* addFunds = validatedDictionary(rider, "addFundsDefaultValues", cls);
    // Rebuilt in full on each parse, so the list always has three amounts in key order. With
    // "denomination2" alone set to 250, the result is 100, 250, 1000.
    std::vector<double> amounts;
    for (std::size_t i = 0; i < std::size(kAddFundsValueKeys); ++i) {
        // Each amount is a number, or its own default: the wallet computes with them.
        amounts.push_back(validatedDouble(addFunds, kAddFundsValueKeys[i], cls, kDefaultAddFundsValues[i])
                              .value_or(kDefaultAddFundsValues[i]));
    }
    setAddFundsDefaultValues(std::move(amounts));

    // Without the employee switch the older support screens are used whatever the server says;
    // with it, the server's "enableNewSupportScreen" decides, the new screen by default.
    m_disableNewSupportScreen = developer->enableNewSupportScreen()
        ? !validatedBool(config, "enableNewSupportScreen", cls, true).value_or(true)
        : true;

    const bool paytm = validatedBool(rider, "enablePayTM", cls, false).value_or(false);
    // The server's flag counts only in India, while the override switches Paytm on anywhere.
    // Unlike the sign-up flag, the location is weighed here and the result stored, so crossing the
    // border takes effect with the next parse.
    setEnablePaytm((paytm && RQLocationIsInIndia(location)) || developer->enablePaytmEverywhere());
}

// Asks the server for the settings that need no signed-in user, describing the device and the
// place in the path. The answer arrives through the callback and changes the sign-up flag alone;
// until then the flag keeps its current value.
void RQAppConfigRider::updateAnonymousAppConfig()
{
    // Without a sender there is no request and the flag stays as it is. This is also the case for
    // instances made by the class's factory, which skips create().
    if (!m_anonymousRequestSender)
        return;
    const platform::Json deviceInfo = RQSharedDeviceUtilitiesRider()->deviceInfo();
    const std::string path = RQAnonymousAppConfigPath(deviceInfoText(deviceInfo, "app"),
        deviceInfoText(deviceInfo, "device"), deviceInfoText(deviceInfo, "deviceOS"), RQCurrentUserLocation());

    // The callback holds a weak reference, so a pending request does not keep the configuration
    // alive.
    m_anonymousRequestSender(path, [weak = weak_from_this()](const platform::Json& answer) {
        // An answer that comes after the configuration was destroyed finds nothing to lock and is
        // dropped. The cast returns to the concrete class to reach its private flag.
        auto self = std::static_pointer_cast<RQAppConfigRider>(weak.lock());
        if (!self)
            return;
        // Stored directly: the answer is not announced.
        self->m_enablePaytmSignup
            = validatedBool(&answer, "payTMSignupEnabled", self->className(), false).value_or(false);
    });
}

// Builds the path from its arguments alone, so equal input gives equal text. A location of 12.5,
// -77 ends it with "&latitude=12.500000&longitude=-77.000000".
std::string RQAnonymousAppConfigPath(std::string_view app, std::string_view device, std::string_view deviceOS,
    const std::optional<platform::Location>& location)
{
    // An unknown location is sent as 0, 0, so both parameters are present in every request; the
    // server sees the same text as for a user at that point.
    const platform::Coordinate2D coordinate = location ? location->coordinate() : platform::Coordinate2D { 0, 0 };
    // The device's texts are escaped: a version or name with "&", "=" or a space must not change
    // the query's shape.
    return "/rt/config/app-config?app=" + RQURLEncodedString(app) + "&device=" + RQURLEncodedString(device)
        + "&device_os=" + RQURLEncodedString(deviceOS) + "&latitude=" + sixDecimals(coordinate.latitude)
        + "&longitude=" + sixDecimals(coordinate.longitude);
}

} // namespace rider
