#pragma once

// The registered account that a guest's ride request ran into: the pickup answer says
// "existingUserLoginRequired" when the guest's e-mail address or mobile number already belongs to
// an account, with that identifier and its kind.
//
//   if (auto known = RQKnownAccountOfPickupAnswer(answer))
//       show(known->identifier, known->type);
//
// Any shape of answer is safe: a missing or odd identifier reads as empty text.

#include "platform/foundation/Json.h"

#include <optional>
#include <string>

namespace rider {

struct RQKnownAccount {
    // The type of an identifier that is an e-mail address; any other kind is kTypeOther.
    static constexpr unsigned kTypeEmail = 0;
    static constexpr unsigned kTypeOther = 1;

    std::string identifier;
    unsigned type { kTypeOther };
};

// The known account when `answer` asks for a sign-in ("existingUserLoginRequired" true), else none.
std::optional<RQKnownAccount> RQKnownAccountOfPickupAnswer(const platform::Json& answer);

} // namespace rider
