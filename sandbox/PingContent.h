#pragma once

// Builds the answers the client's models read from the sandbox's state: the ping answer with its
// configuration, rider, city, nearby vehicles and trip. Pure functions of their arguments, so the
// same state always gives the same answer.

#include "sandbox/SandboxModel.h"

#include <cstdint>
#include <map>
#include <string>

namespace tavo::sandbox {

// How often the configuration tells the client to ping, unless set otherwise.
inline constexpr std::int64_t kDefaultPingIntervalMs = 4000;

struct ContentContext {
    const std::map<int, Product>& products;
    std::string baseUrl;    // Where the sandbox serves its pictures: "http://127.0.0.1:PORT".
    std::int64_t nowMs { 0 }; // The client's time of the message, milliseconds since 1970.
    std::int64_t pingIntervalMs { kDefaultPingIntervalMs }; // The configuration's "pingUpdateIntervalMs".
};

// The whole ping answer of `rider` as it stands: "messageType" "OK", "appConfig", "client",
// "city", "nearbyVehicles", "session" and, while a ride is under way, "trip".
platform::Json pingAnswer(const Rider&, const ContentContext&);

// The products of a new sandbox: 8 "tavoX" (the default) and 3 "BLACK".
std::map<int, Product> defaultProducts();

// A payment profile of a new rider, in the service's form.
platform::Json defaultPaymentProfile(const std::string& uuid);

// Moves a ride on by one ping: the driver comes closer, the trip runs on.
void stepRide(Rider&);

} // namespace tavo::sandbox
