#pragma once

// Why the rider was signed out, as the root container's log out and the analytics "SignOut" event
// take it.

#include <cstdint>
#include <optional>
#include <string>

namespace rider {

enum class RQSignOutReason : std::int32_t {
    UserInitiated = 0, // From the account screens.
    PingResponseStatusUnknown = 1, // The rider status became invalid after a processed ping.
    InitialPingError = 2, // The initial ping was answered "Error".
    InitialPingFailed = 3, // The initial ping failed in transport.
    NoToken = 4, // No token at the initial ping.
};

// The name the analytics event reports: "userInitiated", "pingResponseStatusUnknown",
// "initialPingError", "initialPingFailed", "noToken"; none for any other value.
std::optional<std::string> RQSignOutReasonAnalyticsName(RQSignOutReason);

} // namespace rider
