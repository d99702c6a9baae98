/*
 * Turns a product's own texts into alerts, or into a log line when a needed text is absent or
 * empty. The entry functions check their texts first and return before an alert is built, so the
 * dereferences after the checks have a value to read. The two plain messages share one helper,
 * while the alert that offers to add a method builds its own two actions.
 */
#include "rider/Payment/RQPaymentPermissionAlerts.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLogSink.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/UI/RQAlertController.h"

namespace rider {

namespace {

// An empty string counts as absent, since it would put up an alert or a button without words.
bool paymentPermissionTextGiven(const std::optional<std::string>& text)
{
    return text && !text->empty();
}

// The kit's action styles: the plain cancel and the default action.
constexpr std::uint32_t kPaymentPermissionCancelActionStyle = 1;
constexpr std::uint32_t kPaymentPermissionAddActionStyle = 2;

void showPaymentPermissionAlert(const std::string& message)
{
    // No title: the product's text says it all; the alert brings its own "ok".
    RQAlertController::alertControllerWithTitle("", message, 0)->show();
}

} // namespace

void RQShowPaymentMethodNotPermittedAlert(const RQVehicleViewRider& product)
{
    // The button title is not shown by this alert, yet it is required: a product with only the
    // message gets the log line.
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

void RQShowNoPermittedPaymentMethodAlert(const RQVehicleViewRider& product, std::function<void()> addPermittedPaymentMethod)
{
    const auto& message = product.permittedPaymentMethodsError();
    const auto& addTitle = product.addPermittedPaymentMethodButtonTitle();
    if (!paymentPermissionTextGiven(message) || !paymentPermissionTextGiven(addTitle)) {
        RQLogLine("client has no permitted payment method for this vehicle view, but error strings were not provided");
        return;
    }
    auto alert = RQAlertController::alertControllerWithTitle("", *message, 0);
    alert->addAction(RQAlertAction::actionWithTitle(localized("cancel"), kPaymentPermissionCancelActionStyle, nullptr));
    // The action takes over the callback because the tap comes after this function has returned.
    // It holds nothing of the product.
    alert->addAction(RQAlertAction::actionWithTitle(*addTitle, kPaymentPermissionAddActionStyle,
        [add = std::move(addPermittedPaymentMethod)](RQAlertAction&) {
            // An empty callback is accepted; the tap then runs nothing.
            if (add)
                add();
            return true;
        }));
    alert->show();
}

} // namespace rider
