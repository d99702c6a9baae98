#pragma once

// What the two add-wallet screens (pushed and modal) share: the linking notice with its cancel and
// accept, the request that creates the rider's inactive Paytm profile, whether the rider already
// has an active wallet, and the terms page. The screens decide where the one-time code screen
// goes. Main thread only.
//
//   RQAddWalletLinking::start([weak](const std::string& uuid) {
//       if (auto self = weak.lock()) self->showCodeScreen(uuid);   // only once the profile exists
//   });

#include "platform/foundation/Forward.h"

#include <functional>
#include <string>

namespace rider::RQAddWalletLinking {

// Whether an active profile of the rider is a Paytm wallet; an inactive one does not count.
bool riderHasActivePaytmProfile();
// The rider's mobile number in international format, for the rider's mobile country or, without
// one, for the device's.
std::string noticeMobileNumber();
// The creation values: "token_type" "paytm" and, as JSON text, the rider's e-mail and mobile digits.
platform::Json paytmParameters();
// The uuid of the new profile in a creation answer ("apiResponse.data.uuid"); "" when it has none.
std::string createdProfileUUID(const platform::Json& answer);

// Shows the linking notice. Cancel sends nothing; accept sends the creation request, and once the
// service has made the profile, `linked` hears its uuid. A refusal shows the add-card answer's
// alert, a transport failure (or an answer without a uuid) flashes "failure".
void start(std::function<void(const std::string& profileUUID)> linked);

// Opens the terms and privacy page in the browser, over https only.
void openTerms();

} // namespace rider::RQAddWalletLinking
