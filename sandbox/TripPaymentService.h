#pragma once

// The payment choice of a rider's ride under way, as the sandbox keeps it: the profile that pays,
// the card issuer's points choice, whether credits pay first and the expense details. The ride
// request starts it, "SelectPaymentProfile", "SetUseCredits" and "AddExpenseInfo" change it, and
// every ping's "trip" carries it where the client reads a trip's payment choice:
// "extraPaymentData" {"paymentProfileId", "useAmexReward"}, "useCredits" and "expenseInfo" (null
// when there are none). Pure functions of the ride they are given; the dispatch service guards
// them with its mutex.
//
//   if (rider.ride) takeTripPaymentSelection(*rider.ride, message);
//   addTripPaymentChoice(rider, trip);                // into the ping's "trip"

#include "sandbox/SandboxModel.h"

namespace tavo::sandbox {

// The choice a ride request ("Pickup") or a "SelectPaymentProfile" carries: its profile, its
// points choice (none when the message has none) and its expense details (none when absent).
// Credits stay as they are unless the message names them.
void takeTripPaymentSelection(Ride&, const platform::Json& message);
void setTripUseCredits(Ride&, bool useCredits);
// `expenseInfo`: {"code", "memo", "expenseTrip"}.
void setTripExpenseInfo(Ride&, const platform::Json& expenseInfo);
// The rider's ride's choice into the ping's `trip`; the account's selected profile and credits as
// the rider last set them while the ride has no choice of its own.
void addTripPaymentChoice(const Rider&, platform::Json& trip);

} // namespace tavo::sandbox
