#include "rider/Payment/RQPaymentPermissionAlerts.h"

#include "rider/Models/RQLogSink.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/UI/RQAlertController.h"

namespace rider {

namespace {

bool paymentPermissionTextGiven(const std::optional<std::string>& text)
{
    return text && !text->empty();
}

void showPaymentPermissionAlert(const std::string& message)
{
    // No title: the product's text says it all; the alert brings its own "ok".
    RQAlertController::alertControllerWithTitle("", message, 0)->show();
}

} // namespace

void RQShowPaymentMethodNotPermittedAlert(const RQVehicleViewRider& product)
{
    if (!paymentPermissionTextGiven(product.permittedPaymentMethodsError())
        || !paymentPermissionTextGiven(product.addPermittedPaymentMethodButtonTitle())) {
        RQLogLine("client tried to select a non-permitted payment method, but error strings were not provided");
        return;
    }
    showPaymentPermissionAlert(*product.permittedPaymentMethodsError());
}

void RQShowCreditsNotAllowedAlert(const RQVehicleViewRider& product)
{
    if (!paymentPermissionTextGiven(product.allowCreditsError())) {
        RQLogLine("credits are not allowed, but an error string was not provided");
        return;
    }
    showPaymentPermissionAlert(*product.allowCreditsError());
}

} // namespace rider
