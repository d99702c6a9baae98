/*
 * Turns one product from the service's ping response into the values the rider's screens read. A
 * parse lets the base read the shared keys, makes a text id a number, and then reads the rider's
 * own keys through the setters. Developer overrides are laid over that result before the normal
 * rates and the surge's rates are joined in a proxy, which is what surge-adjusted prices are later
 * taken from. The order of these steps matters, because the overrides are looked up by the
 * converted id and the proxy has to see a faked surge.
 */
#include "rider/Models/RQVehicleViewRider.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/Json.h"
#include "platform/model/ModelClass.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/PropertyValue.h"
#include "platform/model/ValueTransformer.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Models/RQFareRateProxy.h"
#include "rider/Models/RQSurge.h"
#include "rider/Models/RQValueMapping.h"
#include "rider/Models/RQWebView.h"
#include "rider/Models/StringAdditions.h"
#include "rider/Models/Request/RQFareRate.h"
#include "rider/Models/Request/RQSurgeRider.h"
#include "rider/Models/Request/RQVehicleViewTagline.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace rider {

namespace {

// The products whose written names a screen reader would spell out, with what it should say.
struct SpokenName {
    // Compared as a whole name without regard to ASCII case, so "TAVOXL" matches only the second
    // entry and never the shorter "tavoX"; the order of the entries therefore doesn't matter.
    const char* shortDescription;
    const char* spoken;
};
constexpr SpokenName kSpokenNames[] = {
    { "tavoX", "Tavo Ex" },
    { "tavoXL", "Tavo Ex El" },
};

// The integer a text starts with, after blanks and an optional sign ("8" gives 8, " 12ab" gives 12,
// "abc" gives 0); beyond the range of 64 bits the nearest end of it.
std::int64_t leadingInteger(const std::string& text)
{
    std::size_t at = 0;
    // The cast to unsigned char is needed because isspace and isdigit are undefined for negative
    // char values, which bytes of non-ASCII text can be.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    // Takes one sign at most and steps past it. In "+-5" the second sign is no digit, so the loop
    // below ends at once and the result is 0.
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    std::int64_t value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        const int digit = text[at] - '0';
        // Tests before multiplying, since signed overflow is undefined. With value
        // 922337203685477580, a digit 7 still fits and gives the largest 64-bit number, while a
        // digit 8 returns the end of the range. For a negative text that end is exactly the number
        // written, -9223372036854775808.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
        value = value * 10 + digit;
    }
    // Negating can't overflow here, because value never exceeds the 64-bit maximum.
    return negative ? -value : value;
}

// Sets each of `values` on `model` by name, leaving out names its class does not have.
void setValuesByName(platform::Model& model, const platform::Json& values)
{
    // The keys are property names from the model's class table, not the service's keys:
    // "maxFareSplit" is found on a product, while the service's "maxFareSplits" is skipped. The
    // check comes first so that setValueForKey is only called with names the class knows.
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (model.modelClass().property(it.key()))
            model.setValueForKey(it.key(), platform::PropertyValue(it.value()));
    }
}

} // namespace

RQVehicleViewRider::RQVehicleViewRider() = default;
RQVehicleViewRider::~RQVehicleViewRider() = default;

