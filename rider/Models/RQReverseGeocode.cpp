/*
 * Reads a reverse geocoding answer into a model object. The plain keys are parsed first, because
 * the type among them decides how the address is read from the same answer. Each parse overwrites
 * all properties and builds a new address object, so nothing carries over from an earlier answer.
 */
#include "rider/Models/RQReverseGeocode.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQAddress.h"

namespace rider {

namespace {

// The type of an answer whose address the service wrote out itself.
constexpr const char* kPreformattedAddressType = "geocodmanual";

// "id" as a text; a number (some answers number their places) as its decimal text.
std::optional<std::string> identifierText(const platform::Json* response, std::string_view callerClass)
{
    // Both types are accepted in one check, so a numeric id counts as valid and is converted
    // below.
    const platform::Json* id
        = validatedValue(response, { JsonType::String, JsonType::Number }, "id", callerClass);
    if (!id)
        return std::nullopt;
    if (id->is_string())
        return id->get<std::string>();
    // Texts have returned already, because dump would put quotes around them. For a number it
    // writes the bare digits: 42 gives "42".
    return id->is_boolean() ? std::string(id->get<bool>() ? "1" : "0") : id->dump();
}

} // namespace

RQReverseGeocode::RQReverseGeocode() = default;
RQReverseGeocode::~RQReverseGeocode() = default;

const platform::ModelClass& RQReverseGeocode::staticModelClass()
{
    static const auto cls = classBuilder("RQReverseGeocode")
                                .property("address", &RQReverseGeocode::m_address)
                                .property("identifier", &RQReverseGeocode::m_identifier)
                                .property("latitude", &RQReverseGeocode::m_latitude)
                                .property("longitude", &RQReverseGeocode::m_longitude)
                                .property("snapToLocation", &RQReverseGeocode::m_snapToLocation)
                                .property("type", &RQReverseGeocode::m_type)
                                .property("nickname", &RQReverseGeocode::m_nickname)
                                .build();
    return *cls;
}

void RQReverseGeocode::updateWithPingResponse(const platform::Json* response)
{
    RQModel::updateWithPingResponse(response);
    setIdentifier(identifierText(response, className()));
    // The coordinates have none as their default because 0.0 is a real latitude and longitude and
    // could not be told from a missing value.
    setLatitude(validatedDouble(response, "latitude", className(), std::nullopt));
    setLongitude(validatedDouble(response, "longitude", className(), std::nullopt));
    // The property is a plain bool, so a missing flag and an explicit false look the same to
    // readers.
    setSnapToLocation(validatedBool(response, "snapToLocation", className(), false).value_or(false));
    setType(validatedString(response, "type", className(), std::nullopt));
    setNickname(validatedString(response, "nickname", className(), std::nullopt));

    auto address = std::make_shared<RQAddress>();
    // Needs setType to have run, since it compares the type just parsed; moved above it, the type
    // of the previous answer would choose the form. An absent type compares unequal and selects
    // the component form. The whole answer is passed on, as the address keys sit beside "id" and
    // "type".
    address->updateWithPingResponse(response, m_type == kPreformattedAddressType);
    // Set only once filled, so the property never exposes a half-read address. After a parse it is
    // non-null even when the answer was null.
    setAddress(std::move(address));
}

void RQReverseGeocode::setAddress(std::shared_ptr<RQAddress> v)
{
    setProperty(m_address, std::move(v));
}

void RQReverseGeocode::setIdentifier(Text v)
{
    setProperty(m_identifier, std::move(v));
}

void RQReverseGeocode::setLatitude(std::optional<double> v)
{
    setProperty(m_latitude, v);
}

void RQReverseGeocode::setLongitude(std::optional<double> v)
{
    setProperty(m_longitude, v);
}

void RQReverseGeocode::setSnapToLocation(bool v)
{
    setProperty(m_snapToLocation, v);
}

void RQReverseGeocode::setType(Text v)
{
    setProperty(m_type, std::move(v));
}

void RQReverseGeocode::setNickname(Text v)
{
    setProperty(m_nickname, std::move(v));
}

} // namespace rider
