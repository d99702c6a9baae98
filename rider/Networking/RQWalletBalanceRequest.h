#pragma once

// The balance request of a wallet payment profile: "GET /rt/payment/payment_profiles/<uuid>/balance"
// on the dispatch base URL, with the rider's token in "x-tavo-token", sent through a new HTTP
// client. The payment models reach it through their balance seam, which install() fills at
// start-up:
//
//   RQInstallWalletBalanceRequest();
//   wallet->checkBalanceWithBlock([](auto amount, auto displayAmount, auto currencyCode) { ... });
//
// Main thread only.

#include "rider/Models/Payment/RQPaymentProfile.h"

#include <string>

namespace rider {

// Sends the request for the profile `profileUUID`; on success `block` runs on the main thread
// with the answer's "amount", "displayAmount" and "currencyCode" (none for a missing key). A
// failed request never calls it.
void RQSendWalletBalanceRequest(const std::string& profileUUID, RQPaymentProfile::BalanceBlock block);

// Fills RQPaytmPaymentProfile::balanceFetcher() with RQSendWalletBalanceRequest.
void RQInstallWalletBalanceRequest();

} // namespace rider