const platform::ModelClass& RQVehicleViewRider::staticModelClass()
{
    using V = RQVehicleViewRider;
    // Built once, on the first call, and shared by all instances. The names given here are also
    // what the developer overrides are matched against in setValuesByName, so renaming one changes
    // which overrides take effect. m_fareRateProxy is left out on purpose and needs
    // copyFieldsOutsideTable to reach a copy.
    static const auto cls = classBuilder("RQVehicleViewRider")
                                .property("parentVehicleViewIdentifier", &V::m_parentVehicleViewIdentifier)
                                .property("confirmWebView", &V::m_confirmWebView)
                                .property("maxFareSplit", &V::m_maxFareSplit)
                                .property("setPickupButtonString", &V::m_setPickupButtonString)
                                .property("requestPickupButtonString", &V::m_requestPickupButtonString)
                                .property("pickupETAString", &V::m_pickupETAString)
                                .property("requestingString", &V::m_requestingString)
                                .property("surgeTitle", &V::m_surgeTitle)
                                .property("noneAvailable", &V::m_noneAvailable)
                                .property("minFareTitle", &V::m_minFareTitle)
                                .property("fareMessageString", &V::m_fareMessageString)
                                .property("fareDetailsURLString", &V::m_fareDetailsURLString)
                                .property("allowFareEstimate", &V::m_allowFareEstimate)
                                .property("allowCredits", &V::m_allowCredits)
                                .property("allowCreditsError", &V::m_allowCreditsError)
                                .property("permittedPaymentMethods", &V::m_permittedPaymentMethods)
                                .property("permittedPaymentMethodsError", &V::m_permittedPaymentMethodsError)
                                .property("addPermittedPaymentMethodButtonTitle", &V::m_addPermittedPaymentMethodButtonTitle)
                                .property("paymentDisclosureString", &V::m_paymentDisclosureString)
                                .property("isCashOnly", &V::m_isCashOnly)
                                .property("confirmationType", &V::m_confirmationType)
                                .property("fareType", &V::m_fareType)
                                .property("fareRate", &V::m_fareRate)
                                .property("tagline", &V::m_tagline)
                                .property("groupID", &V::m_groupID)
                                .property("groupDisplayName", &V::m_groupDisplayName)
                                .build();
    return *cls;
}

// Like the setters below, stores through setProperty instead of assigning the field. The parse
// uses these setters too, so parsed and directly set values take the same path.
void RQVehicleViewRider::setParentVehicleViewIdentifier(std::optional<platform::Json> v)
{
    setProperty(m_parentVehicleViewIdentifier, std::move(v));
}
void RQVehicleViewRider::setConfirmWebView(std::shared_ptr<RQWebView> v) { setProperty(m_confirmWebView, std::move(v)); }
void RQVehicleViewRider::setMaxFareSplit(std::optional<std::int64_t> v) { setProperty(m_maxFareSplit, v); }
void RQVehicleViewRider::setSetPickupButtonString(std::optional<std::string> v)
{
    setProperty(m_setPickupButtonString, std::move(v));
}
void RQVehicleViewRider::setRequestPickupButtonString(std::optional<std::string> v)
{
    setProperty(m_requestPickupButtonString, std::move(v));
}
void RQVehicleViewRider::setPickupETAString(std::optional<std::string> v) { setProperty(m_pickupETAString, std::move(v)); }
void RQVehicleViewRider::setRequestingString(std::optional<std::string> v) { setProperty(m_requestingString, std::move(v)); }
void RQVehicleViewRider::setSurgeTitle(std::optional<std::string> v) { setProperty(m_surgeTitle, std::move(v)); }
void RQVehicleViewRider::setNoneAvailable(std::optional<std::string> v) { setProperty(m_noneAvailable, std::move(v)); }
void RQVehicleViewRider::setMinFareTitle(std::optional<std::string> v) { setProperty(m_minFareTitle, std::move(v)); }
void RQVehicleViewRider::setFareMessageString(std::optional<std::string> v)
{
    setProperty(m_fareMessageString, std::move(v));
}
void RQVehicleViewRider::setFareDetailsURLString(std::optional<std::string> v)
{
    setProperty(m_fareDetailsURLString, std::move(v));
}
void RQVehicleViewRider::setAllowFareEstimate(bool v) { setProperty(m_allowFareEstimate, v); }
void RQVehicleViewRider::setAllowCredits(bool v) { setProperty(m_allowCredits, v); }
void RQVehicleViewRider::setAllowCreditsError(std::optional<std::string> v)
{
    setProperty(m_allowCreditsError, std::move(v));
}
void RQVehicleViewRider::setPermittedPaymentMethods(std::optional<std::vector<std::string>> v)
{
    setProperty(m_permittedPaymentMethods, std::move(v));
}
void RQVehicleViewRider::setPermittedPaymentMethodsError(std::optional<std::string> v)
{
    setProperty(m_permittedPaymentMethodsError, std::move(v));
}
void RQVehicleViewRider::setAddPermittedPaymentMethodButtonTitle(std::optional<std::string> v)
{
    setProperty(m_addPermittedPaymentMethodButtonTitle, std::move(v));
}
void RQVehicleViewRider::setPaymentDisclosureString(std::optional<std::string> v)
{
    setProperty(m_paymentDisclosureString, std::move(v));
}
void RQVehicleViewRider::setIsCashOnly(bool v) { setProperty(m_isCashOnly, v); }
void RQVehicleViewRider::setConfirmationType(std::uint32_t v) { setProperty(m_confirmationType, v); }
void RQVehicleViewRider::setFareType(std::int32_t v) { setProperty(m_fareType, v); }
void RQVehicleViewRider::setFareRate(std::shared_ptr<RQFareRate> v) { setProperty(m_fareRate, std::move(v)); }
void RQVehicleViewRider::setTagline(std::shared_ptr<RQVehicleViewTagline> v) { setProperty(m_tagline, std::move(v)); }
void RQVehicleViewRider::setGroupID(std::optional<std::string> v) { setProperty(m_groupID, std::move(v)); }
void RQVehicleViewRider::setGroupDisplayName(std::optional<std::string> v)
{
    setProperty(m_groupDisplayName, std::move(v));
}

