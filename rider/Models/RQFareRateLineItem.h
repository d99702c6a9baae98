#pragma once

// One line of a fare rate's price summary (the description and the amount the payment sheet
// lists), parsed from one element of a fare's "lineItems". Opens no update level and announces
// nothing. Main thread only.

#include "rider/Models/RQModel.h"

#include <optional>
#include <string>

namespace rider {

class RQFareRateLineItem final : public platform::ModelBase<RQFareRateLineItem, RQModel> {
public:
    RQFareRateLineItem();
    ~RQFareRateLineItem() override;

    static const platform::ModelClass& staticModelClass();

    // Reads "description" (text) and "amount" (number, 0 when missing or of another kind).
    void updateWithPingResponse(const platform::Json* item) override;

    const std::optional<std::string>& lineDescription() const { return m_lineDescription; }
    void setLineDescription(std::optional<std::string>);
    // The amount as exact decimal text in plain notation ("12.34", "-3", "0.000001"): money is
    // shown and summed as written, never through a binary fraction's rounding.
    const std::string& amount() const { return m_amount; }
    void setAmount(std::string);

    // The plain decimal text of a JSON number: integers as they are, other numbers in the
    // shortest form that reads back as the same number. "0" for anything that is no number.
    static std::string decimalTextOfNumber(const platform::Json& number);

private:
    std::optional<std::string> m_lineDescription;
    std::string m_amount { "0" };
};

} // namespace rider
