#pragma once

// The sign-up record that a social identity unknown to the service starts: what the service's
// "signupRequired" "fields" say of the rider. Main thread only.
//
//   auto info = rider::RQAccountInfoFromSocialFields(*fields);

#include "rider/Networking/RQPingControllerRider.h"

#include "platform/foundation/Json.h"

namespace rider {

using RQAccountInfo = RQPingControllerRider::AccountInfo;

// The record's e-mail is the fields' "email" when it is a text; the record keeps nothing else of
// them yet (its names and picture come with the sign-up steps).
RQAccountInfo RQAccountInfoFromSocialFields(const platform::Json& fields);

} // namespace rider
