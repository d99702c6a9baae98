#pragma once

// The whole ride as a rider takes it, one row per step: the headless script steps that tap the
// screens, and the dispatch message the step sends (none when it sends none of its own). The
// sandbox moves the ride on by itself (kRideAutoAdvancePings), so that the same steps run in the
// test's process, as a script of the program against a sandbox process, and in the window.
//
//   for (const auto& step : kRideSteps)
//       ASSERT_EQ(run(step.script), std::nullopt) << step.name;

#include <array>
#include <string>
#include <string_view>

namespace tavo::test {

// The sandbox moves a ride under way one step on after this many pings: time enough for the
// cancel while dispatching and for the payment change on the trip, on a 4-second ping.
inline constexpr int kRideAutoAdvancePings = 4;
// The organisation whose profile the rider pays with on the trip (seeded before the ride).
inline constexpr const char* kRideOrganisation = "Acme";
// The product the rider chooses, and the place searched as the destination.
inline constexpr int kRideProductId = 3;
inline constexpr const char* kRideDestinationSearch = "Ferry";
inline constexpr const char* kRideDestinationName = "Ferry Building";

struct RideStep {
    const char* name;
    const char* script;
    // The dispatch message the step's taps send, when it sends one.
    const char* message;
};

inline constexpr std::array kRideSteps {
    RideStep { "looking", "wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 1s", "PingClient" },
    RideStep { "product", "tap \"vehicle button for car type with id 3\"\nadvance 2s\nwait \"set pickup location button\" 10s",
        nullptr },
    RideStep { "confirming", "tap \"set pickup location button\"\nadvance 1s\nwait-tap \"confirm.request\" 5s", nullptr },
    RideStep { "destination",
        "tap \"fare estimate button\"\nadvance 1s\ntype \"Ferry\"\nwait-tap \"Ferry Building\" 10s\ntap \"Ferry Building\"\n"
        "advance 1s\nwait \"fare estimate label\" 5s\nadvance 1s\ntap \"fare quote close button\"\nadvance 1s\n"
        "wait-tap \"confirm.request\" 5s",
        nullptr },
    RideStep { "request", "tap \"confirm.request\"\nwait-status Dispatching 30s\nadvance 1s", "Pickup" },
    RideStep { "cancel", "hold \"dispatch.cancel\" 1.5s\nwait-status Looking 30s\nadvance 2s", "PickupCanceledClient" },
    RideStep { "second request",
        "wait-tap \"set pickup location button\" 10s\ntap \"set pickup location button\"\nadvance 1s\n"
        "wait-tap \"confirm.request\" 5s\ntap \"confirm.request\"\nwait-status Dispatching 30s",
        "Pickup" },
    // The driver arrives on the way, with no change of the rider's status.
    RideStep { "accepted", "wait-status WaitingForPickup 60s\nadvance 1s", nullptr },
    RideStep { "on trip", "wait-status OnTrip 60s\nadvance 1s", nullptr },
    // The ride goes to the destination chosen before the request: the text is prepared at once.
    RideStep { "share",
        "tap \"driverCard.tripActions\"\nwait-tap \"tripActions.shareYourRide\" 5s\ntap \"tripActions.shareYourRide\"\n"
        "wait-tap \"messageCompose.cancel\" 10s\ntap \"messageCompose.cancel\"\nadvance 2s",
        "ShareYoRide" },
    RideStep { "new destination",
        "tap \"address overlay destination\"\nadvance 1s\ntype \"Union\"\nwait-tap \"Union Square\" 10s\n"
        "tap \"Union Square\"\nwait-tap \"OK\" 5s\ntap \"OK\"\nadvance 2s",
        "SetDestination" },
    RideStep { "payment",
        "tap \"driverCard.tripActions\"\nwait-tap \"tripActions.changePayment\" 5s\nadvance 1s\n"
        "tap \"tripActions.changePayment\"\nwait \"cardList.profile.0\" 10s\nadvance 1s\ntap \"cardList.profile.1\"\n"
        "advance 3s\nwait-tap \"tripPayment.close\" 10s\ntap \"tripPayment.close\"\nadvance 1s",
        "SelectPaymentProfile" },
    RideStep { "receipt", "wait-status Looking 60s\nwait \"receipt.star.5\" 10s\nadvance 1s", nullptr },
    RideStep { "rating", "rate 5\nadvance 3s", "RatingDriver" },
};

// The script of the whole ride, steps in order, for the program's --script.
inline std::string wholeRideScript()
{
    std::string text = "screen 375x667\n";
    for (const auto& step : kRideSteps)
        text += "# " + std::string(step.name) + "\n" + step.script + "\n";
    return text;
}

} // namespace tavo::test
