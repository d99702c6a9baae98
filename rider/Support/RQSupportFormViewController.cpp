#include "rider/Support/RQSupportFormViewController.h"

#include "rider/Models/Support/RQSupportCategory.h"
#include "rider/Networking/RQSupportServer.h"
#include "rider/Models/Trip/RQTripReceipt.h"

namespace rider {

RQSupportFormViewController::RQSupportFormViewController(std::shared_ptr<RQSupportCategory> supportCategory,
    std::shared_ptr<RQTripReceipt> tripReceipt, std::shared_ptr<RQSupportServer> supportServer,
    std::shared_ptr<platform::ViewController> completionViewController)
    : m_supportCategory(std::move(supportCategory))
    , m_tripReceipt(std::move(tripReceipt))
    , m_supportServer(std::move(supportServer))
    , m_completionViewController(std::move(completionViewController))
{
}

RQSupportFormViewController::~RQSupportFormViewController() = default;

} // namespace rider
