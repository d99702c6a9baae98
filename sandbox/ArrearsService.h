#pragma once

// The sandbox's arrears: a rider can owe bills (every ride request is then refused with
// "errorCode" 430 and the bills in "errorObj") or have payment profiles the service will not take
// (a ride request paid with one is refused with "errorCode" 431 naming them). A bill is paid with
// PUT "/client_bills/{id}" (tunnelled as "ApiCommand") naming another of the rider's profiles;
// once no bill is left, the next ride request goes through. Pure functions of the rider they are
// given; the dispatch service that owns the riders guards them with its mutex.
//
//   setUnpaidBills(rider, { "12.50" }, "USD");             // the next "Pickup" meets the bill
//   if (auto refusal = arrearsRefusalOfRideRequest(rider, message)) ...
//   auto answer = payClientBill(rider, "7001", parameters);

#include "sandbox/SandboxModel.h"

#include <optional>
#include <string>
#include <vector>

namespace tavo::sandbox {

inline constexpr int kArrearsErrorUnpaidBills = 430;
inline constexpr int kArrearsErrorUnavailablePaymentProfiles = 431;

// What the ride request's refusal carries besides its description: "errorCode" and "errorObj".
struct ArrearsRefusal {
    std::string description;
    platform::Json entries;
};

// The "apiResponse" of a bill payment: its "data", and a refusal's status and "message".
struct BillPaymentAnswer {
    platform::Json data = platform::Json::object();
    std::optional<int> errorStatus;
    std::optional<std::string> errorMessage;
};

// Replaces the rider's bills by one per amount (decimal text with at most two decimals, more than
// 0), all in `currency` (three capital letters); an empty list clears them. False, and no change,
// for a malformed amount or currency.
bool setUnpaidBills(Rider&, const std::vector<std::string>& amounts, const std::string& currency);
// Profiles of the rider (by uuid) that a ride request cannot be paid with; an empty list clears
// them. False, and no change, for a uuid that is not one of the rider's profiles.
bool setUnavailablePaymentProfiles(Rider&, const std::vector<std::string>& uuids);
// {"bills": [the bills as a refusal lists them], "unavailable": [uuids]}.
platform::Json arrearsSummary(const Rider&);

// Why the ride request `message` is refused: 430 with the bills while the rider owes any, else
// 431 naming the unavailable profiles when the request is paid with one ("paymentProfileId", or
// "extraPaymentData" > "paymentProfileId", else the rider's selected profile). None otherwise.
std::optional<ArrearsRefusal> arrearsRefusalOfRideRequest(const Rider&, const platform::Json& message);

// PUT "/client_bills/{id}" with "payment_profile_id": refused (404) for a bill the rider does not
// owe, (406) for a profile that is not the rider's or is unavailable, (402) for a Paytm wallet
// holding less than the amount in whole rupees; otherwise the bill is paid (from the wallet's
// balance) and gone.
BillPaymentAnswer payClientBill(Rider&, const std::string& billId, const platform::Json& parameters);

// A bill as the refusal lists it: {"id", "client_transaction": {"amount", "amount_string",
// "currency_code"}}.
platform::Json unpaidBillJson(const UnpaidBill&);

} // namespace tavo::sandbox
