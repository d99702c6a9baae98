/*
 * Takes a password from the update's parameters, offers it to the accounts, and makes a
 * wallet-only rider a full account holder once it is accepted.
 */
#include "sandbox/SandboxPassword.h"

#include "platform/foundation/Json.h"
#include "sandbox/SandboxAccounts.h"
#include "sandbox/SandboxModel.h"

namespace tavo::sandbox {

std::optional<std::string> setRiderPassword(Rider& rider, SandboxAccounts& accounts, const platform::Json& parameters)
{
    const platform::Json* password = parameters.is_object() ? platform::jsonFind(parameters, "password") : nullptr;
    if (!password || !password->is_string())
        return std::nullopt;
    // Files the password under the rider's current e-mail address, so a change of address must be
    // applied first.
    if (!accounts.add(rider.email, password->get_ref<const std::string&>()))
        return "Choose a password of at least " + std::to_string(SandboxAccounts::kMinimumPasswordLength) + " characters.";
    // The wallet alone no longer stands for the rider: the account does.
    rider.walletOnly = false;
    return std::nullopt;
}

} // namespace tavo::sandbox
