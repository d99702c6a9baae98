#pragma once

// The whole ride as a rider takes it in the program's window, through its ride commands
// (--commands): a product, the confirm step, the destination searched from the fare estimate, the
// request and its cancel, the second request, the trip's actions (the ride shared, a new
// destination, the payment changed to the organisation's profile), the receipt and the rating.
// The service's side of the ride (the driver accepting, arriving, starting and ending the trip)
// is the caller's, through `advanceTo`; the window's test takes a picture at each `step`, the
// memory benchmark takes the same ride without them.
//
//   WindowRide ride(program, { .advanceTo = ..., .step = ... });
//   ASSERT_EQ(ride.take(), std::nullopt);

#include "RideSteps.h"

#include "support/ChildProcess.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace tavo::test {

class WindowRide {
public:
    struct Hooks {
        // Moves the ride on at the service: "ACCEPTED", "ARRIVED", "ON_TRIP", "RATING".
        std::function<void(const char* state)> advanceTo;
        // The window has settled after the step of this name ("01-looking" ... "15-rated").
        std::function<void(const std::string& name)> step;
    };

    WindowRide(ChildProcess& program, Hooks hooks)
        : m_program(program)
        , m_hooks(std::move(hooks))
    {
    }

    // Takes the ride from the program's start; none when it went to its end, else what did not
    // happen.
    std::optional<std::string> take()
    {
        using std::chrono::milliseconds;
        if (!expectLine("status Looking", std::chrono::seconds(30)))
            return "no \"status Looking\"";
        settle(milliseconds(2000)); // The map's tiles.
        step("01-looking");

        if (!tap("vehicle button for car type with id 3"))
            return "the product was not chosen";
        step("02-product");
        if (!tap("set pickup location button"))
            return "the pickup callout was not tapped";
        step("03-confirming");

        if (!tap("fare estimate button") || !type(kRideDestinationSearch) || !tap(kRideDestinationName))
            return "the destination was not chosen in the fare estimate";
        settle(milliseconds(1500)); // The estimate.
        step("04-destination-fare-estimate");
        if (!tap("fare quote close button"))
            return "the fare estimate did not close";

        if (!tap("confirm.request"))
            return "the request button was not tapped";
        if (!expectLine("state change from Looking to Dispatching"))
            return "the ride was not dispatched";
        step("05-dispatching");
        if (!m_program.writeLine("cancel") || !expectLine("answered PickupCanceledClient: OK"))
            return "the request was not cancelled";
        settle(milliseconds(2000)); // The overlay fades.
        step("06-cancelled");

        if (!m_program.writeLine("request") || !expectLine("answered Pickup: OK"))
            return "the second request was not answered";
        m_hooks.advanceTo("ACCEPTED");
        if (!expectLine("state change from Dispatching to WaitingForPickup"))
            return "the driver's acceptance did not show";
        settle(milliseconds(2500)); // The driver card rises, the pictures arrive.
        step("07-accepted");
        m_hooks.advanceTo("ARRIVED");
        settle(milliseconds(2500)); // Two pings.
        step("08-arrived");
        m_hooks.advanceTo("ON_TRIP");
        if (!expectLine("state change from WaitingForPickup to OnTrip"))
            return "the trip did not start";
        settle(milliseconds(1500));
        step("09-on-trip");

        if (!tap("driverCard.tripActions"))
            return "the trip actions did not open";
        step("10-trip-actions");
        if (!tap("tripActions.shareYourRide"))
            return "the ride was not shared";
        settle(milliseconds(1500)); // The service shares the ride; the text with its link.
        step("11-share-text");
        if (!tap("messageCompose.cancel"))
            return "the shared text did not close";
        settle(milliseconds(1500));

        if (!tap("address overlay destination") || !type("Union") || !tap("Union Square") || !tap("OK"))
            return "the destination was not changed";
        settle(milliseconds(2500)); // The service takes it; the new route.
        step("12-new-destination");

        if (!tap("driverCard.tripActions") || !tap("tripActions.changePayment"))
            return "the trip's payment did not open";
        step("13-trip-payment");
        if (!tap("cardList.profile.1"))
            return "the organisation's profile was not chosen";
        // The organisation asks for an expense memo unless the trip has one already.
        tap("expenseMemo.save", std::chrono::seconds(2));
        settle(milliseconds(1500)); // The service's answer.
        if (!tap("tripPayment.close"))
            return "the trip's payment did not close";

        m_hooks.advanceTo("RATING");
        if (!expectLine("presented RQReceiptViewController"))
            return "the receipt did not rise";
        settle(milliseconds(2000));
        step("14-receipt");
        if (!m_program.writeLine("rate 5") || !expectLine("answered RatingDriver: OK"))
            return "the rating was not answered";
        settle(milliseconds(1500));
        step("15-rated");
        return std::nullopt;
    }

private:
    std::optional<std::string> expectLine(const std::string& prefix, std::chrono::seconds limit = std::chrono::seconds(40))
    {
        return m_program.waitForLine([&](const std::string& line) { return line.starts_with(prefix); }, limit);
    }
    // Lets the window run a while on the real clock: panels slide, the map's tiles arrive.
    static void settle(std::chrono::milliseconds time = std::chrono::milliseconds(800)) { std::this_thread::sleep_for(time); }

    void step(const std::string& name)
    {
        settle();
        if (m_hooks.step)
            m_hooks.step(name);
    }

    // Sends a rider command until the window takes it ("tapped ..." or "typed ..."), trying again
    // while it says "not done": a busy machine may still be sliding the screen in. False when it
    // is not taken within `limit`.
    bool act(const std::string& command, const std::string& done, std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!m_program.writeLine(command))
                return false;
            auto outcome = m_program.waitForLine([&](const std::string& line) {
                return line.starts_with(done) || line.starts_with("not done");
            });
            if (!outcome)
                return false;
            if (outcome->starts_with(done)) {
                settle();
                return true;
            }
            settle(std::chrono::milliseconds(200));
        }
        return false;
    }
    // Taps the view once it is on the screen.
    bool tap(const std::string& view, std::chrono::seconds limit = std::chrono::seconds(40))
    {
        return act("tap " + view, "tapped ", limit);
    }
    // Types into the focused field once there is one.
    bool type(const std::string& text) { return act("type " + text, "typed ", std::chrono::seconds(40)); }

    ChildProcess& m_program;
    Hooks m_hooks;
};

} // namespace tavo::test
