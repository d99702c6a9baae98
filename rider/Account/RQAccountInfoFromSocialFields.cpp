/*
 * Starts a sign-up record with its own copy of the e-mail, so it outlives the JSON fields.
 */
#include "rider/Account/RQAccountInfoFromSocialFields.h"

namespace rider {

RQAccountInfo RQAccountInfoFromSocialFields(const platform::Json& fields)
{
    RQAccountInfo info;
    if (const auto* email = platform::jsonFind(fields, "email"); email && email->is_string())
        info.email = email->get<std::string>();
    return info;
}

} // namespace rider
