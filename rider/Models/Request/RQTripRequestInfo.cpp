/*
 * Holds what the rider has chosen for a trip request and turns it into JSON. The class table
 * carries what the conversion needs: the properties, their JSON key paths and the transformers
 * that write locations. On top of that, dictionaryValue drops absent values and puts the payment's
 * own fields in the place of the payment model. The location search stays outside the table, so
 * copying it needs code of its own.
 */
#include "rider/Models/Request/RQTripRequestInfo.h"

#include "platform/foundation/Json.h"
#include "platform/model/JSONAdapter.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/PropertyValue.h"
#include "platform/model/ValueTransformer.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/Payment/RQPaymentInfo.h"

#include <utility>

namespace rider {

namespace {

// Used both to register the property and to find its entry in dictionaryValue. If the two names
// differed, the payment model would stay in the values unexpanded.
constexpr const char* kPaymentInfoKey = "paymentInfo";

} // namespace

// Starts with a payment model instead of null, so a new request already has payment fields to
// write.
RQTripRequestInfo::RQTripRequestInfo()
    : m_paymentInfo(std::make_shared<RQPaymentInfo>())
{
}

RQTripRequestInfo::~RQTripRequestInfo() = default;

// Property name to JSON key. Most names change only in the case of "ID", but destinationLocation
// becomes "destination". The entries with nullopt have no JSON key, and paymentInfo is not listed
// because dictionaryValue replaces it with its fields.
std::map<std::string, std::optional<std::string>> RQTripRequestInfo::JSONKeyPathsByPropertyKey()
{
    return {
        { "vehicleViewID", "vehicleViewId" },
        { "fareID", "fareId" },
        { "confirmWebViewID", "confirmWebViewId" },
        { "pickupLocation", "pickupLocation" },
        { "destinationLocation", "destination" },
        { "locationSearch", std::nullopt },
        { "promotionCode", "promotionCode" },
        { "lastRequestDate", std::nullopt },
    };
}

const platform::ModelClass& RQTripRequestInfo::staticModelClass()
{
    // A lambda run once for the static: the key paths are added in a loop, which one chained
    // expression could not hold.
    static const auto cls = [] {
        auto builder = classBuilder("RQTripRequestInfo");
        builder.property(kPaymentInfoKey, &RQTripRequestInfo::m_paymentInfo)
            .property("pickupLocation", &RQTripRequestInfo::m_pickupLocation)
            .property("destinationLocation", &RQTripRequestInfo::m_destinationLocation)
            .property("vehicleViewID", &RQTripRequestInfo::m_vehicleViewID)
            .property("fareID", &RQTripRequestInfo::m_fareID)
            .property("confirmWebViewID", &RQTripRequestInfo::m_confirmWebViewID)
            .property("promotionCode", &RQTripRequestInfo::m_promotionCode)
            .property("lastRequestDate", &RQTripRequestInfo::m_lastRequestDate)
            .JSONTransformer("pickupLocation", pickupLocationJSONTransformer())
            .JSONTransformer("destinationLocation", destinationLocationJSONTransformer());
        // The temporary map lives until the loop ends and nobody else sees it, so its key paths
        // can be moved out.
        for (auto& [property, keyPath] : JSONKeyPathsByPropertyKey())
            builder.JSONKeyPath(property, std::move(keyPath));
        return builder.build();
    }();
    return *cls;
}

std::shared_ptr<platform::ValueTransformer> RQTripRequestInfo::pickupLocationJSONTransformer()
{
    return locationJSONTransformer();
}

std::shared_ptr<platform::ValueTransformer> RQTripRequestInfo::destinationLocationJSONTransformer()
{
    return locationJSONTransformer();
}

// One transformer serves both locations. It is useful in one direction only: reading gives an
// empty value for any input, while writing turns an RQLocation into its ping form.
std::shared_ptr<platform::ValueTransformer> RQTripRequestInfo::locationJSONTransformer()
{
    static const auto transformer = platform::ValueTransformer::reversible(
        [](const platform::PropertyValue&) { return platform::PropertyValue(); },
        [](const platform::PropertyValue& value) {
            // The value may hold no model, or a model that is not an RQLocation; both cases end in
            // a null location and an empty value.
            const auto* model = value.model();
            const auto location = model ? std::dynamic_pointer_cast<RQLocation>(*model) : nullptr;
            return location ? platform::PropertyValue(location->pingFormattedLocation()) : platform::PropertyValue();
        });
    return transformer;
}

void RQTripRequestInfo::setPaymentInfo(std::shared_ptr<RQPaymentInfo> v) { setProperty(m_paymentInfo, std::move(v)); }
void RQTripRequestInfo::setPickupLocation(std::shared_ptr<RQLocation> v)
{
    setProperty(m_pickupLocation, std::move(v));
}
void RQTripRequestInfo::setDestinationLocation(std::shared_ptr<RQLocation> v)
{
    setProperty(m_destinationLocation, std::move(v));
}
void RQTripRequestInfo::setVehicleViewID(std::optional<std::int64_t> v) { setProperty(m_vehicleViewID, v); }
void RQTripRequestInfo::setFareID(std::optional<std::int64_t> v) { setProperty(m_fareID, v); }
void RQTripRequestInfo::setConfirmWebViewID(std::optional<std::string> v)
{
    setProperty(m_confirmWebViewID, std::move(v));
}
// Assigned directly and not through setProperty, because the search is not registered in the class
// table.
void RQTripRequestInfo::setLocationSearch(std::shared_ptr<LocationSearch> v) { m_locationSearch = std::move(v); }
void RQTripRequestInfo::setPromotionCode(std::optional<std::string> v) { setProperty(m_promotionCode, std::move(v)); }
void RQTripRequestInfo::setLastRequestDate(std::optional<Date> v) { setProperty(m_lastRequestDate, v); }

void RQTripRequestInfo::copyFieldsOutsideTable(platform::Model& copy) const
{
    RQModel::copyFieldsOutsideTable(copy);
    // The cast relies on the copy being an RQTripRequestInfo. Only the pointer is copied, so both
    // requests then share one search object.
    static_cast<RQTripRequestInfo&>(copy).m_locationSearch = m_locationSearch;
}

platform::PropertyDictionary RQTripRequestInfo::dictionaryValue() const
{
    platform::PropertyDictionary values = RQModel::dictionaryValue();
    // Only absence drops an entry: an empty text or a zero is a value, and goes out.
    std::erase_if(values, [](const auto& entry) { return entry.second.isNone(); });
    // Runs only if the payment entry outlived the filter above. That order matters, because the
    // dereference below relies on a null payment model having been dropped already.
    if (values.erase(kPaymentInfoKey) != 0) {
        platform::Json payment = m_paymentInfo->JSONDictionary();
        // The fields land beside the request's own, and a payment key that equals an existing name
        // overwrites that value. Moving the values is fine, as payment is a local dictionary.
        for (auto it = payment.begin(); it != payment.end(); ++it)
            values.insert_or_assign(it.key(), platform::PropertyValue(std::move(it.value())));
    }
    return values;
}

platform::Json RQTripRequestInfo::JSONDictionary() const
{
    return platform::JSONAdapter::JSONDictionaryFromModel(*this);
}

} // namespace rider
