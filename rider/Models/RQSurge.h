#pragma once

// The surge of a product: the multiplier by which its prices rise while demand is high, parsed
// from the product's "surge". The base of the rider's surge (RQSurgeRider), which adds the fare,
// expiry and page. Opens no update level: its product makes a new one on every parse.
// Main thread only.

#include "rider/Models/RQModel.h"

#include <optional>
#include <string>

namespace rider {

class RQSurge : public platform::ModelBase<RQSurge, RQModel> {
public:
    RQSurge();
    ~RQSurge() override;

    static const platform::ModelClass& staticModelClass();

    // "multiplier" (number).
    void updateWithPingResponse(const platform::Json* surge) override;

    // The multiplier in the current locale with one to five fraction digits ("2.0", "1.25",
    // "1,25" in French); none without a multiplier.
    std::optional<std::string> multiplierString() const;

    const std::optional<double>& multiplier() const { return m_multiplier; }
    void setMultiplier(std::optional<double>);

private:
    std::optional<double> m_multiplier;
};

} // namespace rider