std::shared_ptr<platform::ValueTransformer> RQVehicleViewRider::confirmationTypeJSONTransformer()
{
    // One transformer is created on first use and handed to every caller. The null entry gives a
    // missing confirmation type its number.
    static const auto transformer = platform::ValueTransformer::valueMapping({
        { platform::Json(nullptr), kRQConfirmationTypeDefault },
        { "FareEstimateTagline", kRQConfirmationTypeFareEstimateTagline },
    });
    return transformer;
}

std::shared_ptr<RQFareRate> RQVehicleViewRider::surgeAdjustedFareRate() const
{
    // Whether the product surges is decided at call time, but the proxy dates from the last parse:
    // setFareRate and setSurge don't rebuild it. Before the first parse there is no proxy, and the
    // normal rate is returned, which may then be null.
    if (isSurging() && m_fareRateProxy)
        return m_fareRateProxy->fareRate();
    return m_fareRate;
}

std::string spokenProductName(std::string_view name)
{
    // The first entry that matches wins; "TavoX" gives "Tavo Ex", and a name not in the table
    // falls through to the copy below.
    for (const auto& spoken : kSpokenNames) {
        if (platform::equalIgnoringAsciiCase(name, spoken.shortDescription))
            return spoken.spoken;
    }
    return std::string(name);
}

std::string RQVehicleViewRider::voiceOverDescription() const
{
    // A product without a short description gives an empty text.
    return spokenProductName(shortDescription().value_or(""));
}

bool RQVehicleViewRider::isPaymentMethodPermitted(std::string_view paymentTypeName) const
{
    // A missing list and an empty one mean the same: no restriction. Otherwise the name must match
    // an entry exactly, case included, so "paypal" isn't permitted by a list holding "PayPal".
    if (!m_permittedPaymentMethods || m_permittedPaymentMethods->empty())
        return true;
    return std::find(m_permittedPaymentMethods->begin(), m_permittedPaymentMethods->end(), paymentTypeName)
        != m_permittedPaymentMethods->end();
}

void RQVehicleViewRider::copyFieldsOutsideTable(platform::Model& copy) const
{
    RQVehicleView::copyFieldsOutsideTable(copy);
    // The proxy isn't in the property table, so it is carried over by hand; without this a surging
    // copy would return its normal rates. Both objects share one proxy, which is const. The cast
    // requires that copy really is an RQVehicleViewRider.
    static_cast<RQVehicleViewRider&>(copy).m_fareRateProxy = m_fareRateProxy;
}

