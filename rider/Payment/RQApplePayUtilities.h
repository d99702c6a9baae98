#pragma once

// The wallet payment requests of a ride and of a fare-split acceptance, and the sheet that shows
// them. The fare is not known before the ride, so a ride's request lists the product's rates (or
// a nominal amount) and the service charges the real fare later. A city without a currency or a
// country never blocks the wallet: the United States values stand in and the fallback is logged.
//
//   auto request = RQApplePayUtilities::paymentRequestWithCity(RQSharedCityRider(), product, RQSharedRider());
//   auto sheet = RQApplePayUtilities::paymentControllerWithRequest(request, weakSelf);
//
// Main thread only.

#include "platform/ui/PaymentAuthorizationViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQCityRider;
class RQPaymentBundle;
class RQRider;
class RQVehicleViewRider;

class RQApplePayUtilities final {
public:
    RQApplePayUtilities() = delete;

    // A new sheet for `request` telling `delegate`; none when the sheet cannot pay the request.
    static std::shared_ptr<platform::PaymentAuthorizationViewController> paymentControllerWithRequest(
        const platform::PaymentRequest& request, std::weak_ptr<platform::PaymentAuthorizationViewControllerDelegate> delegate);
    // The request of a ride with `vehicleView` in `city` for `rider`.
    static platform::PaymentRequest paymentRequestWithCity(const std::shared_ptr<RQCityRider>& city,
        const std::shared_ptr<RQVehicleViewRider>& vehicleView, const std::shared_ptr<RQRider>& rider);
    // The request of accepting a fare split in `city`: a nominal total of 1.
    static platform::PaymentRequest paymentRequestForFareSplitAcceptWithCity(const std::shared_ptr<RQCityRider>& city);
    // The bundle the service takes for a payment the sheet authorized.
    static std::shared_ptr<RQPaymentBundle> paymentBundleWithPassKitPayment(const platform::AuthorizedPayment& payment);
    // A fare text ("$2.50") read as an amount of the city's currency, as exact decimal text: "0"
    // when it does not parse, "1" for an empty or missing text.
    static std::string currencyAmountForCity(const std::shared_ptr<RQCityRider>& city, const std::optional<std::string>& text);
};

} // namespace rider
