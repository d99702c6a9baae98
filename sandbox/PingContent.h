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
    int sliderStyle { 0 }; // The configuration's product slider style (sliderStyleName).
    bool paytmOffered { false }; // The rider configuration's "enablePayTM".
    // Entries set on the configuration's "rider" by the control interface ("routeProvider",
    // "newConfirmation", ...); none: nothing more.
    const platform::Json* riderConfig { nullptr };
    // The configuration's "coordinateSystem": "WGS84", or "GCJ02" with the city in mainland China.
    std::string coordinateSystem { "WGS84" };
};

// How the product slider stacks the products, as the configuration names it: 0 none (one stop
// per product), 1 "stacked", 2 "stacked_use_parent" (both under the parent product), 3
// "stacked_use_group" (by group); nullptr for 0 and for any other number.
const char* sliderStyleName(int style);

// The whole ping answer of `rider` as it stands: "messageType" "OK", "appConfig", "client",
// "city", "nearbyVehicles", "session" and, while a ride is under way, "trip".
platform::Json pingAnswer(const Rider&, const ContentContext&);

// The digits of a number, its calling code included, as the client's "mobileDigits".
std::string mobileDigitsOf(const std::string& mobile);

// The rider's numeric id, the "id" of the ping's "client".
std::int64_t riderNumericId(const Rider&);

// The products of a new sandbox, in the city's order: 8 "tavoX" (the default), 11 "POOL" and 9
// "tavoXL" (both under tavoX, in its group "everyday"), 3 "BLACK", 12 "SUV" (under BLACK, in the
// group "premium", surging at 1.8 with fare id 1201) and 14 "ASSIST" (no group, no cars). POOL
// and BLACK have taglines; the rates differ in type, speed threshold, fee and fare message.
std::map<int, Product> defaultProducts();

// A payment profile of a new rider, in the service's form.
platform::Json defaultPaymentProfile(const std::string& uuid);

// Moves a ride on by one ping: the driver comes closer, the trip runs on.
void stepRide(Rider&);

// Where the ride's driver is now in `state`.
Coordinate driverPosition(const Ride&, RideState state);

// A new destination on the trip: the rest of the ride runs from where the driver is to the new
// dropoff at town speed (at least a minute); "etaToDestination" and "routeToDestination" follow.
void redirectTrip(Ride&, Coordinate dropoff);

} // namespace tavo::sandbox
