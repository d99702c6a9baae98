#include "rider/Payment/RQAddMoneyViewController.h"

#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/RQAppConfigRider.h"

namespace rider {

std::shared_ptr<RQAddMoneyViewController> RQAddMoneyViewController::create(std::shared_ptr<RQPaymentProfile> profile)
{
    return std::make_shared<RQAddMoneyViewController>(std::move(profile));
}

RQAddMoneyViewController::RQAddMoneyViewController(std::shared_ptr<RQPaymentProfile> profile)
    : m_paymentProfile(std::move(profile))
{
}

RQAddMoneyViewController::~RQAddMoneyViewController() = default;

void RQAddMoneyViewController::setDefaultBalance(std::optional<double> amount)
{
    m_defaultBalance = amount;
}

} // namespace rider
