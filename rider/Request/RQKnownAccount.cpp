/*
 * Turns a pickup answer into a known account by checking each field's type before reading it, so
 * that a misshapen answer gives none or default values instead of an exception.
 */
#include "rider/Request/RQKnownAccount.h"

namespace rider {

std::optional<RQKnownAccount> RQKnownAccountOfPickupAnswer(const platform::Json& answer)
{
    if (!answer.is_object())
        return std::nullopt;
    const auto required = answer.find("existingUserLoginRequired");
    // Only a real boolean true counts: the text "true" or the number 1 gives no account.
    if (required == answer.end() || !required->is_boolean() || !required->get<bool>())
        return std::nullopt;
    RQKnownAccount known;
    if (const auto identifier = answer.find("conflictingIdentifier"); identifier != answer.end() && identifier->is_string())
        known.identifier = identifier->get<std::string>();
    const auto type = answer.find("conflictingType");
    const bool email = type != answer.end() && type->is_string() && type->get_ref<const std::string&>() == "email";
    known.type = email ? RQKnownAccount::kTypeEmail : RQKnownAccount::kTypeOther;
    return known;
}

} // namespace rider
