#pragma once

// The alerts a product shows when the rider picks what it does not take: a payment method it does
// not permit, credits where it allows none, or when the rider has no method it permits at all.
// The texts are the product's own; without them there is only a log line and no alert. Main
// thread only.
//
//   if (!product->isPaymentMethodPermitted(profile->typeRemoteIdentifier()))
//       rider::RQShowPaymentMethodNotPermittedAlert(*product);

#include <functional>

namespace rider {

class RQVehicleViewRider;

// The product's permittedPaymentMethodsError, when it and addPermittedPaymentMethodButtonTitle
// are both given.
void RQShowPaymentMethodNotPermittedAlert(const RQVehicleViewRider&);
// The product's allowCreditsError, when it is given.
void RQShowCreditsNotAllowedAlert(const RQVehicleViewRider&);
// The product's permittedPaymentMethodsError with "cancel" and an action titled
// addPermittedPaymentMethodButtonTitle that runs `addPermittedPaymentMethod` (the caller opens
// the way to add one), when both texts are given.
void RQShowNoPermittedPaymentMethodAlert(const RQVehicleViewRider&, std::function<void()> addPermittedPaymentMethod);

} // namespace rider
