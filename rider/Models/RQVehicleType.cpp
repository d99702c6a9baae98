/*
 * Reads a make-and-model record from a ping dictionary and stores it field by field, which gives
 * RQVehicle::makeDescription a make to fall back on.
 */
#include "rider/Models/RQVehicleType.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"

namespace rider {

RQVehicleType::RQVehicleType() = default;
RQVehicleType::~RQVehicleType() = default;

const platform::ModelClass& RQVehicleType::staticModelClass()
{
    // Built once, on the first call, and shared by all instances.
    static const auto cls = classBuilder("RQVehicleType")
                                .property("identifier", &RQVehicleType::m_identifier)
                                .property("make", &RQVehicleType::m_make)
                                .property("model", &RQVehicleType::m_model)
                                .build();
    return *cls;
}

void RQVehicleType::setIdentifier(std::optional<std::int64_t> v) { setProperty(m_identifier, v); }
void RQVehicleType::setMake(std::optional<std::string> v) { setProperty(m_make, std::move(v)); }
void RQVehicleType::setModel(std::optional<std::string> v) { setProperty(m_model, std::move(v)); }

void RQVehicleType::updateWithPingResponse(const platform::Json* type)
{
    RQModel::updateWithPingResponse(type);
    // All three fields are written on every parse, so a missing key clears the earlier value:
    // reusing an object that holds a make for a record without one leaves its make as none.
    setIdentifier(validatedInt64(type, "id", className(), std::nullopt));
    setMake(validatedString(type, "make", className(), std::nullopt));
    setModel(validatedString(type, "model", className(), std::nullopt));
}

} // namespace rider