void RQVehicleViewRider::updateWithPingResponse(const platform::Json* vehicleView)
{
    // Has to run first: the id converted below and the surge used for the proxy are both set by
    // the base.
    RQVehicleView::updateWithPingResponse(vehicleView);

    // Only a text id is converted; a number stays as it came. A text without leading digits
    // becomes 0, so such ids can no longer be told apart.
    if (identifier() && identifier()->is_string())
        setIdentifier(platform::Json(leadingInteger(identifier()->get<std::string>())));

    setParentVehicleViewIdentifier(validatedTypes(
        vehicleView, { JsonType::String, JsonType::Number }, "parentId", className(), std::nullopt));
    // A number such as 7 is stored as "7", so group ids compare as text whichever form was sent.
    // Without a usable "groupId" the setter isn't called and the earlier group stays.
    if (const platform::Json* group
        = validatedValue(vehicleView, { JsonType::String, JsonType::Number }, "groupId", className()))
        setGroupID(RQTextOfValue(*group));
    // Falls back to an empty text, unlike the texts below, which fall back to none.
    setGroupDisplayName(validatedString(vehicleView, "groupDisplayName", className(), ""));

    setMaxFareSplit(validatedInt64(vehicleView, "maxFareSplits", className(), std::nullopt));
    setSetPickupButtonString(validatedString(vehicleView, "setPickupLocationString", className(), std::nullopt));
    setRequestPickupButtonString(validatedString(vehicleView, "requestPickupButtonString", className(), std::nullopt));
    setPickupETAString(validatedString(vehicleView, "pickupEtaString", className(), std::nullopt));
    setRequestingString(validatedString(vehicleView, "requestingString", className(), std::nullopt));
    setSurgeTitle(validatedString(vehicleView, "surgeTitle", className(), std::nullopt));
    setNoneAvailable(validatedString(vehicleView, "noneAvailableString", className(), std::nullopt));
    setMinFareTitle(validatedString(vehicleView, "minFareTitle", className(), std::nullopt));
    setFareMessageString(validatedString(vehicleView, "fareMessage", className(), std::nullopt));
    setFareDetailsURLString(validatedString(vehicleView, "fareDetailsUrl", className(), std::nullopt));
    // A missing key means allowed, here and for credits, matching the fields' initial values. Cash
    // only, further down, falls back to false instead.
    setAllowFareEstimate(validatedBool(vehicleView, "allowFareEstimate", className(), true).value_or(true));
    setAllowCredits(validatedBool(vehicleView, "allowCredits", className(), true).value_or(true));
    setAllowCreditsError(validatedString(vehicleView, "allowCreditsError", className(), std::nullopt));
    std::optional<std::vector<std::string>> methods;
    if (const platform::Json* names = validatedArray(vehicleView, "permittedPaymentMethods", className())) {
        // Creates the list even if nothing is added to it, which keeps a sent but empty list
        // distinct from a missing one. Entries that aren't texts are dropped: ["PayPal", 3]
        // becomes just "PayPal".
        methods.emplace();
        for (const auto& name : *names) {
            if (name.is_string())
                methods->push_back(name.get<std::string>());
        }
    }
    setPermittedPaymentMethods(std::move(methods));
    setPermittedPaymentMethodsError(
        validatedString(vehicleView, "permittedPaymentMethodsError", className(), std::nullopt));
    setAddPermittedPaymentMethodButtonTitle(
        validatedString(vehicleView, "addPermittedPaymentMethodButtonTitle", className(), std::nullopt));
    setIsCashOnly(validatedBool(vehicleView, "isCashOnly", className(), false).value_or(false));
    setPaymentDisclosureString(validatedString(vehicleView, "paymentDisclosureString", className(), std::nullopt));
    const auto confirmation = validatedString(vehicleView, "confirmationType", className(), std::nullopt);
    setConfirmationType(static_cast<std::uint32_t>(RQMappedNumber(*confirmationTypeJSONTransformer(), confirmation)));

    const platform::Json* fare = validatedDictionary(vehicleView, "fare", className());
    // Without a "fare" or a "type" this is empty, which selects kRQFareTypeTimeOrDistance below.
    // The comparison ignores case, so "TimeAndDistance" is recognised as well.
    const std::string fareType = validatedString(fare, "type", className(), std::nullopt).value_or("");
    setFareType(platform::equalIgnoringAsciiCase(fareType, "timeanddistance") ? kRQFareTypeTimeAndDistance
                                                                              : kRQFareTypeTimeOrDistance);
    // A new object is made on every parse instead of updating the old one, so whoever still holds
    // the previous fare rate keeps its values.
    auto fareRate = std::make_shared<RQFareRate>();
    fareRate->updateWithPingResponse(fare);
    setFareRate(std::move(fareRate));

    // Taken after the id conversion, so an id sent as " 12ab" is looked up as "12". A product
    // without an id is looked up under "(null)".
    const std::string vehicleIDText = vehicleID() ? RQTextOfValue(*vehicleID()) : std::string("(null)");
    // Both overrides come after the keys read above, so that faked values replace the parsed ones,
    // and before the proxy is built, so that it picks up the rates of a faked surge.
    applyFakeProperties(vehicleIDText);
    applyFakeSurge(vehicleIDText);

    // The page is replaced only when one was sent; without the dictionary the earlier page stays.
    // The tagline below behaves differently.
    if (const platform::Json* page = validatedDictionary(vehicleView, "confirmWebView", className())) {
        auto webView = std::make_shared<RQWebView>();
        webView->updateWithPingResponse(page);
        setConfirmWebView(std::move(webView));
    }

    std::shared_ptr<RQFareRate> surgeFareRate;
    // The surge may be missing or of a class without a fare rate. The cast then yields null, and
    // the proxy gets no surge rates.
    if (auto surge = std::dynamic_pointer_cast<RQSurgeRider>(this->surge()))
        surgeFareRate = surge->fareRate();
    // Must follow setFareRate and applyFakeSurge, whose results it combines.
    m_fareRateProxy = RQFareRateProxy::proxyWithBaseFare(m_fareRate, std::move(surgeFareRate));

    std::shared_ptr<RQVehicleViewTagline> tagline;
    if (const platform::Json* object = validatedDictionary(vehicleView, "tagline", className())) {
        tagline = std::make_shared<RQVehicleViewTagline>();
        tagline->updateWithPingResponse(object);
    }
    // Set in either case, so a response without a tagline clears the earlier one.
    setTagline(std::move(tagline));
}

