#pragma once

// The password a rider chooses on the account (PUT "/clients/{uuid}" with "password", sent as
// typed): the service keeps it as the account's, so that "Login" takes its digest from then on,
// and a rider known only through the wallet becomes a full account holder with it. A password
// shorter than the account's minimum is refused with the service's reason, as a 406 answer's
// "data" {"password": reason} carries it.
//
//   if (auto refusal = setRiderPassword(rider, world.accounts, api.parameters))
//       return ApiResult { Json { { "password", *refusal } }, 406 };

#include "platform/foundation/Forward.h"

#include <optional>
#include <string>

namespace tavo::sandbox {

struct Rider;
class SandboxAccounts;

// Nothing when the parameters carry no "password" text, or when it was kept; else the reason it
// was refused (and nothing changed).
std::optional<std::string> setRiderPassword(Rider&, SandboxAccounts&, const platform::Json& parameters);

} // namespace tavo::sandbox
