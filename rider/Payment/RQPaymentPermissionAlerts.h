#pragma once

// The alerts a product shows when the rider picks what it does not take: a payment method it does
// not permit, or credits where it allows none. The texts are the product's own; without them
// there is only a log line and no alert. Main thread only.
//
//   if (!product->isPaymentMethodPermitted(profile->typeRemoteIdentifier()))
//       rider::RQShowPaymentMethodNotPermittedAlert(*product);

namespace rider {

class RQVehicleViewRider;

// The product's permittedPaymentMethodsError, when it and addPermittedPaymentMethodButtonTitle
// are both given.
void RQShowPaymentMethodNotPermittedAlert(const RQVehicleViewRider&);
// The product's allowCreditsError, when it is given.
void RQShowCreditsNotAllowedAlert(const RQVehicleViewRider&);

} // namespace rider
