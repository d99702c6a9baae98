#pragma once

// Reading what the service says about a rider's arrears: the refused ride request that opens the
// arrears screen (its "errorCode" and "errorObj"), one unpaid bill of it, and the answer to paying
// a bill. Pure functions of the JSON they are given, so that any answer, however malformed, reads
// as something the screen can show. Any thread.
//
//   auto arrears = rider::RQReadArrearsAnswer(answer);        // type 0: bills, type 1: profiles
//   auto bill = rider::RQReadArrearsBill(arrears.unpaidBills.front());
//   if (!bill.id) ...                                          // nothing to pay: no call

#include "platform/foundation/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rider {

inline constexpr unsigned kRQArrearsTypeUnpaidBills = 0;
inline constexpr unsigned kRQArrearsTypeUnavailablePaymentProfiles = 1;
inline constexpr std::int64_t kRQArrearsErrorCodeUnpaidBills = 430;
inline constexpr std::int64_t kRQArrearsErrorCodeUnavailablePaymentProfiles = 431;

struct RQArrearsAnswer {
    // 0 unless "errorCode" is 431.
    unsigned type { kRQArrearsTypeUnpaidBills };
    // Type 0: the elements of "errorObj", in order, as they came.
    std::vector<platform::Json> unpaidBills;
    // Type 1: the "id" text of each element of "errorObj" that has one, in order.
    std::vector<std::string> unavailablePaymentProfileIds;
};

// A missing or non-object answer, a missing "errorCode" or a non-array "errorObj" read as type 0
// without bills.
RQArrearsAnswer RQReadArrearsAnswer(const platform::Json* answer);

struct RQArrearsBill {
    // "id" when it is a whole number: the only thing the pay-bill call may name.
    std::optional<std::int64_t> id;
    // The amount due as shown: "client_transaction" > "amount_string" when it is a non-empty
    // text, else "amount" when it is a text, else none.
    std::optional<std::string> displayAmount;
    // "client_transaction" > "amount" read as a decimal number; none when missing or unreadable.
    std::optional<double> amount;
};

RQArrearsBill RQReadArrearsBill(const platform::Json& bill);

// The least whole amount that covers `amount` (a top-up must reach at least the amount due); 0
// for none, and for an amount that is no finite positive number.
double RQArrearsWholeAmountDue(std::optional<double> amount);

// How a pay-bill answer ended.
struct RQPayBillOutcome {
    bool paid { false };
    // Whether the service refused the payment itself (an "error" in "apiResponse"): a wallet may
    // then be topped up. False for an answer that could not be read.
    bool refused { false };
    // The refusal's "message" when it is a non-empty text.
    std::optional<std::string> message;
};

// Paid only for an "OK" answer whose "apiResponse" is an object without "error". A dispatch
// "Error" answer or a missing "apiResponse" is a failure without a refusal.
RQPayBillOutcome RQReadPayBillAnswer(const platform::Json* answer);

} // namespace rider
