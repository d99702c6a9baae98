#pragma once

// How the sandbox plays the service for a ride-now guest: a rider without a token, known by the
// device, whose pings say "isRideNow" and whose ride request is "PickupRideNow" with a wallet's
// payment. When the wallet contact's e-mail address already belongs to an account, the ride
// request is answered with "existingUserLoginRequired" and the conflicting identifier, and no ride
// starts; the guest signs into that account or gives other contact details.
//
//   if (!token && isGuestMessage(message))
//       rider = &world.guest(guestKeyOf(message));
//   if (auto entries = existingAccountOfRideRequest(message, accountExists))
//       return answerWith(*entries);                      // No ride.

#include "platform/foundation/Json.h"

#include <functional>
#include <optional>
#include <string>

namespace tavo::sandbox {

// A message without a token that a ride-now guest sends: a ping saying "isRideNow", or a
// "PickupRideNow".
bool isGuestMessage(const platform::Json& message);

// The key the sandbox knows a guest by: its device identifiers ("deviceIds"), else one shared
// key for guests that send none.
std::string guestKeyOf(const platform::Json& message);

// The answer's entries that ask the guest to sign in, when the first e-mail address of the ride
// request's wallet contact belongs to an account (`accountExists`); none otherwise.
std::optional<platform::Json> existingAccountOfRideRequest(
    const platform::Json& message, const std::function<bool(const std::string& email)>& accountExists);

// A guest's answer as the service gives it: its client carries no token (the guest has none),
// and the configuration asks guests for their contact details before a ride request goes out.
void adaptAnswerForGuest(platform::Json& answer);

} // namespace tavo::sandbox
