/*
 * Takes one credit balance out of a ping element and holds it as two display texts. The base class
 * reads the element first, then both texts go through their setters; the amount stays text and is
 * never turned into a number here.
 */
#include "rider/Models/Payment/RQCreditBalance.h"

#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"

namespace rider {

RQCreditBalance::RQCreditBalance() = default;
RQCreditBalance::~RQCreditBalance() = default;

const platform::ModelClass& RQCreditBalance::staticModelClass()
{
    static const auto cls = classBuilder("RQCreditBalance")
                                .property("balanceAmount", &RQCreditBalance::m_balanceAmount)
                                .property("displayName", &RQCreditBalance::m_displayName)
                                .build();
    return *cls;
}

void RQCreditBalance::setBalanceAmount(std::optional<std::string> v) { setProperty(m_balanceAmount, std::move(v)); }
void RQCreditBalance::setDisplayName(std::optional<std::string> v) { setProperty(m_displayName, std::move(v)); }

void RQCreditBalance::updateWithPingResponse(const platform::Json* balance)
{
    RQModel::updateWithPingResponse(balance);
    // The nullopt handed in is the fallback, so a ping without "amountString" clears the old
    // amount instead of keeping it.
    setBalanceAmount(validatedString(balance, "amountString", className(), std::nullopt));
    setDisplayName(validatedString(balance, "displayName", className(), std::nullopt));
}

} // namespace rider
