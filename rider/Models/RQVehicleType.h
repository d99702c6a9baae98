#pragma once

// A make and model of vehicle as the service records it, parsed from a vehicle's "vehicleType".
// Opens no update level and announces nothing. Main thread only.

#include "rider/Models/RQModel.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rider {

class RQVehicleType final : public platform::ModelBase<RQVehicleType, RQModel> {
public:
    RQVehicleType();
    ~RQVehicleType() override;

    static const platform::ModelClass& staticModelClass();

    // "id" (number), "make" and "model" (texts).
    void updateWithPingResponse(const platform::Json* type) override;

    const std::optional<std::int64_t>& identifier() const { return m_identifier; }
    void setIdentifier(std::optional<std::int64_t>);
    const std::optional<std::string>& make() const { return m_make; }
    void setMake(std::optional<std::string>);
    const std::optional<std::string>& model() const { return m_model; }
    void setModel(std::optional<std::string>);

private:
    std::optional<std::int64_t> m_identifier;
    std::optional<std::string> m_make;
    std::optional<std::string> m_model;
};

} // namespace rider
