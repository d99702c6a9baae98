#pragma once

// One account credit balance of the rider (per currency), parsed from an element of the ping
// client's "creditBalances". Main thread only.

#include "rider/Models/RQModel.h"

#include <optional>
#include <string>

namespace rider {

class RQCreditBalance final : public platform::ModelBase<RQCreditBalance, RQModel> {
public:
    RQCreditBalance();
    ~RQCreditBalance() override;
    static const platform::ModelClass& staticModelClass();

    // Reads "amountString" and "displayName", texts; a missing, null or mistyped value gives none.
    void updateWithPingResponse(const platform::Json* balance) override;

    // The balance as display text.
    const std::optional<std::string>& balanceAmount() const { return m_balanceAmount; }
    void setBalanceAmount(std::optional<std::string>);
    const std::optional<std::string>& displayName() const { return m_displayName; }
    void setDisplayName(std::optional<std::string>);

private:
    std::optional<std::string> m_balanceAmount;
    std::optional<std::string> m_displayName;
};

} // namespace rider
