#pragma once

// The music streaming partner by name: the display name that captions its row in the profile, that
// types the rider's identity with it, and that names its sign-in's redirect and error domain.
// Any thread.
//
//   rider.thirdPartyIdentities()->contains(RQSpovan::name());

#include <string>

namespace rider {

class RQSpovan final {
public:
    static std::string name();
};

// The identity type of the partner, as the service and the rider's identities write it.
std::string RQThirdPartyIdentityTypeSpovan();

} // namespace rider
