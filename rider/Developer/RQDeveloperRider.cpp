/*
 * Adds the rider's settings to the base store, makes up surge and vehicle view data from them, and
 * offers both to the model classes. A setting is named by a text from settingNames, which is also
 * its key in the user defaults; the typed getters and setters go through valueForSetting and
 * setValueForSetting, where the name and the admin check are applied. The language works
 * differently, since it lives under a key of the system. A change of city can clear the chosen
 * fake surge ids. Static initialization installs a provider that wraps the shared store in
 * ModelDeveloperOverrides, so the models never name this class.
 */
#include "rider/Developer/RQDeveloperRider.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/RQCity.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Models/RQPersonUserDefaults.h"
#include "rider/Models/RQPersonWithCredentials.h"

#include <algorithm>
#include <random>
#include <stdexcept>

namespace rider {

namespace {

// The system's list of preferred languages, most preferred first.
constexpr const char* kAppleLanguagesKey = "AppleLanguages";

// Used when no fakeSurgeMultiplier is set and random changes are off.
constexpr double kDefaultFakeSurgeMultiplier = 1.987;
constexpr const char* kFakeSurgeWebViewHTML = "<h1><a href=\"native://accept_surge\">Accept Surge</a></h1>";

// Seeded once, on the first call, so later calls continue one sequence. The cast loses nothing, as
// this generator yields 32-bit values.
std::uint32_t standardRandomNumber()
{
    static std::mt19937 generator { std::random_device {}() }; // Main thread only.
    return static_cast<std::uint32_t>(generator());
}

// A missing key, or a value that cannot be read as a flag, counts as off.
bool isOn(const platform::Json& properties, const char* key)
{
    const platform::Json* value = platform::jsonFind(properties, key);
    return value && platform::jsonBool(*value).value_or(false);
}

} // namespace

// The city observer is added here and not in the constructor, once a shared_ptr owns the finished
// object. A store made by calling the constructor directly would never hear of city changes and
// would keep outdated fake surge ids, so make stores through this method.
std::shared_ptr<RQDeveloperRider> RQDeveloperRider::create()
{
    auto developer = std::make_shared<RQDeveloperRider>();
    developer->m_cityObserver = platform::NotificationCenter::defaultCenter().addObserver(kCityPropChangedNotification,
        nullptr, platform::weakMethod(developer.get(), &RQDeveloperRider::cityPropertiesChanged));
    return developer;
}

RQDeveloperRider::RQDeveloperRider() = default;
RQDeveloperRider::~RQDeveloperRider() = default;

const platform::ModelClass& RQDeveloperRider::staticModelClass()
{
    // The factory goes through create() so that an instance made by way of the model class
    // observes the city too.
    static const auto cls = classBuilder("RQDeveloperRider").factory([] { return create(); }).build();
    return *cls;
}

// Made on first use and then shared. RQDeveloper::sharedInstance ends here as well, which is how
// both classes get the same object.
std::shared_ptr<RQDeveloperRider> RQDeveloperRider::sharedInstance()
{
    platform::assertMainThread();
    return platform::SharedInstances::get<RQDeveloperRider>([] { return create(); });
}

void RQDeveloperRider::destroySharedInstance()
{
    platform::assertMainThread();
    platform::SharedInstances::destroy<RQDeveloperRider>();
}

std::shared_ptr<RQDeveloperRider> RQSharedDeveloperRider()
{
    return RQDeveloperRider::sharedInstance();
}

// Each name is handed unchanged to the user defaults as the key, so renaming one loses what is
// stored under the old name. A new setting has to be listed here before it can be read or written;
// otherwise valueForSetting and setValueForSetting throw.
const std::vector<std::string>& RQDeveloperRider::settingNames()
{
    static const std::vector<std::string> names {
        "mapMatchingDebug",
        "fakeDriverCompany",
        "fakeCreditCardInfo",
        "addTenFakeCreditCardsInfo",
        "fakeIsZeroToleranceRide",
        "enableAlipayEverywhere",
        "enablePaytmEverywhere",
        "forceVehicleSliderStyle",
        "messagingTestJSONURL",
        "messagingDoubleTapToOpenDetailsOverMap",
        "fakeSurgeVehicleViewIDs",
        "fakeSurgeMultiplier",
        "fakeSurgeForceFareEstimate",
        "fakeSurgeShowDropNotification",
        "fakeSurgeRandomChanges",
        "fakeSurgeScreenType",
        "fakeSurgeWebViewEnabled",
        "extraLongUIStrings",
        "fakeCachedLocalizedStrings",
        "fakeVehicleViewProperties",
        "forceAppConfigMapEngine",
        "forceAppConfigGeocodeService",
        "forceApplePayEnabled",
        "forceRideNowEnabled",
        "forceRideNowVerifyScreenEnabled",
        "alwaysShowDestinationTutorial",
        "useRequestStateMachine",
        "useFakePing",
        "addressEntryMode",
        "forceLocationSearchPresentationStyle",
        "enableNewProductView",
        "forceRTApiLocationSearch",
        "forceFavoritePlacesMode",
        "alertNotificationsTurnedOff",
    };
    return names;
}

// Compares whole names with case, in a linear search; the order of the list does not matter.
bool RQDeveloperRider::isSettingName(std::string_view name)
{
    const auto& names = settingNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The name is checked before the admin rule, so a misspelt name throws for every rider instead of
// passing for an unset value. A valid name gives none when overrides do not apply.
std::optional<platform::Json> RQDeveloperRider::valueForSetting(std::string_view name) const
{
    if (!isSettingName(name))
        throw std::invalid_argument("RQDeveloperRider: no setting named " + std::string(name));
    return storedSetting(name);
}

// An unknown name throws even when nothing would be written. For a valid name the call is silently
// dropped while overrides do not apply, so a caller cannot assume that the value was stored.
void RQDeveloperRider::setValueForSetting(std::string_view name, std::optional<platform::Json> value)
{
    platform::assertMainThread();
    if (!isSettingName(name))
        throw std::invalid_argument("RQDeveloperRider: no setting named " + std::string(name));
    if (!overridesApply())
        return;
    // A JSON null means removal, the same as none. storedSetting reads both as unset anyway, but
    // this way no useless key stays behind.
    if (value && value->is_null())
        value.reset();
    storeSetting(name, value);
}

// The first read applies the name and admin checks and rejects types that make no flag, such as a
// list; the second does the conversion. Asking boolForKey alone would turn an unset setting into
// false and skip the admin check.
std::optional<bool> RQDeveloperRider::flagSetting(std::string_view name) const
{
    auto value = valueForSetting(name);
    if (!value || !(platform::jsonIsNumber(*value) || value->is_string()))
        return std::nullopt;
    // Read as the user defaults read a flag, so that a text such as "YES" counts too.
    return platform::UserDefaults::standard().boolForKey(name);
}

// Works as flagSetting does, in two reads, so none stays distinct from a stored 0. A number kept
// as text is left to the conversion of the user defaults.
std::optional<std::int64_t> RQDeveloperRider::integerSetting(std::string_view name) const
{
    auto value = valueForSetting(name);
    if (!value || !(platform::jsonIsNumber(*value) || value->is_string()))
        return std::nullopt;
    return platform::UserDefaults::standard().integerForKey(name);
}

std::optional<double> RQDeveloperRider::numberSetting(std::string_view name) const
{
    auto value = valueForSetting(name);
    if (!value || !(platform::jsonIsNumber(*value) || value->is_string()))
        return std::nullopt;
    return platform::UserDefaults::standard().doubleForKey(name);
}

// No conversion here: a stored number gives none, not its digits as text.
std::optional<std::string> RQDeveloperRider::textSetting(std::string_view name) const
{
    auto value = valueForSetting(name);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

// False is stored as a value of its own; only none removes the key. A flag can thus force
// something off, as opposed to leaving the server's choice alone. The three setters below treat 0
// and an empty text in the same way.
void RQDeveloperRider::setFlagSetting(std::string_view name, std::optional<bool> v)
{
    setValueForSetting(name, v ? std::optional<platform::Json>(*v) : std::nullopt);
}

void RQDeveloperRider::setIntegerSetting(std::string_view name, std::optional<std::int64_t> v)
{
    setValueForSetting(name, v ? std::optional<platform::Json>(*v) : std::nullopt);
}

void RQDeveloperRider::setNumberSetting(std::string_view name, std::optional<double> v)
{
    setValueForSetting(name, v ? std::optional<platform::Json>(*v) : std::nullopt);
}

void RQDeveloperRider::setTextSetting(std::string_view name, std::optional<std::string> v)
{
    setValueForSetting(name, v ? std::optional<platform::Json>(std::move(*v)) : std::nullopt);
}

// Elements that are not texts are skipped: a stored list of "1", 2 and "3" comes back as "1" and
// "3". An empty list comes back as an empty list, and only a missing or non-list value gives none.
std::optional<std::vector<std::string>> RQDeveloperRider::fakeSurgeVehicleViewIDs() const
{
    auto value = valueForSetting("fakeSurgeVehicleViewIDs");
    if (!value || !value->is_array())
        return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& id : *value) {
        if (id.is_string())
            ids.push_back(id.get<std::string>());
    }
    return ids;
}

void RQDeveloperRider::setFakeSurgeVehicleViewIDs(std::optional<std::vector<std::string>> ids)
{
    setValueForSetting("fakeSurgeVehicleViewIDs", ids ? std::optional<platform::Json>(*ids) : std::nullopt);
}

// The object maps a vehicle view id to an object of switches for that view;
// fakeVehicleViewPropertyValues takes it apart. A value of another type reads as unset.
std::optional<platform::Json> RQDeveloperRider::fakeVehicleViewProperties() const
{
    auto value = valueForSetting("fakeVehicleViewProperties");
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

void RQDeveloperRider::setFakeVehicleViewProperties(std::optional<platform::Json> properties)
{
    setValueForSetting("fakeVehicleViewProperties", std::move(properties));
}

// Gives the first entry of the system's list, whether or not setLanguageCode wrote it;
// usingLanguageCode is the one to ask about a chosen language.
std::optional<std::string> RQDeveloperRider::languageCode() const
{
    platform::assertMainThread();
    if (!overridesApply())
        return std::nullopt;
    auto languages = platform::UserDefaults::standard().arrayForKey(kAppleLanguagesKey);
    if (!languages || languages->empty() || !languages->front().is_string())
        return std::nullopt;
    return languages->front().get<std::string>();
}

// setLanguageCode writes a list with a single entry, so a list of exactly one is taken as a
// language chosen here. A longer list counts as the system's own.
bool RQDeveloperRider::usingLanguageCode() const
{
    platform::assertMainThread();
    if (!overridesApply())
        return false;
    auto languages = platform::UserDefaults::standard().arrayForKey(kAppleLanguagesKey);
    return languages && languages->size() == 1;
}

// Ignored while overrides do not apply, in which case the process does not end either. None
// removes the key and so undoes an earlier choice, and this too ends the process.
void RQDeveloperRider::setLanguageCode(std::optional<std::string> code)
{
    platform::assertMainThread();
    if (!overridesApply())
        return;
    auto& defaults = platform::UserDefaults::standard();
    if (code)
        defaults.setObject(platform::Json::array({ *code }), kAppleLanguagesKey);
    else
        defaults.removeObjectForKey(kAppleLanguagesKey);
    // Has to come before the exit, which ends the process at once and not after a delay as in
    // setTestServer; a change still in memory could be lost.
    defaults.synchronize();
    // The language is fixed for the life of the process, so it takes effect at the next start.
    exitApplication(0);
}

// Without a stored list no view surges. The id has to match an entry exactly, as text.
bool RQDeveloperRider::hasFakeSurgeForVehicleViewID(std::string_view vehicleViewID) const
{
    auto ids = fakeSurgeVehicleViewIDs();
    return ids && std::find(ids->begin(), ids->end(), vehicleViewID) != ids->end();
}

// Builds the surge as JSON, shaped like a server answer. It does not look at the list of chosen
// ids; whether a given view surges at all is what hasFakeSurgeForVehicleViewID answers. With
// random changes on, each call draws anew, so two calls in a row can differ or give none.
std::optional<platform::Json> RQDeveloperRider::fakeSurgeValues() const
{
    double multiplier = fakeSurgeMultiplier().value_or(kDefaultFakeSurgeMultiplier);
    if (fakeSurgeRandomChanges().value_or(false)) {
        const auto& random = hooks().randomNumber;
        // The remainder is 0 to 3. Zero means no surge this time; 1, 2 and 3 give multipliers of
        // 1.25, 1.5 and 1.75 and replace a set fakeSurgeMultiplier. A test that fixes randomNumber
        // to 6 gets step 2, hence 1.5.
        const std::uint32_t step = (random ? random() : standardRandomNumber()) % 4;
        if (step == 0)
            return std::nullopt;
        multiplier = 1 + 0.25 * step;
    }

    // Apart from the multiplier and the screen type these are fixed sample figures. The optional
    // keys below are added only when their switch is on, so an absent key means off.
    platform::Json values = {
        { "multiplier", multiplier },
        { "expirationTime", 120 },
        { "fareID", 12345 },
        { "fareRate",
            {
                { "speedThreshold", 5.0 },
                { "perMinute", "$1.23" },
                { "base", "$12" },
                { "perDistanceUnit", "$4.56" },
                { "minimum", "$23.45" },
            } },
        { "screenType", fakeSurgeScreenType().value_or("standard") },
    };
    // The inner braces make a name and value pair, which gives an object; with one pair of braces
    // it would become a list of two texts.
    if (fakeSurgeWebViewEnabled().value_or(false))
        values["webView"] = { { "HTML", kFakeSurgeWebViewHTML } };
    if (fakeSurgeShowDropNotification().value_or(false)) {
        values["dropNotificationEnabled"] = true;
        values["dropNotificationExpirationTime"] = 7380;
    }
    if (fakeSurgeForceFareEstimate().value_or(false))
        values["forceFareEstimate"] = true;
    return values;
}

// Turns the switches stored for one view into the fields that should replace the view's own. None
// means that nothing is to be replaced, either because the view has no entry or because all its
// switches are off.
std::optional<platform::Json> RQDeveloperRider::fakeVehicleViewPropertyValues(std::string_view vehicleViewID) const
{
    auto all = fakeVehicleViewProperties();
    // The pointer refers into `all`, which therefore has to stay in scope for as long as
    // `properties` is used.
    const platform::Json* properties = all ? platform::jsonFind(*all, vehicleViewID) : nullptr;
    if (!properties || !properties->is_object())
        return std::nullopt;

    platform::Json values = platform::Json::object();
    if (isOn(*properties, kFakeVehicleViewPropertiesForceTimeAndDistance))
        values["fareType"] = 1;
    // Applied second, so it wins when both are on.
    if (isOn(*properties, kFakeVehicleViewPropertiesForceTimeOrDistance))
        values["fareType"] = 0;
    // The refusal and its text are set together, so that a view which disallows credits also has
    // something to show. The payment method block below follows the same pattern.
    if (isOn(*properties, kFakeVehicleViewPropertiesDisallowCredits)) {
        values["allowCredits"] = false;
        values["allowCreditsError"] = "Tavo credits can't be used.";
    }
    if (isOn(*properties, kFakeVehicleViewPropertiesRequirePayPal)) {
        values["permittedPaymentMethods"] = platform::Json::array({ "PayPal" });
        values["permittedPaymentMethodsError"] = "You must use PayPal as your payment method.";
        values["addPermittedPaymentMethodButtonTitle"] = "Add PayPal";
    }
    if (isOn(*properties, kFakeVehicleViewPropertiesMessageEnabled)) {
        const platform::Json* message = platform::jsonFind(*properties, kFakeVehicleViewPropertiesMessage);
        const platform::Json* url = platform::jsonFind(*properties, kFakeVehicleViewPropertiesURL);
        // With messages on, both keys are present in any case: a missing or non-text entry becomes
        // a JSON null, not an absent key.
        values["fareMessageString"] = message && message->is_string() ? *message : platform::Json();
        values["fareDetailsURLString"] = url && url->is_string() ? *url : platform::Json();
    }
    if (values.empty())
        return std::nullopt;
    return values;
}

// Clears the fake surge ids when the city's list of views is no longer the one last seen, since
// ids chosen for one city may not exist in another. The notification alone proves no such change,
// so the current order is compared with a remembered one. If the order is unchanged, the
// employee's choice stays; if a view was added, the ids go. Without a known order the comparison
// cannot succeed, and the ids are cleared each time.
void RQDeveloperRider::cityPropertiesChanged(const platform::Notification&)
{
    const auto& orderHook = hooks().cityVehicleViewOrder;
    std::optional<platform::Json> order = orderHook ? orderHook() : std::nullopt;
    if (order && order->is_null())
        order.reset();

    std::optional<std::string> uuid;
    std::optional<std::string> legacyIdentifier;
    // Asks for the existing person only, so that a city notification does not create one. With
    // nobody there both identifiers stay none.
    if (auto person = RQPersonWithCredentials::existingSharedInstance()) {
        uuid = person->uuid();
        legacyIdentifier = person->legacyIdentifier();
    }
    // The last seen order is kept per person, so riders who share a device do not overwrite each
    // other's.
    auto lastSeen = RQPersonUserDefaults::objectForKey(kFakeSurgeVehicleViewIdsRiderSetting, uuid, legacyIdentifier);
    if (order && lastSeen && platform::jsonEqual(*order, *lastSeen))
        return;

    // Remembered so that the next notification with the same order returns early; otherwise each
    // one would wipe ids chosen in the meantime.
    RQPersonUserDefaults::setObject(order, kFakeSurgeVehicleViewIdsRiderSetting, uuid, legacyIdentifier);
    // A reset, not an override: it applies whoever is signed in.
    storeSetting("fakeSurgeVehicleViewIDs", std::nullopt);
}

// The store as the model classes see it, through their seam (they cannot name the store).
namespace {

// Forwards each question to the store and caches nothing, so a setting changed while a model holds
// this object is seen at the next call. Where the interface has an optional, none passes through
// and the model can tell unset from off; where it has a plain bool, unset becomes false.
class ModelDeveloperOverrides final : public RQModelDeveloperOverrides {
public:
    explicit ModelDeveloperOverrides(std::shared_ptr<const RQDeveloperRider> store)
        : m_store(std::move(store))
    {
    }
    std::optional<bool> forceDisableAnalyticsV2Support() const override
    {
        return m_store->forceDisableAnalyticsV2Support();
    }
    std::optional<std::string> forceAppConfigCoordinateSystem() const override
    {
        return m_store->forceAppConfigCoordinateSystem();
    }
    bool forceProximityDetection() const override { return m_store->forceProximityDetection(); }
    bool forceAddressLocalization() const override { return m_store->forceAddressLocalization(); }
    std::optional<bool> extraLongUIStrings() const override { return m_store->extraLongUIStrings(); }
    std::optional<std::string> fakeCachedLocalizedStrings() const override
    {
        return m_store->fakeCachedLocalizedStrings();
    }
    std::optional<std::string> forceAppConfigMapEngine() const override { return m_store->forceAppConfigMapEngine(); }
    std::optional<std::string> forceAppConfigGeocodeService() const override
    {
        return m_store->forceAppConfigGeocodeService();
    }
    std::optional<std::int64_t> forceVehicleSliderStyle() const override { return m_store->forceVehicleSliderStyle(); }
    bool forceRTApiLocationSearch() const override { return m_store->forceRTApiLocationSearch().value_or(false); }
    std::optional<std::int64_t> forceLocationSearchPresentationStyle() const override
    {
        return m_store->forceLocationSearchPresentationStyle();
    }
    std::optional<std::int64_t> forceFavoritePlacesMode() const override { return m_store->forceFavoritePlacesMode(); }
    std::optional<bool> forceRideNowEnabled() const override { return m_store->forceRideNowEnabled(); }
    std::optional<bool> forceApplePayEnabled() const override { return m_store->forceApplePayEnabled(); }
    std::optional<bool> forceRideNowVerifyScreenEnabled() const override
    {
        return m_store->forceRideNowVerifyScreenEnabled();
    }
    bool enablePaytmEverywhere() const override { return m_store->enablePaytmEverywhere().value_or(false); }
    bool enableNewSupportScreen() const override { return m_store->enableNewSupportScreen().value_or(false); }
    std::optional<bool> enableNewProductView() const override { return m_store->enableNewProductView(); }
    bool fakeVehiclePicture() const override { return m_store->fakeVehiclePicture(); }
    bool fakeDriverCompany() const override { return m_store->fakeDriverCompany().value_or(false); }
    bool fakeIsZeroToleranceRide() const override { return m_store->fakeIsZeroToleranceRide().value_or(false); }
    bool enableAllCarTypesAndDisableSurge() const override { return m_store->enableAllCarTypesAndDisableSurge(); }
    bool addTenFakeCreditCardsInfo() const override { return m_store->addTenFakeCreditCardsInfo().value_or(false); }
    std::optional<std::int64_t> addressEntryMode() const override { return m_store->addressEntryMode(); }
    bool fakeSurgeShowDropNotification() const override
    {
        return m_store->fakeSurgeShowDropNotification().value_or(false);
    }
    bool hasFakeSurgeForVehicleViewID(std::string_view vehicleViewID) const override
    {
        return m_store->hasFakeSurgeForVehicleViewID(vehicleViewID);
    }
    std::optional<platform::Json> fakeSurgeValues() const override { return m_store->fakeSurgeValues(); }
    std::optional<platform::Json> fakeVehicleViewPropertyValues(std::string_view vehicleViewID) const override
    {
        return m_store->fakeVehicleViewPropertyValues(vehicleViewID);
    }

private:
    // Shared ownership keeps the store alive for as long as a model holds the wrapper, even after
    // destroySharedInstance. Such a wrapper goes on reading the old store's in-memory fields.
    std::shared_ptr<const RQDeveloperRider> m_store;
};

// The models ask for the overrides dozens of times per answer. For a rider who is no admin nothing
// applies, so they get the defaults straight away: no wrapper made, and no setting looked up and
// refused one by one.
[[maybe_unused]] const bool kModelDeveloperOverridesInstalled
    = (RQSetDeveloperOverridesProvider([]() -> std::shared_ptr<const RQModelDeveloperOverrides> {
          // Fetched inside the lambda, so installing the provider during static initialization
          // does not itself make the store. The admin rule is then judged by who is signed in when
          // the models ask.
          auto store = RQSharedDeveloperRider();
          if (!store->overridesApply())
              return nullptr;
          return std::make_shared<const ModelDeveloperOverrides>(std::move(store));
      }),
        true);

} // namespace

} // namespace rider
