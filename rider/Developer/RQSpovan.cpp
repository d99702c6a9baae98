/*
 * One lowercase literal serves as both display name and identity type.
 */
#include "rider/Developer/RQSpovan.h"

namespace rider {

std::string RQSpovan::name()
{
    return "spovan";
}

std::string RQThirdPartyIdentityTypeSpovan()
{
    return RQSpovan::name();
}

} // namespace rider
