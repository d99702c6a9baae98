/*
 * Maps each sign-out reason to a fixed analytics text.
 */
#include "rider/Networking/RQSignOutReason.h"

namespace rider {

std::optional<std::string> RQSignOutReasonAnalyticsName(RQSignOutReason reason)
{
    switch (reason) {
    case RQSignOutReason::UserInitiated:
        return "userInitiated";
    case RQSignOutReason::PingResponseStatusUnknown:
        return "pingResponseStatusUnknown";
    case RQSignOutReason::InitialPingError:
        return "initialPingError";
    case RQSignOutReason::InitialPingFailed:
        return "initialPingFailed";
    case RQSignOutReason::NoToken:
        return "noToken";
    }
    // Reached only by a value outside the enumerators, such as a cast 7; with no default case,
    // compilers can warn about an unhandled new reason.
    return std::nullopt;
}

} // namespace rider