void RQVehicleViewRider::applyFakeProperties(const std::string& vehicleIDText)
{
    if (auto values = RQDeveloperOverrides()->fakeVehicleViewPropertyValues(vehicleIDText))
        setValuesByName(*this, *values);
}

void RQVehicleViewRider::applyFakeSurge(const std::string& vehicleIDText)
{
    const auto overrides = RQDeveloperOverrides();
    // Three outcomes: no override for this id leaves the surge alone, an override without values
    // removes it, and one with values changes or creates it.
    if (!overrides->hasFakeSurgeForVehicleViewID(vehicleIDText))
        return;
    const auto values = overrides->fakeSurgeValues();
    if (!values) {
        setSurge(nullptr);
        return;
    }

    // An existing surge is edited in place, so values the override doesn't name keep what the
    // service sent, and other holders of the same object see the change.
    std::shared_ptr<RQSurge> surge = this->surge() ? this->surge() : RQSurgeRiderCreate();
    platform::Json plain = *values;
    // The nested fare rate and page are taken out of the copy because their properties hold model
    // objects, not JSON. They are built separately below from the untouched original.
    plain.erase("fareRate");
    plain.erase("webView");
    setValuesByName(*surge, plain);
    // The class is checked as well, since the surge may be of a type without this property. The
    // new fare rate holds only the overridden values; it isn't merged with the surge's earlier
    // one.
    if (const platform::Json* rates = platform::jsonFind(*values, "fareRate"); rates && surge->modelClass().property("fareRate")) {
        auto fareRate = std::make_shared<RQFareRate>();
        setValuesByName(*fareRate, *rates);
        surge->setValueForKey("fareRate", platform::PropertyValue(std::move(fareRate)));
    }
    if (const platform::Json* page = platform::jsonFind(*values, "webView"); page && surge->modelClass().property("webView")) {
        auto webView = std::make_shared<RQWebView>();
        setValuesByName(*webView, *page);
        surge->setValueForKey("webView", platform::PropertyValue(std::move(webView)));
    }
    setSurge(std::move(surge));
}

} // namespace rider
